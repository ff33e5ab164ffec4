#pragma once
// Dialog: the modal message panel. A stretchable background, an optional title, a scrolling
// content text, a centred row of buttons and an optional close button in the top right corner.
// Any button reports itself to the one callback and then closes the panel. Main loop only.
//
// The panel stands by its centre (children are placed around its origin). Its layout (sizes,
// button row, title, content scroll view) is made each time it enters the stage.
//
// Modal panels stack: while a newer modal panel is open, the ones under it take no touches
// (their buttons and text come before any shield's priority), and the newest one left gets its
// touches back when the one over it closes.
#include <string>

#include "engine/base/Selectors.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace plat {
class LabelTTF;
class Menu;
class MenuItem;
class Scale9Sprite;
class ScrollView;
class SpriteFrame;
}  // namespace plat
class ShieldLayer;

// Where a modal panel stands in its parent, and the shield without mask under it.
constexpr int kDialogTag = 999;
constexpr int kDialogZOrder = 1001;
constexpr int kDialogShieldZOrder = 1000;
// Touch priorities: the buttons, then the content text's scroll view, before the shield (-128).
constexpr int kDialogMenuPriority = -501;
constexpr int kDialogContentPriority = -257;

class Dialog : public plat::Node {
public:
    // The background is a nine-slice sprite of the frame (or the image file's rectangle) with
    // the cap insets, sized to the frame (rectangle). Null when the image does not exist.
    static Dialog* create(plat::SpriteFrame* frame, const plat::Rect& capInsets);
    static Dialog* create(const std::string& frameName, const plat::Rect& capInsets);
    static Dialog* create(const std::string& file, const plat::Rect& rect, const plat::Rect& capInsets);

    ~Dialog() override;
    const char* className() const override { return "Dialog"; }

    void setTitle(const std::string& text, float fontSize, const std::string& fontName);
    // `a` is kept without effect on the layout; titleGap places the title.
    void setContentText(const std::string& text, int a, int titleGap, float fontSize, const plat::Color3B& colour,
                        const std::string& fontName);
    void setContentTextYShift(float shift) { m_contentShift = shift; }
    void setButtonYShift(float shift) { m_buttonShift = shift; }
    void setButtonInterval(float interval) { m_buttonInterval = interval; }
    // The target is not retained; selector gets the pressed button's menu item.
    void setCallbackFunc(plat::Ref* target, plat::SEL_CallFuncN selector);

    void addButton(plat::Node* normal, plat::Node* selected, const std::string& title, int tag);
    void addButton(const std::string& normalFile, const std::string& selectedFile, const std::string& title, int tag);
    void addButtonClose(plat::Node* normal, plat::Node* selected, const std::string& title, int tag);

    // Adds the panel to parent (the running scene when null; nothing without one).
    void show(plat::Node* parent);
    // Shields the screen (with the dimming sprite when mask), then adds the panel to parent
    // (the running scene when null; nothing without one) at z 1001 with tag 999.
    void doModal(plat::Node* parent, bool mask);

    // Reports the pressed button, then removes the shield and the panel.
    void buttonCallback(plat::Ref* sender);

    void onEnter() override;

    // Read back (tests, looks).
    plat::Scale9Sprite* background() const { return m_background; }
    plat::Menu* buttonMenu() const { return m_menu; }
    plat::LabelTTF* titleLabel() const { return m_title; }
    plat::LabelTTF* contentLabel() const { return m_content; }
    plat::ScrollView* contentView() const { return m_contentView; }
    plat::MenuItem* closeItem() const { return m_closeItem; }
    ShieldLayer* shield() const { return m_shield; }
    // Under a newer modal panel.
    bool isCovered() const { return m_covered; }
    bool hasClose() const { return m_hasClose; }
    float buttonYShift() const { return m_buttonShift; }
    float buttonInterval() const { return m_buttonInterval; }

private:
    Dialog() = default;
    static Dialog* createWithBackground(plat::Scale9Sprite* background);
    bool initWithBackground(plat::Scale9Sprite* background);
    plat::MenuItem* makeButton(plat::MenuItem* item, const std::string& title, int tag);
    void layoutButtons(const plat::Size& size);
    void layoutTitle(const plat::Size& size);
    void layoutContent();
    void setCovered(bool covered);
    void leaveModalStack();

    int m_titleGap = 0;
    int m_contentA = 0;
    bool m_hasClose = false;
    bool m_covered = false;
    float m_contentShift = 0;
    float m_buttonShift = 0;
    float m_buttonInterval = 10;
    float m_contentFontSize = 0;
    plat::Ref* m_target = nullptr;
    plat::SEL_CallFuncN m_selector = nullptr;

    plat::Scale9Sprite* m_background = nullptr;  // child
    plat::Menu* m_menu = nullptr;                // child
    plat::LabelTTF* m_title = nullptr;           // retained
    plat::LabelTTF* m_content = nullptr;         // retained
    plat::ScrollView* m_contentView = nullptr;   // child, made at each entry
    plat::MenuItem* m_closeItem = nullptr;       // child of the menu
    ShieldLayer* m_shield = nullptr;             // child of the parent or the running scene
};
