#pragma once
// The engine's main loop thread. The scene graph, the scheduler, the action manager and the
// director belong to it; in debug builds a call from another thread logs and aborts, which
// catches screens touched from receive or connect threads. Release builds check nothing.
namespace plat {

// Makes the calling thread the main loop thread (the first caller of the director otherwise).
void adoptMainThread();
bool isMainThread();
// Debug builds: logs "<where> called off the main loop thread" and aborts when not on it.
void checkMainThread(const char* where);

}  // namespace plat
