/*
 * Tracks delegates through shared counters and a pointer to the newest.
 */
#include "engine/core/Application.h"

namespace plat {

namespace {
Application* g_current = nullptr;
int g_created = 0;
int g_live = 0;
}  // namespace

Application::Application() {
    g_current = this;
    ++g_created;
    ++g_live;
}

Application::~Application() {
    // Destroying an older delegate leaves a newer one registered.
    if (g_current == this) g_current = nullptr;
    --g_live;
}

Application* Application::getInstance() { return g_current; }

int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

int Application::createdCount() { return g_created; }

int Application::liveCount() { return g_live; }

// The live count stays, because existing delegates will still decrement it.
void Application::resetCounters() { g_created = 0; }

}  // namespace plat
