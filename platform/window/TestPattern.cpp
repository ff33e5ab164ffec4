/*
 * Builds a frame source whose only changing state is a counter, advanced once for each picture.
 */
#include "window/TestPattern.h"

namespace plat::window {

namespace {
constexpr int kBarWidth = 16;
}

FrameSource testPattern(int width, int height) {
    // Shared, because copies of a FrameSource must go on with one count rather than each keep its
    // own.
    auto frame = std::make_shared<long>(0);
    return [width, height, frame](std::vector<uint8_t>& rgba, int& w, int& h) {
        w = width;
        h = height;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        const long bar = width > 0 ? (*frame)++ % width : 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                const bool onBar = x >= bar && x < bar + kBarWidth;
                // Runs from 0 in the first column to 255 in the last.
                pixel[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
                pixel[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
                pixel[2] = onBar ? 255 : 64;
                pixel[3] = 255;
            }
        }
    };
}

}  // namespace plat::window
