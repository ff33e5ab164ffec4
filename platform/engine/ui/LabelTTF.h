#pragma once
// A text label in a named font. The stand-in draws nothing and reads no font: the label
// keeps its text, font, size, alignment and colour, and its content size follows the
// deterministic metrics of TextMetrics.h, so layouts that depend on text widths (marquees,
// rows of labels) come out exactly. Main loop thread only.
//
// Content size: the dimensions when they are set (a zero width or height is measured), else
// the measured text: width = font size x (0.5 per ASCII code point + 1.0 per other code point)
// of the widest line, height = 1.2 x font size per line. Text is not wrapped.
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

    // The measured size of the text alone, whatever the dimensions.
    Size textSize() const { return measureText(m_text, m_fontSize); }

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
