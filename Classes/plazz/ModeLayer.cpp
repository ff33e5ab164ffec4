/*
 * Builds the mode screen and turns taps on it into room requests, notifications, panels and web
 * pages. The table view asks this layer for its cells and reports scrolls to didScroll, which
 * corrects the offset and lets layoutIcons size the icons and move the index selection. A tap runs
 * from cellTouched through onIconClick to enterRoom, and the mission answers through
 * onGetServerListFinish or onGPError. Three flags tie the callbacks together: m_bTouched admits
 * one icon click, m_bEntry holds back a second request until the first is answered, and
 * m_bIndexMoving keeps a clicked index selected while the carousel moves.
 */
#include "plazz/ModeLayer.h"

// Before the notification names: the bank mission names an operation as one of them.
#include "plazz/UIBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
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
#include "plazz/ShowWeb.h"
#include "plazz/UIShezhi.h"

namespace {

constexpr int kForever = -1;
constexpr int kLoadingAliveSeconds = 10;
constexpr int kNoTitleStyle = 1;
constexpr float kIndexX = 730, kIndexY = 224;
constexpr float kIndexBarGap = 26;
constexpr uint8_t kIndexBarOpacity = 30;
constexpr float kIconX = 190, kIconY = 202.5f;
// Icons grow within this distance of the carousel's middle (where an index click puts them).
constexpr float kMiddleX = 720;
constexpr float kGrowthWindow = 300;
// At the middle an icon gains 300 * 0.001 = 0.3 on top of kIconScale 0.7 and so reaches 1, the
// scale onIndexClick sets outright; change these values together.
constexpr float kGrowthPerUnit = 0.001f;
constexpr float kMaskTop = 741;
// Above the carousel, which is added at the default z order, so that the icons pass beneath the
// masks at both edges.
constexpr int kMaskZOrder = 3;
constexpr int kMenuZOrder = 4;
constexpr int kAnnouncementZOrder = 2;
constexpr float kRowY = 450 - 379;
constexpr float kRowStartX = 720 - 528;
constexpr float kRowGap = 254;
constexpr float kAnimationFrameSeconds = 0.07f;
constexpr float kAnimationScale = 0.56f;
constexpr float kPageScale = 0.57f;

plat::NotificationCenter* center() { return plat::NotificationCenter::getInstance(); }

}  // namespace

ModeLayer* ModeLayer::create() { return plat::createNode<ModeLayer>(); }

// The logon address and port are read here, at construction, so the connect info must be filled in
// before create() is called.
ModeLayer::ModeLayer()
    : m_LoginMission(CParameterGlobal::shared()->GetConnectInfo().strLogonAddr.c_str(),
                     CParameterGlobal::shared()->GetConnectInfo().nLogonPort) {}

// Takes back what init registered. The sink is cleared while the mission still exists, since
// members are destroyed only after this body has run.
ModeLayer::~ModeLayer() {
    center()->removeObserver(this, REMOVE_LOADING);
    m_LoginMission.setMissionSink(nullptr);
    plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kFrames);
}

bool ModeLayer::init() {
    if (!plat::Layer::init()) return false;
    // Must come before initGameIcon and initMode, which look their pictures up by frame name.
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrames);
    m_LoginMission.setMissionSink(this);
    m_bEntry = true;
    m_bTouched = false;
    initGameIcon();
    initMode();
    center()->addObserver(this, plat::notifySel(&ModeLayer::onRemoveLoading), REMOVE_LOADING);

    pfLoadListLogonAnimate(true);
    // Created without a picture of its own; the animation run on it supplies the frames.
    m_pLogonAnimation = plat::Sprite::create();
    m_pLogonAnimation->setPosition(0.55f * 1440, 0.9f * 900);
    m_pLogonAnimation->setScale(kAnimationScale);
    m_pLogonAnimation->runAction(pfCreateAnimate("velmora_login", kAnimationFrameSeconds, kForever));
    addChild(m_pLogonAnimation);
    AnnouncementNode::sharedAnnouncement()->resetAnnouncement(this, 0, kAnnouncementZOrder);
    // Needed for the back key to reach keyBackClicked, which leaves the screen just as the return
    // button does.
    setKeypadEnabled(true);
    return true;
}

void ModeLayer::keyBackClicked() { center()->postNotification(LOGON_COMPLETE); }

// --- the carousel and its index bar --------------------------------------------------------------

void ModeLayer::initGameIcon() {
    for (int i = 0; i < kIconCount; ++i) {
        plat::Sprite* bar = plat::Sprite::createWithSpriteFrameName("bg_slider.png");
        if (bar) {
            // The position does not depend on i: the eight faint bars lie on one spot and their
            // opacities build up, so a change of kIconCount also changes how dark the bar looks.
            bar->setPosition(kIndexX, kIndexY - kIndexBarGap);
            bar->setOpacity(kIndexBarOpacity);
            addChild(bar);
        }
        plat::ControlButton* index =
            pfCreateButtonWithStatus("slider_logo_normal.png", "slider_logo_clicked.png", "slider_logo_selected.png",
                                     this, plat::controlSel(&ModeLayer::onIndexClick));
        index->setPosition(kIndexX, kIndexY);
        // All index buttons share one position and are spread by anchor alone, 1.1 button widths
        // apart: index 0 has anchor 4.4 and starts 4.4 widths left of x 730, index 4 has anchor 0
        // and starts right at it.
        index->setAnchorPoint(plat::Vec2(4.4f - 1.1f * i, 1));
        index->setTag(kIndexTagBase + i);
        index->setName(indexName(i));
        addChild(index);
        m_pIndex[i] = index;
    }
    selectIndex(0);

    m_pIconView = plat::TableView::create(this, plat::Size(kCarouselWidth, kCarouselHeight));
    m_pIconView->setDirection(plat::ScrollViewDirection::Horizontal);
    m_pIconView->setPosition(kCarouselX, kCarouselY);
    m_pIconView->setTag(kCarouselTag);
    m_pIconView->setName("mode_carousel");
    m_pIconView->reloadData();
    // Told of scrolls from now on: the first index stays selected until the player moves.
    m_pIconView->setTableDelegate(this);
    addChild(m_pIconView);
    // The first layout is made by hand because the delegate was not yet set during reloadData. At
    // offset 0 icon 0 is 530 from the middle and keeps 0.7, while icon 1 at 585 is 135 away and
    // gets 0.7 + 0.165 = 0.865.
    layoutIcons(false);

    if (plat::Sprite* left = plat::Sprite::createWithSpriteFrameName("BT_Img_mask_for_fade_left.png")) {
        left->setAnchorPoint(plat::Vec2(0, 1));
        left->setPosition(0, kMaskTop);
        addChild(left, kMaskZOrder, kLeftMaskTag);
    }
    if (plat::Sprite* right = plat::Sprite::createWithSpriteFrameName("BT_Img_mask_for_fade_right.png")) {
        right->setAnchorPoint(plat::Vec2(1, 1));
        right->setPosition(1440, kMaskTop);
        addChild(right, kMaskZOrder, kRightMaskTag);
    }
}

plat::Size ModeLayer::cellSize(plat::TableView*) { return plat::Size(kCellWidth, kCellHeight); }

unsigned ModeLayer::numberOfCells(plat::TableView*) { return kIconCount; }

plat::TableViewCell* ModeLayer::cellAtIndex(plat::TableView* table, unsigned idx) {
    plat::TableViewCell* cell = table->dequeueCell();
    // A reused cell still holds the icon of its earlier index, with that index as its tag, so it
    // is emptied before the new icon goes in.
    if (cell) {
        cell->removeAllChildren();
    } else {
        cell = plat::TableViewCell::create();
    }
    char normal[32], selected[32];
    std::snprintf(normal, sizeof(normal), "BT_Img_Game_%u.png", idx);
    std::snprintf(selected, sizeof(selected), "BT_Img_Sel_%u.png", idx);
    plat::ControlButton* icon =
        pfCreateButtonWithStatus(normal, selected, "", this, plat::controlSel(&ModeLayer::onIconClick));
    icon->setPosition(kIconX, kIconY);
    // The tag serves twice: iconOf finds the icon by it, and onIconClick passes it to enterRoom as
    // the game key.
    icon->setTag(static_cast<int>(idx));
    icon->setName(iconName(static_cast<int>(idx)));
    icon->setScale(kIconScale);
    cell->addChild(icon);
    return cell;
}

// Null before the carousel exists and for an index whose cell the table does not hold at the
// moment, so callers must check the result.
plat::ControlButton* ModeLayer::iconOf(unsigned index) const {
    plat::TableViewCell* cell = m_pIconView ? m_pIconView->cellAtIndex(index) : nullptr;
    return cell ? dynamic_cast<plat::ControlButton*>(cell->getChildByTag(static_cast<int>(index))) : nullptr;
}

// A new touch on a cell starts without the mark of an earlier one: only the touch that ends as
// a tap of its cell lets the icon enter.
void ModeLayer::cellHighlighted(plat::TableView*, plat::TableViewCell*) { m_bTouched = false; }

void ModeLayer::cellTouched(plat::TableView*, plat::TableViewCell*) { m_bTouched = true; }

void ModeLayer::didScroll(plat::ScrollView* view) {
    if (view != m_pIconView) return;
    const plat::Vec2 offset = m_pIconView->getContentOffset();
    const plat::Vec2 clamped = m_pIconView->clampedOffset(offset);
    // An offset beyond the limits is put back and this call ends there; the nested call does the
    // layout. Index 0, for example, asks for offset 530 and ends at 0.
    if (clamped.x != offset.x || clamped.y != offset.y) {
        m_pIconView->setContentOffset(clamped);  // tells didScroll again, inside the limits
        return;
    }
    // During an index click the selection is left alone: index 2 asks for 530 - 790 = -260, which
    // layoutIcons would read as index 1.
    layoutIcons(!m_bIndexMoving);
}

void ModeLayer::layoutIcons(bool followIndex) {
    const float offset = m_pIconView->getContentOffset().x;
    for (unsigned i = 0; i < kIconCount; ++i) {
        plat::ControlButton* icon = iconOf(i);
        if (!icon) continue;
        // Distance of the icon's centre from the middle, in the view's coordinates: at offset -655
        // icon 3 stands at 1185 + 190 - 655 = 720, distance 0, and its neighbours at 395 are
        // outside the growth window.
        const float distance = std::fabs(kCellWidth * i + kIconX + offset - kMiddleX);
        icon->setScale(kIconScale + kGrowthPerUnit * std::max(0.0f, kGrowthWindow - distance));
    }
    if (!followIndex) return;
    // The index bar tells where the carousel stands between its two ends.
    const float range = -m_pIconView->minContainerOffset().x;
    // Eight cells of 395 make 3160, less the view's 1460 a range of 1700; offset -850 is halfway,
    // 3.5, and rounds to index 4. Content that fits the view has no range and selects index 0,
    // which also avoids a division by zero.
    const int index = range > 0 ? static_cast<int>(std::lround(-offset / range * (kIconCount - 1))) : 0;
    selectIndex(std::min(std::max(index, 0), kIconCount - 1));
}

// The selected button is the one disabled, so it takes no click until another index is selected
// and enables it again.
void ModeLayer::selectIndex(int index) {
    for (int i = 0; i < kIconCount; ++i)
        if (m_pIndex[i]) m_pIndex[i]->setEnabled(i != index);
}

void ModeLayer::onIndexClick(plat::Ref* sender, unsigned) {
    auto* button = dynamic_cast<plat::ControlButton*>(sender);
    if (!button) return;
    const int index = button->getTag() - kIndexTagBase;
    if (index < 0 || index >= kIconCount) return;
    selectIndex(index);
    const float offset = middleOffsetOf(index);
    plat::log("M_movelEngt is %d", static_cast<int>(offset));
    // Raised only around the call below, because didScroll runs inside setContentOffset and reads
    // the flag there.
    m_bIndexMoving = true;
    m_pIconView->setContentOffset(plat::Vec2(offset, 0));
    m_bIndexMoving = false;
    // The end icons cannot reach the middle: index 7 asks for -2235 but the limit is -1700, which
    // leaves it at 1255 with scale 0.7. The clicked icon is therefore set to full size here, after
    // the layout, until the next scroll sizes it again.
    if (plat::ControlButton* icon = iconOf(static_cast<unsigned>(index))) icon->setScale(1);
}

void ModeLayer::onIconClick(plat::Ref* sender, unsigned) {
    if (!m_bTouched) return;
    // The mark is used up by one click; the next one needs a new cellTouched.
    m_bTouched = false;
    if (auto* icon = dynamic_cast<plat::Node*>(sender)) enterRoom(icon->getTag());
}

// --- entering a game -----------------------------------------------------------------------------

void ModeLayer::enterRoom(int key) {
    if (!m_bEntry) return;
    // Closed before the request goes out; onGetServerListFinish and onGPError open it again.
    m_bEntry = false;
    pfShowLoading(-1, kLoadingAliveSeconds);
    CParameterGlobal::shared()->SetCurrentGameKey(key);
    // The old rooms must go before the request, because onGetServerListFinish judges the answer by
    // the count in this list; leftovers would make an empty answer look like rooms.
    CServerListData::shared()->DeleteAllGameServer();
    m_LoginMission.GetServerList(GameKindData::shared()->kindFromKey(key));
}

void ModeLayer::onGetServerListFinish() {
    pfSetTimeRecordPoint("ModeLayer::onGetServerListFinish begin");
    // Reopened whether or not rooms came, so that after the message box the player can choose
    // another icon.
    m_bEntry = true;
    pfHideLoading();
    if (CServerListData::shared()->GetGameServerCount() > 0) {
        pfSetTimeRecordPoint("ModeLayer::onGetServerListFinish ROOM_COMPLETE");
        center()->postNotification(ROOM_COMPLETE);
    } else {
        popup("", StringData::shared()->stringFromKey("none_room_list"), kNoTitleStyle);
    }
}

// The error code is not used and no message is shown here; the screen just becomes ready for
// another choice.
void ModeLayer::onGPError(int) {
    m_bEntry = true;
    pfHideLoading();
}

void ModeLayer::onScoreRefresh(long long score, long long insure) {
    tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // The shared user data is written before the two notifications, so an observer that reads it
    // in its handler finds the new amounts.
    user->lUserScore = score;
    user->lUserInsure = insure;
    center()->postNotification(USER_SCORE);
    center()->postNotification(USER_SCOREROOM);
}

// Ends only the overlay; m_bEntry is left to the mission's callbacks.
void ModeLayer::onRemoveLoading(plat::Ref*) { pfHideLoading(); }

// --- the hall buttons ----------------------------------------------------------------------------

void ModeLayer::initMode() {
    struct ButtonSpec {
        int tag;
        const char* normal;
        const char* pressed;
        const char* name;
    };
    // The order of the entries is the order in the bottom row, apart from bank and return, which
    // have fixed places at the top. The exchange entry must stay, as m_pExchange is used below
    // without a check, and a new tag needs a case in onModeClick.
    const ButtonSpec specs[] = {
        {kBankTag, "btn_deposit01.png", "btn_deposit02.png", kBankButtonName},
        {kLoadMoneyTag, "btn_load_money01.png", "btn_load_money02.png", kLoadMoneyButtonName},
        {kExchangeTag, "btn_exchange01.png", "btn_exchange02.png", kExchangeButtonName},
        {kEventTag, "btn_event01.png", "btn_event02.png", kEventButtonName},
        {kServiceTag, "btn_services01.png", "btn_services02.png", kServiceButtonName},
        {kSettingTag, "btn_setting01.png", "btn_setting02.png", kSettingButtonName},
        {kReturnTag, "btn_pub_return_1.png", "btn_pub_return_2.png", kReturnButtonName},
    };
    std::vector<plat::MenuItem*> items, row;
    for (const ButtonSpec& spec : specs) {
        plat::MenuItemSprite* item =
            pfCreateMenuItemSpriteFrameName(spec.normal, spec.pressed, this, plat::menuSel(&ModeLayer::onModeClick));
        item->setTag(spec.tag);
        item->setName(spec.name);
        items.push_back(item);
        if (spec.tag == kBankTag) {
            item->setPosition(1144, 820);
        } else if (spec.tag == kReturnTag) {
            item->setPosition(1360, 820);
        } else {
            row.push_back(item);
        }
        if (spec.tag == kExchangeTag) m_pExchange = item;
    }
    // With the exchange switch off the exchange button goes and the other four close up about
    // the row's middle.
    const bool exchange = CParameterGlobal::shared()->GetConnectInfo().nExchangeSwitch != 0;
    // The hidden button stays in the menu's items and only leaves the row, so it takes no part in
    // the spacing.
    m_pExchange->setVisible(exchange);
    if (!exchange) row.erase(std::find(row.begin(), row.end(), m_pExchange));
    const float middle = kRowStartX + kRowGap * 2;
    // The middle is 192 + 508 = 700. Five buttons start at 700 - 254 * 4 / 2 = 192, four at 700 -
    // 381 = 319, and each next one stands 254 further right.
    const float start = middle - kRowGap * (row.size() - 1) / 2.0f;
    for (size_t i = 0; i < row.size(); ++i) row[i]->setPosition(start + kRowGap * i, kRowY);
    plat::Menu* menu = plat::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu, kMenuZOrder);

    if (plat::Sprite* gap = plat::Sprite::createWithSpriteFrameName("btn_mode_mask_white_gap.png")) {
        gap->setPosition(720, kRowY);
        addChild(gap);
    }
}

void ModeLayer::onModeClick(plat::Ref* sender) {
    auto* item = dynamic_cast<plat::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
        case kBankTag:
            if (UIBank* bank = UIBank::create()) {
                bank->setPosition(kPanelX, kPanelY);
                addChild(bank, kPanelZOrder);
                bank->SetUILayer(0);
            }
            break;
        case kLoadMoneyTag: openPage(kHallPageLoadMoney); break;
        case kExchangeTag: openPage(kHallPageExchange); break;
        case kServiceTag: openPage(kHallPageService); break;
        case kEventTag: openPage(kHallPageEvent); break;
        case kSettingTag:
            if (UIShezhi* settings = UIShezhi::create()) {
                settings->setPosition(kPanelX, kPanelY);
                addChild(settings, kPanelZOrder);
            }
            break;
        case kReturnTag: center()->postNotification(LOGON_COMPLETE); break;
        default: break;
    }
}

void ModeLayer::openPage(int type) {
    // The address is built anew on each call from the connect info and the page type, and kept for
    // lastPageUrl.
    m_lastPageUrl = hallPageUrl(CParameterGlobal::shared()->GetConnectInfo().strUrlAddr, type);
    pfShowWeb(m_lastPageUrl, this, plat::Vec2(720, 450), kPageScale);
}
