/*
 * Shows the shared user record on labels and keeps them current in two ways: through
 * notifications, and through the answers of the layer's own logon mission. A refresh click runs
 * from onBtnClick through showRefreshAnimation and onRefreshCallBack to the mission; its answer
 * comes back in onScoreRefresh, which writes the record and redraws. The handlers use the labels
 * without a null check, so init creates the labels before it fills them and registers the
 * observers.
 */
#include "plazz/UserInfoLayer.h"

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/StringData.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/HallPages.h"
#include "plazz/NotificationNames.h"
#include "plazz/ShowWeb.h"
#include "util/DeploymentSettings.h"

namespace {

constexpr float kFrameSeconds = 0.07f;
constexpr int kIntroLoops = 5;
constexpr float kFontSize = 30;
constexpr float kPageScale = 1.1f;
constexpr float kTitleFontSize = 24;
const plat::Color3B kTitleColour(220, 220, 230);
const plat::Color3B kWhite(255, 255, 255);
const plat::Color3B kGold(255, 216, 133);
// The destructor unregisters by this list, so it must match the addObserver calls in init; a name
// left out would leave a registration behind after the layer is destroyed.
const char* const kObservedNames[] = {USER_SCORE, INSURE_QUERY, USER_INFO};

plat::NotificationCenter* center() { return plat::NotificationCenter::getInstance(); }
// Gives the shared record itself, so what onScoreRefresh writes is seen by every other reader of
// it.
tagGlobalUserData* user() { return CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }

std::string amountText(int64_t amount) {
    char text[CParameterGlobal::kAmountTextSize];
    CParameterGlobal::shared()->GetRadixPoint_c(text, static_cast<long>(amount), 0);
    return text;
}

// A sprite at the point playing the animation `loops` times, then removing itself.
plat::Sprite* playOnce(plat::Node* parent, const char* name, const plat::Vec2& point, int loops, int zOrder) {
    plat::Animate* animate = pfCreateAnimate(name, kFrameSeconds, loops);
    // Without the animation no sprite is made; the callers ignore the result, so only the effect
    // is lost.
    if (!animate) return nullptr;
    plat::Sprite* sprite = plat::Sprite::create();
    sprite->setPosition(point);
    sprite->runAction(plat::Sequence::create(animate, plat::RemoveSelf::create(), nullptr));
    parent->addChild(sprite, zOrder);
    return sprite;
}

}  // namespace

UserInfoLayer* UserInfoLayer::create() { return plat::createNode<UserInfoLayer>(); }

// Host and port are read here, at construction, so the connect information must be filled in
// before the panel is created.
UserInfoLayer::UserInfoLayer()
    : m_LoginMission(CParameterGlobal::shared()->GetConnectInfo().strLogonAddr.c_str(),
                     CParameterGlobal::shared()->GetConnectInfo().nLogonPort) {
    m_LoginMission.setMissionSink(this);
}

UserInfoLayer::~UserInfoLayer() {
    // The mission is a member and outlives this body, so its sink is taken away before the rest is
    // torn down.
    m_LoginMission.setMissionSink(nullptr);
    for (const char* name : kObservedNames) center()->removeObserver(this, name);
    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile(kFrames);
    frames->removeSpriteFramesFromFile(kAnimationFrames);
}

bool UserInfoLayer::init() {
    if (!plat::Layer::init()) return false;
    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kFrames);
    // A missing background picture is tolerated: the rest of the panel is still built.
    if (plat::Sprite* background = plat::Sprite::create("bg_plaza.jpg")) {
        background->setPosition(720, 450);
        addChild(background);
    }
    frames->addSpriteFramesWithFile(kRoomFrames);
    frames->addSpriteFramesWithFile(kAnimationFrames);

    plat::MenuItemSprite* refresh = pfCreateMenuItemSpriteFrameName("btn_refresh01.png", "btn_refresh02.png", this,
                                                                    plat::menuSel(&UserInfoLayer::onBtnClick));
    refresh->setTag(kRefreshTag);
    refresh->setName(kRefreshButtonName);
    // The menu is given no position here, so these are offsets from wherever it places itself,
    // unlike the label positions below, which are in the layer's own coordinates.
    refresh->setPosition(-262, 317);
    // Any result other than 1 gives the woman's picture. The choice is made once; onUserName does
    // not change it later.
    const char* head = pfDefineSex(user()->cbGender) == 1 ? "Head_Man.png" : "Head_Woman.png";
    plat::MenuItemSprite* headButton =
        pfCreateMenuItemSpriteFrameName(head, head, this, plat::menuSel(&UserInfoLayer::onBtnClick));
    headButton->setTag(kHeadTag);
    headButton->setName(kHeadButtonName);
    headButton->setPosition(-625, 368);
    addChild(plat::Menu::create(refresh, headButton, nullptr));

    playOnce(this, "anim_user_info", plat::Vec2(94, 816), kIntroLoops, 1);

    m_pAccount = addLabel(plat::Size(220, 40), plat::Vec2(350, 120), kAccountLabelName);
    // Hidden, though onUserName still keeps its text up to date.
    m_pAccount->setVisible(false);
    m_pGameID = addLabel(plat::Size(220, 40), plat::Vec2(290, 868), kGameIDLabelName);
    m_pGameID->setColor(kWhite);
    m_pScore = addLabel(plat::Size(197, 40), plat::Vec2(240, 818), kScoreLabelName);
    m_pScore->setColor(kGold);
    m_pInsure = addLabel(plat::Size(197, 40), plat::Vec2(240, 767), kInsureLabelName);
    m_pInsure->setColor(kGold);

    // What each number is, before it.
    addTitle("ID", plat::Vec2(278, 868));
    // Titles end 12 to the left of their values: 228 against 240 here, 278 against 290 for the ID.
    addTitle(StringData::shared()->stringFromKey("userinfo_score_title"), plat::Vec2(228, 818));
    addTitle(StringData::shared()->stringFromKey("userinfo_insure_title"), plat::Vec2(228, 767));

    // Fills the labels from the record at once, so the panel does not wait for a first
    // notification.
    setDatas();
    center()->addObserver(this, plat::notifySel(&UserInfoLayer::onUserScore), USER_SCORE);
    center()->addObserver(this, plat::notifySel(&UserInfoLayer::onInsureQuery), INSURE_QUERY);
    center()->addObserver(this, plat::notifySel(&UserInfoLayer::onUserName), USER_INFO);
    return true;
}

// The "0" is a placeholder until setDatas runs. The left-middle anchor makes position the left end
// of the box, at half its height.
plat::LabelTTF* UserInfoLayer::addLabel(const plat::Size& box, const plat::Vec2& position, const char* name) {
    plat::LabelTTF* label = plat::LabelTTF::create("0", "Arial", kFontSize, box, plat::TextHAlignment::Left,
                                                   plat::TextVAlignment::Center);
    label->setAnchorPoint(plat::Vec2(0, 0.5f));
    label->setPosition(position);
    label->setName(name);
    addChild(label);
    return label;
}

void UserInfoLayer::addTitle(const std::string& text, const plat::Vec2& rightEnd) {
    plat::LabelTTF* title = plat::LabelTTF::create(text, "Arial", kTitleFontSize);
    title->setAnchorPoint(plat::Vec2(1, 0.5f));
    title->setPosition(rightEnd);
    title->setColor(kTitleColour);
    addChild(title);
}

void UserInfoLayer::setDatas() {
    onUserName(nullptr);
    onUserScore(nullptr);
}

void UserInfoLayer::onUserName(plat::Ref*) {
    const tagGlobalUserData* record = user();
    // strnlen stops at the end of the field, so a name that fills it without a terminator is not
    // read past.
    m_pAccount->setString(std::string(record->szAccounts, strnlen(record->szAccounts, sizeof(record->szAccounts))));
    // The record has no game number of its own: the user ID is the number the hall shows.
    char id[24];
    // A 64-bit number takes at most 20 characters with its sign, so 24 leaves room for the
    // terminator.
    std::snprintf(id, sizeof(id), "%lld", static_cast<long long>(record->dwUserID));
    m_pGameID->setString(id);
}

// Reads everything from the record and ignores its argument, which lets setDatas and
// onScoreRefresh call it directly with null.
void UserInfoLayer::onUserScore(plat::Ref*) {
    m_pScore->setString(amountText(user()->lUserScore));
    m_pInsure->setString(amountText(user()->lUserInsure));
}

// The bank label is redrawn by onUserScore, so this notification changes nothing on the panel.
void UserInfoLayer::onInsureQuery(plat::Ref*) {}

void UserInfoLayer::onBtnClick(plat::Ref* sender) {
    auto* item = dynamic_cast<plat::Node*>(sender);
    if (!item) return;
    if (item->getTag() == kRefreshTag) {
        showRefreshAnimation();
    } else if (item->getTag() == kHeadTag) {
        const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
        // The switch picks both host and page: non-zero takes strUrlAddr with the account page, 0
        // the deployment's web host with the built-in one. parseUpdateConfig sets it to 1, so a
        // parsed configuration leads to the first.
        m_lastPageUrl = info.nExchangeSwitch != 0 ? hallPageUrl(info.strUrlAddr, kHallPageAccount)
                                                  : hallPageUrl(DeploymentSettings::shared()->webHost(), kHallPageAccountBuiltIn);
        pfShowWeb(m_lastPageUrl, getParent(), plat::Vec2(720, 450), kPageScale);
    }
}

void UserInfoLayer::showRefreshAnimation() {
    if (getChildByTag(kRefreshBusyTag)) return;
    // The two effects play beside the score and bank labels, whose centres are at y 818 and 767.
    playOnce(this, "refresh_gold", plat::Vec2(370, 820), 1, 0);
    playOnce(this, "refresh_gold", plat::Vec2(370, 770), 1, 0);
    // The request goes out at once and does not wait for the animations to end.
    onRefreshCallBack();
}

// The outcome arrives later, in onScoreRefresh or onGPError.
void UserInfoLayer::onRefreshCallBack() { m_LoginMission.userScoreRefresh(); }

void UserInfoLayer::onScoreRefresh(long long score, long long insure) {
    // The record is written before the redraw because onUserScore takes its amounts from there,
    // not from these arguments.
    user()->lUserScore = score;
    user()->lUserInsure = insure;
    onUserScore(nullptr);
}

// Touches neither labels nor record, since it may run on the connect thread; the amounts shown
// before stay.
void UserInfoLayer::onGPError(int code) { plat::log("UserInfoLayer: score refresh error %d", code); }
