/*
 * Drives a player's way from a chosen room to a running game client. init records the room's
 * server and kind as the current ones and builds the waiting picture; the end of the transition
 * opens the connection, whose reports then come in through the sink methods. A finished logon
 * leads to an automatic join, and CreateKernel builds the kernel and the controller from the game
 * key that init stored. The frame size is shared state: it changes to the game's when a controller
 * is made and back to the hall's on the way out. Teardown detaches the sinks before it lets go of
 * the objects behind them.
 */
#include "plazz/ServerScene.h"

#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/IBaseClientDlg.h"
#include "game_base/NodeHelpers.h"
#include "game_base/StringData.h"
#include "game_base/TimeLog.h"
#include "plaza_services/GameKindData.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GameListItem.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/MTData.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"

namespace {

// OnUpdateRequest compares the tag of the node it is given with this value.
constexpr int kOkButtonTag = 1;
constexpr float kServerCloseDelay = 2.0f;
// The kind that keeps the hall's frame (no table of its own).
constexpr uint16_t kHallFrameKind = 1004;
// The frame files of the screen's pictures and animations.
constexpr const char* kRoomFrames = "vm_plaza/plist/room2.plist";
constexpr const char* kWaitingFrames = "vm_plaza/plist/pub_modeLayer_userInfo_room.plist";

std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }

void setFrameSize(float width, float height) { CParameterGlobal::shared()->SetFrameSize(plat::Size(width, height)); }

// Gives null when the frame is not found, and a still picture when there is no animation; the
// callers test for null and leave the picture out.
plat::Sprite* loopingAnimation(plat::Animate* animate, const char* firstFrame) {
    plat::Sprite* sprite = plat::Sprite::createWithSpriteFrameName(firstFrame);
    if (sprite && animate) sprite->runAction(plat::RepeatForever::create(animate));
    return sprite;
}

}  // namespace

// Until autorelease the scene belongs to this method alone, so a failed init can delete it
// directly.
ServerScene* ServerScene::create(CGameServerItem* room) {
    auto* scene = new ServerScene;
    if (!scene->init(room)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

ServerScene::ServerScene() { pfSetTimeRecordPoint("begin wait table"); }

bool ServerScene::init(CGameServerItem* room) {
    if (!plat::Scene::init()) return false;
    m_pRoom = room;
    // The room entered is the current one, however the player came here (the mode screen or
    // the host): the game client is chosen by its kind and reads its record by its server ID.
    if (room) {
        CParameterGlobal::shared()->SetCurrentServerID(room->m_GameServer.wServerID);
        GameKindData* kinds = GameKindData::shared();
        // Looks up the key whose kind is the room's. Without a match the current game key stays as
        // it was, and InitGameLayer later reads that key.
        for (size_t key = 0; key < kinds->count(); ++key) {
            if (kinds->kindFromKey(static_cast<int>(key)) == room->m_GameServer.wKindID) {
                CParameterGlobal::shared()->SetCurrentGameKey(static_cast<int>(key));
            }
        }
    }
    // The frame files are loaded before the sprites and the back button, which are created by
    // frame name.
    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kRoomFrames);
    frames->addSpriteFramesWithFile(kWaitingFrames);
    pfLoadListLogonAnimate(true);

    if (plat::Sprite* background = plat::Sprite::create("bg_loading.jpg")) {
        background->setPosition(720, 450);
        addChild(background);
    }
    if (plat::Sprite* welcome = loopingAnimation(pfCreateAnimate("velmora_login", 0.07f, 1), "velmora_login01.png")) {
        welcome->setPosition(310, 760);
        welcome->setScale(0.59f);
        addChild(welcome);
    }
    if (plat::Sprite* dots = loopingAnimation(pfCreateAnimateDuration("room_waiting_dot", 1.5f, 1),
                                              "room_waiting_dot01.png")) {
        dots->setPosition(910, 110);
        addChild(dots, 1);
    }
    plat::MenuItemSprite* back = pfCreateMenuItemSpriteFrameName("btn_back1.png", "btn_back2.png", this,
                                                                 plat::menuSel(&ServerScene::callBackBtn));
    if (back) {
        back->setPosition(0.93f * HALL_FRAME_WIDTH, 0.95f * HALL_FRAME_HEIGHT);
        plat::Menu* menu = plat::Menu::create(back, nullptr);
        menu->setPosition(0, 0);
        addChild(menu);
    }
    return true;
}

// Both sinks are cleared before the scene's reference is given up, so a connection that lives on
// has no pointer to the dead scene. The controller goes last, in destroyClientDlg, which also
// detaches it from the kernel.
ServerScene::~ServerScene() {
    if (m_pServerItem) {
        m_pServerItem->SetServerItemSink(nullptr);
        m_pServerItem->SetStringMessageSink(nullptr);
        IServerItem::destory();
        m_pServerItem = nullptr;
        // The kernel still holds the connection: the player left, so it goes.
        if (IServerItem* held = IServerItem::get()) held->IntermitConnect(true);
    }
    destroyClientDlg();
}

void ServerScene::onEnterTransitionDidFinish() {
    plat::Scene::onEnterTransitionDidFinish();
    // A second call must not take another reference or connect again, as the destructor gives back
    // only one.
    if (m_pServerItem) return;
    m_pServerItem = IServerItem::create();
    // The sink is set before connecting so that the first report already finds the scene.
    m_pServerItem->SetServerItemSink(this);
    m_pServerItem->ConnectServer(m_pRoom, 0, 0);
}

// --- the player's actions ------------------------------------------------------------------------

void ServerScene::callBackBtn(plat::Ref*) {
    // The connection is broken off before the hall hears ROOM_COMPLETE. The scene only hides
    // itself here; its reference on the connection is kept until the destructor.
    if (m_pServerItem) m_pServerItem->IntermitConnect(true);
    plat::NotificationCenter::getInstance()->postNotification(ROOM_COMPLETE);
    setVisible(false);
    setFrameSize(HALL_FRAME_WIDTH, HALL_FRAME_HEIGHT);
}

// The time argument is unused: OnGRLogonFinish calls this directly with 0.
void ServerScene::onQuickSitdown(float) {
    if (m_pServerItem) m_pServerItem->PerformAutoJoin();
}

void ServerScene::OnUpdateRequest(plat::Node* node) {
    // Any other button leaves the connection as it is, so an optional update can be declined and
    // the logon goes on.
    if (node && node->getTag() == kOkButtonTag && m_pServerItem) m_pServerItem->IntermitConnect(true);
}

// --- the room connection's reports ---------------------------------------------------------------

void ServerScene::onGRRequestFailure(const char* message) {
    // A null message becomes an empty string, since a std::string must not be built from a null
    // pointer. The other notices do the same.
    popup(text("gr_request_failure"), message ? message : "", 0);
}

void ServerScene::OnGRLogonFailure(long, const char* message) {
    popup("", message ? message : "", 1, 0, this, plat::callNodeSel(&ServerScene::OnUpdateRequest));
}

void ServerScene::OnGRLogonFinish() {
    if (m_pServerItem) (void)m_pServerItem->GetServerAttribute();  // read, not used
    onQuickSitdown(0);
}

void ServerScene::OnGRUpdateNotify(unsigned char mustUpdate, const char* message) {
    // A compulsory update and an optional one differ only in the box style passed here, 1 or 3;
    // both answers arrive in OnUpdateRequest.
    popup(text("gr_update_notify"), message ? message : "", mustUpdate ? 1 : 3, 0, this,
          plat::callNodeSel(&ServerScene::OnUpdateRequest));
}

void ServerScene::OnGRUserUpdate(IClientUserItem* user) {
    // Reports about other players end here; only a change of the player's own record refreshes the
    // score displays and the seat state.
    if (!m_pServerItem || !user || user != m_pServerItem->GetMeUserItem()) return;
    plat::NotificationCenter* center = plat::NotificationCenter::getInstance();
    center->postNotification(USER_SCORE);
    center->postNotification(USER_SCOREROOM);
    noteSeat(user);
}

// The moment tools and tests wait for: the player's own record took a seat.
void ServerScene::noteSeat(IClientUserItem* me) {
    // Both conditions are needed: a valid table and a status of at least US_SIT. A null record
    // counts as not seated.
    const bool seated = me && me->GetTableID() != INVALID_TABLE && me->GetUserStatus() >= US_SIT;
    // Logged only on the change from not seated to seated, so repeated updates at the same table
    // give one line. Leaving the seat resets m_bSeated, and the next seat is logged again.
    if (seated && !m_bSeated) plat::log("ServerScene: seated table %d chair %d", me->GetTableID(), me->GetChairID());
    m_bSeated = seated;
    setName(seated ? "seated" : "");  // what a tool looking at the screen can find
}

void ServerScene::OnGFUserInvite(const char* message) { popup(text("gr_user_invite"), message ? message : "", 0); }

void ServerScene::OnGFUserInviteFailure(const char* message) {
    popup(text("gr_user_invite_failed"), message ? message : "", 0);
}

void ServerScene::OnGFServerClose(const char* message) {
    // The text is copied because it is used only when the delay has passed, after this call and
    // its pointer are gone.
    m_strCloseText = message ? message : "";
    scheduleOnce(plat::scheduleSel(&ServerScene::func_server_close), kServerCloseDelay);
}

void ServerScene::func_server_close(float) {
    plat::NotificationCenter* center = plat::NotificationCenter::getInstance();
    // Without a text the notification carries no object; with one, the title and text travel in an
    // MTData.
    if (m_strCloseText.empty()) {
        center->postNotification(BACK_TO_ROOM_LIST);
        return;
    }
    center->postNotification(BACK_TO_ROOM_LIST, MTData::create(0, 0, 0, text("gr_exit_room"), m_strCloseText, ""));
}

// --- the kernel and the game client --------------------------------------------------------------

bool ServerScene::CreateKernel() {
    IClientKernel* kernel = IClientKernel::create();
    if (!kernel) return false;
    // The controller is made and set as the kernel's sink before Init runs, so what Init reports
    // already reaches it. If Init fails, the kernel is given back and the caller gets false.
    InitGameLayer();
    if (kernel->Init()) {
        // A player who comes back to a running hand is seated from the start.
        if (m_pServerItem) noteSeat(m_pServerItem->GetMeUserItem());
        return true;
    }
    IClientKernel::destory();
    return false;
}

void ServerScene::InitGameLayer() {
    IClientKernel* kernel = IClientKernel::get();
    if (!kernel) return;
    const uint16_t kind = GameKindData::shared()->kindFromKey(CParameterGlobal::shared()->GetCurrentGameKey());
    // An earlier controller is detached and removed first, so the scene holds at most one.
    destroyClientDlg();
    // A game's table is laid out in the game's frame from its creation on.
    const bool gameFrame = kind != kHallFrameKind;
    if (gameFrame) setFrameSize(GAME_FRAME_WIDTH, GAME_FRAME_HEIGHT);
    IBaseClientDlg* controller = createGameClient(kind);
    // Without a game client the waiting screen stays: hiding it would leave the player before
    // an empty window with no way back.
    if (!controller) {
        // Undoes the frame change made just before the creation attempt, since the waiting screen
        // is laid out for the hall.
        if (gameFrame) setFrameSize(HALL_FRAME_WIDTH, HALL_FRAME_HEIGHT);
        return;
    }
    if (gameFrame) setVisible(false);
    plat::assignRetained(m_pClientDlg, controller);
    addChild(controller);
    // Attached last, when the controller is already retained and a child of the scene.
    kernel->SetClientKernelSink(controller);
}

// The kind table. Each game adds its controller here when its client comes:
// 1000 CClientDlg_BA, 1003 CClientDlg_BACOW, 2000 CClientDlg_FightLL, 2001 CClientDlg_ZhaJinHua,
// 2002 CClientDlg_DZ, 2003 CClientDlg_Cowcow, 2004 CClientDlg_FiveCard, 2005 CClientDlg_TwoMJ.
IBaseClientDlg* ServerScene::createGameClient(uint16_t kind) {
    switch (kind) {
        case KIND_FIGHT_LL: return CClientDlg_FightLL::create();
        case KIND_TWOMJ:
            return CClientDlg_TwoMJ::create();
        default:
            return nullptr;
    }
}

void ServerScene::destroyClientDlg() {
    // Makes repeated calls harmless: InitGameLayer and the destructor both come here, with or
    // without a controller.
    if (!m_pClientDlg) return;
    // The kernel lets go of the controller first, then the node tree. The scene's own reference is
    // dropped last and keeps the object alive through removeFromParent.
    if (IClientKernel* kernel = IClientKernel::get()) kernel->SetClientKernelSink(nullptr);
    m_pClientDlg->removeFromParent();
    plat::assignRetained(m_pClientDlg, static_cast<IBaseClientDlg*>(nullptr));
}

// --- colour cycling ------------------------------------------------------------------------------

void ServerScene::ChangeSpriteColor(const char* frame1, const char* frame2, const char* frame3, const char* frame4,
                                    const char* frame5, float interval) {
    const char* names[] = {frame1, frame2, frame3, frame4, frame5};
    for (size_t i = 0; i < m_pColorSprites.size(); ++i) {
        // A new call replaces the pictures of the one before.
        if (m_pColorSprites[i]) m_pColorSprites[i]->removeFromParent();
        m_pColorSprites[i] = plat::Sprite::createWithSpriteFrameName(names[i] ? names[i] : "");
        if (!m_pColorSprites[i]) continue;
        m_pColorSprites[i]->setPosition(720, 500);
        // All five lie on the same spot; only the first is visible at the start, matching
        // m_nColorIndex 0.
        m_pColorSprites[i]->setOpacity(i == 0 ? 255 : 0);
        addChild(m_pColorSprites[i]);
    }
    m_nColorIndex = 0;
    // The fade ends 0.1 s before the next tick: an interval of 0.5 gives fades of 0.4. At 0.1 or
    // less the length is 0 rather than negative.
    m_fColorFade = interval > 0.1f ? interval - 0.1f : 0;
    schedule(plat::scheduleSel(&ServerScene::onColorCycle), interval);
}

void ServerScene::onColorCycle(float) {
    const size_t count = m_pColorSprites.size();
    const size_t current = static_cast<size_t>(m_nColorIndex) % count;
    // Wraps round: with five places, 4 is followed by 0. A place whose sprite could not be made
    // keeps its turn and shows nothing.
    const size_t next = (current + 1) % count;
    if (m_pColorSprites[current]) m_pColorSprites[current]->runAction(plat::FadeOut::create(m_fColorFade));
    if (m_pColorSprites[next]) m_pColorSprites[next]->runAction(plat::FadeIn::create(m_fColorFade));
    m_nColorIndex = static_cast<int>(next);
}
