/*
 * Keeps two call logs in file-level variables, one for renderer-restart steps and one for texture
 * options, along with the current option values. The calls append a line in the order they arrive;
 * only reloadAllTextures() also does real work, through the texture cache.
 */
#include "engine/core/GLState.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/services/TextureCache.h"

namespace plat {

namespace {
std::vector<std::string> g_glCalls;
std::vector<std::string> g_textureCalls;
bool g_premultiplied = false;
uint32_t g_key[4] = {0, 0, 0, 0};
}  // namespace

void GLStateHooks::invalidateStateCache() { g_glCalls.emplace_back("invalidateStateCache"); }

void GLStateHooks::reloadDefaultShaders() { g_glCalls.emplace_back("reloadDefaultShaders"); }

void GLStateHooks::initPrimitives() { g_glCalls.emplace_back("initPrimitives"); }

// Logged before the cache is asked to reload, so the entry precedes any that the reload itself may
// cause.
void GLStateHooks::reloadAllTextures() {
    g_glCalls.emplace_back("reloadAllTextures");
    TextureCache::getInstance()->reloadAllTextures();
}

const std::vector<std::string>& GLStateHooks::calls() { return g_glCalls; }

void GLStateHooks::reset() { g_glCalls.clear(); }

// Logs each call, even one that sets the value already held.
void TextureOptions::setPVRPremultipliedAlpha(bool premultiplied) {
    g_premultiplied = premultiplied;
    g_textureCalls.push_back(std::string("premultiplied=") + (premultiplied ? "1" : "0"));
}

bool TextureOptions::pvrPremultipliedAlpha() { return g_premultiplied; }

void TextureOptions::setPVRKeyPart(int index, uint32_t value) {
    if (!assertLog(index >= 0 && index < 4, "engine/TextureOptions", "setPVRKeyPart",
                   "key part index out of 0..3"))
        return;
    g_key[index] = value;
    // Large enough for the longest entry: "key[3]=0xffffffff" is 17 characters plus the
    // terminator. Part 1 set to 0xab reads "key[1]=0x000000ab".
    char text[40];
    std::snprintf(text, sizeof text, "key[%d]=0x%08x", index, value);
    g_textureCalls.emplace_back(text);
}

// An index outside 0..3 reads as 0 without a log entry, the same result as a part that was never
// set.
uint32_t TextureOptions::pvrKeyPart(int index) { return index >= 0 && index < 4 ? g_key[index] : 0; }

const std::vector<std::string>& TextureOptions::calls() { return g_textureCalls; }

void TextureOptions::reset() {
    g_textureCalls.clear();
    g_premultiplied = false;
    for (uint32_t& part : g_key) part = 0;
}

}  // namespace plat
