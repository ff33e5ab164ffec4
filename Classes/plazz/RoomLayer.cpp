/*
 * Shows the rooms of the shared server list as a horizontal row of cards, with page dots, the
 * player's amounts and the back, refresh, bank and payment buttons. A card's tag carries its list
 * index from fillCell to the click handler and on to enterGame, which checks the score and
 * switches to the room's scene. Server answers change the shared list or the global user data
 * first, and the cards or labels are then redrawn from there. The set-up order matters: the
 * template sprite comes before the table is loaded, the dots before the table is reset.
 */
#include "plazz/RoomLayer.h"

#include "plazz/UIBank.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/StringData.h"
#include "game_base/TimeLog.h"
#include "plaza_services/GameKindData.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/HallPages.h"
#include "plazz/Loading2Layer.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"
#include "plazz/RoomListRecords.h"
#include "plazz/ServerScene.h"
#include "plazz/ShowWeb.h"

namespace {

constexpr const char* kRoomFrames1 = "vm_plaza/plist/room1.plist";
constexpr const char* kRoomFrames2 = "vm_plaza/plist/room2.plist";
constexpr const char* kUserInfoFrames = "vm_plaza/plist/pub_modeLayer_userInfo_room.plist";
constexpr const char* kModeFrames = "vm_plaza/plist/modeLayer.plist";
constexpr const char* kTemplateFrame = "enter_room_bg.png";

constexpr float kSceneFadeSeconds = 0.5f;
constexpr float kRefreshFrameSeconds = 0.07f;
// The kind whose rooms only show the loading overlay (no scene of its own).
constexpr uint16_t kLoadingOnlyKind = 1004;
constexpr int kCardTagFirst = 0;  // a card's tag is its cell index
constexpr int kAnnouncementMode = 1;  // the announcement bar's place and look of the room list

// Extra width of a cell beyond the card: wide gaps for one or two rooms, narrow ones for more.
constexpr float kFewRoomsGap = 170;
constexpr float kManyRoomsGap = 72;
// One or two rooms stand wider apart, further right.
bool fewRooms(unsigned count) { return count == 1 || count == 2; }
constexpr float kFewRoomsX = 270;
constexpr float kManyRoomsX = 130;
constexpr float kTableY = 224;

struct CardLook {
    const char* normal;
    const char* pressed;
};

// Any class other than trial and match gets the plain card, whose normal image is also the
// template frame that sets the cell size.
CardLook cardLookOf(uint8_t roomClass) {
    if (roomClass == ROOM_CLASS_TRIAL) return {"try_play_room01.png", "try_play_room02.png"};
    if (roomClass == ROOM_CLASS_MATCH) return {"match_room01.png", "match_room02.png"};
    return {"enter_room_bg.png", "enter_room_press.png"};
}

// From 1000 on the text is the number of whole hundreds, the remainder dropped: 1000 gives "10"
// and 2550 gives "25". Smaller values are converted unscaled.
std::string cellScoreText(long cellScore) {
    if (cellScore < 1000) return pfTtfToAtlas(cellScore, 1);
    char text[32];
    std::snprintf(text, sizeof text, "%ld", cellScore / 100);
    return text;
}

// Returns null, with nothing added to the parent, when the atlas label cannot be made. Callers
// that keep the pointer must check it, as onUserScoreRoom does.
plat::LabelAtlas* addNumber(plat::Node* parent, const char* image, int type, const plat::Vec2& anchor,
                            const plat::Vec2& position, const std::string& text) {
    plat::LabelAtlas* label = pfCreateLabelAtlas(image, type);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setString(text);
    parent->addChild(label);
    return label;
}

// Passes null through, so a creation call can be nested directly in it; menuOf then skips the
// absent item and the rest of the menu still works.
plat::MenuItemSprite* namedItem(plat::MenuItemSprite* item, int tag, const char* name, const plat::Vec2& position) {
    if (!item) return nullptr;
    item->setTag(tag);
    item->setName(name);
    item->setPosition(position);
    return item;
}

// A menu at the origin holding the items that exist.
plat::Menu* menuOf(std::initializer_list<plat::MenuItemSprite*> items) {
    plat::Menu* menu = plat::Menu::create();
    menu->setPosition(0, 0);
    for (plat::MenuItemSprite* item : items) {
        if (item) menu->addChild(item);
    }
    return menu;
}

plat::NotificationCenter* center() { return plat::NotificationCenter::getInstance(); }

}  // namespace

RoomLayer* RoomLayer::create() { return plat::createNode<RoomLayer>(); }

// The sink is set here, before init has made the table or the labels, which is why the handlers of
// server answers check those pointers.
RoomLayer::RoomLayer() {
    const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
    m_pLoginMission = std::make_unique<CGPLoginMission>(info.strLogonAddr.c_str(), info.nLogonPort);
    m_pLoginMission->setMissionSink(this);
}

// Undoes the two registrations that hold a pointer to this layer, the mission's sink and the
// observer; either could otherwise call into a destroyed object. Only the two room frame files are
// unloaded, as the popup and mode frames are shared with other screens.
RoomLayer::~RoomLayer() {
    m_pLoginMission->setMissionSink(nullptr);
    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile(kRoomFrames1);
    frames->removeSpriteFramesFromFile(kRoomFrames2);
    center()->removeObserver(this, USER_SCOREROOM);
}

bool RoomLayer::init() {
    m_bBackPosted = false;
    if (!plat::Layer::init()) return false;
    CParameterGlobal::shared()->SetFrameSize(plat::Size(HALL_FRAME_WIDTH, HALL_FRAME_HEIGHT));

    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kRoomFrames1);
    // The back button's frames are the hall's shared ones (the logon screen loads them too).
    frames->addSpriteFramesWithFile(kPopupFrames);
    plat::MenuItemSprite* back =
        namedItem(pfCreateMenuItemSpriteFrameName("btn_pub_return_1.png", "btn_pub_return_2.png", this,
                                                  plat::menuSel(&RoomLayer::onRoomClick)),
                  kBackTag, "room_back", plat::Vec2(1354, 824));

    // This sprite stays hidden and serves only as a measure: cellSize takes the card's width and
    // height from it. It must exist before the table asks for cell sizes, and init fails without
    // it.
    m_pTemplate = plat::Sprite::createWithSpriteFrameName(kTemplateFrame);
    if (!m_pTemplate) return false;
    m_pTemplate->setVisible(false);
    m_pTableView = plat::TableView::create(this, plat::Size(HALL_FRAME_WIDTH, 0.55f * HALL_FRAME_HEIGHT));
    m_pTableView->setDelegate(this);
    m_bListTouched = false;

    frames->addSpriteFramesWithFile(kRoomFrames2);
    frames->addSpriteFramesWithFile(kUserInfoFrames);
    // The page dots below are made of the mode screen's frames: loaded here, not only with the
    // hall buttons, so that they do not depend on the mode screen still holding them.
    frames->addSpriteFramesWithFile(kModeFrames);
    AnnouncementNode::sharedAnnouncement()->resetAnnouncement(this, kAnnouncementMode, 2);

    plat::MenuItemSprite* refresh =
        namedItem(pfCreateMenuItemSpriteFrameName("btn_refresh01.png", "btn_refresh02.png", this,
                                                  plat::menuSel(&RoomLayer::onRoomClick)),
                  kRefreshTag, "room_refresh", plat::Vec2(606, 32));
    plat::Menu* menu = menuOf({back, refresh});

    // The dots have to exist before the table is reset, because the reset ends by looking them up
    // by tag to mark the current one.
    createSliderPoint();
    resetTableView();

    // z 3 puts the masks above the dots (z 2) and the cards, so cards scroll out of sight beneath
    // them at both edges.
    for (const auto& mask : {std::make_pair("bg_room_mask_left.png", plat::Vec2(38, 413)),
                             std::make_pair("bg_room_mask_right.png", plat::Vec2(1400, 413))}) {
        if (plat::Sprite* sprite = plat::Sprite::createWithSpriteFrameName(mask.first)) {
            sprite->setPosition(mask.second);
            addChild(sprite, 3);
        }
    }
    // The background covers the screen exactly: its children are placed in screen points.
    plat::Sprite* background = plat::Sprite::create("bg_room.jpg");
    // Without the image an empty sprite of the frame's size takes its place, so that the title and
    // menu added to it keep their screen positions.
    if (!background) {
        background = plat::Sprite::create();
        background->setContentSize(plat::Size(HALL_FRAME_WIDTH, HALL_FRAME_HEIGHT));
    }
    background->setPosition(720, 450);

    const std::string titleFrame = GameKindData::shared()->imgFromKey(CParameterGlobal::shared()->GetCurrentGameKey());
    if (plat::Sprite* title = plat::Sprite::createWithSpriteFrameName(titleFrame)) {
        title->setPosition(720, 826);
        background->addChild(title);
    }
    background->addChild(menu);

    m_pTableView->setDirection(plat::ScrollViewDirection::Horizontal);
    m_pTableView->setDelegate(this);
    // Loading comes after direction, data source and delegate are set and the template exists,
    // since the cells are laid out and filled from all of these.
    m_pTableView->reloadData();
    addChild(background);
    addChild(m_pTemplate);
    addChild(m_pTableView);

    initUserInfo();
    initMode();
    return true;
}

// --- the player's amounts and the hall buttons ---------------------------------------------------

void RoomLayer::initUserInfo() {
    const char* const image = "vm_altas_font/plaza_room_user_score.png";
    m_pScoreLabel = addNumber(this, image, 1, plat::Vec2(0, 0.5f), plat::Vec2(70, 32), "");
    m_pInsureLabel = addNumber(this, image, 1, plat::Vec2(0, 0.5f), plat::Vec2(390, 32), "");
    // The notification only reports a change. The direct call after it fills the labels at once,
    // as they are created empty and would otherwise stay so until the next notification.
    center()->addObserver(this, plat::notifySel(&RoomLayer::onUserScoreRoom), USER_SCOREROOM);
    onUserScoreRoom(nullptr);
}

void RoomLayer::onUserScoreRoom(plat::Ref*) {
    const tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    if (m_pScoreLabel) m_pScoreLabel->setString(pfTtfToAtlas(static_cast<long>(user->lUserScore), 1));
    if (m_pInsureLabel) m_pInsureLabel->setString(pfTtfToAtlas(static_cast<long>(user->lUserInsure), 1));
}

void RoomLayer::initMode() {
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kModeFrames);
    m_pBankItem = namedItem(pfCreateMenuItemSpriteFrameName("btn_deposit01.png", "btn_deposit02.png", this,
                                                            plat::menuSel(&RoomLayer::onRoomClick)),
                            kBankTag, "room_bank", plat::Vec2(100, 828));
    m_pPayItem = namedItem(pfCreateMenuItemSpriteFrameName("btn_online_pay01.png", "btn_online_pay02.png", this,
                                                           plat::menuSel(&RoomLayer::onRoomClick)),
                           kPayTag, "room_pay", plat::Vec2(294, 32));
    addChild(menuOf({m_pBankItem, m_pPayItem}));
}

// Stores the new amounts in the global user data before redrawing, because the redraw reads them
// from there. The labels are updated by a direct call and no notification is posted, so other
// observers of USER_SCOREROOM are not told.
void RoomLayer::onScoreRefresh(long long score, long long insure) {
    tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    user->lUserScore = score;
    user->lUserInsure = insure;
    onUserScoreRoom(nullptr);
}

// Serves all four menu items, which are told apart by tag; a new item needs its own tag and a case
// here.
void RoomLayer::onRoomClick(plat::Ref* sender) {
    auto* node = dynamic_cast<plat::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kBackTag:
            // Only the first click posts. Further clicks while the screen is changing would ask
            // for the same change again; the flag is cleared only by init.
            if (m_bBackPosted) return;
            center()->postNotification(MODE_COMPLETEL);
            m_bBackPosted = true;
            return;
        case kRefreshTag:
            showRefreshAnimation();
            return;
        case kBankTag:
            openBank();
            return;
        case kPayTag:
            openPayment();
            return;
        default:
            return;
    }
}

void RoomLayer::showRefreshAnimation() {
    // While an animation sprite is still a child, a click does nothing at all, so no second score
    // request goes out until the running animation has removed its sprites.
    if (getChildByTag(kRefreshAnimationTag)) return;
    for (const float x : {140.0f, 460.0f}) {
        plat::Animate* animate = pfCreateAnimate("refresh_gold", kRefreshFrameSeconds, 1);
        plat::Sprite* sprite = plat::Sprite::createWithSpriteFrameName("refresh_gold01.png");
        // A sprite that cannot be made is left out, but the request after the loop is sent all the
        // same.
        if (!sprite || !animate) continue;
        sprite->setPosition(x, 32);
        addChild(sprite, 0, kRefreshAnimationTag);
        sprite->runAction(plat::Sequence::create(animate, plat::RemoveSelf::create()));
    }
    onRefreshCallBack();
}

void RoomLayer::onRefreshCallBack() { m_pLoginMission->userScoreRefresh(); }

void RoomLayer::openBank() {
    center()->postNotification(END_UPDATE_ONLINE);
    // The bank becomes a sibling of this layer rather than its child, so a layer that has no
    // parent opens none.
    plat::Node* parent = getParent();
    UIBank* bank = parent ? UIBank::create() : nullptr;
    if (!bank) return;
    bank->setPosition(720, 450);
    parent->addChild(bank);
    bank->SetUILayer(0);
}

void RoomLayer::openPayment() {
    pfShowWeb(hallPageUrl(CParameterGlobal::shared()->GetConnectInfo().strUrlAddr, kHallPageLoadMoney), this,
              plat::Vec2(720, 450), 1.1f);
}

// --- the cards -----------------------------------------------------------------------------------

unsigned RoomLayer::serverCount() const {
    return static_cast<unsigned>(CServerListData::shared()->GetGameServerCount());
}

unsigned RoomLayer::numberOfCells(plat::TableView*) { return serverCount(); }

// Gives the card's size plus a gap: 170 more in width for one or two rooms, 72 for any other
// count. It also stores the result in m_CellSize, which fillCell uses to place everything, so the
// size must have been asked for before a cell is filled.
plat::Size RoomLayer::cellSize(plat::TableView*) {
    plat::Size size = m_pTemplate ? m_pTemplate->getContentSize() : plat::Size();
    size.width += fewRooms(serverCount()) ? kFewRoomsGap : kManyRoomsGap;
    m_CellSize = size;
    return size;
}

plat::TableViewCell* RoomLayer::cellAtIndex(plat::TableView* table, unsigned idx) {
    plat::TableViewCell* cell = table->dequeueCell();
    // A recycled cell still holds the card and numbers of its former index; without clearing, the
    // new ones would be drawn over them.
    if (cell) {
        cell->removeAllChildren();
    } else {
        cell = plat::TableViewCell::create();
    }
    // An index with no room in the list leaves the cell empty, yet the table still gets a valid
    // cell.
    if (CGameServerItem* room = CServerListData::shared()->EmunGameServerItem(static_cast<uint16_t>(idx)))
        fillCell(cell, idx, room);
    return cell;
}

void RoomLayer::fillCell(plat::TableViewCell* cell, unsigned idx, CGameServerItem* room) {
    const tagGameServer& record = room->m_GameServer;
    const CardLook look = cardLookOf(record.cbRoomClass);
    plat::ControlButton* card = pfCreateButtonWithStatus(look.normal, look.pressed, "", this,
                                                         plat::controlSel(&RoomLayer::onTableViewClick));
    if (!card) return;
    // The tag is all that the click handler gets to know about the room, so it must stay equal to
    // the index in the server list.
    card->setTag(kCardTagFirst + static_cast<int>(idx));
    card->setName("room_card_" + std::to_string(record.wServerID));
    card->setAnchorPoint(plat::Vec2(0.5f, 0));
    card->setPosition(m_CellSize.width * 0.5f, 0);
    cell->addChild(card);

    // The numbers stand on the cell, over the card centred in it, so that they keep their place
    // on the card whether the cells have the wide or the narrow gaps.
    const float w = m_CellSize.width;
    const float h = m_CellSize.height;
    // The unsigned field is read as signed, so 0xFFFFFFFF shows as -1. enterGame converts it the
    // same way, which keeps the shown limit and the checked one equal.
    const int32_t minEnter = static_cast<int32_t>(record.dwMinEnterScore);
    const int32_t cellScore = record.lCellScore;
    const uint32_t online = record.dwOnLineCount;
    // Anchored at its right end, this number grows to the left from 56% of the cell's width; the
    // two below are anchored at the left and grow to the right.
    addNumber(cell, "vm_altas_font/room_num_coin_need.png", 1, plat::Vec2(1, 0.5f), plat::Vec2(0.56f * w, 0.535f * h),
              pfTtfToAtlas(static_cast<long>(minEnter), 1));
    addNumber(cell, "vm_altas_font/room_num_min_bet_coin.png", 1, plat::Vec2(0, 0.5f),
              plat::Vec2(0.49f * w, 0.405f * h), cellScoreText(cellScore));
    addNumber(cell, "vm_altas_font/room_num_player_count.png", 0, plat::Vec2(0, 0.5f), plat::Vec2(0.53f * w, 0.22f * h),
              std::to_string(online));
}

void RoomLayer::cellTouched(plat::TableView*, plat::TableViewCell*) { m_bListTouched = true; }

// Card clicks count only after the table has reported a touched cell. The flag then stays set
// until init runs again.
void RoomLayer::onTableViewClick(plat::Ref* sender, unsigned) {
    auto* node = dynamic_cast<plat::Node*>(sender);
    if (!m_bListTouched || !node) return;
    enterGame(node->getTag());
}

// --- entering a room -----------------------------------------------------------------------------

void RoomLayer::enterGame(int index) {
    pfSetTimeRecordPoint("send enter room msg");
    if (index < 0 || index > UINT16_MAX) return;
    m_pChosenRoom = CServerListData::shared()->EmunGameServerItem(static_cast<uint16_t>(index));
    if (!m_pChosenRoom) return;
    const tagGameServer& record = m_pChosenRoom->m_GameServer;
    const int64_t score = CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserScore;
    const int64_t minEnter = static_cast<int32_t>(record.dwMinEnterScore);
    // The comparison is made in 64 bits. With a limit of 5000, a score of 4999 gets the message
    // and 5000 goes on; trial rooms let everyone in, whatever the limit.
    if (score < minEnter && record.cbRoomClass != ROOM_CLASS_TRIAL) {
        popup("", StringData::shared()->stringFromKey("no_entry_room"), 1);
        return;
    }
    // This kind returns before the current server ID is set, so the previous ID stays in force.
    if (record.wKindID == kLoadingOnlyKind) {
        pfShowLoading(-1, 10);
        return;
    }
    CParameterGlobal::shared()->SetCurrentServerID(record.wServerID);
    onLoadServerScene();
}

void RoomLayer::onLoadServerScene() {
    pfSetTimeRecordPoint("RoomLayer::onLoadServerScene begin");
    // If no scene can be made for the room, nothing is replaced and the room list stays on screen.
    if (ServerScene* scene = ServerScene::create(m_pChosenRoom)) {
        plat::Director::getInstance()->replaceScene(plat::TransitionFade::create(kSceneFadeSeconds, scene));
    }
    pfSetTimeRecordPoint("RoomLayer::onLoadServerScene end");
}

// --- the message server's answers ----------------------------------------------------------------

void RoomLayer::onUpdateServerList(void* data, int size) {
    CServerListData* list = CServerListData::shared();
    const unsigned count = serverCount();
    for (const RoomOnlineCount& entry : readRoomOnlineCounts(data, size)) {
        for (unsigned i = 0; i < count; ++i) {
            CGameServerItem* room = list->EmunGameServerItem(static_cast<uint16_t>(i));
            if (room && room->m_GameServer.wServerID == entry.wServerID) {
                room->m_GameServer.dwOnLineCount = entry.dwOnLineCount;
                break;
            }
        }
    }
    if (m_pTableView) m_pTableView->reloadData();
}

// Turns the named rooms into match rooms. The search goes on after a hit, so every room with that
// ID is marked, and the reload then draws them with the match card. Rooms that are not named keep
// their class.
void RoomLayer::onMatchRoomInfo(void* data, int size) {
    CServerListData* list = CServerListData::shared();
    for (const uint16_t serverID : readMatchRoomIDs(data, size)) {
        for (unsigned i = 0; i < serverCount(); ++i) {
            CGameServerItem* room = list->EmunGameServerItem(static_cast<uint16_t>(i));
            if (room && room->m_GameServer.wServerID == serverID) room->SetRoomClass(ROOM_CLASS_MATCH);
        }
    }
    if (m_pTableView) m_pTableView->reloadData();
}

// --- page dots and scrolling ---------------------------------------------------------------------

void RoomLayer::createSliderPoint() {
    if (plat::Sprite* track = plat::Sprite::createWithSpriteFrameName("bg_slider.png")) {
        track->setPosition(720, 180);
        addChild(track, 1);
    }
    const int n = static_cast<int>(serverCount());
    const int step = n <= 6 ? 2 : 1;
    const int first = n % 2 == 1 ? step * (n / 2) : (n * step) / 2 - step / 2;
    for (int i = 0; i < n; ++i) {
        plat::ControlButton* dot =
            pfCreateButtonWithStatus("slider_logo_normal.png", "slider_logo_normal.png", "slider_logo_selected.png",
                                     nullptr, nullptr);
        if (!dot) continue;
        dot->setTag(kFirstDotTag + i);
        dot->setName("room_dot_" + std::to_string(i));
        dot->setAnchorPoint(plat::Vec2(static_cast<float>(first - i * step), 1));
        dot->setPosition(694, 206);
        addChild(dot, 2);
    }
}

// The current page's dot is the disabled one and all others are enabled. The dots are made once in
// init, so a list that has grown since has indices without a dot, which the cast skips.
void RoomLayer::changeSliderSeleced(int index) {
    const int n = static_cast<int>(serverCount());
    for (int i = 0; i < n; ++i) {
        if (auto* dot = dynamic_cast<plat::ControlButton*>(getChildByTag(kFirstDotTag + i))) dot->setEnabled(i != index);
    }
}

// Selects the first card whose left edge lies within about half a cell of x 720. With cells 400
// wide the window runs from 521 to 919; a table at x 130 with offset 0 has its edges at 130, 530,
// 930, so index 1 is chosen. If no edge falls inside, the dots stay as they were.
void RoomLayer::changeSliderSeleced() {
    if (!m_pTableView) return;
    const int n = static_cast<int>(serverCount());
    if (n == 0) return;
    const int x0 = static_cast<int>(m_pTableView->getPositionX());
    const float ox = m_pTableView->getContentOffset().x;
    const int w = static_cast<int>(cellSizeAtIndex(m_pTableView, 0).width);
    const int lo = 720 - w / 2;
    const int hi = 719 + w / 2;
    for (int i = 0; i < n; ++i) {
        const int p = static_cast<int>(static_cast<float>(x0) + ox + static_cast<float>(i * w));
        if (lo < p && p <= hi) {
            changeSliderSeleced(i);
            return;
        }
    }
}

// An empty list counts as many rooms here and gets x 130.
plat::Vec2 RoomLayer::getTableViewDefalutPosition() const {
    return fewRooms(serverCount()) ? plat::Vec2(kFewRoomsX, kTableY) : plat::Vec2(kManyRoomsX, kTableY);
}

void RoomLayer::resetTableView() {
    if (!m_pTableView) return;
    m_pTableView->setPosition(getTableViewDefalutPosition());
    changeSliderSeleced();
}

void RoomLayer::didScroll(plat::ScrollView* view) {
    if (view != m_pTableView || !m_pTableView) return;
    // Read once, before the clamping below, so the later steps still see how far the list was
    // really dragged and not the corrected offset.
    const float x = view->getContentOffset().x;
    const float max = view->maxContainerOffset().x;
    const float min = view->minContainerOffset().x;
    // min is negative only when the content is wider than the view; a shorter list is not clamped.
    if (min < 0) {
        if (x > max) view->setContentOffset(plat::Vec2(max, view->getContentOffset().y), false);
        if (x < min) view->setContentOffset(plat::Vec2(min, view->getContentOffset().y), false);
    }
    if (x == 0) return;
    const float defaultX = static_cast<float>(static_cast<int>(getTableViewDefalutPosition().x));
    const float viewX = view->getPositionX();
    // Moves the view itself along with the list. With max 0 and a default x of 130, an offset of
    // -40 takes the view from 130 to 90, and it stops at 0 to give the cards the full width.
    // Pulling past the start, say by 30 with the view at 110, brings it back to 130 and no
    // further.
    if (x > max && viewX < defaultX) {
        view->setPositionX(std::min(viewX + x, defaultX));
    } else if (x < max && viewX > 0) {
        view->setPositionX(std::max(viewX + x, 0.0f));
    }
    changeSliderSeleced();
}
