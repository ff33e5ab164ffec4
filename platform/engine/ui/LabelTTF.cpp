/*
 * Keeps a text with its style and passes both to the draw list, which receives them with the
 * label's content rectangle. The setters in this code store their value first and then refresh the
 * content size, because the measurement reads the stored fields.
 */
#include "engine/ui/LabelTTF.h"

namespace plat {

LabelTTF::LabelTTF() { m_anchorPoint = Vec2(0.5f, 0.5f); }

LabelTTF* LabelTTF::create() { return create("", "", 12); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = createNode<LabelTTF>();
    label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    return label;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment,
                              TextVAlignment vAlignment) {
    m_text = text;
    m_fontName = fontName;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    updateContentSize();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    m_text = text;
    updateContentSize();
}

void LabelTTF::setFontSize(float fontSize) {
    m_fontSize = fontSize;
    updateContentSize();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    m_dimensions = dimensions;
    updateContentSize();
}

// Serves both textSize and draw, so the text is measured with the same font, dimensions and
// alignment it is drawn with.
TextStyle LabelTTF::textStyle() const {
    TextStyle style;
    style.fontName = m_fontName;
    style.fontSize = m_fontSize;
    style.dimensions = m_dimensions;
    style.hAlignment = m_hAlignment;
    style.vAlignment = m_vAlignment;
    return style;
}

void LabelTTF::draw(DrawList& list, const DrawState& state) const {
    // An empty text adds nothing to the list, though the label keeps its content size.
    if (m_text.empty()) return;
    list.text(state, Rect(0, 0, m_contentSize.width, m_contentSize.height), m_text, textStyle());
}

void LabelTTF::updateContentSize() {
    const Size measured = textSize();
    // Width and height are chosen separately: dimensions 200x0 with a text measured at 180x36 give
    // a content size of 200x36.
    setContentSize(Size(m_dimensions.width > 0 ? m_dimensions.width : measured.width,
                        m_dimensions.height > 0 ? m_dimensions.height : measured.height));
}

}  // namespace plat
