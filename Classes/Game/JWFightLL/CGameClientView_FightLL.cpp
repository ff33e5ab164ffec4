#include "Game/JWFightLL/CGameClientView_FightLL.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CLastCardShow.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/SingleCard.h"
#include "game_base/SoundHelpers.h"
#include "game_base/SystemOperateNode.h"
#include "game_base/TableLayer.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GlobalUnits.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "util/IPSearch.h"

using namespace plat;

namespace {

const char* const kSheets[] = {
    "vm_public/pub_game.plist",
    "vm_public/pub_anim.plist",
    "vm_fight_landlords/anim_card_type1.plist",
    "vm_fight_landlords/anim_card_type2.plist",
    "vm_fight_landlords/anim_card_type3.plist",
    "vm_fight_landlords/anim_role.plist",
    "vm_fight_landlords/anim_warn.plist",
    "vm_fight_landlords/plist_element.plist",
    "vm_fight_landlords/plist_table.plist",
};

constexpr float kFrameDelay = 0.07f;
constexpr float kDealStep = 0.05f;
constexpr float kDealFlight = 0.1f;
constexpr int kDeckSize = 54;
constexpr int kAnimationZ = 3;

const Vec2 kCentre(480, 320);
const Vec2 kSeatPos[3] = {Vec2(0, 0), Vec2(0, 300), Vec2(960, 300)};
const Vec2 kDealTarget[3] = {Vec2(480, 114), Vec2(65, 360), Vec2(890, 360)};
const Vec2 kBottomPos[3] = {Vec2(418, 574), Vec2(480, 574), Vec2(542, 574)};
const Vec2 kCallPromptPos[3] = {Vec2(480, 230), Vec2(260, 350), Vec2(700, 350)};
const Vec2 kClockPos[3] = {Vec2(480, 260), Vec2(320, 398), Vec2(660, 398)};
const Vec2 kRoleMarkPos[3] = {Vec2(40, 120), Vec2(45, 62), Vec2(-45, 62)};
// Places inside the seat node of what the seat shows.
const Vec2 kAvatarPos[3] = {Vec2(48, 52), Vec2(65, 60), Vec2(-65, 60)};
const Vec2 kLocationPos[3] = {Vec2(215, 22), Vec2(65, -20), Vec2(-65, -20)};
const Vec2 kGameIdPos[3] = {Vec2(0, 0), Vec2(65, -46), Vec2(-65, -46)};
const Vec2 kDoubleMarkPos[3] = {Vec2(100, 120), Vec2(110, 110), Vec2(-110, 110)};
const Vec2 kTrusteeMarkPos[3] = {Vec2(100, 60), Vec2(110, 40), Vec2(-110, 40)};
const Vec2 kAlarmPos[3] = {Vec2(0, 0), Vec2(120, 0), Vec2(-120, 0)};
constexpr float kBottomScale = 0.6f;
const Color3B kLocationColour(234, 225, 137);

const int kCallingGroup[] = {CGameClientView_FightLL::kTagCallOne, CGameClientView_FightLL::kTagCallTwo,
                             CGameClientView_FightLL::kTagCallThree, CGameClientView_FightLL::kTagCallPass};
const int kPlayingGroup[] = {CGameClientView_FightLL::kTagPlay, CGameClientView_FightLL::kTagHint,
                             CGameClientView_FightLL::kTagPass};
const int kNoBiggerGroup[] = {CGameClientView_FightLL::kTagNoBigger};
const int kDoublingGroup[] = {CGameClientView_FightLL::kTagDouble, CGameClientView_FightLL::kTagNoDouble};

std::mt19937& chance() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}
bool coinFlip() { return std::uniform_int_distribution<int>(0, 1)(chance()) == 1; }

Sprite* frameSprite(const std::string& name) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : Sprite::create();
}

// A sprite that plays a frame animation once and removes itself.
void playOnce(Node* parent, const std::string& name, const Vec2& at, float scale, int z) {
    Sprite* sprite = frameSprite(name + "01.png");
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    sprite->runAction(Sequence::create(pfCreateAnimate(name, kFrameDelay, 1),
                                       CallFuncN::create([](Node* node) { node->removeFromParent(); }), nullptr));
}

std::string money(long amount) { return pfTtfToAtlas(amount, 1); }

// The result's score fonts: 15 glyphs from '+' ("+,-./0123456789").
LabelAtlas* signedNumberLabel(const std::string& image) {
    Texture2D* texture = TextureCache::getInstance()->addImage(image);
    if (!texture) return nullptr;
    return LabelAtlas::create("", image, texture->pixelsWide() / 15, texture->pixelsHigh(), '+');
}

}  // namespace

IClientKernel* CGameClientView_FightLL::gameKernel() const {
    return m_pDlg ? m_pDlg->gameKernel() : IClientKernel::get();
}

Scene* CGameClientView_FightLL::scene(CClientDlg_FightLL* dlg, CGameLogic_LL* logic) {
    Scene* scene = Scene::create();
    if (CGameClientView_FightLL* view = create(dlg, logic)) scene->addChild(view);
    return scene;
}

CGameClientView_FightLL* CGameClientView_FightLL::create(CClientDlg_FightLL* dlg, CGameLogic_LL* logic) {
    auto* view = new CGameClientView_FightLL();
    if (!view->init(dlg, logic)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

CGameClientView_FightLL::CGameClientView_FightLL() = default;
CGameClientView_FightLL::~CGameClientView_FightLL() = default;

bool CGameClientView_FightLL::init(CClientDlg_FightLL* dlg, CGameLogic_LL* logic) {
    if (!IBaseClientView::init() || !logic) return false;
    setName("ll_table");
    m_pDlg = dlg;
    m_pLogic = logic;
    for (const char* sheet : kSheets) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    DrawTable();
    DrawItem();
    schedule([this](float dt) { updateClock(dt); }, 1.0f, "ll_clock");
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void CGameClientView_FightLL::onEnter() { IBaseClientView::onEnter(); }

void CGameClientView_FightLL::onExit() {
    AudioEngine::getInstance()->stopBackgroundMusic();
    AudioEngine::getInstance()->stopAllEffects();
    unschedule("ll_clock");
    IBaseClientView::onExit();
    for (const char* sheet : kSheets) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    TextureCache::getInstance()->removeUnusedTextures();
}

// ---- drawing -------------------------------------------------------------------------------

void CGameClientView_FightLL::DrawTable() {
    if (TableLayer* table = TableLayer::create(KIND_FIGHT_LL)) addChild(table, 0);
    for (int v = 0; v < 3; ++v) drawSeat(v);
    for (int i = 0; i < 3; ++i) {
        m_pBottomCard[i] = SingleCard::create("vm_fight_landlords/poker_ll.png");
        m_pBottomCard[i]->setPosition(kBottomPos[i]);
        m_pBottomCard[i]->setScale(kBottomScale);
        m_pBottomCard[i]->setVisible(false);
        addChild(m_pBottomCard[i], 2);
    }
    for (int v = 0; v < 3; ++v) {
        m_pCardControl[v] = CCardControl_FightLL::create(v, this, m_pLogic);
        addChild(m_pCardControl[v], 2);
    }
}

void CGameClientView_FightLL::drawSeat(int v) {
    Node* seat = Node::create();
    seat->setPosition(kSeatPos[v]);
    seat->setVisible(false);
    addChild(seat, 1);
    m_pSeat[v] = seat;

    m_pAvatar[v] = frameSprite("avatar_male_big.png");
    m_pAvatar[v]->setPosition(kAvatarPos[v]);
    m_pAvatar[v]->setScale(v == 0 ? 0.8f : 1.0f);
    seat->addChild(m_pAvatar[v], 0);
    m_pRoleSprite[v] = Sprite::create();
    m_pRoleSprite[v]->setPosition(kAvatarPos[v]);
    m_pRoleSprite[v]->setVisible(false);
    seat->addChild(m_pRoleSprite[v], 1);

    m_pLocation[v] = LabelTTF::create("", "Arial", 22);
    m_pLocation[v]->setColor(kLocationColour);
    m_pLocation[v]->setPosition(kLocationPos[v]);
    seat->addChild(m_pLocation[v], 2);
    if (v != 0) {
        m_pGameId[v] = pfCreateLabelAtlas("vm_altas_font/landlords_num_02.png", 1);
        if (m_pGameId[v]) {
            m_pGameId[v]->setAnchorPoint(Vec2(0.5f, 0.5f));
            m_pGameId[v]->setPosition(kGameIdPos[v]);
            seat->addChild(m_pGameId[v], 2);
        }
    }
    m_pRoleMark[v] = frameSprite("mark_farmer.png");
    m_pRoleMark[v]->setPosition(kRoleMarkPos[v]);
    m_pRoleMark[v]->setVisible(false);
    seat->addChild(m_pRoleMark[v], 3);
    m_pDoubleMark[v] = frameSprite("font_double.png");
    m_pDoubleMark[v]->setScale(0.8f);
    m_pDoubleMark[v]->setPosition(kDoubleMarkPos[v]);
    m_pDoubleMark[v]->setVisible(false);
    seat->addChild(m_pDoubleMark[v], 3);
    m_pTrusteeMark[v] = frameSprite("auto01.png");
    m_pTrusteeMark[v]->setPosition(kTrusteeMarkPos[v]);
    m_pTrusteeMark[v]->setVisible(false);
    seat->addChild(m_pTrusteeMark[v], 3);
    m_pAlarm[v] = frameSprite("alarm01.png");
    m_pAlarm[v]->setPosition(kAlarmPos[v] + Vec2(0, 60));
    m_pAlarm[v]->setVisible(false);
    seat->addChild(m_pAlarm[v], 3);
}

MenuItemSprite* CGameClientView_FightLL::addButton(Menu* menu, int tag, const std::string& frames, const Vec2& pos,
                                                   bool hasDisabled, const std::string& name) {
    MenuItemSprite* item = MenuItemSprite::create(frameSprite(frames + "01.png"), frameSprite(frames + "02.png"),
                                                  hasDisabled ? frameSprite(frames + "03.png") : nullptr,
                                                  [this](Ref* sender) { backCallback(sender); });
    item->setTag(tag);
    item->setName(name);
    item->setPosition(pos);
    menu->addChild(item);
    if (tag >= 0 && tag < static_cast<int>(sizeof(m_pButtons) / sizeof(m_pButtons[0]))) m_pButtons[tag] = item;
    return item;
}

void CGameClientView_FightLL::drawButtons() {
    m_pButtonMenu = Menu::create();
    m_pButtonMenu->setPosition(0, 0);
    addChild(m_pButtonMenu, 4);
    addButton(m_pButtonMenu, kTagCallOne, "btn_score_one", Vec2(240, 260), true, "ll_call_1");
    addButton(m_pButtonMenu, kTagCallTwo, "btn_score_two", Vec2(380, 260), true, "ll_call_2");
    addButton(m_pButtonMenu, kTagCallThree, "btn_score_three", Vec2(520, 260), true, "ll_call_3");
    addButton(m_pButtonMenu, kTagCallPass, "btn_pass_call", Vec2(740, 260), true, "ll_call_pass");
    addButton(m_pButtonMenu, kTagPlay, "btn_send_card", Vec2(670, 260), true, "ll_play");
    addButton(m_pButtonMenu, kTagHint, "btn_tip", Vec2(432, 260), true, "ll_hint");
    addButton(m_pButtonMenu, kTagPass, "btn_pass_card", Vec2(280, 260), true, "ll_pass");
    addButton(m_pButtonMenu, kTagNoBigger, "btn_no_bigger", Vec2(490, 260), false, "ll_no_bigger");
    addButton(m_pButtonMenu, kTagDouble, "btn_double", Vec2(415, 260), false, "ll_double");
    addButton(m_pButtonMenu, kTagNoDouble, "btn_pass_raise", Vec2(555, 260), false, "ll_no_double");

    m_pAuxMenu = Menu::create();
    m_pAuxMenu->setPosition(0, 0);
    m_pAuxMenu->setVisible(false);
    addChild(m_pAuxMenu, 4);
    addButton(m_pAuxMenu, kTagTrustee, "btn_auto", Vec2(578, 23), false, "ll_trustee");
    addButton(m_pAuxMenu, kTagCancelTrustee, "btn_cancel_auto", Vec2(578, 23), false, "ll_cancel_trustee")
        ->setVisible(false);
    addButton(m_pAuxMenu, kTagSortNum, "btn_sort_num", Vec2(723, 23), false, "ll_sort_num");
    addButton(m_pAuxMenu, kTagSortSize, "btn_sort_size", Vec2(723, 23), false, "ll_sort_size")->setVisible(false);
    addButton(m_pAuxMenu, kTagLastRound, "btn_pre_round", Vec2(868, 23), false, "ll_last_round");
    hideAllButtons();
}

void CGameClientView_FightLL::drawResultNode() {
    m_pResultNode = Node::create();
    m_pResultNode->setName("ll_result");
    m_pResultNode->setPosition(kCentre);
    m_pResultNode->setVisible(false);
    addChild(m_pResultNode, 5);
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    m_pResultNode->addChild(menu, 2);
    MenuItemSprite* next = MenuItemSprite::create(frameSprite("btn_ll_continue01.png"),
                                                  frameSprite("btn_ll_continue02.png"),
                                                  [this](Ref* sender) { continueCallback(sender); });
    next->setName("ll_continue");
    next->setPosition(-98, -145);
    menu->addChild(next);
    MenuItemSprite* leave = MenuItemSprite::create(frameSprite("btn_exit01.png"), frameSprite("btn_exit02.png"),
                                                   [this](Ref* sender) { onSystemOperateCallback(sender); });
    leave->setTag(kSystemOperateReturnTag);
    leave->setName("ll_exit");
    leave->setPosition(85, -142);
    menu->addChild(leave);
    m_pContinueLabel = LabelTTF::create("", "Arial", 24);
    m_pContinueLabel->setColor(Color3B(42, 91, 30));
    m_pContinueLabel->setPosition(-56, -142);
    m_pResultNode->addChild(m_pContinueLabel, 3);
}

void CGameClientView_FightLL::DrawItem() {
    m_pClock = frameSprite("countdown1.png");
    m_pClock->setName("ll_clock");
    m_pClock->setVisible(false);
    addChild(m_pClock, 3);
    m_pClockLabel = pfCreateLabelAtlas("vm_altas_font/landlords_num_04.png", 0);
    if (m_pClockLabel) {
        m_pClockLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_pClockLabel->setScale(0.8f);
        m_pClockLabel->setPosition(m_pClock->getContentSize().width / 2, m_pClock->getContentSize().height / 2);
        m_pClock->addChild(m_pClockLabel, 1);
    }
    for (int v = 0; v < 3; ++v) {
        m_pCallPrompt[v] = frameSprite("font_pass_call.png");
        m_pCallPrompt[v]->setPosition(kCallPromptPos[v]);
        m_pCallPrompt[v]->setVisible(false);
        addChild(m_pCallPrompt[v], 3);
    }
    m_pWaitCall = frameSprite("wait_player_call_landlord.png");
    m_pWaitCall->setPosition(480, 440);
    m_pWaitCall->setVisible(false);
    addChild(m_pWaitCall, 3);
    m_pTryPlay = frameSprite("spr_prompt_tryPlay.png");
    m_pTryPlay->setPosition(470, 380);
    m_pTryPlay->setVisible(false);
    addChild(m_pTryPlay, 3);
    m_pReady = frameSprite("point.png");
    m_pReady->setPosition(kCentre);
    m_pReady->setVisible(false);
    addChild(m_pReady, 3);
    m_pTrusteeBanner = frameSprite("auto_ing.png");
    m_pTrusteeBanner->setPosition(480, 114);
    m_pTrusteeBanner->setVisible(false);
    addChild(m_pTrusteeBanner, 4);
    m_pNoBiggerBanner = frameSprite("all_smaller_than_left.png");
    m_pNoBiggerBanner->setPosition(480, 114);
    m_pNoBiggerBanner->setVisible(false);
    addChild(m_pNoBiggerBanner, 4);

    auto numberLabel = [this](const char* image, const Vec2& at, float scale) {
        LabelAtlas* label = pfCreateLabelAtlas(image, 1);
        if (!label) return label;
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setScale(scale);
        label->setPosition(at);
        addChild(label, 3);
        return label;
    };
    m_pMultipleLabel = numberLabel("vm_altas_font/landlords_num_01.png", Vec2(540, 500), 0.9f);
    m_pBaseScoreLabel = numberLabel("vm_altas_font/landlords_num_01.png", Vec2(440, 500), 0.9f);
    m_pGoldLabel = numberLabel("vm_altas_font/landlords_num_03.png", Vec2(390, 22), 1.0f);
    // What the two numbers at the top are.
    for (const auto& [text, at] : {std::make_pair("底分", Vec2(440, 528)), std::make_pair("倍数", Vec2(540, 528))}) {
        LabelTTF* caption = LabelTTF::create(text, "Arial", 18);
        caption->setColor(kLocationColour);
        caption->setPosition(at);
        addChild(caption, 3);
    }

    drawButtons();
    drawResultNode();
    if (SystemOperateNode* panel = SystemOperateNode::create(KIND_FIGHT_LL)) {
        panel->setPosition(0, 640);
        addChild(panel, 6);
    }
}

// ---- seats and labels ----------------------------------------------------------------------

void CGameClientView_FightLL::setSeatInfo() {
    IClientKernel* kernel = gameKernel();
    if (!kernel || !m_pDlg) return;
    for (unsigned short chair = 0; chair < 3; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        if (!user) continue;
        const int v = m_pDlg->switchChair(chair);
        if (v < 0 || v > 2) continue;
        m_pLocation[v]->setString(pfGetLocation(user->GetUserInfo()->dwClientAddr));
        if (m_pGameId[v]) m_pGameId[v]->setString(std::to_string(user->GetGameID()));
        if (v == 0) m_pLogic->m_nOwnScore = static_cast<int32_t>(user->GetUserScore());
    }
    refreshMyGoldInfo();
}

void CGameClientView_FightLL::updateUserInfo() {
    IClientKernel* kernel = gameKernel();
    if (!kernel || !m_pDlg) return;
    for (unsigned short chair = 0; chair < 3; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        if (!user) continue;
        const int v = m_pDlg->switchChair(chair);
        if (v < 0 || v > 2) continue;
        m_nSex[v] = pfDefineSex(user->GetGender());
        m_pAvatar[v]->setSpriteFrameByName(m_nSex[v] == 2 ? "avatar_female_big.png" : "avatar_male_big.png");
        m_pAvatar[v]->setVisible(true);
        m_pSeat[v]->setVisible(true);
        playRoleAnimation(v, "idle");
        if (v == 0) {
            m_pLogic->m_nOwnScore = static_cast<int32_t>(user->GetUserScore());
            refreshMyGoldInfo();
        }
    }
}

void CGameClientView_FightLL::refreshMyGoldInfo() {
    if (!m_pGoldLabel) return;
    m_pGoldLabel->setString(money(m_pLogic->m_bTrial ? m_pLogic->m_nTrialValue : m_pLogic->m_nOwnScore));
}

void CGameClientView_FightLL::setBottomScore() {
    if (!m_pBaseScoreLabel) return;
    const long base = m_pLogic->m_nBaseScore;
    if (base % 100 == 0) {
        m_pBaseScoreLabel->setString(std::to_string(base / 100));
        return;
    }
    char text[CParameterGlobal::kAmountTextSize] = {};
    CParameterGlobal::shared()->GetRadixPoint_c(text, base, 1);
    pfTtfToAtlas(text);
    m_pBaseScoreLabel->setString(text);
}

void CGameClientView_FightLL::refreshDoubleCount() {
    if (m_pMultipleLabel) m_pMultipleLabel->setString(std::to_string(m_pLogic->m_nMultiple));
}

void CGameClientView_FightLL::addDoubleOnce() {
    m_pLogic->m_nMultiple *= 2;
    refreshDoubleCount();
}

void CGameClientView_FightLL::showTryPlayImg() { m_pTryPlay->setVisible(true); }

// ---- announcements -------------------------------------------------------------------------

void CGameClientView_FightLL::playLandLordEffect(int view, const std::string& word, int n) {
    const char* who = (view >= 0 && view < 3 && m_nSex[view] == 2) ? "woman" : "man";
    std::string path = std::string("sounds/landlord/") + who + word;
    if (n != -1) path += std::to_string(n);
    pfPlayEffect(path + ".mp3");
}

void CGameClientView_FightLL::ShowChairScore(int view, int score) {
    if (view < 0 || view > 2 || score < 0 || score > 3) return;
    static const char* const kFrames[] = {"font_pass_call.png", "font_score_one.png", "font_score_two.png",
                                          "font_score_three.png"};
    playLandLordEffect(view, "_point_", score);
    m_pCallPrompt[view]->setSpriteFrameByName(kFrames[score]);
    m_pCallPrompt[view]->setVisible(true);
}

void CGameClientView_FightLL::ShowSelectLLScore(int view) { m_pWaitCall->setVisible(view != kHideCallPrompt); }

void CGameClientView_FightLL::showLandLordFlag(int landlordView) {
    scheduleOnce([this](float) { m_pWaitCall->setVisible(false); }, 3.0f, "ll_hide_wait");
    for (int v = 0; v < 3; ++v) {
        m_pCallPrompt[v]->setVisible(false);
        m_pRoleMark[v]->setSpriteFrameByName(v == landlordView ? "mark_landlord.png" : "mark_farmer.png");
        m_pRoleMark[v]->setVisible(true);
    }
    m_pCardControl[0]->lowerAll();
}

void CGameClientView_FightLL::ShowMulripleFlag(int view) {
    if (view < 0 || view > 2) return;
    m_pDoubleMark[view]->setVisible(true);
    playOnce(m_pSeat[view], "doubled", m_pDoubleMark[view]->getPosition(), 0.8f, 4);
    if (view == 0) addDoubleOnce();
}

void CGameClientView_FightLL::setPlayerTrusteeStatus(int view, bool flag) {
    if (view < 0 || view > 2) return;
    Sprite* mark = m_pTrusteeMark[view];
    mark->stopAllActions();
    mark->setVisible(flag);
    if (flag) mark->runAction(RepeatForever::create(pfCreateAnimate("auto", kFrameDelay, 1)));
    if (view != 0) return;
    m_pLogic->m_bLocalTrustee = flag;
    m_pTrusteeBanner->setVisible(flag);
    button(kTagTrustee)->setVisible(!flag);
    button(kTagCancelTrustee)->setVisible(flag);
    if (flag) hideAllButtons();
}

void CGameClientView_FightLL::ShowNoBiggerCard(bool flag) {
    if (flag && m_pLogic->m_bLocalTrustee) return;
    m_pLogic->m_bNoBiggerCard = flag;
    m_pNoBiggerBanner->setVisible(flag);
}

void CGameClientView_FightLL::showSpring(int view, bool anti) {
    playOnce(this, anti ? "anti_spring" : "spring", Vec2(480, 400), 1.0f, kAnimationZ);
    playLandLordEffect(view, anti ? "_spring_farmer" : "_spring_landlord", -1);
}

void CGameClientView_FightLL::playRoleAnimation(int view, const std::string& action) {
    if (view != 1 && view != 2) return;
    const bool girl = m_nSex[view] == 2;
    const std::string prefix = view == 1 ? (girl ? "left_girl_" : "left_boy_") : (girl ? "right_girl_" : "right_boy_");
    Sprite* role = m_pRoleSprite[view];
    role->stopAllActions();
    role->setSpriteFrameByName(prefix + action + "01.png");
    role->setVisible(true);
    m_pAvatar[view]->setVisible(false);
    if (action == "send") {
        m_pLogic->m_roleAnimationQueue.push_back(prefix);
        role->runAction(Sequence::create(pfCreateAnimate(prefix + "send", kFrameDelay, 1), DelayTime::create(0.4f),
                                         DelayTime::create(0.4f), CallFuncN::create([this](Node* node) {
                                             auto& queue = m_pLogic->m_roleAnimationQueue;
                                             if (queue.empty()) return;
                                             const std::string oldest = queue.front();
                                             queue.pop_front();
                                             node->runAction(RepeatForever::create(
                                                 pfCreateAnimateDuration(oldest + "idle", 1.6f, 1)));
                                         }),
                                         nullptr));
        return;
    }
    role->runAction(RepeatForever::create(pfCreateAnimateDuration(prefix + action, 1.6f, 1)));
}

void CGameClientView_FightLL::showSendCardType(int view, const std::string& image) {
    if (view >= 0 && view < 3) m_pCardControl[view]->showSendCardType(view, image);
}

void CGameClientView_FightLL::showCardTypeAnimation(int type) {
    switch (type) {
    case CGameLogic_LL::CT_SINGLE_LINE:
        playOnce(this, "straight", Vec2(480, 380), 1.14f, kAnimationZ);
        break;
    case CGameLogic_LL::CT_THREE_LINE:
        playOnce(this, "airplane", Vec2(480, 320), 1.43f, kAnimationZ);
        pfPlayEffect("sounds/landlord/plane.mp3");
        break;
    case CGameLogic_LL::CT_BOMB_CARD:
        playOnce(this, "bomb", Vec2(480, 380), 1.14f, kAnimationZ);
        pfPlayEffect("sounds/landlord/bomb.mp3");
        break;
    case CGameLogic_LL::CT_MISSILE_CARD:
        playOnce(this, "rocket", Vec2(480, 403), 1.14f, kAnimationZ);
        break;
    default:
        break;
    }
}

void CGameClientView_FightLL::playerSellectPrompt(int view, int type, uint8_t firstCard) {
    if (view < 0 || view > 2) return;
    playRoleAnimation(view, type == 0 ? "idle" : "send");
    const int face = firstCard & 0x0F;
    bool follows = false;
    for (int other = 0; other < 3; ++other) {
        if (other != view && m_pLogic->m_cbShownCardData[other][0] != 0) follows = true;
    }
    auto voiceOrFollow = [&](const std::string& word) {
        if (follows && coinFlip()) {
            playLandLordEffect(view, "_follow", -1);
        } else {
            playLandLordEffect(view, word, face);
        }
    };
    static const char* const kImages[] = {
        "font_pass.png",      "cp_one_card.png",     "cp_pair_card.png",          "cp_three_card.png",
        "cp_three_plus_one.png", "cp_three_plus_pair.png", "cp_straight.png",      "cp_straight_pair.png",
        "cp_four_plus_two.png", "cp_four_plus_two_pair.png", "cp_plane.png",       "cp_straight_pair_big.png",
        "cp_bomb.png",        "cp_bomb_king.png"};
    if (type < 0 || type > CGameLogic_LL::CT_MISSILE_CARD) return;
    switch (type) {
    case 0:
        if (view == 0) m_pNoBiggerBanner->setVisible(false);
        if (!m_pLogic->m_bRocketJustPlayed) playLandLordEffect(view, "_pass_", coinFlip() ? 2 : 1);
        break;
    case CGameLogic_LL::CT_SINGLE: voiceOrFollow("_card_1_"); break;
    case CGameLogic_LL::CT_DOUBLE: voiceOrFollow("_card_2_"); break;
    case CGameLogic_LL::CT_THREE: voiceOrFollow("_card_3_"); break;
    case CGameLogic_LL::CT_THREE_TAKE_ONE: playLandLordEffect(view, "_cp_three_plus_one", -1); break;
    case CGameLogic_LL::CT_THREE_TAKE_TWO:
        playLandLordEffect(view, coinFlip() ? "_cp_three_plus_pair" : "_cp_three_plus_two", -1);
        break;
    case CGameLogic_LL::CT_SINGLE_LINE: playLandLordEffect(view, "_cp_straight", -1); break;
    case CGameLogic_LL::CT_DOUBLE_LINE:
    case CGameLogic_LL::CT_DOUBLE_LINE_LONG: playLandLordEffect(view, "_cp_straight_pair", -1); break;
    case CGameLogic_LL::CT_FOUR_TAKE_ONE:
    case CGameLogic_LL::CT_FOUR_TAKE_TWO: playLandLordEffect(view, "_cp_four_plus_two", -1); break;
    case CGameLogic_LL::CT_THREE_LINE: playLandLordEffect(view, "_cp_plane", -1); break;
    case CGameLogic_LL::CT_BOMB_CARD:
        playLandLordEffect(view, "_cp_bomb", -1);
        addDoubleOnce();
        break;
    case CGameLogic_LL::CT_MISSILE_CARD:
        playLandLordEffect(view, "_cp_bomb_king", -1);
        addDoubleOnce();
        m_pLogic->m_bRocketJustPlayed = true;
        if (view == 0) m_pLogic->m_bLeftCardsLive = m_pLogic->m_bRightCardsLive = false;
        for (int other = 0; other < 3; ++other) {
            if (other != view) playerSellectPrompt(other, 0, 0);
        }
        break;
    default: break;
    }
    showCardTypeAnimation(type);
    showSendCardType(view, kImages[type]);
}

// ---- buttons -------------------------------------------------------------------------------

MenuItem* CGameClientView_FightLL::button(int tag) const {
    if (tag < 0 || tag >= static_cast<int>(sizeof(m_pButtons) / sizeof(m_pButtons[0]))) return nullptr;
    return m_pButtons[tag];
}

void CGameClientView_FightLL::showGroup(const int tags[], int count, bool show) {
    for (int i = 0; i < count; ++i) {
        if (MenuItem* item = button(tags[i])) item->setVisible(show);
    }
}

void CGameClientView_FightLL::hideAllButtons() {
    showGroup(kCallingGroup, 4, false);
    showGroup(kPlayingGroup, 3, false);
    showGroup(kNoBiggerGroup, 1, false);
    showGroup(kDoublingGroup, 2, false);
}

void CGameClientView_FightLL::hideAllCardOperateBtn() {
    hideAllButtons();
    for (int tag : {kTagCallOne, kTagCallTwo, kTagPlay, kTagHint, kTagPass}) button(tag)->setEnabled(true);
}

void CGameClientView_FightLL::setBtnsStatus(int group, bool show) {
    hideAllCardOperateBtn();
    if (!show) return;
    switch (group) {
    case kGroupCalling:
        showGroup(kCallingGroup, 4, true);
        if (m_pLogic->m_nCallScore >= 1) button(kTagCallOne)->setEnabled(false);
        if (m_pLogic->m_nCallScore >= 2) button(kTagCallTwo)->setEnabled(false);
        m_pClock->setPosition(628, 260);
        break;
    case kGroupDoubling:
        showGroup(kDoublingGroup, 2, true);
        m_pClock->setPosition(480, 260);
        break;
    case kGroupPlaying:
        if (m_pLogic->m_bLocalTrustee) return;
        if (m_pLogic->m_bNoBiggerCard) {
            showGroup(kNoBiggerGroup, 1, true);
            m_pClock->setPosition(370, 260);
        } else {
            showGroup(kPlayingGroup, 3, true);
            button(kTagPlay)->setEnabled(false);
            m_pClock->setPosition(560, 260);
            checkSendCardEnable();
        }
        button(kTagPass)->setEnabled(m_pLogic->m_bLeftCardsLive || m_pLogic->m_bRightCardsLive);
        break;
    default:
        break;
    }
}

void CGameClientView_FightLL::checkSendCardEnable() {
    const std::vector<uint8_t> raised = m_pCardControl[0]->raisedCards();
    const auto count = static_cast<uint8_t>(raised.size());
    bool enable = false;
    if (count > 0) {
        const int live = m_pLogic->m_bLeftCardsLive ? 1 : (m_pLogic->m_bRightCardsLive ? 2 : 0);
        if (live != 0) {
            enable = m_pLogic->CompareCard(m_pLogic->m_cbShownCardData[live], raised.data(),
                                           static_cast<uint8_t>(m_pLogic->m_nTurnCardCount), count);
        } else {
            enable = m_pLogic->GetCardType(raised.data(), count) != CGameLogic_LL::CT_ERROR;
        }
    }
    button(kTagPlay)->setEnabled(enable);
}

void CGameClientView_FightLL::ReselectCard() {
    m_pCardControl[0]->lowerAll();
    button(kTagPlay)->setEnabled(false);
}

void CGameClientView_FightLL::ShowPrompt(const uint8_t cards[], int count) {
    m_pCardControl[0]->raiseCards(cards, count);
    button(kTagPlay)->setEnabled(true);
}

void CGameClientView_FightLL::ShowAuxiliaryMenu(bool flag) { m_pAuxMenu->setVisible(flag); }

void CGameClientView_FightLL::backCallback(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    if (tag == kTagSortNum || tag == kTagSortSize) return sortCallback(sender);
    if (tag == kTagLastRound) return openLastRound();
    if (!m_pDlg) return;
    switch (tag) {
    case kTagCallOne: m_pDlg->sendSelectLL(1); break;
    case kTagCallTwo: m_pDlg->sendSelectLL(2); break;
    case kTagCallThree: m_pDlg->sendSelectLL(3); break;
    case kTagCallPass: m_pDlg->sendSelectLL(0); break;
    case kTagPlay:
        hideAllButtons();
        m_pDlg->sendMyCard();
        break;
    case kTagHint: m_pDlg->onCLickPrompt(); break;
    case kTagNoBigger:
        m_pLogic->m_bNoBiggerCard = false;
        m_pNoBiggerBanner->setVisible(false);
        [[fallthrough]];
    case kTagPass:
        m_pCardControl[0]->lowerAll();
        hideAllButtons();
        m_pDlg->sendPassMsg();
        break;
    case kTagDouble:
        hideAllButtons();
        m_pDlg->sendAskDouble(true);
        break;
    case kTagNoDouble:
        hideAllButtons();
        m_pDlg->sendAskDouble(false);
        break;
    case kTagTrustee:
    case kTagCancelTrustee: m_pDlg->sendTrustee(!m_pLogic->m_bLocalTrustee); break;
    default: break;
    }
}

void CGameClientView_FightLL::sortCallback(Ref* sender) {
    (void)sender;
    CCardControl_FightLL* hand = m_pCardControl[0];
    hand->lowerAll();
    const bool toGroups = hand->getSortType() == CCardControl_FightLL::kSortByValue;
    button(kTagSortNum)->setVisible(!toGroups);
    button(kTagSortSize)->setVisible(toGroups);
    hand->setSortType(toGroups ? CCardControl_FightLL::kSortByGroups : CCardControl_FightLL::kSortByValue);
    checkSendCardEnable();
}

void CGameClientView_FightLL::openLastRound() {
    CLastCardShow* panel = CLastCardShow::create();
    if (!panel) return;
    panel->createLastCard(m_pLogic->m_cbShownCardData);
    addChild(panel, 300, kTagLastRound);
}

// ---- clock ---------------------------------------------------------------------------------

void CGameClientView_FightLL::ShowTimeClock(int view, int seconds) {
    if (view < 0 || view > 2) return;
    m_pLogic->m_nSecondsLeft = seconds;
    if (!m_pClock->isVisible()) {
        m_pClock->stopAllActions();
        m_pClock->runAction(RepeatForever::create(pfCreateAnimate("countdown", kFrameDelay, 1)));
    }
    m_pClock->setVisible(true);
    if (!(view == 0 && !m_pLogic->m_bLocalTrustee)) m_pClock->setPosition(kClockPos[view]);
    const int shown = std::max(0, seconds);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", shown);
    if (m_pClockLabel) m_pClockLabel->setString(text);
    if (shown >= 1 && shown <= 5) pfPlayEffect("sounds/landlord/time_warnning.mp3");
}

void CGameClientView_FightLL::HideClockWhichChairOver(int view) {
    (void)view;
    m_pClock->stopAllActions();
    m_pClock->setVisible(false);
}

void CGameClientView_FightLL::updateClock(float dt) {
    (void)dt;
    if (m_pResultNode->isVisible()) {
        m_pClock->setVisible(false);
        m_pLogic->m_nSecondsLeft = std::max(0, m_pLogic->m_nSecondsLeft - 1);
        m_pContinueLabel->setString("(" + std::to_string(m_pLogic->m_nSecondsLeft) + ")");
        return;
    }
    if (!m_pClock->isVisible()) return;
    --m_pLogic->m_nSecondsLeft;
    if (m_pLogic->m_nSecondsLeft >= 0) {
        ShowTimeClock(m_pLogic->m_nCurrentViewChair, m_pLogic->m_nSecondsLeft);
        return;
    }
    // Ran out: once, as the clock is hidden from now on.
    HideClockWhichChairOver(m_pLogic->m_nCurrentViewChair);
    if (m_pLogic->m_nCurrentViewChair != 0) return;
    hideAllButtons();
    if (m_pLogic->m_nPhase == 1 || m_pLogic->m_nPhase == 5) SendExitGame();
}

// ---- deal and bottom cards -----------------------------------------------------------------

void CGameClientView_FightLL::TurnSendCard() {
    for (Sprite* prompt : m_pCallPrompt) prompt->setVisible(false);
    if (gGlobalUnits.m_bIsPlaySound) {
        const int track = std::uniform_int_distribution<int>(0, 3)(chance());
        pfPreloadAndPlayBackgroundMusic("sounds/landlord/bgm_" + std::to_string(track) + ".mp3", true);
    }
    for (Node* seat : m_pSeat) seat->setVisible(true);
    for (int i = 0; i < kDeckSize; ++i) dealOne(i);
}

void CGameClientView_FightLL::dealOne(int index) {
    const float start = static_cast<float>(index) * kDealStep;
    if (index >= kDeckSize - 3) {
        SingleCard* bottom = m_pBottomCard[index - (kDeckSize - 3)];
        bottom->stopAllActions();
        bottom->showReverse();
        bottom->setVisible(false);
        bottom->setPosition(kCentre);
        bottom->runAction(Sequence::create(DelayTime::create(start), Show::create(),
                                           MoveTo::create(kDealFlight, kBottomPos[index - (kDeckSize - 3)]),
                                           nullptr));
        return;
    }
    Sprite* flying = CCardControl_FightLL::createCardSprite(CCardControl_FightLL::kCardBack);
    flying->setName("ll_dealing");
    flying->setScale(0.6f);
    flying->setPosition(kCentre);
    flying->setVisible(false);
    addChild(flying, 20 - index / 3);  // each card under the one before it
    const int view = index % 3;
    flying->runAction(Sequence::create(
        DelayTime::create(start), Show::create(), CallFunc::create([index] {
            if (index % 3 == 0) pfPlayEffect("sounds/landlord/send_card.mp3");
        }),
        MoveTo::create(kDealFlight, kDealTarget[view]), CallFuncN::create([this, view](Node* node) {
            m_pCardControl[view]->createHandCard(view == 0 ? CCardControl_FightLL::kKindLocal
                                                 : view == 1 ? CCardControl_FightLL::kKindLeftBacks
                                                             : CCardControl_FightLL::kKindRightBacks);
            node->removeFromParent();
        }),
        nullptr));
}

void CGameClientView_FightLL::showReverseLandlordCards() {
    for (SingleCard* card : m_pBottomCard) {
        card->stopAllActions();
        card->showReverse();
        card->setVisible(true);
    }
    for (int i = 0; i < 3; ++i) m_pBottomCard[i]->setPosition(kBottomPos[i]);
}

void CGameClientView_FightLL::AfterOffLineCenterCardShow(const uint8_t bottom[3]) {
    for (int i = 0; i < 3; ++i) {
        m_pBottomCard[i]->stopAllActions();
        m_pBottomCard[i]->setPosition(kBottomPos[i]);
        m_pBottomCard[i]->setCardData(bottom[i]);
        m_pBottomCard[i]->showExact();
        m_pBottomCard[i]->setVisible(true);
    }
}

void CGameClientView_FightLL::ShowLLGetCard(const uint8_t bottom[3]) {
    uint8_t cards[3] = {bottom[0], bottom[1], bottom[2]};
    AfterOffLineCenterCardShow(cards);
    const int landlord = std::max(0, std::min(2, static_cast<int>(m_pLogic->m_nLandlordViewChair)));
    for (int i = 0; i < 3; ++i) {
        Sprite* copy = CCardControl_FightLL::createCardSprite(cards[i]);
        copy->setScale(kBottomScale);
        copy->setPosition(kBottomPos[i]);
        addChild(copy, 21);
        const bool last = i == 2;
        copy->runAction(Sequence::create(
            MoveTo::create(0.5f, kDealTarget[landlord]), CallFuncN::create([this, landlord, cards, last](Node* node) {
                node->removeFromParent();
                if (!last) return;
                m_pCardControl[landlord]->createLLGetCard(cards);
                m_pCardControl[1]->showSurplusCount(1);
                m_pCardControl[2]->showSurplusCount(2);
            }),
            nullptr));
    }
}

// ---- alarm, history ------------------------------------------------------------------------

void CGameClientView_FightLL::startAlarm(int view) {
    if (view < 1 || view > 2 || m_pAlarm[view]->getNumberOfRunningActions() > 0) return;
    m_pAlarm[view]->setVisible(true);
    m_pAlarm[view]->runAction(RepeatForever::create(pfCreateAnimate("alarm", kFrameDelay, 1)));
}

void CGameClientView_FightLL::stopAlarm(int view) {
    if (view < 0 || view > 2) return;
    m_pAlarm[view]->stopAllActions();
    m_pAlarm[view]->setVisible(false);
}

void CGameClientView_FightLL::clearLastRoundHistory() {
    std::fill(&m_pLogic->m_cbShownCardData[0][0], &m_pLogic->m_cbShownCardData[0][0] + 3 * CGameLogic_LL::MAX_COUNT, 0);
    std::fill(m_pLogic->m_cbHintCardData, m_pLogic->m_cbHintCardData + CGameLogic_LL::MAX_COUNT, 0);
    m_pLogic->m_nTurnCardCount = 0;
    m_pLogic->m_nHintCount = 0;
}

CCardControl_FightLL* CGameClientView_FightLL::getCardControl(int view) const {
    return view >= 0 && view < 3 ? m_pCardControl[view] : nullptr;
}

// ---- result --------------------------------------------------------------------------------

void CGameClientView_FightLL::showResultAnimate() {
    AudioEngine::getInstance()->stopBackgroundMusic();
    pfPlayEffect("sounds/landlord/open_reel.mp3");
    scheduleOnce(
        [this](float) {
            playOnce(this, "result", kCentre, 1.0f, 4);
            showResultInfo();
        },
        2.0f, "ll_result");
}

void CGameClientView_FightLL::showResultInfo() {
    hideAllButtons();
    IClientKernel* kernel = gameKernel();
    if (kernel) kernel->SetIsPlaying(false);
    const int32_t mine = m_pLogic->m_nScores[0];
    if (m_pLogic->m_bTrial) {
        m_pLogic->m_nTrialValue += mine;
    } else {
        m_pLogic->m_nOwnScore += mine;
        if (IClientUserItem* me = kernel ? kernel->GetMeUserItem() : nullptr) me->GetUserInfo()->lScore = m_pLogic->m_nOwnScore;
    }
    updateUserInfo();
    refreshMyGoldInfo();

    if (m_pResultPanel) m_pResultPanel->removeFromParent();
    Sprite* panel = frameSprite("bg_ll_result.png");
    panel->setName("ll_result_panel");
    m_pResultPanel = panel;
    m_pResultNode->addChild(panel, 0);
    m_pResultNode->setPosition(kCentre);
    m_pResultNode->setVisible(true);
    for (unsigned short chair = 0; chair < 3 && kernel && m_pDlg; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        if (!user) break;
        const int v = m_pDlg->switchChair(chair);
        if (v < 0 || v > 2) continue;
        const float y = 150.0f + 62.0f * static_cast<float>(v);
        Sprite* avatar = frameSprite(pfDefineSex(user->GetGender()) == 2 ? "avatar_female_big.png" : "avatar_male_big.png");
        avatar->setScale(0.75f);
        avatar->setPosition(86, y);
        panel->addChild(avatar);
        Sprite* idTag = frameSprite("result_id.png");
        idTag->setPosition(150, y);
        panel->addChild(idTag);
        if (LabelAtlas* id = pfCreateLabelAtlas("vm_altas_font/landlords_num_05.png", 1)) {
            id->setString(std::to_string(user->GetGameID()));
            id->setAnchorPoint(Vec2(0, 0.5f));
            id->setPosition(185, y);
            panel->addChild(id);
        }
        Sprite* role = frameSprite(v == m_pLogic->m_nLandlordViewChair ? "result_landlord.png" : "result_farmer.png");
        role->setPosition(350, y);
        panel->addChild(role);
        const int32_t score = m_pLogic->m_nScores[v];
        const bool won = score > 0;
        if (LabelAtlas* amount =
                signedNumberLabel(won ? "vm_altas_font/landlords_num_07.png" : "vm_altas_font/landlords_num_06.png")) {
            amount->setString(won ? "+" + pfTtfToAtlas(score, 0) : pfTtfToAtlas(score, 0));
            amount->setAnchorPoint(Vec2(0, 0.5f));
            amount->setPosition(400, y);
            panel->addChild(amount);
        }
    }
    panel->runAction(Sequence::create(DelayTime::create(3.0f), ScaleTo::create(2.0f, 0.0f), nullptr));
    m_pResultNode->runAction(Sequence::create(DelayTime::create(3.0f), MoveBy::create(1.0f, Vec2(0, 60)), nullptr));
    pfPlayEffect(mine > 0 ? "sounds/landlord/result_winning.mp3" : "sounds/landlord/result_failure.mp3");
}

void CGameClientView_FightLL::continueCallback(Ref* sender) {
    (void)sender;
    bool enough = false;
    if (m_pLogic->m_bTrial) {
        enough = static_cast<int64_t>(m_pLogic->m_nTrialValue) >= 100LL * m_pLogic->m_nBaseScore;
    } else {
        int64_t minimum = 0;
        if (CGameServerItem* room =
                CServerListData::shared()->SearchGameServer(static_cast<uint16_t>(CParameterGlobal::shared()->GetCurrentServerID()))) {
            minimum = room->m_GameServer.dwMinEnterScore;
        }
        enough = m_pLogic->m_nOwnScore >= minimum;
    }
    m_pResultNode->stopAllActions();
    m_pResultNode->setPosition(kCentre);
    m_pResultNode->setVisible(false);
    if (!enough) {
        popup("", "您的金币不足,无法进行游戏", 33, 0, this,
              static_cast<SEL_CallFuncN>(&CGameClientView_FightLL::leaveForGold));
        return;
    }
    Restart();
    RestartGameResetData();
    m_pReady->setVisible(true);
}

void CGameClientView_FightLL::leaveForGold(Node* node) {
    (void)node;
    IClientKernel* kernel = gameKernel();
    if (kernel && kernel->GetIsPlaying()) {
        GameClosePrompt();
    } else {
        SendExitGame();
    }
}

void CGameClientView_FightLL::RestartGameResetData() {
    if (m_pResultPanel) {
        m_pResultPanel->removeFromParent();
        m_pResultPanel = nullptr;
    }
    m_pLogic->resetData();
    AudioEngine::getInstance()->stopAllEffects();
    m_pWaitCall->setVisible(false);
    std::fill(m_nSex, m_nSex + 3, 0);
    HideClockWhichChairOver(0);
    for (int v = 0; v < 3; ++v) {
        m_pSeat[v]->setVisible(false);
        m_pRoleMark[v]->setVisible(false);
        stopAlarm(v);
        m_pDoubleMark[v]->setVisible(false);
        m_pCardControl[v]->RestartAndReset();
        m_pBottomCard[v]->stopAllActions();
        m_pBottomCard[v]->showReverse();
        m_pBottomCard[v]->setVisible(false);
        m_pCallPrompt[v]->setVisible(false);
    }
    hideAllButtons();
    m_pNoBiggerBanner->setVisible(false);
    refreshDoubleCount();
    m_pReady->setVisible(false);
}

// ---- touches of the local hand -------------------------------------------------------------

bool CGameClientView_FightLL::onTouchBegan(Touch* touch) {
    IClientKernel* kernel = gameKernel();
    if (!kernel || !kernel->GetIsPlaying() || !isVisible()) return false;
    m_bTouchTaken = m_pCardControl[0]->touchBegan(m_pCardControl[0]->convertTouchToNodeSpace(touch));
    return m_bTouchTaken;
}

void CGameClientView_FightLL::onTouchMoved(Touch* touch) {
    if (m_bTouchTaken) m_pCardControl[0]->touchMoved(m_pCardControl[0]->convertTouchToNodeSpace(touch));
}

void CGameClientView_FightLL::onTouchEnded(Touch* touch) {
    (void)touch;
    if (!m_bTouchTaken) return;
    m_bTouchTaken = false;
    m_pCardControl[0]->touchEnded();
}

void CGameClientView_FightLL::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }
