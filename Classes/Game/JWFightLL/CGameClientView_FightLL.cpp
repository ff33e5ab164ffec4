/*
 * Builds the whole table once in init, then changes it in place: nearly every node starts hidden,
 * and later calls show it, move it or write its text. The hand state, such as the multiple, the
 * base score and the seconds left, lives in the rules object, so the methods here read it for
 * display and write it back when the display changes it. Seats are found by walking the server
 * chairs and turning each into a view chair through the controller. A schedule named ll_clock runs
 * while the view is on stage and counts down either the current turn or the result panel. Touches
 * go to the local card control only after it has accepted the first contact.
 */
#include "Game/JWFightLL/CGameClientView_FightLL.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CLastCardShow.h"
#include "Game/JWFightLL/FightLLViewParts.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/ControlButton.h"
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
#include "plazz/AnnouncementNode.h"
#include "plazz/MatchInfoLayer.h"
#include "plazz/MatchNode.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "util/IPSearch.h"

using namespace plat;
using namespace fightll_view;

// Without a controller the view still finds the kernel of the process, which may be none; callers
// test the result before using it.
IClientKernel* CGameClientView_FightLL::gameKernel() const {
    return m_pDlg ? m_pDlg->gameKernel() : IClientKernel::get();
}

// When the view can't be created the scene is still returned, but empty, so a non-null scene is no
// proof that the table exists.
Scene* CGameClientView_FightLL::scene(CClientDlg_FightLL* dlg, CGameLogic_LL* logic) {
    Scene* scene = Scene::create();
    if (CGameClientView_FightLL* view = create(dlg, logic)) scene->addChild(view);
    return scene;
}

// The new view is autoreleased: it must get a parent or be retained in the same frame. A failed
// init is released at once and gives null.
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

// A rules object is required, since the drawing and the labels read it unchecked; the controller
// may be null, and the methods that need it test for it.
bool CGameClientView_FightLL::init(CClientDlg_FightLL* dlg, CGameLogic_LL* logic) {
    if (!IBaseClientView::init() || !logic) return false;
    setName("ll_table");
    m_pDlg = dlg;
    m_pLogic = logic;
    // The sheets come before the drawing because the seats, buttons and marks are built from frame
    // names. Both pointers are set by now too, as DrawTable passes the rules object to the card
    // controls.
    for (const char* sheet : kSheets) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    DrawTable();
    DrawItem();
    setTouchPriority(kTouchPriority);
    // A touch that onTouchBegan accepts goes no further; one it refuses goes on to the other
    // listeners.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

namespace {
// Views of this game on the stage: the controller keeps one of its own beside the one of the
// game scene, and the sheets they share go only when the last of them leaves.
int g_viewsOnStage = 0;
}  // namespace

void CGameClientView_FightLL::onEnter() {
    IBaseClientView::onEnter();
    // The old count is tested, so only the first view on stage loads. With two views the count
    // goes 0, 1, 2 on entering and 2, 1, 0 on leaving, and the sheets go at the last step. Loading
    // again here matters although init has done it: a view built earlier may enter after another's
    // exit has dropped the sheets.
    if (g_viewsOnStage++ == 0) {
        for (const char* sheet : kSheets) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // The name is the key by which ShowTimeClock restarts this schedule and onExit ends it, so all
    // three must use the same one.
    schedule([this](float dt) { updateClock(dt); }, 1.0f, "ll_clock");
    // The hall's scrolling announcements run on over the table that is shown (the bar is the
    // hall's, made on the mode screen and taken over here); a match room has its button.
    if (AnnouncementNode* bar = AnnouncementNode::existing()) bar->resetAnnouncement(this, KIND_FIGHT_LL, 1);
    const int serverID = CParameterGlobal::shared()->GetCurrentServerID();
    const CGameServerItem* server = CServerListData::shared()->SearchGameServer(static_cast<uint16_t>(serverID));
    // An unknown server gives no button. The name check keeps a view that enters the stage a
    // second time from adding a second button over the first.
    if (server && server->m_GameServer.cbRoomClass == ROOM_CLASS_MATCH && !getChildByName("ll_match")) {
        const auto opens = plat::controlSel(&CGameClientView_FightLL::showMatchInfo);
        if (plat::ControlButton* button = pfShowMatchBtn(this, opens, Vec2(50, 450), 6)) button->setName("ll_match");
    }
}

void CGameClientView_FightLL::showMatchInfo(plat::Ref* /*sender*/, unsigned /*event*/) {
    MatchInfoLayer* info = MatchInfoLayer::create();
    if (!info) return;
    info->setRoomServerId(CParameterGlobal::shared()->GetCurrentServerID());
    // Far above the view's own layers, which end at 6 with the system panel.
    addChild(info, 10000);
}

void CGameClientView_FightLL::onExit() {
    AudioEngine::getInstance()->stopBackgroundMusic();
    AudioEngine::getInstance()->stopAllEffects();
    unschedule("ll_clock");
    IBaseClientView::onExit();
    // The counterpart of the count in onEnter; each enter needs exactly one exit, or the sheets
    // would go too early or stay for good. The frames are removed before the texture sweep, so
    // that textures held only by them can be swept.
    if (--g_viewsOnStage == 0) {
        for (const char* sheet : kSheets) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
        TextureCache::getInstance()->removeUnusedTextures();
    }
}

// ---- drawing -------------------------------------------------------------------------------

void CGameClientView_FightLL::DrawTable() {
    // A table layer that can't be made is skipped, and the seats and cards are drawn all the same.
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
        // The index is the view chair, so control 0 is the local hand that the touch handlers use.
        // At layer 2 the hands lie over the seats (1) and under the marks (3) and the buttons (4).
        m_pCardControl[v] = CCardControl_FightLL::create(v, this, m_pLogic);
        addChild(m_pCardControl[v], 2);
    }
}

// The seat node stays hidden until updateUserInfo finds a user for it, and its children are hidden
// with it. Children are placed relative to the seat, whereas the double and trustee marks hang on
// the table and add the seat's position themselves.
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
    // The local seat has no game number, so m_pGameId[0] stays null. The other two may be null as
    // well if the atlas fails, which is why setSeatInfo tests each one.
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
    // A child of the table, not of the seat: without the seat's position added it would land near
    // the bottom left corner, and it can show while the seat is hidden.
    m_pDoubleMark[v]->setPosition(kSeatPos[v] + kDoubleMarkPos[v]);
    m_pDoubleMark[v]->setVisible(false);
    addChild(m_pDoubleMark[v], 3);
    m_pTrusteeMark[v] = frameSprite("auto01.png");
    // On the table rather than in the seat: a player restored in trustee shows it before the
    // seats are drawn.
    m_pTrusteeMark[v]->setPosition(kSeatPos[v] + kTrusteeMarkPos[v]);
    m_pTrusteeMark[v]->setVisible(false);
    addChild(m_pTrusteeMark[v], 3);
    m_pAlarm[v] = frameSprite("alarm01.png");
    m_pAlarm[v]->setPosition(kAlarmPos[v] + Vec2(0, 60));
    m_pAlarm[v]->setVisible(false);
    seat->addChild(m_pAlarm[v], 3);
}

// The frame name is a prefix: number 1 is the normal picture, 2 the pressed one and 3 the disabled
// one where there is one. All these buttons share backCallback, so the tag set here is what tells
// them apart.
MenuItemSprite* CGameClientView_FightLL::addButton(Menu* menu, int tag, const std::string& frames, const Vec2& pos,
                                                   bool hasDisabled, const std::string& name) {
    MenuItemSprite* item = MenuItemSprite::create(frameSprite(numberedFrame(frames, 1)), frameSprite(numberedFrame(frames, 2)),
                                                  hasDisabled ? frameSprite(numberedFrame(frames, 3)) : nullptr,
                                                  [this](Ref* sender) { backCallback(sender); });
    item->setTag(tag);
    item->setName(name);
    item->setPosition(pos);
    menu->addChild(item);
    // The tag is also the slot in m_pButtons, which has 20 entries, so kTagNoDouble (19) takes the
    // last. A button with a tag outside the array still works but is not stored; a new tag above
    // 19 needs a larger array.
    if (tag >= 0 && tag < static_cast<int>(sizeof(m_pButtons) / sizeof(m_pButtons[0]))) m_pButtons[tag] = item;
    return item;
}

// The calling, playing and doubling buttons are laid out along the same row at y 260 and partly
// overlap, so only one group can sensibly show at a time.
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
    // Trustee and its cancel button share one place, so exactly one of the two should be visible;
    // the table starts with trustee on offer. The two sort buttons below work the same way.
    addButton(m_pAuxMenu, kTagCancelTrustee, "btn_cancel_auto", Vec2(578, 23), false, "ll_cancel_trustee")
        ->setVisible(false);
    addButton(m_pAuxMenu, kTagSortNum, "btn_sort_num", Vec2(723, 23), false, "ll_sort_num");
    addButton(m_pAuxMenu, kTagSortSize, "btn_sort_size", Vec2(723, 23), false, "ll_sort_size")->setVisible(false);
    addButton(m_pAuxMenu, kTagLastRound, "btn_pre_round", Vec2(868, 23), false, "ll_last_round");
    hideAllButtons();
}

// The node sits at the centre of the table, so its children use offsets from there. Its visibility
// is also a state: while it shows, updateClock counts down the continue label instead of a turn.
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
    // This button bypasses backCallback and m_pButtons; its handler is given only the sender, so
    // the tag has to carry the request.
    leave->setTag(kSystemOperateReturnTag);
    leave->setName("ll_exit");
    leave->setPosition(85, -142);
    menu->addChild(leave);
    m_pContinueLabel = LabelTTF::create("", "Arial", 24);
    m_pContinueLabel->setColor(Color3B(42, 91, 30));
    // Laid over the continue button, at a higher layer than the menu. It stays empty until
    // updateClock writes the first count.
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
        // The label is a child of the clock, so it moves and hides with it, and half the clock's
        // size is the clock's own middle.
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

    // Returns null when the atlas can't be made. The three fields then stay null, and each method
    // that writes a number tests its label first.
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

    // Layers decide what covers what here: the buttons are at 4, the result at 5 over them and the
    // system panel at 6 over both.
    drawButtons();
    drawResultNode();
    if (SystemOperateNode* panel = SystemOperateNode::create(KIND_FIGHT_LL)) {
        // The top left corner of the 640 high design area, whose origin is at the bottom.
        panel->setPosition(0, 640);
        addChild(panel, 6);
    }
}

// ---- seats and labels ----------------------------------------------------------------------

void CGameClientView_FightLL::setSeatInfo() {
    IClientKernel* kernel = gameKernel();
    // The controller is needed as well as the kernel, because only it can turn a server chair into
    // a view chair.
    if (!kernel || !m_pDlg) return;
    for (unsigned short chair = 0; chair < 3; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        // An empty chair is skipped, not cleared: its seat keeps the text of whoever sat there
        // before.
        if (!user) continue;
        const int v = m_pDlg->switchChair(chair);
        if (v < 0 || v > 2) continue;
        m_pLocation[v]->setString(pfGetLocation(user->GetUserInfo()->dwClientAddr));
        if (m_pGameId[v]) {
            m_pGameId[v]->setString(std::to_string(user->GetGameID()));
            fitWidth(m_pGameId[v], 120);  // within the seat's column
        }
        // Only the local player's score is kept, and it is stored before the gold label is
        // refreshed after the loop.
        if (v == 0) m_pLogic->m_nOwnScore = static_cast<int32_t>(user->GetUserScore());
    }
    refreshMyGoldInfo();
}

// This is what makes a seat appear: each occupied chair gets its avatar and idle animation and
// becomes visible. An empty chair is left as it is, so a seat once shown is not hidden here.
void CGameClientView_FightLL::updateUserInfo() {
    IClientKernel* kernel = gameKernel();
    if (!kernel || !m_pDlg) return;
    for (unsigned short chair = 0; chair < 3; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        if (!user) continue;
        const int v = m_pDlg->switchChair(chair);
        if (v < 0 || v > 2) continue;
        m_nSex[v] = pfDefineSex(user->GetGender());
        // Only the value 2 selects the female picture; any other result falls to the male one.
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
    // In a trial room the trial value stands in for the player's own score, so a change to either
    // value needs this call before it is seen.
    m_pGoldLabel->setString(money(m_pLogic->m_bTrial ? m_pLogic->m_nTrialValue : m_pLogic->m_nOwnScore));
}

void CGameClientView_FightLL::setBottomScore() {
    if (!m_pBaseScoreLabel) return;
    const long base = m_pLogic->m_nBaseScore;
    // The base score is kept in hundredths. 300 divides evenly and shows as 3, and 0 shows as 0;
    // 250 leaves a remainder and takes the formatted path below.
    if (base % 100 == 0) {
        m_pBaseScoreLabel->setString(std::to_string(base / 100));
        return;
    }
    char text[CParameterGlobal::kAmountTextSize] = {};
    CParameterGlobal::shared()->GetRadixPoint_c(text, base, 1);
    // The formatted text is converted in place before it reaches the label, as a number atlas can
    // draw only the characters its picture holds.
    pfTtfToAtlas(text);
    m_pBaseScoreLabel->setString(text);
}

void CGameClientView_FightLL::refreshDoubleCount() {
    if (m_pMultipleLabel) m_pMultipleLabel->setString(std::to_string(m_pLogic->m_nMultiple));
}

// Changes the shared multiple and not just the label: a multiple of 3 becomes 6, and a second call
// makes it 12. It must run once per doubling.
void CGameClientView_FightLL::addDoubleOnce() {
    m_pLogic->m_nMultiple *= 2;
    refreshDoubleCount();
}

void CGameClientView_FightLL::showTryPlayImg() { m_pTryPlay->setVisible(true); }

// ---- clock ---------------------------------------------------------------------------------

void CGameClientView_FightLL::ShowTimeClock(int view, int seconds) {
    if (view < 0 || view > 2) return;
    // Whole seconds from this turn on.
    if (isRunning()) {
        // Without the restart the tick of the previous turn would run on: if 0.7 s of its second
        // had passed, the new turn would lose its first second after 0.3 s. Off stage nothing is
        // scheduled, since onEnter does that.
        unschedule("ll_clock");
        schedule([this](float dt) { updateClock(dt); }, 1.0f, "ll_clock");
    }
    showClockSeconds(view, seconds);
}

// Shared by the start of a turn and by each tick, so it must not restart the schedule; only
// ShowTimeClock does.
void CGameClientView_FightLL::showClockSeconds(int view, int seconds) {
    if (view < 0 || view > 2) return;
    m_pLogic->m_nSecondsLeft = seconds;
    // The animation starts only when the clock comes out of hiding. Starting it at every tick
    // would throw it back to its first frame each second.
    if (!m_pClock->isVisible()) {
        m_pClock->stopAllActions();
        m_pClock->runAction(RepeatForever::create(pfCreateAnimate("countdown", kFrameDelay, 1)));
    }
    m_pClock->setVisible(true);
    // Views 1 and 2, and view 0 in trustee, move the clock to their own place. In the local
    // player's turn without trustee it is left where it is.
    if (!(view == 0 && !m_pLogic->m_bLocalTrustee)) m_pClock->setPosition(kClockPos[view]);
    // Only the displayed number is held at 0; the rules object keeps the value as given.
    const int shown = std::max(0, seconds);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", shown);
    if (m_pClockLabel) m_pClockLabel->setString(text);
    // Sounds once per call from 5 down to 1. Zero is silent.
    if (shown >= 1 && shown <= 5) pfPlayEffect("sounds/landlord/time_warnning.mp3");
}

// One clock serves all three seats, so the chair makes no difference. Hiding it also stops
// updateClock from counting the turn.
void CGameClientView_FightLL::HideClockWhichChairOver(int view) {
    (void)view;
    m_pClock->stopAllActions();
    m_pClock->setVisible(false);
}

void CGameClientView_FightLL::updateClock(float dt) {
    (void)dt;
    // The result comes first, so a turn clock still showing is hidden and can't run out behind the
    // panel. The count stops at 0, where the label stays at (0) and nothing is triggered.
    if (m_pResultNode->isVisible()) {
        m_pClock->setVisible(false);
        m_pLogic->m_nSecondsLeft = std::max(0, m_pLogic->m_nSecondsLeft - 1);
        m_pContinueLabel->setString("(" + std::to_string(m_pLogic->m_nSecondsLeft) + ")");
        return;
    }
    if (!m_pClock->isVisible()) return;
    // Zero is still shown for a full second. From 1 left, the next tick shows 00 and the one after
    // gives -1 and ends the turn, so a clock started at 15 runs out on the sixteenth tick.
    --m_pLogic->m_nSecondsLeft;
    if (m_pLogic->m_nSecondsLeft >= 0) {
        showClockSeconds(m_pLogic->m_nCurrentViewChair, m_pLogic->m_nSecondsLeft);
        return;
    }
    // Ran out: once, as the clock is hidden from now on.
    HideClockWhichChairOver(m_pLogic->m_nCurrentViewChair);
    // When another player's time runs out only the clock goes; what follows in the hand comes from
    // the server's messages.
    if (m_pLogic->m_nCurrentViewChair != 0) return;
    hideAllButtons();
    // In phases 1 and 5 a local player who lets the time run out leaves the game; in other phases
    // only the buttons are taken away.
    if (m_pLogic->m_nPhase == 1 || m_pLogic->m_nPhase == 5) SendExitGame();
}

// ---- alarm, history ------------------------------------------------------------------------

void CGameClientView_FightLL::startAlarm(int view) {
    // The local seat has no alarm, so view 0 is refused. The running action test lets repeated
    // calls pass without stacking a second endless animation on the first.
    if (view < 1 || view > 2 || m_pAlarm[view]->getNumberOfRunningActions() > 0) return;
    m_pAlarm[view]->setVisible(true);
    m_pAlarm[view]->runAction(RepeatForever::create(pfCreateAnimate("alarm", kFrameDelay, 1)));
}

void CGameClientView_FightLL::stopAlarm(int view) {
    // View 0 is accepted here, unlike in startAlarm, so a caller can stop all three seats in one
    // loop. Stopping the actions is what allows a later start.
    if (view < 0 || view > 2) return;
    m_pAlarm[view]->stopAllActions();
    m_pAlarm[view]->setVisible(false);
}

void CGameClientView_FightLL::clearLastRoundHistory() {
    // The three rows lie one after another in memory, so they are cleared as one run of 3 *
    // MAX_COUNT cards. The counts below are reset with the cards, as a count left over would refer
    // to cards that are now 0.
    std::fill(&m_pLogic->m_cbShownCardData[0][0], &m_pLogic->m_cbShownCardData[0][0] + 3 * CGameLogic_LL::MAX_COUNT, 0);
    std::fill(m_pLogic->m_cbHintCardData, m_pLogic->m_cbHintCardData + CGameLogic_LL::MAX_COUNT, 0);
    m_pLogic->m_nTurnCardCount = 0;
    m_pLogic->m_nHintCount = 0;
}

CCardControl_FightLL* CGameClientView_FightLL::getCardControl(int view) const {
    return view >= 0 && view < 3 ? m_pCardControl[view] : nullptr;
}

// ---- touches of the local hand -------------------------------------------------------------

bool CGameClientView_FightLL::onTouchBegan(Touch* touch) {
    IClientKernel* kernel = gameKernel();
    // The hand reacts only while the kernel reports a game in play and the view is visible; at
    // other times the touch is left to others.
    if (!kernel || !kernel->GetIsPlaying() || !isVisible()) return false;
    // The card control works in its own coordinates, so the point is converted first, here and in
    // onTouchMoved. The answer is kept because moves and the end must reach the control only for a
    // touch it accepted.
    m_bTouchTaken = m_pCardControl[0]->touchBegan(m_pCardControl[0]->convertTouchToNodeSpace(touch));
    return m_bTouchTaken;
}

void CGameClientView_FightLL::onTouchMoved(Touch* touch) {
    if (m_bTouchTaken) m_pCardControl[0]->touchMoved(m_pCardControl[0]->convertTouchToNodeSpace(touch));
}

void CGameClientView_FightLL::onTouchEnded(Touch* touch) {
    (void)touch;
    if (!m_bTouchTaken) return;
    // Cleared before the control is told, so each accepted touch ends exactly once.
    m_bTouchTaken = false;
    m_pCardControl[0]->touchEnded();
}

// A touch the system takes away ends like a lifted finger; otherwise the control would be left in
// the middle of a selection.
void CGameClientView_FightLL::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }
