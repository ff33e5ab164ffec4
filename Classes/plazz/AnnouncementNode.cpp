/*
 * Runs the scrolling announcement bar, a single shared node that is moved from screen to screen.
 * Its text comes from the announcement mission and from one web fetch; both replace the same
 * mutex-guarded string. On each frame update() moves the labels left and, once the first piece has
 * left the view, lays the current text out again from the right edge. resetAnnouncement() attaches
 * the bar, applies the look of the mode and starts the frame updates, so a new bar stands still
 * until it is called. Urgent texts skip the bar and open a popup.
 */
#include "plazz/AnnouncementNode.h"

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "net/TextConvert.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/Popup.h"
#include "plazz/PromotLooks.h"

namespace {

// Where the bar's pictures are ("point.png" and "bg_post.png" of the game looks too).
constexpr const char* kBarFrames = "vm_plaza/plist/pub_modeLayer_userInfo_room.plist";
constexpr const char* kRollFrame = "bg_roll_message.png";
constexpr const char* kFontName = "Arial";
constexpr float kViewHeight = 60;
constexpr float kViewY = -25;
const plat::Color3B kGameColour(255, 195, 4);

// The look of the bar for one mode.
struct BarLook {
    // When false, the node keeps the position it had.
    bool movesNode;
    plat::Vec2 position;
    const char* background;
    float backgroundY;
    bool backgroundVisible;
    int fontSize;
    int width;
    // Distance per second: at 90 a piece needs 16 seconds to cross a bar 1440 wide.
    float speed;
    int popupStyle;
};

// An OK button; at the tables in the game look.
constexpr int kHallPopupStyle = kPopupOk;
constexpr int kGamePopupStyle = kPopupOk | kPopupGameLook;

// Mode 0 is the mode screen, 1 the room list, a game kind a game table.
BarLook lookOf(int mode) {
    switch (mode) {
    case 0: return {true, {720, 700}, kRollFrame, 0, false, 40, 1440, 90, kHallPopupStyle};
    case 1: return {true, {720, 700}, kRollFrame, 0, true, 40, 1440, 90, kHallPopupStyle};
    case KIND_BACCARAT: return {true, {480, 587}, "point.png", 0, true, 20, 400, 30, kGamePopupStyle};
    case KIND_BACOW: return {true, {480, 584}, "bg_post.png", -12, true, 20, 600, 30, kGamePopupStyle};
    case KIND_FIGHT_LL: return {true, {475, 640}, "point.png", 0, true, 18, 350, 30, kGamePopupStyle};
    case KIND_ZHAJINHUA:
    case KIND_DZ:
    case KIND_COWCOW:
    case KIND_HKFIVE: return {true, {480, 640}, "bg_post.png", -12, true, 20, 640, 30, kGamePopupStyle};
    case KIND_TWOMJ: return {true, {480, 646}, "bg_post.png", -17, true, 12, 650, 30, kGamePopupStyle};
    default: return {false, {0, 0}, kRollFrame, 0, true, 40, 1440, 30, kHallPopupStyle};
    }
}

AnnouncementNode* s_pAnnouncement = nullptr;

}  // namespace

AnnouncementNode* AnnouncementNode::sharedAnnouncement() {
    if (!s_pAnnouncement) {
        auto* node = new AnnouncementNode;
        if (!node->init()) {
            // The cast selects the reference-count release of the base class; this class's own
            // release() ends the singleton instead. As the pointer stays null, the next call tries
            // again.
            static_cast<plat::Ref*>(node)->release();
            return nullptr;
        }
        s_pAnnouncement = node;  // the singleton's reference
    }
    return s_pAnnouncement;
}

AnnouncementNode* AnnouncementNode::existing() { return s_pAnnouncement; }

void AnnouncementNode::release() {
    AnnouncementNode* node = s_pAnnouncement;
    if (!node) return;
    // Cleared first, so existing() already gives null while the node is being taken down. The last
    // line then drops the singleton's own reference.
    s_pAnnouncement = nullptr;
    node->unscheduleUpdate();
    node->removeFromParent(true);
    static_cast<plat::Ref*>(node)->release();
}

AnnouncementNode::AnnouncementNode() = default;

AnnouncementNode::~AnnouncementNode() {
    if (m_pMission) {
        // The sink is detached before the mission is ended, so no callback is directed at a node
        // in destruction.
        m_pMission->setMissionSink(nullptr);
        m_pMission.reset();  // ends its connect loop and its connection
    }
    m_fetch.abandon();
    if (s_pAnnouncement == this) s_pAnnouncement = nullptr;
}

bool AnnouncementNode::init() {
    if (!plat::Node::init()) return false;
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBarFrames);
    m_strBackgroundFrame = kRollFrame;
    m_pBackground = plat::Sprite::createWithSpriteFrameName(kRollFrame);
    // An empty sprite stands in for a missing frame, because resetAnnouncement() uses the
    // background without a null check.
    if (!m_pBackground) m_pBackground = plat::Sprite::create();
    addChild(m_pBackground, -1);

    m_pScrollView = plat::ScrollView::create(plat::Size(static_cast<float>(m_nWidth), kViewHeight));
    m_pScrollView->setTouchEnabled(false);
    // Pieces start beyond the right edge and run out past the left one; clipping hides them
    // outside the view.
    m_pScrollView->setClippingToBounds(true);
    addChild(m_pScrollView);
    // The loop variable is a reference to the pointer, so the assignment fills the member array.
    for (plat::LabelTTF*& label : m_pLabels) {
        label = plat::LabelTTF::create("", kFontName, static_cast<float>(m_nFontSize));
        label->setAnchorPoint(plat::Vec2(0, 0));
        label->setPosition(0, 0);
        label->setColor(plat::Color3B(255, 255, 255));
        m_pScrollView->addChild(label);
    }

    // The addresses are read only here, so the connect information has to be set before the first
    // sharedAnnouncement(). The mission and the web fetch use different hosts.
    const tagConnectInfo& connect = CParameterGlobal::shared()->GetConnectInfo();
    m_pMission = std::make_unique<CGPAnnouncementMission>(connect.strMessageAddr.c_str(), connect.nMsgPort);
    m_pMission->setMissionSink(this);
    m_pMission->asynStart();

    m_strAddress = connect.strMsgAddr + "/Home/TopNotice";
    if (!m_fetch.start(m_strAddress)) plat::log("AnnouncementNode: the announcement fetch did not start");
    return true;
}

void AnnouncementNode::resetAnnouncement(plat::Node* parent, int mode, int z) {
    retain();  // through the move
    removeFromParent(false);
    // With a null parent the bar stays detached but still takes on the new look.
    if (parent) parent->addChild(this, z);
    setMessegeColor(mode > 1 ? kGameColour : plat::Color3B(255, 255, 255));

    const BarLook look = lookOf(mode);
    if (look.movesNode) setPosition(look.position);
    m_strBackgroundFrame = look.background;
    m_nFontSize = look.fontSize;
    m_nWidth = look.width;
    m_fSpeed = look.speed;
    m_nPopupStyle = look.popupStyle;

    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBarFrames);
    if (!m_pBackground->setSpriteFrameByName(m_strBackgroundFrame))
        plat::log("AnnouncementNode: no frame \"%s\"", m_strBackgroundFrame.c_str());
    m_pBackground->setPosition(0, look.backgroundY);
    // Clears the scales of the previous mode. Modes 0 and 1 set no vertical scale below and would
    // otherwise keep that of a game table.
    m_pBackground->setScale(1);
    m_pBackground->setVisible(look.backgroundVisible);
    const plat::Size frameSize = m_pBackground->getContentSize();
    // Stretches the picture to the bar: a frame 320 wide on a bar of 640 gets scale 2. The checks
    // avoid a division by zero for an empty sprite.
    if (frameSize.width > 0) m_pBackground->setScaleX(m_nWidth / frameSize.width);
    if (mode > 1 && frameSize.height > 0) m_pBackground->setScaleY((m_nFontSize + 4) / frameSize.height);

    const plat::Size viewSize(static_cast<float>(m_nWidth), kViewHeight);
    // Centres the view on the node: a width of 640 starts at x -320.
    m_pScrollView->setPosition(-m_nWidth / 2.0f, kViewY);
    m_pScrollView->setViewSize(viewSize);
    m_pScrollView->setContentSize(viewSize);
    // The run goes on from the left end in the new size; the pieces stay end to end (all at
    // x 0 they would stand on top of each other until the first one has left).
    float x = 0;
    for (plat::LabelTTF* label : m_pLabels) {
        // The font size is set before the width is read, since the next piece is placed by that
        // width. Pieces 100 and 50 wide put the first three labels at 0, 100 and 150.
        label->setFontSize(static_cast<float>(m_nFontSize));
        label->setPositionX(x);
        x += label->getContentSize().width;
    }
    unscheduleUpdate();
    scheduleUpdate();
    static_cast<plat::Ref*>(this)->release();
}

void AnnouncementNode::setMessegeColor(const plat::Color3B& color) {
    for (plat::LabelTTF* label : m_pLabels) label->setColor(color);
}

void AnnouncementNode::onGPAnnouncementNormal(const char* text, int size) {
    (void)size;
    std::string pending = text ? text : "";
    // layOutPieces() accepts only pieces closed by a line break, so without this one the last
    // piece would be lost. A null text becomes a lone line break, which blanks the bar at the next
    // layout.
    pending += '\n';
    std::lock_guard<std::mutex> lock(m_mutex);
    // The new text replaces the old one rather than joining it. The string is built before the
    // lock is taken, so the lock covers only the swap.
    m_strText.swap(pending);
}

void AnnouncementNode::onGPAnnouncementUrgent(const char* text, int size) {
    if (!text || !*text) return;
    // A positive size limits the read, and an earlier zero byte still ends it: size 10 with "abc"
    // gives 3. Otherwise the text has to be NUL-terminated.
    const size_t length = size > 0 ? strnlen(text, static_cast<size_t>(size)) : std::strlen(text);
    popup("", gbk_utf8(std::string(text, length)), m_nPopupStyle, 0, nullptr, nullptr, nullptr);
}

// Returns a copy, so the lock is not held while the labels are laid out.
std::string AnnouncementNode::pendingText() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strText;
}

void AnnouncementNode::takeFetchedText() {
    if (m_bFetchTaken) return;
    std::string fetched;
    if (!m_fetch.takeText(fetched)) return;
    // Set before the text is checked, so a failed fetch is logged once and not on every frame.
    m_bFetchTaken = true;
    // A failed fetch brings nothing: it must not wipe an announcement the server pushed.
    if (fetched.empty()) {
        plat::log("AnnouncementNode: no announcement document from %s", m_strAddress.c_str());
        return;
    }
    onGPAnnouncementNormal(fetched.c_str(), 0);
}

void AnnouncementNode::layOutPieces(const std::string& pending) {
    // All labels are emptied first, so those without a piece this time do not keep old text.
    for (plat::LabelTTF* label : m_pLabels) label->setString("");
    size_t position = 0;
    for (plat::LabelTTF* label : m_pLabels) {
        const size_t end = pending.find('\n', position);
        // An empty line ends the announcement: "A\nB\n\nC\n" shows A and B only. Lines beyond the
        // number of labels are dropped.
        if (end == std::string::npos || end == position) break;
        // Cutting before the conversion is possible because a line break byte never occurs inside
        // a GBK double-byte character.
        label->setString(gbk_utf8(pending.substr(position, end - position)));
        position = end + 1;
    }
    // The run starts just outside the right edge: on a bar of 640, a first piece 100 wide stands
    // at 640 and the second at 740.
    float x = static_cast<float>(m_nWidth);
    for (plat::LabelTTF* label : m_pLabels) {
        label->setPositionX(x);
        x += label->getContentSize().width;
    }
}

void AnnouncementNode::update(float dt) {
    takeFetchedText();
    const std::string pending = pendingText();
    plat::LabelTTF* first = m_pLabels[0];
    // A first piece 100 wide counts as gone once its x is below -100. The stored text is not
    // cleared, so the announcement repeats until another replaces it, and a new text waits for
    // this moment.
    if (!pending.empty() && first->getPositionX() < -first->getContentSize().width) layOutPieces(pending);
    // Scaling by the frame time keeps the pace independent of the frame rate: speed 30 over 0.1
    // seconds moves 3 units.
    for (plat::LabelTTF* label : m_pLabels) label->setPositionX(label->getPositionX() - m_fSpeed * dt);
}
