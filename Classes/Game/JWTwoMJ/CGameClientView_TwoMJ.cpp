/*
 * Draws a two-player mahjong table and turns the local player's taps into commands for the
 * controller m_pDlg. The static scene is built once during init; after that the controller drives
 * the show, create and prompt methods as messages arrive, and button and touch handlers send the
 * answers back. View index 0 is the local player and 1 the opponent throughout. The view keeps its
 * own copy of the local tile counts and of both sides' melds, because it works out ready discards
 * itself after a claim. RestartGameResetData clears this state before another hand.
 */
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <tuple>

#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/ui/ControlButton.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/services/Touch.h"
#include "engine/ui/Animate.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/SoundHelpers.h"
#include "game_base/SystemOperateNode.h"
#include "game_base/TableLayer.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GameListItem.h"
#include "plaza_services/GameListRecords.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/MatchInfoLayer.h"
#include "plazz/MatchNode.h"
#include "plazz/Popup.h"
#include "room/CMD_GameServer.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "util/IPSearch.h"

namespace {

// init loads these sheets and onExit drops them from the same list, so a sheet added here is also
// released.
constexpr const char* kSheets[] = {
    "vm_two_mj/animation/bg_draw_frame_dealer.plist", "vm_two_mj/animation/btn_self_win_prompt.plist",
    "vm_two_mj/plist/table.plist",                    "vm_two_mj/plist/tile_button_other.plist",
    "vm_two_mj/animation/play_dice.plist",
};

// Child tags of the table root.
enum NodeTag {
    kTagDiceLeft = 300,
    kTagDiceRight,
    kTagDiceCap,
    kTagDiceAnimation,
    kTagBanker,
    kTagTrusteeMark,
    kTagTrialBadge,
    kTagWaitPrompt,
    kTagKeHu,
    kTagSettlement,
    kTagSettleAnimation,
    // This tag and kTagAvatar belong to children of a status frame, not of the table.
    // RestartGameResetData therefore removes the opponent's mark through m_pStatus[1], and the
    // avatars survive a reset.
    kTagOpponentTrusteeMark = 320,
    kTagAvatar = 321,
};

// kZTable and kZControls order the view's own children, the rest order children of m_pTable. The
// settlement panel lies above the settlement animation, and the start menu is added one step above
// the panel so its buttons stay on top.
enum ZOrder {
    kZTable = 0,
    kZControls = 10,
    kZStatus = 20,
    kZMenus = 50,
    kZDice = 100,
    kZKeHu = 124,
    kZSettleAnimation = 125,
    kZSettlement = 130,
};

// The game look with one OK button.
constexpr int kNoGoldPromptStyle = 33;
constexpr float kDiceFrame = 0.0832f;
constexpr float kBankerFrame = 0.07f;
constexpr float kRaise = 0.2f;
constexpr float kTileH = 86;  // the local hand's tile height (design)
// Right edge and centre height of the first claim button, and the width given to one tile on it,
// in design units.
constexpr float kOperateSlotRight = 700, kOperateSlotY = 210, kOperateTileStep = 50;

// In these pairs entry 0 is the local player and entry 1 the opponent, the same index as
// m_pStatus, m_pClock and m_pHand.
const plat::Vec2 kStatusPos[2] = {plat::Vec2(176, 6), plat::Vec2(176, 586)};
// Added to the status frame's position, so a clock follows when its frame is moved: the local one
// stands at (176 - 68, 6 + 278) = (108, 284).
const plat::Vec2 kClockOffset[2] = {plat::Vec2(-68, 278), plat::Vec2(-62, -192)};
const plat::Vec2 kBankerPos[2] = {plat::Vec2(184, 20), plat::Vec2(184, 602)};

// The engine is static so that it is seeded once and then runs on; both ends of the range are
// included, giving 1 or 2.
int randomOneOrTwo() {
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, 2)(engine);
}

// The first frame of an animation's numbered frames.
std::string firstFrame(const char* animation) {
    char frame[48];
    std::snprintf(frame, sizeof(frame), "%s01.png", animation);
    return frame;
}

std::string money(int64_t amount) { return pfTtfToAtlas(static_cast<long>(amount), 1); }

plat::MenuItemSprite* frameItem(const char* normal, const char* pressed, int tag, const char* name,
                                plat::Ref* target, plat::SEL_Menu selector) {
    plat::MenuItemSprite* item = pfCreateMenuItemSpriteFrameName(normal, pressed, target, selector);
    item->setTag(tag);
    item->setName(name);
    return item;
}

}  // namespace

CGameClientView_TwoMJ* CGameClientView_TwoMJ::create() { return plat::createNode<CGameClientView_TwoMJ>(); }

CGameClientView_TwoMJ::CGameClientView_TwoMJ() = default;

CGameClientView_TwoMJ::~CGameClientView_TwoMJ() = default;

// The sprite sheets must be in the cache before DrawItem runs, since it creates its sprites by
// frame name.
bool CGameClientView_TwoMJ::init() {
    if (!IBaseClientView::init()) return false;
    pfLoadPublicGameResource();  // the system panel's buttons
    for (const char* sheet : kSheets) plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setTouchPriority(kTouchPriority);
    DrawItem();
    return true;
}

void CGameClientView_TwoMJ::onEnter() {
    IBaseClientView::onEnter();
    // The view is built before the room switches to the game's frame: scale by the frame it shows in.
    setScaleSprite(m_pTable);
    // m_bMatchRoom was settled in DrawItem. The check on m_pMatchButton keeps a second entry from
    // adding another button.
    if (m_bMatchRoom && !m_pMatchButton) {
        m_pMatchButton = pfShowMatchBtn(this, plat::controlSel(&CGameClientView_TwoMJ::showMatchInfo), design(920, 500), 10);
        if (m_pMatchButton) m_pMatchButton->setName("mj_match");
    }
    setKeypadEnabled(true);
    // Touches on the hand start out closed; resetOperate is one place that opens them, and
    // discardTile closes them again.
    setTouchEnabled(false);
}

// Undoes what init and play set up: the countdown stops first, then the shared resources, the
// sprite sheets, the tile textures and the sound go. The tile textures are listed apart from
// kSheets because CCardControl_TwoMJ names them.
void CGameClientView_TwoMJ::onExit() {
    unscheduleClock();
    setTouchEnabled(false);
    IBaseClientView::onExit();
    pfReleasePublicGameResource();
    for (const char* sheet : kSheets) plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    for (const char* sheet : {CCardControl_TwoMJ::kSheetSelf, CCardControl_TwoMJ::kSheetSelfOpen,
                              CCardControl_TwoMJ::kSheetPlayerOpen, CCardControl_TwoMJ::kSheetWall,
                              CCardControl_TwoMJ::kSheetTingPai}) {
        plat::TextureCache::getInstance()->removeTextureForKey(sheet);
    }
    plat::AudioEngine* audio = plat::AudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    audio->end();
}

// Scales a point of the 960 x 640 design to the window, each axis on its own. In a 1920 x 960
// window design(920, 500) gives (1840, 750). It serves nodes added straight to the view; children
// of m_pTable use design units directly.
plat::Vec2 CGameClientView_TwoMJ::design(float x, float y) const {
    const plat::Size win = plat::Director::getInstance()->getWinSize();
    return plat::Vec2(x * win.width / 960, y * win.height / 640);
}

// Touches arrive in window coordinates, while tile positions are kept in the scaled table's own
// space.
plat::Vec2 CGameClientView_TwoMJ::toDesign(const plat::Vec2& windowPoint) const {
    return m_pTable->convertToNodeSpace(windowPoint);
}

// --- items ------------------------------------------------------------------------------------

void CGameClientView_TwoMJ::DrawItem() {
    // The background hangs on the view itself, while nearly everything else goes into m_pTable, so
    // that one scaling covers the whole 960 x 640 layout.
    addChild(TableLayer::create(KIND_TWOMJ), kZTable);
    m_pTable = plat::Node::create();
    setScaleSprite(m_pTable);
    addChild(m_pTable, kZControls);

    // The wall, the opponent's hand and the local hand get rising orders, so the local tiles are
    // drawn over the others.
    m_pWall = CCardControl_TwoMJ::create(CCardControl_TwoMJ::kWall);
    m_pHand[1] = CCardControl_TwoMJ::create(CCardControl_TwoMJ::kPlayerHand);
    m_pHand[0] = CCardControl_TwoMJ::create(CCardControl_TwoMJ::kSelfHand);
    m_pTable->addChild(m_pWall, 1);
    m_pTable->addChild(m_pHand[1], 2);
    m_pTable->addChild(m_pHand[0], 3);

    buildStatusFrames();
    buildButtons();

    SystemOperateNode* panel = SystemOperateNode::create(KIND_TWOMJ);
    panel->setPosition(0, 640);
    m_pTable->addChild(panel, kZMenus + 5);

    // The room's minimum score, from the current room's record.
    const int serverID = CParameterGlobal::shared()->GetCurrentServerID();
    // When the room has no record, m_lMinScore and m_bMatchRoom keep the values they had.
    // readyCallback later compares the player's gold with m_lMinScore.
    if (CGameServerItem* server = CServerListData::shared()->SearchGameServer(static_cast<uint16_t>(serverID))) {
        m_lMinScore = server->m_GameServer.dwMinEnterScore;
        m_bMatchRoom = server->m_GameServer.cbRoomClass == ROOM_CLASS_MATCH;
    }
    // The hall's scrolling announcements run on over the table (the bar is the hall's: made
    // on the mode screen, taken over here).
    if (AnnouncementNode* bar = AnnouncementNode::existing()) bar->resetAnnouncement(this, KIND_TWOMJ, 1000);
}

void CGameClientView_TwoMJ::showMatchInfo(plat::Ref* /*sender*/, unsigned /*event*/) {
    MatchInfoLayer* info = MatchInfoLayer::create();
    if (!info) return;
    info->setRoomServerId(CParameterGlobal::shared()->GetCurrentServerID());
    addChild(info, 1000);
}

// Builds one frame and one clock for either side. The place label gets tag 1 and the game id tag 2
// inside the frame, and setmySeat finds them again by these numbers, so both places must change
// together.
void CGameClientView_TwoMJ::buildStatusFrames() {
    const char* frames[2] = {"status_self.png", "status_player.png"};
    const char* clocks[2] = {"show_self.png", "show_player.png"};
    for (int v = 0; v < 2; ++v) {
        plat::Sprite* status = plat::Sprite::createWithSpriteFrameName(frames[v]);
        status->setAnchorPoint(plat::Vec2(0, 0));
        status->setPosition(kStatusPos[v]);
        status->setName(v == 0 ? "mj_status_self" : "mj_status_player");
        m_pTable->addChild(status, kZStatus);
        m_pStatus[v] = status;

        // Inside the frame: the avatar at (70, 17), the place, then the game id over the gold.
        plat::LabelTTF* place = plat::LabelTTF::create("", "Arial", 22);
        place->setColor(plat::Color3B(255, 204, 0));
        place->setAnchorPoint(plat::Vec2(0, 0.5f));
        place->setPosition(96, 22);
        place->setTag(1);
        status->addChild(place);
        plat::LabelAtlas* id = pfCreateLabelAtlas("vm_two_mj/number/num_player_coin.png", 2);
        if (id) {
            id->setAnchorPoint(plat::Vec2(0, 0.5f));
            // The local id sits higher, at 32 rather than 22, to leave room for the gold line at
            // 12, which the opponent's frame does not have.
            id->setPosition(160, v == 0 ? 32 : 22);
            id->setTag(2);
            status->addChild(id);
        }
        if (v == 0) {
            m_pGold = pfCreateLabelAtlas("vm_two_mj/number/num_player_coin.png", 2);
            if (m_pGold) {
                m_pGold->setAnchorPoint(plat::Vec2(0, 0.5f));
                m_pGold->setPosition(160, 12);
                m_pGold->setName("mj_gold");
                status->addChild(m_pGold);
            }
        }

        plat::Sprite* clock = plat::Sprite::createWithSpriteFrameName(clocks[v]);
        clock->setPosition(kStatusPos[v] + kClockOffset[v] + plat::Vec2(0, 0));
        // A clock stays hidden until ShowClockWhichChairGoOn picks its side.
        clock->setVisible(false);
        clock->setName(v == 0 ? "mj_clock_self" : "mj_clock_player");
        m_pTable->addChild(clock, kZStatus);
        m_pClock[v] = clock;
        plat::LabelAtlas* number = pfCreateLabelAtlas("vm_two_mj/number/num_countdown.png", 0);
        if (number) {
            number->setAnchorPoint(plat::Vec2(0, 0.5f));
            number->setPosition(clock->getContentSize().width + 4, clock->getContentSize().height / 2);
            clock->addChild(number);
        }
        // May be null when the digit image could not be made; ShowTimeLimit checks for that before
        // it writes.
        m_pClockNumber[v] = number;
    }
}

// Creates the menus once and hides them; later code toggles visibility. The claim buttons for
// chow, pung and kong are the exception: they depend on the tiles offered, so m_pOperateMenu
// starts empty and addOperateButton fills it.
void CGameClientView_TwoMJ::buildButtons() {
    const auto back = static_cast<plat::SEL_Menu>(&CGameClientView_TwoMJ::backCallback);

    // The auxiliary menu: trustee and its cancel.
    m_pTrusteeItem = frameItem("btn_auto01.png", "btn_auto02.png", kTagTrustee, "mj_trustee", this, back);
    m_pTrusteeItem->setPosition(862, 20);
    m_pTrusteeCancelItem =
        frameItem("btn_cancel_auto01.png", "btn_cancel_auto02.png", kTagTrusteeCancel, "mj_trustee_cancel", this, back);
    m_pTrusteeCancelItem->setPosition(862, 20);
    // Both trustee buttons share the position (862, 20), so one of them has to be hidden at any
    // time; ShowSelfTrusteeButton keeps it that way.
    m_pTrusteeCancelItem->setVisible(false);
    m_pMainMenu = plat::Menu::create(m_pTrusteeItem, m_pTrusteeCancelItem, nullptr);
    m_pMainMenu->setPosition(0, 0);
    m_pMainMenu->setVisible(false);
    m_pMainMenu->setName("mj_auxiliary_menu");
    m_pTable->addChild(m_pMainMenu, kZMenus);

    // Ready, win and give up, shown one by one.
    plat::MenuItemSprite* ting = frameItem("ready_hand01.png", "ready_hand_press.png", kTagTing, "mj_op_ting", this, back);
    ting->setPosition(744, 210);
    plat::MenuItemSprite* hu = frameItem("huzi0001.png", "huzi_press.png", kTagHu, "mj_op_hu", this, back);
    hu->setPosition(744, 224);
    plat::MenuItemSprite* pass = frameItem("btn_pass01.png", "btn_pass03.png", kTagGiveUp, "mj_op_cancel", this, back);
    pass->setPosition(859, 210);
    // The casts give the braced list a single element type, which the loop needs.
    for (plat::MenuItem* item : {static_cast<plat::MenuItem*>(ting), static_cast<plat::MenuItem*>(hu),
                                 static_cast<plat::MenuItem*>(pass)}) {
        item->setVisible(false);
    }
    m_pTingHuQiMenu = plat::Menu::create(ting, hu, pass, nullptr);
    m_pTingHuQiMenu->setPosition(0, 0);
    m_pTable->addChild(m_pTingHuQiMenu, kZMenus + 1);

    m_pOperateMenu = plat::Menu::create();
    m_pOperateMenu->setPosition(0, 0);
    m_pOperateMenu->setVisible(false);
    m_pOperateMenu->setName("mj_operate_panel");
    m_pTable->addChild(m_pOperateMenu, kZMenus + 1);

    // The start menu: again, change table, close.
    m_pAgainItem = frameItem("btn_again01.png", "btn_again02.png", kTagAgain, "mj_continue", this,
                             static_cast<plat::SEL_Menu>(&CGameClientView_TwoMJ::readyCallback));
    m_pAgainItem->setPosition(482, 294);
    plat::MenuItemSprite* change =
        frameItem("btn_change_table01.png", "btn_change_table02.png", kTagLeave, "mj_leave", this, back);
    change->setPosition(516, 160);
    change->setVisible(false);
    plat::MenuItemSprite* close =
        frameItem("btn_close_result01.png", "btn_close_result02.png", kTagCloseResult, "mj_close_result", this, back);
    close->setPosition(768, 440);
    close->setVisible(false);
    plat::Menu* start = plat::Menu::create(m_pAgainItem, change, close, nullptr);
    start->setPosition(0, 0);
    start->setVisible(false);
    start->setName("mj_start_menu");
    // The menu is filed in the table under kTagAgain, the tag its first button also carries.
    // ShowStartMenu looks the menu up in m_pTable by this tag.
    m_pTable->addChild(start, kZSettlement + 1, kTagAgain);
}

// --- the hand's state -------------------------------------------------------------------------

bool CGameClientView_TwoMJ::hasTingDiscard() const {
    // The list uses zero for an empty entry, so a single non-zero one means some discard leaves
    // the hand ready.
    for (uint8_t tile : m_cbTingDiscard) {
        if (tile) return true;
    }
    return false;
}

// Brings the view back to an empty table: counts, melds, flags, marks, tile controls, clocks and
// prompts. The player's gold, the seats and the base score are left alone because they outlast a
// hand.
void CGameClientView_TwoMJ::RestartGameResetData() {
    std::fill(std::begin(m_cbCardIndex), std::end(m_cbCardIndex), 0);
    for (auto& chair : m_WeaveItem) std::fill(std::begin(chair), std::end(chair), tagWeaveItem{});
    m_cbWeaveCount[0] = m_cbWeaveCount[1] = 0;
    m_cbSelectedCard = 0;
    std::fill(std::begin(m_cbTingDiscard), std::end(m_cbTingDiscard), 0);
    m_TingRaised.clear();
    m_bTableReady = m_bLocalReady = m_bDiscardReady = m_bLocalTrustee = false;
    m_bTrusteeAllowed = m_bKongFromPrompt = m_bDrawFromEnd = m_bHandDown = m_bKeHuShown = false;
    m_nLeftCardCount = 0;
    m_nOperateSlots = m_nGangButtons = 0;
    // Removal is repeated per tag until no node is found, so that duplicates under one tag go as
    // well. The settlement panel is among them, which is why m_pSettlePanel is set to null below.
    for (int tag : {kTagTrialBadge, kTagTrusteeMark, kTagKeHu, kTagSettlement, kTagSettleAnimation, kTagDiceLeft,
                    kTagDiceRight, kTagDiceCap, kTagDiceAnimation, kTagBanker, kTagWaitPrompt}) {
        while (m_pTable->getChildByTag(tag)) m_pTable->removeChildByTag(tag);
    }
    if (m_pStatus[1]) m_pStatus[1]->removeChildByTag(kTagOpponentTrusteeMark);
    m_pSettlePanel = nullptr;
    m_pWall->resetControl();
    m_pHand[0]->resetControl();
    m_pHand[1]->resetControl();
    unscheduleClock();
    HideClockWhichChairOver(0);
    HideClockWhichChairOver(1);
    ShowAuxiliaryMenu(false);
    ShowSelfTrusteeButton(true);
    m_pOperateMenu->removeAllChildren();
    m_pOperateMenu->setVisible(false);
    ShowTingHuQi(0);
    if (plat::Node* panel = m_pTable->getChildByTag(kTagAgain)) (void)panel;
}

void CGameClientView_TwoMJ::ShowStartMenu(bool show) {
    if (plat::Node* menu = m_pTable->getChildByTag(kTagAgain)) menu->setVisible(show);
}

void CGameClientView_TwoMJ::ShowAuxiliaryMenu(bool show) { m_pMainMenu->setVisible(show); }

// --- dice, banker, heads ------------------------------------------------------------------------

void CGameClientView_TwoMJ::ShowDiceAnimationVelmora(const uint16_t dice[2]) {
    ShowDiceAnimationVelmora(dice[0], dice[1]);
}

void CGameClientView_TwoMJ::ShowDiceAnimationVelmora(int dice1, int dice2) {
    // The numbers go into frame names, so they are forced into 1 to 6: a 0 would otherwise ask for
    // dice_left_0.png.
    dice1 = std::clamp(dice1, 1, 6);
    dice2 = std::clamp(dice2, 1, 6);
    // Leftovers of an earlier roll go first, since the callbacks below find the dice by tag and
    // could pick up an old sprite.
    for (int tag : {kTagDiceLeft, kTagDiceRight, kTagDiceCap, kTagDiceAnimation}) m_pTable->removeChildByTag(tag);
    // The hands and the trustee button come with the table elements after the roll.
    m_pHand[0]->setVisible(false);
    m_pHand[1]->setVisible(false);
    m_pTrusteeItem->setVisible(false);
    m_pTrusteeCancelItem->setVisible(false);
    char name[32];
    std::snprintf(name, sizeof(name), "dice_left_%d.png", dice1);
    plat::Sprite* left = pfCreateSpriteToParent(m_pTable, name, plat::Vec2(452, 352), false);
    std::snprintf(name, sizeof(name), "dice_right_%d.png", dice2);
    plat::Sprite* right = pfCreateSpriteToParent(m_pTable, name, plat::Vec2(500, 326), false);
    // The comma joins both calls under the one if, so neither runs on a null sprite.
    if (left) left->setTag(kTagDiceLeft), left->setZOrder(kZDice + 1);
    if (right) right->setTag(kTagDiceRight), right->setZOrder(kZDice + 1);

    plat::Sprite* roll = plat::Sprite::createWithSpriteFrameName("play_dice01.png");
    roll->setPosition(480, 320);
    roll->setName("mj_dice_roll");
    m_pTable->addChild(roll, kZDice, kTagDiceAnimation);
    pfPlayEffect("sounds/two_mj/sound_dice.mp3");
    auto* self = this;
    // The sequence runs on the rolling sprite: roll, reveal the two result dice and add the cap,
    // play the show frames, hold for one second, then remove everything. The dice were created
    // hidden, so their values do not show before the roll ends.
    roll->runAction(plat::Sequence::create(
        pfCreateAnimate("play_dice", kDiceFrame, 1), plat::CallFunc::create([self] {
            plat::Node* table = self->m_pTable;
            // Looked up by tag at this moment instead of captured, so a die that a reset has
            // already removed is simply skipped.
            if (plat::Node* l = table->getChildByTag(kTagDiceLeft)) l->setVisible(true);
            if (plat::Node* r = table->getChildByTag(kTagDiceRight)) r->setVisible(true);
            plat::Sprite* cap = plat::Sprite::createWithSpriteFrameName("bottom_cap.png");
            cap->setPosition(480, 30);
            table->addChild(cap, kZDice + 2, kTagDiceCap);
        }),
        pfCreateAnimate("play_dice_show", kDiceFrame, 1), plat::DelayTime::create(1.0f),
        plat::CallFunc::create([self] {
            for (int tag : {kTagDiceCap, kTagDiceLeft, kTagDiceRight, kTagDiceAnimation})
                self->m_pTable->removeChildByTag(tag);
        }),
        nullptr));
}

// Second half of the opening: it brings back the hands and the trustee button that
// ShowDiceAnimationVelmora hid, and adds the banker mark.
void CGameClientView_TwoMJ::ShowSpriteAfterDiceAnimate() {
    // The dealt tiles leave the wall one at a time from the ordinary end. The wall is called
    // directly, not through the view's own playerDrawCardFromCenter, so m_bDrawFromEnd is neither
    // used nor cleared by the deal.
    for (int i = 0; i < CCardControl_TwoMJ::kDealTiles; ++i) m_pWall->playerDrawCardFromCenter(false);
    ShowBanker(m_nBankerView);
    m_pHand[0]->setVisible(true);
    m_pHand[1]->setVisible(true);
    ShowSelfTrusteeButton(true);
    ShowAuxiliaryMenu(true);
}

// Replaces the old mark, then loops the animation with a two-second pause between rounds. The & 1
// keeps the index inside the two-entry arrays.
void CGameClientView_TwoMJ::ShowBanker(int viewChair) {
    m_pTable->removeChildByTag(kTagBanker);
    const int v = viewChair & 1;
    const char* name = v == 0 ? "self_dealer" : "player_dealer";
    plat::Sprite* banker = plat::Sprite::createWithSpriteFrameName(firstFrame(name));
    banker->setPosition(kBankerPos[v]);
    banker->setName("mj_banker");
    m_pTable->addChild(banker, kZStatus + 1, kTagBanker);
    banker->runAction(plat::RepeatForever::create(
        plat::Sequence::create(pfCreateAnimate(name, kBankerFrame, 1), plat::DelayTime::create(2.0f), nullptr)));
}

void CGameClientView_TwoMJ::CreateUserHead(int gender, int viewChair) {
    const int v = viewChair & 1;
    // The stored value picks the avatar here and later the voice: 2 selects the female picture and
    // the "w" sound files, anything else the male ones.
    m_nSex[v] = pfDefineSex(gender);
    plat::Sprite* status = m_pStatus[v];
    status->removeChildByTag(kTagAvatar);
    plat::Sprite* avatar = plat::Sprite::createWithSpriteFrameName(
        m_nSex[v] == 2 ? "two_mj_avatar_female_small.png" : "two_mj_avatar_male_small.png");
    avatar->setPosition(70, 17);
    status->addChild(avatar, 1, kTagAvatar);
}

// Fills both status frames from the kernel's table users. It needs the own chair from the kernel
// and does nothing without a kernel; the gold is refreshed at the end.
void CGameClientView_TwoMJ::setmySeat() {
    IClientKernel* kernel = IClientKernel::get();
    if (!kernel) return;
    const unsigned short me = kernel->GetMeChairID();
    for (unsigned short chair = 0; chair < 2; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        const int v = chair == me ? 0 : 1;
        auto* place = dynamic_cast<plat::LabelTTF*>(m_pStatus[v]->getChildByTag(1));
        auto* id = dynamic_cast<plat::LabelAtlas*>(m_pStatus[v]->getChildByTag(2));
        // An empty chair gets blank texts, so the details of a player who has left do not linger.
        if (!user) {
            if (place) place->setString("");
            if (id) id->setString("");
            continue;
        }
        if (place) place->setString(pfGetLocation(user->GetUserInfo()->dwClientAddr));
        if (id) id->setString(std::to_string(user->GetGameID()));
    }
    ChangeMyGold();
}

// The stored gold changes only when the kernel and the own user are both there; otherwise the last
// known amount is shown. In trial play the label shows m_lTryPlayValue, but m_lMyGold is still
// updated.
void CGameClientView_TwoMJ::ChangeMyGold() {
    if (IClientKernel* kernel = IClientKernel::get()) {
        if (IClientUserItem* me = kernel->GetMeUserItem()) m_lMyGold = me->GetUserScore();
    }
    if (m_pGold) m_pGold->setString(money(m_bTryPlay ? m_lTryPlayValue : m_lMyGold));
}

// The old badge is removed before the flag is tested, so calling this after trial play has ended
// clears it.
void CGameClientView_TwoMJ::showTryPlayImg() {
    m_pTable->removeChildByTag(kTagTrialBadge);
    if (!m_bTryPlay) return;
    plat::Sprite* badge = plat::Sprite::createWithSpriteFrameName("spr_prompt_tryPlay.png");
    badge->setPosition(480, 320);
    m_pTable->addChild(badge, kZStatus, kTagTrialBadge);
}

// --- operation buttons --------------------------------------------------------------------------

void CGameClientView_TwoMJ::ShowTingHuQi(int bits) {
    plat::Node* pass = m_pTingHuQiMenu->getChildByTag(kTagGiveUp);
    plat::Node* ting = m_pTingHuQiMenu->getChildByTag(kTagTing);
    plat::Node* hu = m_pTingHuQiMenu->getChildByTag(kTagHu);
    pass->setVisible(bits & kShowGiveUp);
    hu->setVisible(bits & kShowHu);
    // Ready and win occupy nearly the same spot, so win takes precedence: with all three bits set,
    // win and give up appear and ready stays hidden. Passing 0 hides all three.
    ting->setVisible(!(bits & kShowHu) && (bits & kShowTing));
}

// Appends one claim button showing the panel picture and the tiles it would use. The tag tells
// backCallback what was chosen. Buttons offered together are placed side by side, and the whole
// panel becomes visible with the first one.
void CGameClientView_TwoMJ::addOperateButton(int tag, const char* panelFrame, const uint8_t* tiles, int count,
                                             const char* name) {
    startFreshPanel();
    // Called twice below, because the normal and the pressed look need a node tree each.
    auto makeImage = [&] {
        plat::Node* image = plat::Node::create();
        plat::Sprite* panel = plat::Sprite::createWithSpriteFrameName(panelFrame);
        const plat::Size size = panel->getContentSize();
        // A plate under the panel and its tiles: one button, apart from the wall it stands on.
        const float width = size.width + 10 + count * kOperateTileStep;
        image->addChild(plat::LayerColor::create(plat::Color4B(10, 20, 40, 200), width, size.height), -1);
        panel->setPosition(size.width / 2, size.height / 2);
        image->addChild(panel);
        for (int i = 0; i < count; ++i) {
            plat::Sprite* tile = CCardControl_TwoMJ::createTileSprite(CCardControl_TwoMJ::kSheetWall, tiles[i]);
            tile->setPosition(size.width + 10 + kOperateTileStep / 2 + i * kOperateTileStep, size.height / 2);
            image->addChild(tile);
        }
        image->setContentSize(plat::Size(width, size.height));
        return image;
    };
    plat::MenuItemSprite* item = plat::MenuItemSprite::create(
        makeImage(), makeImage(), this, static_cast<plat::SEL_Menu>(&CGameClientView_TwoMJ::backCallback));
    item->setTag(tag);
    item->setName(name);
    // The slots run leftwards from the give-up button.
    float right = kOperateSlotRight;
    // Finds the left edge of the leftmost button and leaves a gap of 10. The first button ends at
    // 700; if it is 200 wide its left edge is 500, so the next one ends at 490.
    for (plat::Node* child : m_pOperateMenu->getChildren()) right = std::min(right, child->boundingBox().origin.x - 10);
    const plat::Size size = item->getContentSize();
    // Half the width is subtracted because the position is the item's centre.
    item->setPosition(right - size.width / 2, kOperateSlotY);
    m_pOperateMenu->addChild(item);
    m_pOperateMenu->setVisible(true);
    ++m_nOperateSlots;
}

// The kind says where the claimed tile stands in the run: 0 lowest, 1 middle, 2 highest. Tile 5
// with kind 1 gives 4, 5, 6. The caller must offer runs that exist, since the suit's limits are
// not checked here.
void CGameClientView_TwoMJ::createChiBtn(int kind, uint8_t tile) {
    static const char* kNames[3] = {"mj_op_chi_left", "mj_op_chi_center", "mj_op_chi_right"};
    kind = std::clamp(kind, 0, 2);
    const uint8_t tiles[3] = {static_cast<uint8_t>(tile - kind), static_cast<uint8_t>(tile - kind + 1),
                              static_cast<uint8_t>(tile - kind + 2)};
    // Adding the kind to kTagChiLeft relies on the left, centre and right tags being consecutive,
    // in that order.
    addOperateButton(kTagChiLeft + kind, "bg_chow01.png", tiles, 3, kNames[kind]);
}

void CGameClientView_TwoMJ::createPengBtn(uint8_t tile) {
    const uint8_t tiles[3] = {tile, tile, tile};
    addOperateButton(kTagPeng, "bg_pong01.png", tiles, 3, "mj_op_peng");
}

// Visibility separates one prompt from the next. The first button finds the panel hidden and
// clears it; adding that button shows the panel, so further buttons of the same prompt are kept.
void CGameClientView_TwoMJ::startFreshPanel() {
    // A hidden panel holds the buttons of a prompt already answered: a new prompt starts afresh.
    if (m_pOperateMenu->isVisible()) return;
    m_pOperateMenu->removeAllChildren();
    m_nOperateSlots = m_nGangButtons = 0;
}

void CGameClientView_TwoMJ::createGangBtn(uint8_t tile) {
    // Must come before the limit test: the count may still belong to an answered prompt and would
    // wrongly refuse a new button.
    startFreshPanel();
    if (m_nGangButtons >= 4) return;
    const uint8_t tiles[4] = {tile, tile, tile, tile};
    // The entry has the same index as the button's tag offset, so onGangButton can get from the
    // tag back to the tile.
    m_cbGangTiles[m_nGangButtons] = tile;
    const std::string name = m_nGangButtons == 0 ? "mj_op_gang" : "mj_op_gang_" + std::to_string(m_nGangButtons);
    addOperateButton(kTagGangFirst + m_nGangButtons, "bg_kong01.png", tiles, 4, name.c_str());
    ++m_nGangButtons;
}

// Common first step of the answers: hides the prompts, opens touches and allows a discard.
// Handlers that must not leave the discard open, such as onGangButton, close it again afterwards.
void CGameClientView_TwoMJ::resetOperate() {
    m_pTingHuQiMenu->getChildByTag(kTagTing)->setVisible(false);
    m_pTingHuQiMenu->getChildByTag(kTagHu)->setVisible(false);
    setTouchEnabled(true);
    if (m_pDlg) m_pDlg->setMayDiscard(true);
    m_pHand[0]->raiseTile(-1);
    m_pTingHuQiMenu->getChildByTag(kTagGiveUp)->setVisible(false);
    m_pOperateMenu->setVisible(false);
}

// Single entry point for most buttons and for the system panel's return button; the tag decides.
// Items that are not nodes are ignored.
void CGameClientView_TwoMJ::backCallback(plat::Ref* item) {
    auto* node = dynamic_cast<plat::Node*>(item);
    if (!node) return;
    const int tag = node->getTag();
    switch (tag) {
        case kTagTing:
            onTingButton();
            break;
        case kTagHu:
            resetOperate();
            // The win is declared on m_cbSelectedCard, the tile the current prompt is about.
            if (m_pDlg) m_pDlg->sendSelectOperate(CGameLogic_TwoMJ::WIK_CHI_HU, m_cbSelectedCard);
            break;
        case kTagGiveUp:
            onGiveUpButton();
            break;
        case kTagChiLeft:
            onChiPengButton(CGameLogic_TwoMJ::WIK_LEFT);
            break;
        case kTagChiCenter:
            onChiPengButton(CGameLogic_TwoMJ::WIK_CENTER);
            break;
        case kTagChiRight:
            onChiPengButton(CGameLogic_TwoMJ::WIK_RIGHT);
            break;
        case kTagPeng:
            onChiPengButton(CGameLogic_TwoMJ::WIK_PENG);
            break;
        case kTagTrustee:
        case kTagTrusteeCancel:
            onTrusteeButton();
            break;
        case kTagLeave:
        case kTagCloseResult:
        case kSystemOperateReturnTag:
            leaveTable();
            break;
        default:
            // Kong buttons carry a range of tags, one per offered tile, so they are matched here
            // and not by a case label.
            if (tag >= kTagGangFirst && tag <= kTagGangLast) onGangButton(tag);
            break;
    }
}

// Declaring ready takes two steps. This one raises the tiles whose discard leaves the hand ready
// and remembers their indices; nothing is sent until onTouchBegan sees a tap on one of them.
// resetOperate goes first because it also calls raiseTile on this hand.
void CGameClientView_TwoMJ::onTingButton() {
    resetOperate();
    m_bDiscardReady = true;
    m_TingRaised = m_pHand[0]->raiseTiles(m_cbTingDiscard);
}

// Sends the claim, then offers ready straight away if the hand would allow it after the meld. The
// buttons are removed, not just hidden, so none can be pressed twice.
void CGameClientView_TwoMJ::onChiPengButton(uint8_t code) {
    resetOperate();
    m_pOperateMenu->removeAllChildren();
    m_nOperateSlots = m_nGangButtons = 0;
    if (m_pDlg) m_pDlg->sendSelectOperate(code, m_cbSelectedCard);
    refreshTingAfterMeld(code);
}

// Works on copies of the counts and melds. The real ones change later in playerSellectPrompt, so a
// claim that is not carried out leaves them untouched.
void CGameClientView_TwoMJ::refreshTingAfterMeld(uint8_t code) {
    // The hand as it will be once the meld is laid: its two tiles from the hand leave the
    // counts and the meld joins the declared ones; then which discard makes the hand ready.
    const uint8_t tile = m_cbSelectedCard;
    CGameLogic_TwoMJ logic;
    uint8_t counts[CGameLogic_TwoMJ::MAX_INDEX];
    std::copy(std::begin(m_cbCardIndex), std::end(m_cbCardIndex), counts);
    tagWeaveItem weaves[CGameLogic_TwoMJ::MAX_WEAVE] = {};
    // Capped at MAX_WEAVE - 1 so that the new meld still has a slot at weaves[count].
    const uint8_t count = std::min<uint8_t>(m_cbWeaveCount[0], CGameLogic_TwoMJ::MAX_WEAVE - 1);
    std::copy(m_WeaveItem[0], m_WeaveItem[0] + count, weaves);
    tagWeaveItem& meld = weaves[count];
    meld.cbWeaveKind = code;
    meld.cbCenterCard = tile;
    meld.cbPublicCard = 1;
    logic.GetWeaveCard(code, tile, meld.cbCardData);
    bool taken = true;
    // Skips the claimed tile once. For a pung of 5 the first 5 is passed over and two are taken
    // from the counts; for a run 5, 6, 7 claimed with 5, the tiles 6 and 7 are taken.
    int skipped = 0;  // the claimed tile is not in the hand
    for (int i = 0; i < 3; ++i) {
        const uint8_t t = meld.cbCardData[i];
        if (t == tile && skipped == 0) {
            ++skipped;
            continue;
        }
        // A tile without a valid index, or one the hand does not hold, means the meld cannot be
        // formed from these counts, and the search stops.
        const uint8_t index = logic.SwitchToCardIndex(t);
        if (index >= CGameLogic_TwoMJ::MAX_INDEX || counts[index] == 0) {
            taken = false;
            break;
        }
        --counts[index];
    }
    // Cleared before the early return, so a list from an earlier analysis cannot be raised by
    // onTingButton.
    std::fill(std::begin(m_cbTingDiscard), std::end(m_cbTingDiscard), 0);
    if (!taken) return;
    uint8_t waits[CGameLogic_TwoMJ::MAX_INDEX] = {};
    // The meld just added is counted with count + 1. The button appears only if the analysis
    // reports ready and at least one discard was written to the list.
    if (logic.AnalyseTingCard(counts, weaves, static_cast<uint8_t>(count + 1), m_cbTingDiscard, waits) ==
            CGameLogic_TwoMJ::WIK_LISTEN &&
        hasTingDiscard()) {
        ShowTingHuQi(kShowGiveUp | kShowTing);
    }
}

// Finds out which tile the pressed button stands for and sends the kong. The tile must be settled
// before m_nGangButtons is zeroed below, as the lookup depends on it.
void CGameClientView_TwoMJ::onGangButton(int tag) {
    resetOperate();
    uint8_t tile = m_cbSelectedCard;
    // A kong on the prompted tile uses m_cbSelectedCard. Otherwise the tag offset selects from the
    // controller's list, and if that list is too short, from the tiles stored with the buttons:
    // the second button reads entry 1.
    if (!m_bKongFromPrompt) {
        const int index = tag - kTagGangFirst;
        if (m_pDlg && index < m_pDlg->getGangCardResult().cbCardCount) {
            tile = m_pDlg->getGangCardResult().cbCardData[index];
        } else if (index < m_nGangButtons) {
            tile = m_cbGangTiles[index];
        }
    }
    m_pOperateMenu->removeAllChildren();
    m_nOperateSlots = m_nGangButtons = 0;
    if (m_pDlg) {
        m_pDlg->sendSelectOperate(CGameLogic_TwoMJ::WIK_GANG, tile);
        // Reverses the permission resetOperate has just given: after a kong a replacement tile is
        // drawn before the next discard.
        m_pDlg->setMayDiscard(false);
    }
}

// Passing is an answer too: WIK_NULL is sent to the server along with the tile it refers to.
void CGameClientView_TwoMJ::onGiveUpButton() {
    resetOperate();
    m_pOperateMenu->removeAllChildren();
    m_nOperateSlots = m_nGangButtons = 0;
    if (m_pDlg) m_pDlg->sendSelectOperate(CGameLogic_TwoMJ::WIK_NULL, m_cbSelectedCard);
}

void CGameClientView_TwoMJ::onTrusteeButton() {
    // Ignored until createHandCard has seen a drawn tile in this hand, which sets the flag; a
    // reset clears it again.
    if (!m_bTrusteeAllowed) return;
    if (m_pDlg) m_pDlg->sendTrustee(!m_bLocalTrustee);
    // The local state flips at once, without waiting for an answer. isTrusteeShow can later set it
    // to the state it is given.
    m_bLocalTrustee = !m_bLocalTrustee;
    ShowSelfTrusteeButton(!m_bLocalTrustee);
}

void CGameClientView_TwoMJ::ShowSelfTrusteeButton(bool show) {
    m_pTrusteeItem->setVisible(show);
    m_pTrusteeCancelItem->setVisible(!show);
}

void CGameClientView_TwoMJ::leaveTable() {
    unscheduleClock();
    IClientKernel* kernel = IClientKernel::get();
    // During play the player is asked first and nothing is sent from here. Outside play the
    // stand-up request goes out before Intermit.
    if (kernel && kernel->GetIsPlaying()) {
        GameClosePrompt();
        return;
    }
    if (m_pDlg) m_pDlg->sendForceLeave();
    if (kernel) kernel->Intermit(0);
}

void CGameClientView_TwoMJ::keyBackClicked() { leaveTable(); }

void CGameClientView_TwoMJ::onColorChangeCallback() {}

// Handles the button for another game. The gold is read anew first, because the last settlement
// may have changed it.
void CGameClientView_TwoMJ::readyCallback(plat::Ref* /*item*/) {
    ChangeMyGold();
    // Trial play needs 100 times the base score: with a base of 50 that is 5000. The LL constant
    // makes the product 64-bit. Real play compares the gold with the room's minimum, equality
    // being enough.
    const bool allowed = m_bTryPlay ? m_lTryPlayValue >= 100LL * m_lCellScore : m_lMyGold >= m_lMinScore;
    ShowStartMenu(false);
    if (!allowed) {
        popup("", "您的金币不足,无法进行游戏", kNoGoldPromptStyle, 0, this,
              plat::callNodeSel(&CGameClientView_TwoMJ::noGoldCallback));
        return;
    }
    Restart();
    // Has to run before the waiting prompt is added, since it removes any node tagged
    // kTagWaitPrompt.
    RestartGameResetData();
    plat::Sprite* wait = plat::Sprite::createWithSpriteFrameName("set_seat_for_you.png");
    wait->setPosition(480, 320);
    wait->setName("mj_wait_prompt");
    m_pTable->addChild(wait, kZSettlement, kTagWaitPrompt);
}

// Runs when the message about too little gold is closed, and takes the player out of the room.
void CGameClientView_TwoMJ::noGoldCallback(plat::Node* /*node*/) {
    if (m_pDlg) m_pDlg->sendForceLeave();
    if (IClientKernel* kernel = IClientKernel::get()) kernel->Intermit(0);
}

// --- touches on the hand ------------------------------------------------------------------------

int CGameClientView_TwoMJ::handBandHit(const plat::Vec2& designPoint) const {
    // Returns -2 for a point outside the strip of 43 units above and below kHandBandY. Inside it
    // the hand decides, and callers treat a negative index as no tile.
    if (std::abs(designPoint.y - kHandBandY) > kTileH / 2) return -2;
    return m_pHand[0]->tileIndexAt(designPoint);
}

// Returning false leaves the touch unclaimed. Touches off the hand's strip are refused, while
// those on it are claimed even between tiles, so onTouchEnded can decide.
bool CGameClientView_TwoMJ::onTouchBegan(plat::Touch* touch) {
    const plat::Vec2 point = toDesign(touch->location());
    if (handBandHit(point) == -2) return false;
    // While a ready discard is being chosen, a raised tile goes out on the first contact. The
    // touch is then not claimed, so its release is not handled as well.
    if (m_bDiscardReady) {
        const int index = handBandHit(point);
        if (index >= 0 && std::find(m_TingRaised.begin(), m_TingRaised.end(), index) != m_TingRaised.end()) {
            discardTile(index, true);
            return false;
        }
    }
    return true;
}

void CGameClientView_TwoMJ::onTouchEnded(plat::Touch* touch) {
    // Ordinary selection is off while a ready discard is being chosen; onTouchBegan deals with
    // that choice.
    if (m_bDiscardReady) return;
    const int index = handBandHit(toDesign(touch->location()));
    if (index < 0) return;
    // A first tap raises a tile and a second tap on the same one discards it, provided the
    // controller allows a discard. The release point counts, so sliding to a neighbour raises that
    // one instead.
    if (index == m_pHand[0]->raisedIndex() && m_pDlg && m_pDlg->getMayDiscard()) {
        discardTile(index, false);
        return;
    }
    m_pHand[0]->raiseTile(index);
}

void CGameClientView_TwoMJ::discardTile(int index, bool asReady) {
    const uint8_t tile = m_pHand[0]->handTile(index);
    if (!tile) return;
    // Touches and the discard permission are withdrawn before anything is sent, so a quick second
    // tap cannot send another tile.
    setTouchEnabled(false);
    if (m_pDlg) m_pDlg->setMayDiscard(false);
    if (asReady) {
        if (m_pDlg) {
            // A ready discard takes two commands in this order: the declaration with the tile,
            // then the discard itself with the ready flag 1.
            m_pDlg->sendSelectOperate(CGameLogic_TwoMJ::WIK_LISTEN, tile);
            m_pDlg->sendMyCard(1, tile);
        }
        // The indices are dropped but m_bDiscardReady stays set, so later taps neither match a
        // raised tile nor reach the ordinary selection.
        m_TingRaised.clear();
        return;
    }
    if (m_pDlg) m_pDlg->sendMyCard(m_bDiscardReady ? 1 : 0, tile);
    ShowTingHuQi(0);
}

// --- melds ------------------------------------------------------------------------------------

void CGameClientView_TwoMJ::addWeave(int viewChair, uint8_t kind, uint8_t centre, uint8_t provider,
                                     const uint8_t* tiles, int count) {
    const int v = viewChair & 1;
    // A meld beyond MAX_WEAVE is ignored, which keeps the write below inside the array.
    if (m_cbWeaveCount[v] >= CGameLogic_TwoMJ::MAX_WEAVE) return;
    tagWeaveItem& item = m_WeaveItem[v][m_cbWeaveCount[v]++];
    item = tagWeaveItem{};
    item.cbWeaveKind = kind;
    item.cbCenterCard = centre;
    item.cbPublicCard = 1;
    item.wProvideUser = provider;
    std::copy(tiles, tiles + count, item.cbCardData);
}

// Carries out a claim or kong already decided: clears the prompt, records the meld, shows it,
// takes the used tiles from the hand and plays the voice. Equal views with the kong bit mean a
// kong from the player's own tiles; the rest treats the tile as the provider's discard.
void CGameClientView_TwoMJ::playerSellectPrompt(int operateView, int provideView, uint8_t code, uint8_t tile) {
    m_pOperateMenu->removeAllChildren();
    m_pOperateMenu->setVisible(false);
    m_nOperateSlots = m_nGangButtons = 0;
    const int a = operateView & 1;
    const int p = provideView & 1;
    const uint8_t other = static_cast<uint8_t>(1 - a);
    CGameLogic_TwoMJ logic;
    const uint8_t index = logic.SwitchToCardIndex(tile);
    // Counts are kept for the local hand alone, so the opponent's melds change nothing here. The
    // result stops at 0, and a tile without a valid index is ignored.
    auto countOut = [&](int n) {
        if (a != 0 || index >= CGameLogic_TwoMJ::MAX_INDEX) return;
        m_cbCardIndex[index] = static_cast<uint8_t>(std::max(0, m_cbCardIndex[index] - n));
    };
    // An existing pung of this tile makes it an added kong, which uses one tile from the hand;
    // without such a pung it is a concealed kong, which uses four.
    if (a == p && (code & CGameLogic_TwoMJ::WIK_GANG)) {
        tagWeaveItem* pung = nullptr;
        for (int i = 0; i < m_cbWeaveCount[a]; ++i) {
            if (m_WeaveItem[a][i].cbCardData[0] == tile && m_WeaveItem[a][i].cbWeaveKind == CGameLogic_TwoMJ::WIK_PENG)
                pung = &m_WeaveItem[a][i];
        }
        if (pung) {
            // The pung is turned into a kong in place, so the number of melds stays the same.
            pung->cbWeaveKind = CGameLogic_TwoMJ::WIK_GANG;
            pung->cbPublicCard = 1;
            pung->wProvideUser = other;
            pung->cbCardData[3] = tile;
            m_pHand[a]->ShowPengGang(tile);
            countOut(1);
            m_pHand[a]->removeHandCards(tile, 1);
        } else {
            const uint8_t tiles[4] = {tile, tile, tile, tile};
            addWeave(a, CGameLogic_TwoMJ::WIK_GANG, tile, other, tiles, 4);
            m_WeaveItem[a][m_cbWeaveCount[a] - 1].cbPublicCard = 0;
            m_pHand[a]->ShowAnGang(tile);
            countOut(4);
            m_pHand[a]->removeHandCards(tile, 4);
        }
        // A kong is followed by a replacement from the other end of the wall. The flag waits here
        // until playerDrawCardFromCenter uses it.
        m_bDrawFromEnd = true;
        playOprateVoice(a, "gang");
        return;
    }
    // The claimed tile moves from the provider's discards into the meld, so it is taken off there
    // before the meld is shown.
    m_pHand[p]->deleteChiPengGangPai();
    if (code & (CGameLogic_TwoMJ::WIK_LEFT | CGameLogic_TwoMJ::WIK_CENTER | CGameLogic_TwoMJ::WIK_RIGHT)) {
        // Should several chow bits be set, one is chosen: left before centre before right.
        const uint8_t kind = (code & CGameLogic_TwoMJ::WIK_LEFT)     ? CGameLogic_TwoMJ::WIK_LEFT
                             : (code & CGameLogic_TwoMJ::WIK_CENTER) ? CGameLogic_TwoMJ::WIK_CENTER
                                                                     : CGameLogic_TwoMJ::WIK_RIGHT;
        // Number of tiles in the run below the claimed one. Centre with tile 5 gives 1, hence 4,
        // 5, 6.
        const int low = kind == CGameLogic_TwoMJ::WIK_LEFT ? 0 : kind == CGameLogic_TwoMJ::WIK_CENTER ? 1 : 2;
        const uint8_t tiles[3] = {static_cast<uint8_t>(tile - low), static_cast<uint8_t>(tile - low + 1),
                                  static_cast<uint8_t>(tile - low + 2)};
        addWeave(a, kind, 0, other, tiles, 3);
        m_pHand[a]->ShowChiPai(kind, tile);
        // The claimed tile came from the other player, so only its two partners leave the hand and
        // the counts.
        for (uint8_t t : tiles) {
            if (t == tile) continue;
            const uint8_t i = logic.SwitchToCardIndex(t);
            if (a == 0 && i < CGameLogic_TwoMJ::MAX_INDEX && m_cbCardIndex[i] > 0) --m_cbCardIndex[i];
            m_pHand[a]->removeHandCards(t, 1);
        }
        playOprateVoice(a, "chi");
    } else if (code & CGameLogic_TwoMJ::WIK_PENG) {
        const uint8_t tiles[3] = {tile, tile, tile};
        addWeave(a, CGameLogic_TwoMJ::WIK_PENG, tile, other, tiles, 3);
        m_pHand[a]->ShowPengPai(tile);
        countOut(2);
        m_pHand[a]->removeHandCards(tile, 2);
        playOprateVoice(a, "peng");
    } else if (code & CGameLogic_TwoMJ::WIK_GANG) {
        const uint8_t tiles[4] = {tile, tile, tile, tile};
        addWeave(a, CGameLogic_TwoMJ::WIK_GANG, tile, other, tiles, 4);
        m_pHand[a]->ShowGangPai(tile);
        // Three from the hand plus the discard make four; the pung above takes two for the same
        // reason.
        countOut(3);
        m_pHand[a]->removeHandCards(tile, 3);
        m_bDrawFromEnd = true;
        playOprateVoice(a, "gang");
    }
}

// Hands the recorded melds of both sides to the hand controls in one go, without the step-by-step
// display used in play.
void CGameClientView_TwoMJ::showWeaves() {
    for (int v = 0; v < 2; ++v) m_pHand[v]->setWeaves(m_WeaveItem[v], m_cbWeaveCount[v]);
}

// --- voices -------------------------------------------------------------------------------------

void CGameClientView_TwoMJ::playCardValueVoice(int viewChair, uint8_t tile) {
    char path[64];
    // The high four bits and the low four bits of the tile become separate numbers in the file
    // name: tile 0x15 in the male voice gives sound_m_1_5.mp3.
    std::snprintf(path, sizeof(path), "sounds/two_mj/sound_%s_%d_%d.mp3", m_nSex[viewChair & 1] == 2 ? "w" : "m",
                  tile >> 4, tile & 0x0F);
    pfPlayEffect(path);
}

// Picks one of two recordings at random, for example sound_w_gang_2.mp3 for a female player's
// kong.
void CGameClientView_TwoMJ::playOprateVoice(int viewChair, const std::string& word) {
    char path[64];
    std::snprintf(path, sizeof(path), "sounds/two_mj/sound_%s_%s_%d.mp3", m_nSex[viewChair & 1] == 2 ? "w" : "m",
                  word.c_str(), randomOneOrTwo());
    pfPlayEffect(path);
}

// --- winning tiles and trustee ------------------------------------------------------------------

void CGameClientView_TwoMJ::ShowKeHuCard(const uint8_t tiles[CGameLogic_TwoMJ::MAX_INDEX]) {
    // The list is built once per hand. Later calls return here until RestartGameResetData clears
    // the flag and removes the node.
    if (m_bKeHuShown) return;
    m_bKeHuShown = true;
    plat::Node* list = plat::Node::create();
    list->setName("mj_kehu");
    m_pTable->addChild(list, kZKeHu, kTagKeHu);
    plat::Sprite* label = plat::Sprite::createWithSpriteFrameName("avaliable_win.png");
    label->setPosition(730, 324);
    list->addChild(label);
    // Counts the tiles placed so far, apart from i, since zero entries leave no gap. The sixth
    // one, with shown at 5, lands at 800 + 36 = 836 and 324 - 52 = 272.
    int shown = 0;
    for (int i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
        if (!tiles[i]) continue;
        plat::Sprite* tile = CCardControl_TwoMJ::createTileSprite(CCardControl_TwoMJ::kSheetWall, tiles[i]);
        // Four to a row right of the label, further rows below.
        tile->setPosition(800 + (shown % 4) * 36, 324 - (shown / 4) * 52);
        list->addChild(tile);
        ++shown;
    }
}

// For the opponent this is just a mark on the status frame. For the local player it also sets
// m_bLocalTrustee and swaps the trustee buttons, so the next press sends the right request.
void CGameClientView_TwoMJ::isTrusteeShow(int viewChair, bool on) {
    if ((viewChair & 1) == 1) {
        m_pStatus[1]->removeChildByTag(kTagOpponentTrusteeMark);
        if (on) {
            plat::Sprite* mark = plat::Sprite::createWithSpriteFrameName("prompt_auto_01.png");
            mark->setPosition(-76 + m_pStatus[1]->getContentSize().width, -108 + m_pStatus[1]->getContentSize().height);
            m_pStatus[1]->addChild(mark, 2, kTagOpponentTrusteeMark);
        }
        return;
    }
    m_bLocalTrustee = on;
    m_pTable->removeChildByTag(kTagTrusteeMark);
    if (on) {
        plat::Sprite* mark = plat::Sprite::createWithSpriteFrameName("prompt_auto_01.png");
        mark->setPosition(70, 200);
        mark->setName("mj_trustee_mark");
        m_pTable->addChild(mark, kZStatus, kTagTrusteeMark);
    }
    ShowSelfTrusteeButton(!on);
}

// --- the clock ----------------------------------------------------------------------------------

void CGameClientView_TwoMJ::ShowClockWhichChairGoOn(int viewChair) {
    const int v = viewChair & 1;
    m_nClockView = v;
    m_pClock[v]->setVisible(true);
    // Noted when the turn starts; ShowTimeLimit keeps the countdown sound silent for such a turn.
    if (m_pDlg) m_bTurnStartedAtOneSecond = m_pDlg->isLastSecondTurn();
}

void CGameClientView_TwoMJ::HideClockWhichChairOver(int viewChair) {
    // Other methods mask the index with & 1, but here a value such as -1 is refused: masked, it
    // would become 1 and hide the opponent's clock.
    if (viewChair < 0 || viewChair > 1) return;
    m_pClock[viewChair]->setVisible(false);
}

// The text is limited to two digits, so 7 shows as 07 and 120 as 99, while m_nClockSeconds keeps
// the full value. The warning sound plays from 5 down to 1, not at 0.
void CGameClientView_TwoMJ::ShowTimeLimit(int viewChair, int seconds) {
    const int v = viewChair & 1;
    m_nClockSeconds = seconds;
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", std::clamp(seconds, 0, 99));
    if (m_pClockNumber[v]) m_pClockNumber[v]->setString(text);
    if (seconds >= 1 && seconds <= 5 && !m_bTurnStartedAtOneSecond) pfPlayEffect("sounds/_result_winning.mp3");
}

void CGameClientView_TwoMJ::scheduleClock() {
    // Stopping first restarts the interval, so a new turn does not inherit the rest of the
    // previous second.
    unscheduleClock();
    schedule(static_cast<plat::SEL_Schedule>(&CGameClientView_TwoMJ::OnGameTimeOnPlayerSelect), 1.0f);
}

void CGameClientView_TwoMJ::unscheduleClock() {
    unschedule(static_cast<plat::SEL_Schedule>(&CGameClientView_TwoMJ::OnGameTimeOnPlayerSelect));
}

bool CGameClientView_TwoMJ::isClockScheduled() const {
    return isScheduled(static_cast<plat::SEL_Schedule>(&CGameClientView_TwoMJ::OnGameTimeOnPlayerSelect));
}

// One tick of the countdown. The controller holds the true time and the active side; the view's
// own copies stand in when there is no controller. At 0 the timer stops and the clock is hidden.
void CGameClientView_TwoMJ::OnGameTimeOnPlayerSelect(float /*dt*/) {
    int seconds = (m_pDlg ? m_pDlg->getTimeLimitCount() : m_nClockSeconds) - 1;
    if (seconds < 0) seconds = 0;
    if (m_pDlg) m_pDlg->setTimeLimitCount(seconds);
    plat::AudioEngine* audio = plat::AudioEngine::getInstance();
    // The music is checked on every tick, so a tune that is not running starts with the next one.
    // Subtracting 1 turns the random 1 or 2 into file number 0 or 1.
    if (!audio->isBackgroundMusicPlaying()) {
        char path[64];
        std::snprintf(path, sizeof(path), "sounds/two_mj/twomj_bgm_%d.mp3", randomOneOrTwo() - 1);
        pfPreloadAndPlayBackgroundMusic(path, true);
    }
    const int v = m_pDlg ? m_pDlg->getNowWhichChairSelect() : m_nClockView;
    ShowTimeLimit(v, seconds);
    if (seconds > 0) return;
    unscheduleClock();
    HideClockWhichChairOver(v);
    const uint8_t type = m_pDlg ? m_pDlg->getClockType() : 0;
    // When the local player's time runs out on clock type 2 or 3, the player is stood up and
    // leaves the room. For other types the timeout just ends the clock.
    if (v == 0 && (type == 2 || type == 3)) {
        if (m_pDlg) m_pDlg->sendForceLeave();
        if (IClientKernel* kernel = IClientKernel::get()) kernel->Intermit(0);
    }
}

// --- the tile controls --------------------------------------------------------------------------

void CGameClientView_TwoMJ::createCenterCard() { m_pWall->createCenterCard(m_nDice[0], m_nDice[1], m_nBankerView); }

// The wall is first built afresh from the dice and the banker, and then adjusted with the
// remaining tiles and the number of kongs.
void CGameClientView_TwoMJ::GoOnCenterCard(int leftCount, int kongCount) {
    createCenterCard();
    m_pWall->GoOnCenterCard(leftCount, kongCount);
}

int CGameClientView_TwoMJ::playerDrawCardFromCenter() {
    const int tag = m_pWall->playerDrawCardFromCenter(m_bDrawFromEnd);
    // The flag holds for a single draw: the one after a kong comes from the far end, the next from
    // the usual end again.
    m_bDrawFromEnd = false;
    return tag;
}

void CGameClientView_TwoMJ::setHandCard(const uint8_t* tiles, int count) { m_pHand[0]->setHandCard(tiles, count); }

// A drawn tile also leaves the wall and unlocks the trustee button. With asDrawn false the tile is
// just added to the hand, and the wall stays as it is.
void CGameClientView_TwoMJ::createHandCard(int viewChair, uint8_t tile, bool asDrawn) {
    const int v = viewChair & 1;
    if (asDrawn) {
        playerDrawCardFromCenter();
        m_bTrusteeAllowed = true;
    }
    m_pHand[v]->createHandCard(tile, asDrawn);
}

// Puts the tile among the player's discards and takes it from the hand. The raised indices are
// dropped, because removing a tile shifts the positions they refer to.
void CGameClientView_TwoMJ::createSendCard(int viewChair, uint8_t tile) {
    const int v = viewChair & 1;
    m_pHand[v]->createSendCard(tile);
    m_pHand[v]->removeHandCard(tile);
    if (v == 0) m_TingRaised.clear();
}

// Restores earlier discards. Unlike createSendCard it takes nothing from the hand, which
// offLineHandCard sets separately; zero entries are skipped.
void CGameClientView_TwoMJ::offLineSendCard(int viewChair, const uint8_t* tiles, int count) {
    for (int i = 0; i < count; ++i) {
        if (tiles[i]) m_pHand[viewChair & 1]->createSendCard(tiles[i]);
    }
}

// The opponent's tiles are not passed on, just their number, so that hand stays face down.
void CGameClientView_TwoMJ::offLineHandCard(int viewChair, const uint8_t* tiles, int count) {
    if ((viewChair & 1) == 1) {
        m_pHand[1]->setHiddenCount(count);
        return;
    }
    m_pHand[0]->setHandCard(tiles, count);
}

// Remembers that the local hand is already laid down, so SettleAccounts does not do it again.
void CGameClientView_TwoMJ::changeHandCardDown(int viewChair) {
    if ((viewChair & 1) == 0) m_bHandDown = true;
    m_pHand[viewChair & 1]->changeHandCardDown();
}

void CGameClientView_TwoMJ::ShowEndCard(const uint8_t* tiles, int count, uint8_t tile, int64_t score) {
    m_pHand[1]->ShowEndCard(tiles, count, tile, score);
}

void CGameClientView_TwoMJ::createChiHuCard(int viewChair, uint8_t tile) { m_pHand[viewChair & 1]->createChiHuCard(tile); }

// --- settlement ---------------------------------------------------------------------------------

void CGameClientView_TwoMJ::SettleAccounts(int provideView, const int32_t scores[2], int value, uint8_t tile) {
    // The hand is over, so discards, touches and both clocks stop before the result is worked out.
    setTouchEnabled(false);
    if (m_pDlg) m_pDlg->setMayDiscard(false);
    unscheduleClock();
    HideClockWhichChairOver(0);
    HideClockWhichChairOver(1);
    const int p = provideView & 1;
    CGameLogic_TwoMJ logic;
    // A drawn game is settled first, and the self-draw test applies only to a won hand. Of the
    // scores, entry 0 is the local player's.
    const bool drawn = logic.IsNoWin(scores);
    const bool selfDrawn = !drawn && logic.IsWinByOwnDraw(scores, static_cast<uint16_t>(p));
    m_pTable->removeChildByTag(kTagSettlement);
    m_pSettlePanel = nullptr;
    const char* animation = "draw";
    if (drawn) {
        m_pWall->clearCenterCard();
    } else {
        plat::Sprite* panel = plat::Sprite::createWithSpriteFrameName("frame_result8.png");
        // The panel is filled now but stays hidden until ShowSettleAccounts, which the animation
        // calls when it has finished.
        panel->setVisible(false);
        panel->setName("mj_settlement");
        m_pTable->addChild(panel, kZSettlement, kTagSettlement);
        m_pSettlePanel = panel;
        // The badge ends where the multiple begins: "self-drawn x2", "win x1".
        plat::Sprite* badge = pfCreateSpriteToParent(
            panel, selfDrawn ? "frame_result_self_draw.png" : "frame_result_hu.png", plat::Vec2(126, 236), true);
        if (badge) badge->setAnchorPoint(plat::Vec2(1, 0.5f));
        showSettleNumbers(selfDrawn, scores, value);
        if (!m_bHandDown) changeHandCardDown(0);
        if (selfDrawn) {
            // On a self-draw the provider is the winner, so the local hand receives the tile when
            // p is 0.
            if (p == 0) createChiHuCard(0, tile);
        } else {
            // A win on a discard takes the tile off the provider's discards. If the opponent
            // provided it, the local player has won and it is added to the local hand.
            m_pHand[p]->deleteChiPengGangPai();
            if (p == 1) createChiHuCard(0, tile);
        }
        animation = selfDrawn ? "self_draw_win" : "win";
    }
    // The draw is tested first, because a score of 0 would otherwise count as a loss under
    // scores[0] < 1.
    const char* sound = drawn                ? "sounds/two_mj/result_settle_draw.mp3"
                        : scores[0] < 1      ? "sounds/two_mj/result_failure.mp3"
                                             : "sounds/two_mj/result_winning.mp3";
    pfPlayEffect(sound);
    plat::Sprite* show = plat::Sprite::createWithSpriteFrameName(firstFrame(animation));
    show->setPosition(480, 320);
    show->setName("mj_settle_animation");
    m_pTable->addChild(show, kZSettleAnimation, kTagSettleAnimation);
    // The panel and the start menu come after the animation, a one-second hold and a one-second
    // fade; the sprite then removes itself.
    show->runAction(plat::Sequence::create(
        pfCreateAnimateDuration(animation, 0.6f, 1), plat::DelayTime::create(1.0f), plat::FadeOut::create(1.0f),
        plat::CallFunc::create([this] { ShowSettleAccounts(); }), plat::RemoveSelf::create(true), nullptr));
    ShowTingHuQi(0);
}

// Writes the figures onto the hidden panel, which must exist, so SettleAccounts calls this just
// for a won hand.
void CGameClientView_TwoMJ::showSettleNumbers(bool selfDrawn, const int32_t scores[2], int value) {
    const char* win = "vm_two_mj/number/num_coin_emerge.png";
    auto add = [&](const char* image, const std::string& text, float x, float y, const char* name) {
        plat::LabelAtlas* label = pfCreateLabelAtlas(image, 2);
        if (!label) return;
        label->setString(text);
        label->setAnchorPoint(plat::Vec2(0.5f, 0.5f));
        label->setPosition(x, y);
        label->setName(name);
        m_pSettlePanel->addChild(label, 1);
    };
    add(win, std::to_string(selfDrawn ? 2 : 1), 152, 224, "mj_settle_multiple");
    // From 10000 on the base score is divided by 100 to fit the panel, so 25000 appears as 250;
    // smaller values go through money.
    add(win, m_lCellScore < 10000 ? money(m_lCellScore) : std::to_string(m_lCellScore / 100), 312, 222,
        "mj_settle_base");
    add(win, "1", 556, 220, "mj_settle_one");
    // Captions of the base score and the fan, which the panel's image does not carry.
    for (const auto& [text, x, y] : {std::tuple<const char*, float, float>{"底分", 270, 222},
                                     std::tuple<const char*, float, float>{"番数", 484, 170}}) {
        plat::LabelTTF* caption = plat::LabelTTF::create(text, "Arial", 22);
        caption->setColor(plat::Color3B(255, 236, 180));
        caption->setAnchorPoint(plat::Vec2(1, 0.5f));
        caption->setPosition(x, y);
        m_pSettlePanel->addChild(caption, 1);
    }
    add(win, std::to_string(value), 516, 170, "mj_settle_value");
    // The sign glyph of both fonts stands in the place of '/': "+" in the win font, "-" in the other.
    const int32_t mine = scores[0];
    const std::string score = mine == 0 ? money(0) : pfL2CAndChangeDotSign(mine);
    // The win font serves positive scores only; zero or less uses the lose font and the lose
    // picture.
    add(mine > 0 ? win : "vm_two_mj/number/num_lose.png", score, 480, 110, "mj_settle_score");
    pfCreateSpriteToParent(m_pSettlePanel, mine > 0 ? "win.png" : "lose.png", plat::Vec2(292, 120), true);
}

// Last step of a hand: refreshes the gold and offers another game. With a panel the button moves
// down to (360, 194); after a drawn game there is none, and it returns to its usual place.
void CGameClientView_TwoMJ::ShowSettleAccounts() {
    ChangeMyGold();
    ShowStartMenu(true);
    if (m_pSettlePanel) {
        m_pSettlePanel->setPosition(480, 0.62f * 640);
        m_pSettlePanel->setVisible(true);
        m_pAgainItem->setPosition(360, 194);
    } else {
        m_pAgainItem->setPosition(482, 294);
    }
    ShowTingHuQi(0);
}
