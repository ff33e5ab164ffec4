#pragma once
// A rendered picture and its PNG form (see SceneRenderer.h).
#include <cstdint>
#include <string>
#include <vector>

namespace plat::render {

// Straight-alpha RGBA, rows top first, stride width * 4.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// False (and a log line) when the file cannot be written.
bool writePng(const Picture& picture, const std::string& path);

}  // namespace plat::render
