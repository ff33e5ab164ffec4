#pragma once
// A text label in a named font, laid out and drawn by the renderer's text layout (one CJK
// font serves every font name: render/text/TextLayout.h). Main loop thread only.
//
// Content size: the dimensions when they are set (a zero width or height is measured), else
// the size of the text as drawn, so layouts that depend on text widths (marquees, rows of
// labels) match the picture. With a dimension width the text wraps inside it.
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/LabelProtocol.h"
#include "engine/ui/TextMetrics.h"

namespace plat {

class LabelTTF : public Node, public LabelProtocol {
public:
    // An empty font name means the default font.
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(),
                            TextHAlignment hAlignment = TextHAlignment::Center,
                            TextVAlignment vAlignment = TextVAlignment::Top);

    LabelTTF();
    const char* className() const override { return "LabelTTF"; }
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_text; }

    void setFontName(const std::string& fontName) { m_fontName = fontName; }
    const std::string& fontName() const { return m_fontName; }
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float fontSize);
    float fontSize() const { return m_fontSize; }
    float getFontSize() const { return m_fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& dimensions() const { return m_dimensions; }
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment) { m_hAlignment = alignment; }
    TextHAlignment horizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment) { m_vAlignment = alignment; }
    TextVAlignment verticalAlignment() const { return m_vAlignment; }
    // The colour is the node's colour (setColor / getColor); these name it for text.
    void setFontFillColor(const Color3B& color) { setColor(color); }
    const Color3B& fontFillColor() const { return getColor(); }

    // The measured size of the text alone (wrapped at the dimension width, when one is set).
    Size textSize() const { return measureText(m_text, textStyle()); }
    TextStyle textStyle() const;

    void draw(DrawList& list, const DrawState& state) const override;

private:
    void updateContentSize();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Center;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
};

}  // namespace plat
