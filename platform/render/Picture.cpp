/*
 * Validates a picture's shape, then has libpng's simplified API encode it to a file, turning
 * either kind of failure into a log line and false.
 */
#include "render/Picture.h"

#include <cstring>

#include <png.h>

#include "engine/base/Log.h"

namespace plat::render {

bool writePng(const Picture& picture, const std::string& path) {
    // libpng gets no buffer length, so a short rgba would be read past its end. A 2 by 3 picture
    // must hold exactly 24 bytes.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4) {
        log("writePng: \"%s\" not written: the picture is empty or malformed", path.c_str());
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
        log("writePng: \"%s\" not written: %s", path.c_str(), image.message);
        return false;
    }
    return true;
}

}  // namespace plat::render
