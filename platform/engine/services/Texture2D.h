#pragma once
// A texture as the stand-in knows it: its cache key and its pixel size. No pixels are kept.
// Main loop thread only.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace plat {

class Texture2D : public Ref {
public:
    Texture2D(std::string key, int pixelsWide, int pixelsHigh, bool isVirtual = false)
        : m_key(std::move(key)), m_pixelsWide(pixelsWide), m_pixelsHigh(pixelsHigh), m_virtual(isVirtual) {}

    const std::string& key() const { return m_key; }
    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }
    // In points; the stand-in draws one point per pixel.
    Size contentSize() const { return Size(static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)); }
    // Registered without an image file behind it.
    bool isVirtual() const { return m_virtual; }
    // Times the renderer restart reloaded it.
    int reloadCount() const { return m_reloadCount; }

private:
    friend class TextureCache;
    std::string m_key;
    int m_pixelsWide;
    int m_pixelsHigh;
    bool m_virtual;
    int m_reloadCount = 0;
};

// Pixel size from the header of a PNG or JPEG image or of a "CCZ!" texture container; false
// when the bytes are none of these.
bool imageSizeFromHeader(const unsigned char* bytes, size_t size, int& width, int& height);

}  // namespace plat
