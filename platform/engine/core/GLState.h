#pragma once
// What the engine does to the (absent) GL context, recorded for tests: the renderer-restart
// hooks and the compressed-texture options set at launch. Main loop thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Renderer-restart steps; each call is appended to calls() by name.
class GLStateHooks {
public:
    static void invalidateStateCache();
    static void reloadDefaultShaders();
    static void initPrimitives();
    // Also reloads every texture of the texture cache.
    static void reloadAllTextures();
    // "invalidateStateCache", "reloadDefaultShaders", "initPrimitives", "reloadAllTextures".
    static const std::vector<std::string>& calls();
    static void reset();
};

// Options of compressed (PVR) textures: premultiplied alpha and the four-part key.
class TextureOptions {
public:
    static void setPVRPremultipliedAlpha(bool premultiplied);
    static bool pvrPremultipliedAlpha();
    // Sets part `index` (0..3) of the 128-bit key; other indexes are refused (logged).
    static void setPVRKeyPart(int index, uint32_t value);
    static uint32_t pvrKeyPart(int index);
    // Every call in order: "premultiplied=1", "key[0]=0x...".
    static const std::vector<std::string>& calls();
    static void reset();
};

}  // namespace plat
