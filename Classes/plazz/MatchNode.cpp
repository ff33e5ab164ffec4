/*
 * Puts the match button on a screen and opens the ranking panel from it. Both forms of
 * pfShowMatchBtn share pfCreateMatchGong for the moving picture and gongButton for the touch area.
 * In the MatchNode form a tap goes to showMatchInfo, which hangs the panel on the node's parent;
 * in the other form it goes to the view's own selector.
 */
#include "plazz/MatchNode.h"

#include "engine/core/IntervalActions.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/MatchInfoLayer.h"

namespace {
constexpr const char* kGongFrame = "match_gong01.png";
constexpr float kGongFrameDelay = 0.07f;

plat::ControlButton* gongButton(plat::Ref* target, plat::SEL_Control selector) {
    return pfCreateButtonWithStatus(kGongFrame, kGongFrame, "", target, selector);
}
}  // namespace

plat::Sprite* pfCreateMatchGong() {
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kMatchFrames);
    plat::Sprite* gong = plat::Sprite::createWithSpriteFrameName(kGongFrame);
    plat::Animate* turning = pfCreateAnimate("match_gong", kGongFrameDelay, 1);
    // The animation plays once by itself and RepeatForever loops it; without it the gong is still
    // returned, standing still.
    if (gong && turning) gong->runAction(plat::RepeatForever::create(turning));
    return gong;
}

MatchNode* MatchNode::create() { return plat::createNode<MatchNode>(); }

bool MatchNode::init() {
    if (!plat::Node::init()) return false;
    // The gong comes first: creating it also loads the frame file holding the button's picture,
    // and at equal z the button added later lies on top.
    m_pGong = pfCreateMatchGong();
    if (m_pGong) addChild(m_pGong);
    m_pButton = gongButton(this, plat::controlSel(&MatchNode::showMatchInfo));
    if (m_pButton) addChild(m_pButton);
    return true;
}

void MatchNode::showMatchInfo(plat::Ref* sender, unsigned event) {
    (void)sender;
    (void)event;
    // Checked before the panel is made, so no ranking fetch starts for a panel that has nowhere to
    // go.
    plat::Node* parent = getParent();
    if (!parent) return;
    MatchInfoLayer* info = MatchInfoLayer::create();
    if (!info) return;
    info->setRoomServerId(CParameterGlobal::shared()->GetCurrentServerID());
    parent->addChild(info, kInfoZOrder);
}

MatchNode* pfShowMatchBtn(plat::Node* node, const plat::Vec2& point, int z) {
    if (!node) return nullptr;
    MatchNode* match = MatchNode::create();
    if (!match) return nullptr;
    match->setPosition(point);
    node->addChild(match, z);
    return match;
}

plat::ControlButton* pfShowMatchBtn(plat::Node* view, plat::SEL_Control selector, const plat::Vec2& point, int z) {
    if (!view) return nullptr;
    if (plat::Sprite* gong = pfCreateMatchGong()) {
        gong->setPosition(point);
        view->addChild(gong, z);
    }
    plat::ControlButton* button = gongButton(view, selector);
    if (button) {
        button->setPosition(point);
        view->addChild(button, z);
    }
    return button;
}
