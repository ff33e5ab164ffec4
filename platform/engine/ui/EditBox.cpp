/*
 * Holds the text and shows it through two labels, one visible at a time. A completed tap sets
 * m_editing and attaches the box to the TextInputDispatcher, whose insertText and deleteBackward
 * calls pass through changeText to setText, refreshLabels and layoutText, and then to the
 * delegate. didDetachWithKeyboard clears m_editing and reports the end of editing. Keyboard calls
 * that arrive while m_editing is false are ignored.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>

#include "engine/core/DrawList.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/Utf8.h"

namespace plat {

namespace {
const Color3B kDefaultPlaceholderColor(166, 166, 166);
constexpr float kDefaultFontSize = 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    EditBox* box = createNode<EditBox>();
    if (box && !box->initWithSizeAndBackground(size, background)) return nullptr;
    return box;
}

EditBox::~EditBox() {
    // Normally dropped on exit; no call-back may reach a box being destroyed.
    TextInputDispatcher* keyboard = TextInputDispatcher::getInstance();
    // Only the box that holds the focus may reset the keyboard; otherwise destroying one box would
    // end typing in another.
    if (keyboard->focused() == this) keyboard->reset();
}

bool EditBox::initWithSizeAndBackground(const Size& size, Scale9Sprite* background) {
    m_background = background ? background : Scale9Sprite::create();
    if (!m_background) return false;
    setContentSize(size);
    m_background->setPreferredSize(size);
    m_background->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_background->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(m_background, -1);

    // Both labels get the same font size, anchor and left margin, so typed text starts where the
    // placeholder stood.
    for (LabelTTF** label : {&m_label, &m_placeholderLabel}) {
        *label = LabelTTF::create("", "", kDefaultFontSize, Size(), TextHAlignment::Left, TextVAlignment::Center);
        (*label)->setAnchorPoint(Vec2(0, 0.5f));
        (*label)->setPosition(Vec2(kTextMargin, size.height / 2));
        addChild(*label, 1);
    }
    m_placeholderLabel->setColor(kDefaultPlaceholderColor);
    refreshLabels();
    return true;
}

std::string EditBox::displayedText() const {
    if (m_inputFlag != EditBoxInputFlag::Password) return m_text;
    std::string dots;
    // One dot per code point, not per byte: "né" takes three bytes and shows two dots.
    for (size_t n = codePointCount(m_text); n > 0; --n) dots += kPasswordDot;
    return dots;
}

void EditBox::refreshLabels() {
    m_label->setString(displayedText());
    m_placeholderLabel->setString(m_placeholder);
    m_label->setVisible(!m_text.empty());
    m_placeholderLabel->setVisible(m_text.empty());
    // Comes last because layoutText measures the label, which must already hold the new string.
    layoutText();
}

void EditBox::layoutText() {
    // A text wider than the box slides left so that its end (and the caret) stays in view.
    const float room = m_contentSize.width - 2 * kTextMargin - kCaretGap - kCaretWidth;
    // In a box 200 wide the room is 200 - 20 - 2 - 2 = 176. A text 226 wide overflows by 50, so
    // the label starts at x -40 and ends at 186, and the caret takes 188 to 190, just inside the
    // right margin.
    const float overflow = std::max(0.0f, m_label->getContentSize().width - room);
    m_label->setPosition(Vec2(kTextMargin - overflow, m_contentSize.height / 2));
}

// Applies neither the input mode nor the maximum length and does not call the delegate; changeText
// adds that call for keyboard edits.
void EditBox::setText(const std::string& text) {
    m_text = text;
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    m_placeholder = text;
    refreshLabels();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) { m_placeholderLabel->setColor(color); }

void EditBox::setFont(const std::string& name, float size) {
    setFontName(name);
    setFontSize(size);
}

// Changes the placeholder's font as well, as setFontSize does, so setPlaceholderFont has to come
// after these to keep a different one.
void EditBox::setFontName(const std::string& name) {
    m_label->setFontName(name);
    m_placeholderLabel->setFontName(name);
    layoutText();
}

void EditBox::setFontSize(float size) {
    m_label->setFontSize(size);
    m_placeholderLabel->setFontSize(size);
    layoutText();
}

void EditBox::setFontColor(const Color3B& color) { m_label->setColor(color); }

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    m_placeholderLabel->setFontName(name);
    m_placeholderLabel->setFontSize(size);
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    m_inputFlag = flag;
    refreshLabels();
}

std::string EditBox::acceptedByKeyboard(const std::string& typed) const {
    std::string accepted;
    // A point already in the text counts too. In decimal mode, "1.2.3" typed into an empty box
    // becomes "1.23".
    bool hasPoint = m_text.find('.') != std::string::npos;
    for (char c : typed) {
        // Line breaks are dropped in every mode.
        if (c == '\n' || c == '\r') continue;
        switch (m_inputMode) {
        case EditBoxInputMode::Numeric:
            if (isDigit(c)) accepted += c;
            break;
        case EditBoxInputMode::PhoneNumber:
            if (isDigit(c) || c == '+' || c == '*' || c == '#') accepted += c;
            break;
        case EditBoxInputMode::Decimal:
            if (isDigit(c) || (c == '.' && !hasPoint)) {
                hasPoint = hasPoint || c == '.';
                accepted += c;
            }
            break;
        default:
            accepted += c;
        }
    }
    // The limit is applied after the filter, so rejected characters use up no room.
    if (m_maxLength > 0) {
        const size_t have = codePointCount(m_text);
        // setText can leave more characters than the maximum; the comparison then gives 0, where
        // an unsigned subtraction such as 5 - 7 would wrap to a huge number.
        const size_t room = have >= static_cast<size_t>(m_maxLength) ? 0 : m_maxLength - have;
        accepted.resize(utf8PrefixBytes(accepted, room));
    }
    return accepted;
}

void EditBox::changeText(const std::string& text) {
    // Typing that is filtered away entirely, or backspace in an empty box, ends here without a
    // call to the delegate.
    if (text == m_text) return;
    setText(text);
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
}

void EditBox::insertText(const std::string& utf8) {
    if (!m_editing) return;
    changeText(m_text + acceptedByKeyboard(utf8));
}

void EditBox::deleteBackward() {
    if (m_editing) changeText(utf8DropLast(m_text));
}

void EditBox::pressReturn() {
    if (!m_editing) return;
    // The delegate may release the box when it hears that editing ended; the extra reference keeps
    // it alive for the return call that follows.
    retain();
    closeKeyboard();
    if (m_delegate) m_delegate->editBoxReturn(this);
    release();
}

void EditBox::closeKeyboard() { TextInputDispatcher::getInstance()->detach(this); }

void EditBox::didDetachWithKeyboard() {
    if (!m_editing) return;
    // Cleared before the delegate is told, so a delegate that closes the keyboard again does not
    // hear the end twice.
    m_editing = false;
    if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
}

void EditBox::draw(DrawList& list, const DrawState& state) const {
    // This clip stays open while the children are drawn and must be matched by the popClip in
    // drawAfterChildren.
    list.pushClip(state, Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void EditBox::drawAfterChildren(DrawList& list, const DrawState& state) const {
    // Drawn before the clip is popped, so the caret is confined to the box too.
    if (m_editing) list.solidRect(state, caretRect(), Color4B(m_label->getColor().r, m_label->getColor().g,
                                                             m_label->getColor().b, state.opacity));
    list.popClip();
}

// Reads the label's position and width, so it is right only after layoutText has placed the label
// for the current text.
Rect EditBox::caretRect() const {
    const float x =
        m_text.empty() ? kTextMargin : m_label->getPositionX() + m_label->getContentSize().width + kCaretGap;
    const float height = lineHeight(m_label->fontSize());
    return Rect(x, (m_contentSize.height - height) / 2, kCaretWidth, height);
}

bool EditBox::onTouchBegan(Touch* touch) {
    if (m_pressed || !canTakeTouch(touch)) return false;
    m_pressed = true;
    m_touchId = touch->id();
    return true;
}

void EditBox::onTouchEnded(Touch* touch) {
    if (!m_pressed || touch->id() != m_touchId) return;
    m_pressed = false;
    // A tap on a box that is already being edited changes nothing, so the delegate does not hear a
    // second begin.
    if (m_editing || !isEnabled() || !isTouchInside(touch)) return;
    // Set before attaching, since the keyboard call-backs do nothing while it is false.
    m_editing = true;
    TextInputDispatcher::getInstance()->attach(this);
    if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
}

void EditBox::onTouchCancelled(Touch* touch) {
    if (touch->id() == m_touchId) m_pressed = false;
}

void EditBox::onExit() {
    m_pressed = false;
    // Leaving the stage ends editing while the box is still intact; if it was not being edited,
    // didDetachWithKeyboard reports nothing.
    closeKeyboard();
    Control::onExit();
}

}  // namespace plat
