#pragma once
// MatchNode: the match button of a match room (a turning gong and a button over it); a tap
// opens the room's ranking panel (MatchInfoLayer) in the node's parent at z 10000.
//
// pfShowMatchBtn puts the button on a screen in one of two forms: a MatchNode, or the gong and
// a button that calls a selector of the view. Main loop thread only.
#include "engine/base/Selectors.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace plat {
class ControlButton;
class Sprite;
}  // namespace plat

class MatchNode : public plat::Node {
public:
    static constexpr int kInfoZOrder = 10000;

    static MatchNode* create();
    const char* className() const override { return "MatchNode"; }
    bool init() override;

    // Opens the ranking panel of the current room in the parent (nothing without a parent).
    void showMatchInfo(plat::Ref* sender, unsigned event);

    plat::ControlButton* button() const { return m_pButton; }
    plat::Sprite* gong() const { return m_pGong; }

private:
    plat::Sprite* m_pGong = nullptr;          // child
    plat::ControlButton* m_pButton = nullptr;  // child
};

// The looping "match_gong" animation (0.07 s a frame) on a sprite of its first frame; null when
// the frames are missing.
plat::Sprite* pfCreateMatchGong();
// A MatchNode at the point, added to node with z; null when node is null.
MatchNode* pfShowMatchBtn(plat::Node* node, const plat::Vec2& point, int z);
// The gong and a button of "match_gong01.png" at the point, both added to view with z; the
// button calls (view->*selector)(button, event) when released inside. The button, or null when
// view is null.
plat::ControlButton* pfShowMatchBtn(plat::Node* view, plat::SEL_Control selector, const plat::Vec2& point, int z);
