#pragma once
// A button of nine-slice backgrounds, one per look: normal, highlighted (while pressed),
// disabled and selected; a look without its own background shows the normal one. Main loop
// thread only.
//
// The button is as large as its preferred size, which is the normal background's own size
// until set; every background is stretched to it and centred on the button. Touches: pressed
// when a touch begins on it (TouchDown, highlighted), DragInside / DragOutside / DragEnter /
// DragExit while it moves, TouchUpInside when released on the button (wherever the finger went
// in between), TouchUpOutside otherwise, TouchCancel when the platform cancels it. While
// pressed the button grows to 1.1 times its scale unless zoom on touch down is off.
//
// A button may show a title: a text node (LabelTTF, LabelAtlas: any LabelProtocol) centred on
// it, with a text and a colour per look (a look without its own shows the normal one's).
#include <map>
#include <string>

#include "engine/ui/Control.h"
#include "engine/ui/Scale9Sprite.h"

namespace plat {

class ControlButton : public Control {
public:
    static constexpr float kZoomFactor = 1.1f;

    static ControlButton* create();
    static ControlButton* create(Scale9Sprite* normalBackground);
    // `title` is a node implementing LabelProtocol; its text becomes the normal title.
    static ControlButton* create(Node* title, Scale9Sprite* normalBackground);

    const char* className() const override { return "ControlButton"; }

    // Replaces the state's background (null removes it; the normal one cannot be removed).
    void setBackgroundForState(Scale9Sprite* background, ControlState state);
    // The state's own background (null when it has none).
    Scale9Sprite* backgroundForState(ControlState state) const;
    // The background shown now.
    Scale9Sprite* currentBackground() const;
    // Its frame name (tests; "" when none).
    std::string currentBackgroundFrame() const;

    void setTitleForState(const std::string& title, ControlState state);
    // The state's title, else the normal one.
    std::string titleForState(ControlState state) const;
    void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B titleColorForState(ControlState state) const;
    // Replaces the title node (null removes it).
    void setTitleLabel(Node* title);
    Node* titleLabel() const { return m_title; }

    void setPreferredSize(const Size& size);
    const Size& preferredSize() const { return m_preferredSize; }
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool zoomOnTouchDown() const { return m_zoomOnTouchDown; }
    bool isPushed() const { return m_pushed; }

    void setHighlighted(bool highlighted) override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    void needsLayout() override;

private:
    void applyZoom(bool zoomed);

    std::map<ControlState, Scale9Sprite*> m_backgrounds;  // children
    Node* m_title = nullptr;                              // child, a LabelProtocol
    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color3B> m_titleColors;
    Size m_preferredSize;
    bool m_preferredSizeSet = false;
    bool m_zoomOnTouchDown = true;
    bool m_zoomed = false;
    float m_unzoomedScaleX = 1, m_unzoomedScaleY = 1;
    bool m_pushed = false;
    int m_touchId = 0;
};

}  // namespace plat
