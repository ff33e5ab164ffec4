/*
 * Drives edit boxes with simulated taps, key presses and raw touches, then checks their text,
 * labels, draw commands and delegate calls. A tap gives a box the focus at the
 * TextInputDispatcher; typed text then goes to the focused box, which filters it by input mode and
 * length, updates its label and tells the delegate. With no box focused the stage's typing calls
 * return false. All boxes made by addBox report to the fixture's one listener, so a single list
 * shows the order of events across boxes.
 */
#include "engine/ui/TextMetrics.h"
#include "engine/ui/EditBox.h"

#include "WidgetStage.h"
#include "engine/services/TextInput.h"

namespace plat::uitest {
namespace {

// Writes down what an edit box tells its delegate.
class Listener : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { heard.push_back("began"); }
    void editBoxEditingDidEnd(EditBox*) override { heard.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { heard.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { heard.push_back("return"); }
    // One entry per call in the order of arrival, so a test can compare the sequence of events as
    // well as their content.
    std::vector<std::string> heard;
};

class EditBoxTest : public WidgetStage {
protected:
    // A 380 x 50 box centred at (400, 300), as the registration panel makes them.
    EditBox* addBox(const Vec2& at = Vec2(400, 300)) {
        EditBox* box = EditBox::create(Size(380, 50), Scale9Sprite::create());
        // A size of 60 is taller than the 50 high box, so the caret checks go down to 20 before
        // they measure.
        box->setFontSize(60);
        box->setFontColor(Color3B(224, 195, 251));
        box->setPlaceHolder("register_account_placeholder");
        box->setMaxLength(16);
        box->setInputMode(EditBoxInputMode::SingleLine);
        box->setReturnType(KeyboardReturnType::Done);
        // The listener is passed by address; as a member of the fixture it outlives the test body
        // and TearDown.
        box->setDelegate(&listener);
        box->setPosition(at);
        scene()->addChild(box);
        return box;
    }
    Listener listener;
};

TEST_F(EditBoxTest, ATapFocusesTheBoxAndTheKeyboardEditsItsText) {
    EditBox* box = addBox();
    EXPECT_FALSE(stage().typeText("lost"));  // no box has the focus yet
    stage().tap(Vec2(400, 300));
    EXPECT_TRUE(box->keyboardRequested());
    EXPECT_EQ(TextInputDispatcher::getInstance()->focused(), box);

    EXPECT_TRUE(stage().typeText("ab"));
    EXPECT_TRUE(stage().typeText("中文"));
    // The deleted character takes three bytes in UTF-8, and all three must go or the text would
    // end in a broken character.
    EXPECT_TRUE(stage().pressBackspace());  // one character, not one byte
    EXPECT_EQ(box->getText(), "ab中");
    // Return closes the keyboard and gives up the focus, so the "x" typed next reaches nobody. The
    // delegate hears "ended" before "return".
    EXPECT_TRUE(stage().pressReturn());
    EXPECT_FALSE(box->keyboardRequested());
    EXPECT_FALSE(stage().typeText("x"));
    EXPECT_EQ(box->getText(), "ab中");
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"began", "changed:ab", "changed:ab中文", "changed:ab中",
                                                        "ended", "return"}));
}

TEST_F(EditBoxTest, PlaceholderShowsInItsOwnColourWhileTheTextIsEmpty) {
    EditBox* box = addBox();
    // Set after addBox has chosen the font colour: the two colours are separate, and the text
    // label below still has the font colour.
    box->setPlaceholderFontColor(Color3B(100, 100, 100));
    EXPECT_TRUE(box->placeholderLabel()->isVisible());
    EXPECT_FALSE(box->textLabel()->isVisible());
    EXPECT_EQ(box->placeholderLabel()->getString(), "register_account_placeholder");
    EXPECT_EQ(box->placeholderLabel()->getColor(), Color3B(100, 100, 100));
    EXPECT_EQ(box->placeholderLabel()->fontSize(), 60);

    box->setText("player");
    EXPECT_FALSE(box->placeholderLabel()->isVisible());
    EXPECT_TRUE(box->textLabel()->isVisible());
    EXPECT_EQ(box->textLabel()->getString(), "player");
    EXPECT_EQ(box->textLabel()->getColor(), Color3B(224, 195, 251));
    box->setText("");
    EXPECT_TRUE(box->placeholderLabel()->isVisible());
    // The background is stretched to the box.
    EXPECT_EQ(box->background()->getContentSize(), Size(380, 50));
    // Text longer than the box is cut at its edges.
    const std::vector<DrawCommand> own = ownCommands(box);
    // The box's own drawing opens the clip and nothing else. The matching PopClip comes from
    // drawAfterChildren, so the labels drawn in between are cut; the two must stay paired.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].kind, DrawCommand::Kind::PushClip);
    EXPECT_EQ(own[0].rect, Rect(0, 0, 380, 50));
    // Editing, a caret in the font colour stands after the text.
    box->setFontSize(20);
    // The text is empty here, so the label adds no width and the caret stands right at the text
    // margin.
    stage().tap(Vec2(400, 300));
    DrawList after;
    box->drawAfterChildren(after, DrawState());
    ASSERT_EQ(after.commands().size(), 2u);
    const DrawCommand& caret = after.commands()[0];
    EXPECT_EQ(caret.kind, DrawCommand::Kind::SolidRect);
    const float line = lineHeight(20);  // the caret is one line high, centred in the 50-high box
    EXPECT_EQ(caret.rect, Rect(EditBox::kTextMargin + box->textLabel()->getContentSize().width, (50 - line) / 2, 2, line));
    EXPECT_EQ(caret.color, Color4B(224, 195, 251, 255));
    EXPECT_EQ(after.commands()[1].kind, DrawCommand::Kind::PopClip);
    // A text too long for the box keeps its end and the caret in view.
    box->setMaxLength(0);
    stage().typeText(std::string(60, 'w'));
    // The label is pushed left until gap, caret and margin fit behind its right end, which is why
    // its own x drops below 0.
    const float labelRight = box->textLabel()->getPositionX() + box->textLabel()->getContentSize().width;
    EXPECT_LT(box->textLabel()->getPositionX(), 0);
    EXPECT_FLOAT_EQ(labelRight, 380 - EditBox::kTextMargin - EditBox::kCaretWidth - EditBox::kCaretGap);
    EXPECT_FLOAT_EQ(box->caretRect().origin.x, labelRight + EditBox::kCaretGap);
}

TEST_F(EditBoxTest, TypedTextFollowsTheMaximumLengthAndTheInputMode) {
    EditBox* box = addBox();
    struct Case {
        const char* name;
        EditBoxInputMode mode;
        std::vector<std::string> typed;
        std::string text;
    };
    // Ten CJK characters leave room for six of the eight letters, so an overlong piece is cut and
    // not refused. The filter also looks at the text already there: after "1.5" the point of ".2"
    // is dropped and the 2 stays, which gives "1.52".
    const Case cases[] = {
        {"16 characters, not bytes", EditBoxInputMode::SingleLine,
         {"一二三四五六七八九十", "abcdefgh"}, "一二三四五六七八九十abcdef"},
        {"numeric keeps digits", EditBoxInputMode::Numeric, {"12a", "3.5"}, "1235"},
        {"decimal keeps one point", EditBoxInputMode::Decimal, {"1.5", ".2"}, "1.52"},
        {"phone", EditBoxInputMode::PhoneNumber, {"+86 10-1234"}, "+86101234"},
    };
    // One tap is enough for all cases, since changing the text or the mode does not take the focus
    // away.
    stage().tap(Vec2(400, 300));
    for (const Case& c : cases) {
        box->setText("");
        box->setInputMode(c.mode);
        for (const std::string& t : c.typed) stage().typeText(t);
        EXPECT_EQ(box->getText(), c.text) << c.name;
    }
    // setText keeps a longer text whole (a screen checks its length itself).
    box->setText(std::string(33, 'p'));
    EXPECT_EQ(box->getText().size(), 33u);
    // With 33 characters against a limit of 16 there is no room left, so the letter is dropped,
    // but the text is not cut back to 16 either.
    stage().typeText("q");
    EXPECT_EQ(box->getText().size(), 33u);
}

TEST_F(EditBoxTest, APasswordBoxShowsOneDotPerCharacter) {
    EditBox* box = addBox();
    box->setInputMode(4);
    // Mode and flag are also accepted as plain integers. The flag decides about the dots: changing
    // it alone, further down, brings the readable text back.
    box->setInputFlag(0);
    stage().tap(Vec2(400, 300));
    stage().typeText("pa密码");
    EXPECT_EQ(box->getText(), "pa密码");
    // Only the label is masked, getText keeps the real characters. Two letters and two CJK
    // characters make four dots, whatever their byte count.
    EXPECT_EQ(box->textLabel()->getString(), "\u2022\u2022\u2022\u2022");
    // The label follows the new flag at once, without waiting for the next key.
    box->setInputFlag(EditBoxInputFlag::Sensitive);
    EXPECT_EQ(box->textLabel()->getString(), "pa密码");
}

TEST_F(EditBoxTest, FocusMovesBetweenBoxesAndLeavesWithTheBox) {
    EditBox* first = addBox(Vec2(400, 300));
    EditBox* second = addBox(Vec2(400, 500));
    stage().tap(Vec2(400, 300));
    stage().tap(Vec2(400, 500));
    EXPECT_FALSE(first->isEditing());
    EXPECT_TRUE(second->isEditing());
    stage().typeText("b");
    EXPECT_EQ(first->getText(), "");
    EXPECT_EQ(second->getText(), "b");
    // Removing the focused box must clear the focus, or the dispatcher would go on sending text to
    // a box that has left the scene. The delegate still hears "ended".
    second->removeFromParent();
    EXPECT_EQ(TextInputDispatcher::getInstance()->focused(), nullptr);
    EXPECT_FALSE(stage().typeText("c"));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"began", "ended", "began", "changed:b", "ended"}))
        << "the first box ends before the second begins";
    // Typing at a given box works without a tap before it. It comes after the check of the
    // listener because it adds events of its own.
    EXPECT_TRUE(stage().type(first, "a"));
    EXPECT_EQ(first->getText(), "a");
}

TEST_F(EditBoxTest, TouchPriorityDecidesAgainstAShield) {
    EditBox* box = addBox();
    scene()->addChild(CatchAllLayer::create(-128));
    stage().tap(Vec2(400, 300));
    EXPECT_FALSE(box->isEditing());  // the default priority 1 is behind the shield
    // Lower numbers are asked first, so -129 passes the shield at -128. The change counts for the
    // next touch of a box already in the scene.
    box->setTouchPriority(-129);
    stage().tap(Vec2(400, 300));
    EXPECT_TRUE(box->isEditing());
    // A touch that begins on the box and ends off it does not focus it.
    box->closeKeyboard();
    stage().touchDown(1, Vec2(400, 300));
    stage().touchUp(1, Vec2(900, 300));
    EXPECT_FALSE(box->isEditing());
}

}  // namespace
}  // namespace plat::uitest
