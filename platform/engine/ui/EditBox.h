#pragma once
// A one-box text field: a nine-slice background, the text (or its placeholder while empty) and
// the platform's keyboard. Main loop thread only.
//
// A tap on the box (touch down and up on it) gives it the keyboard focus through the
// TextInputDispatcher: the delegate is told editing began, the keyboard's text is inserted at the
// end, backspace removes the last character, return ends editing. Editing also ends when another
// box takes the focus or the box leaves the stage. The delegate hears, in this order: began on
// the tap; changed after each insertion or deletion that changed the text; on return, ended and
// then returned; ended alone when the focus is lost otherwise.
//
// Rules for typed text: the maximum length counts characters (UTF-8 code points; 0 = no limit)
// and cuts what is typed beyond it; setText keeps any text whole. Numeric and phone modes take
// only what their keyboards have (digits; phone also "+*#"), decimal mode digits and one '.'.
// With the password input flag every character shows as a dot. The placeholder shows, in its
// own colour, while the text is empty. A text wider than the box slides left so that its end
// stays in view; what lies outside the box is not drawn.
#include <string>

#include "engine/services/TextInput.h"
#include "engine/ui/Control.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"

namespace plat {

class EditBox;

// Numbers are those the screens pass.
enum class EditBoxInputMode { Any = 0, EmailAddress = 1, Numeric = 2, PhoneNumber = 3, Url = 4, Decimal = 5, SingleLine = 6 };
enum class EditBoxInputFlag { Password = 0, Sensitive = 1, InitialCapsWord = 2, InitialCapsSentence = 3, InitialCapsAllCharacters = 4 };
enum class KeyboardReturnType { Default = 0, Done = 1, Send = 2, Search = 3, Go = 4 };

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) { (void)box, (void)text; }
    virtual void editBoxReturn(EditBox* box) = 0;
};

class EditBox : public Control, public TextInputDelegate {
public:
    static constexpr float kTextMargin = 10;
    static constexpr float kCaretWidth = 2;
    // Room between the last glyph and the caret, so that the caret never touches the text.
    static constexpr float kCaretGap = 2;
    static constexpr const char* kPasswordDot = "\u2022";

    // A null background is an empty nine-slice sprite.
    static EditBox* create(const Size& size, Scale9Sprite* background);

    ~EditBox() override;
    const char* className() const override { return "EditBox"; }
    bool initWithSizeAndBackground(const Size& size, Scale9Sprite* background);

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    // What the box shows: the text, its dots, or "" while the placeholder shows.
    std::string displayedText() const;

    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setPlaceholderFontColor(const Color3B& color);
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const std::string& name, float size);
    void setMaxLength(int length) { m_maxLength = length < 0 ? 0 : length; }
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(EditBoxInputMode mode) { m_inputMode = mode; }
    void setInputMode(int mode) { setInputMode(static_cast<EditBoxInputMode>(mode)); }
    EditBoxInputMode inputMode() const { return m_inputMode; }
    void setInputFlag(EditBoxInputFlag flag);
    void setInputFlag(int flag) { setInputFlag(static_cast<EditBoxInputFlag>(flag)); }
    EditBoxInputFlag inputFlag() const { return m_inputFlag; }
    void setReturnType(KeyboardReturnType type) { m_returnType = type; }
    void setReturnType(int type) { setReturnType(static_cast<KeyboardReturnType>(type)); }
    KeyboardReturnType returnType() const { return m_returnType; }
    // Not retained.
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    Scale9Sprite* background() const { return m_background; }
    LabelTTF* textLabel() const { return m_label; }
    LabelTTF* placeholderLabel() const { return m_placeholderLabel; }
    // True while the box holds the keyboard focus (tests).
    bool keyboardRequested() const { return m_editing; }
    bool isEditing() const { return m_editing; }
    // Ends editing as return does, without the return call-back.
    void closeKeyboard();

    // Keyboard (TextInputDelegate).
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void pressReturn() override;
    void didDetachWithKeyboard() override;
    Ref* textInputDelegateRef() override { return this; }

    // Where the caret stands while editing: after the text, one line high, centred.
    Rect caretRect() const;

    // The text is drawn inside the box only; while editing the caret follows it in the font colour.
    void draw(DrawList& list, const DrawState& state) const override;
    void drawAfterChildren(DrawList& list, const DrawState& state) const override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

private:
    std::string acceptedByKeyboard(const std::string& typed) const;
    void refreshLabels();
    void layoutText();
    void changeText(const std::string& text);

    Scale9Sprite* m_background = nullptr;   // children
    LabelTTF* m_label = nullptr;
    LabelTTF* m_placeholderLabel = nullptr;
    std::string m_text;
    std::string m_placeholder;
    EditBoxDelegate* m_delegate = nullptr;
    int m_maxLength = 0;
    EditBoxInputMode m_inputMode = EditBoxInputMode::SingleLine;
    EditBoxInputFlag m_inputFlag = EditBoxInputFlag::InitialCapsAllCharacters;
    KeyboardReturnType m_returnType = KeyboardReturnType::Default;
    bool m_editing = false;
    bool m_pressed = false;
    int m_touchId = 0;
};

}  // namespace plat
