// Texture files are outside input: PNG, JPEG and ".pvr.ccz" bytes through the decoders and the
// header size reader. None of it may crash, read outside the bytes or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/ImageDecode.h"
#include "engine/services/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto bitmap = plat::decodeImage(data, size, &error);
    if (bitmap && bitmap->argb.size() != size_t(bitmap->width) * size_t(bitmap->height)) __builtin_trap();
    int width = 0, height = 0;
    const bool sized = plat::imageSizeFromHeader(data, size, width, height);
    if (sized && (width <= 0 || height <= 0)) __builtin_trap();
    (void)plat::pvrCczSize(data, size, width, height);
    return 0;
}
