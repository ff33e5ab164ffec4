/*
 * Shows text by copying cells of a glyph image, one cell per byte. initWithString stores the grid
 * and the texture, then setString checks the bytes and sizes the node. At draw time a byte's value
 * picks the cell and its place in the text picks the position, so a byte that hasGlyph refuses
 * leaves a gap.
 */
#include "engine/ui/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/core/DrawList.h"
#include "engine/services/TextureCache.h"

namespace plat {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& glyphImage, int glyphWidth,
                               int glyphHeight, unsigned firstChar) {
    auto* label = createNode<LabelAtlas>();
    label->initWithString(text, glyphImage, glyphWidth, glyphHeight, firstChar);
    return label;
}

LabelAtlas::~LabelAtlas() {
    if (m_texture) m_texture->release();
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& glyphImage, int glyphWidth,
                                int glyphHeight, unsigned firstChar) {
    m_glyphImage = glyphImage;
    // A size that is not positive is kept as 0, which makes glyphCount return 0 before it divides.
    m_glyphWidth = glyphWidth > 0 ? glyphWidth : 0;
    m_glyphHeight = glyphHeight > 0 ? glyphHeight : 0;
    m_firstChar = firstChar;
    if (glyphWidth <= 0 || glyphHeight <= 0)
        log("LabelAtlas: glyph size %dx%d of \"%s\" is not positive", glyphWidth, glyphHeight,
            glyphImage.c_str());
    Texture2D* texture = TextureCache::getInstance()->addImage(glyphImage);
    if (!texture) log("LabelAtlas: no glyph image \"%s\"", glyphImage.c_str());
    assignRetained(m_texture, texture);
    // Comes last because it reads the grid, first character and texture set above.
    setString(text);
    return true;
}

int LabelAtlas::glyphCount() const {
    if (!m_texture || m_glyphWidth <= 0 || m_glyphHeight <= 0) return 0;
    return (m_texture->pixelsWide() / m_glyphWidth) * (m_texture->pixelsHigh() / m_glyphHeight);
}

bool LabelAtlas::hasGlyph(unsigned char c) const {
    const int count = glyphCount();
    // Without a texture every byte is accepted, so a missing image is not logged again for its
    // characters.
    if (count == 0) return m_texture == nullptr;
    // The lower bound is tested first, since the unsigned subtraction would wrap for smaller
    // bytes.
    return c >= m_firstChar && c - m_firstChar < static_cast<unsigned>(count);
}

void LabelAtlas::setString(const std::string& text) {
    m_text = text;
    for (char c : m_text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!hasGlyph(byte)) {
            log("LabelAtlas: \"%s\" has no glyph for character 0x%02x in \"%s\"", m_text.c_str(), byte,
                m_glyphImage.c_str());
            // Stops at the first byte without a glyph, so one text logs at most one line.
            break;
        }
    }
    updateContentSize();
}

void LabelAtlas::updateContentSize() {
    setContentSize(Size(static_cast<float>(m_text.size()) * static_cast<float>(m_glyphWidth),
                        static_cast<float>(m_glyphHeight)));
}

void LabelAtlas::draw(DrawList& list, const DrawState& state) const {
    const int count = glyphCount();
    if (count == 0) return;
    const int columns = m_texture->pixelsWide() / m_glyphWidth;
    const float w = static_cast<float>(m_glyphWidth), h = static_cast<float>(m_glyphHeight);
    for (size_t i = 0; i < m_text.size(); ++i) {
        const auto c = static_cast<unsigned char>(m_text[i]);
        if (!hasGlyph(c)) continue;
        const int index = static_cast<int>(c - m_firstChar);
        // With 10x20 glyphs from character 48 in a 50x40 image there are 5 columns: byte 55 has
        // index 7, so column 2, row 1 and source corner (20, 20).
        const Rect source(static_cast<float>(index % columns) * w, static_cast<float>(index / columns) * h, w, h);
        list.quad(state, Rect(static_cast<float>(i) * w, 0, w, h), m_texture, source);
    }
}

}  // namespace plat
