#pragma once
// A number label drawn from a glyph image: the image is a grid of equal glyphs, `glyphWidth`
// by `glyphHeight` pixels, left to right then top to bottom, for the characters `firstChar`,
// `firstChar` + 1, ... Each byte of the text is one glyph. Main loop thread only.
//
// Content size = number of characters x glyph width by glyph height. A character outside the
// glyphs the image holds is logged and drawn as nothing (its place stays empty); the text is
// kept as given. A missing image is logged and the label keeps its text and size.
#include <string>

#include "engine/core/Node.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/LabelProtocol.h"

namespace plat {

class LabelAtlas : public Node, public LabelProtocol {
public:
    static LabelAtlas* create(const std::string& text, const std::string& glyphImage, int glyphWidth,
                              int glyphHeight, unsigned firstChar);

    ~LabelAtlas() override;
    const char* className() const override { return "LabelAtlas"; }
    bool initWithString(const std::string& text, const std::string& glyphImage, int glyphWidth,
                        int glyphHeight, unsigned firstChar);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_text; }

    Texture2D* texture() const { return m_texture; }
    const std::string& glyphImage() const { return m_glyphImage; }
    int glyphWidth() const { return m_glyphWidth; }
    int glyphHeight() const { return m_glyphHeight; }
    unsigned firstChar() const { return m_firstChar; }
    // Glyphs in the image (0 when the image is missing: every character is then accepted).
    int glyphCount() const;
    // True when the character has a glyph in the image.
    bool hasGlyph(unsigned char c) const;

    // One glyph of the image per character, left to right.
    void draw(DrawList& list, const DrawState& state) const override;

private:
    void updateContentSize();

    std::string m_text;
    std::string m_glyphImage;
    Texture2D* m_texture = nullptr;  // retained
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;
    unsigned m_firstChar = 0;
};

}  // namespace plat
