#pragma once
// A texture as the stand-in knows it: its cache key, its pixel size and, once something draws
// it, its pixels. Main loop thread only.
//
// Pixels are decoded from the file named by the key on the first call of pixels(), so code
// that never draws never decodes. A virtual texture (no file) has none: the renderer shows a
// placeholder for it.
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/services/ImageDecode.h"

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
    // The decoded pixels (decoded now on the first call); null for a virtual texture or a file
    // that does not decode (logged once).
    const Bitmap* pixels() const;
    bool hasDecodedPixels() const { return m_decoded; }

private:
    friend class TextureCache;
    std::string m_key;
    int m_pixelsWide;
    int m_pixelsHigh;
    bool m_virtual;
    int m_reloadCount = 0;
    mutable std::unique_ptr<Bitmap> m_pixels;
    mutable bool m_decoded = false;
};

// Pixel size from the header of a PNG, JPEG or ".pvr.ccz" image; false when the bytes are none.
bool imageSizeFromHeader(const unsigned char* bytes, size_t size, int& width, int& height);

}  // namespace plat
