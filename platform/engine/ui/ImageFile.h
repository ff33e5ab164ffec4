#pragma once
// Textures of image files for the nodes that show them. Main loop thread only.
#include <string>

namespace plat {

class Texture2D;

// The texture cached under the name, or made from that image file; null when it is neither.
Texture2D* textureOfImageFile(const std::string& file);

}  // namespace plat
