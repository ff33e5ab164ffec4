#include "plazz/MTNotificationImp.h"

#include "plaza_services/GameKindData.h"
#include "plaza_services/ParameterGlobal.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "game_base/StringData.h"
#include "net/TextConvert.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ServerListData.h"
#include "plazz/HostBridge.h"
#include "plazz/LogonScene.h"
#include "plazz/MTData.h"
#include "plazz/ModeScene.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"
#include "plazz/RoomScene.h"
#include "plazz/ServerScene.h"

namespace {

constexpr float kSceneTransitionSeconds = 0.5f;
constexpr float kExitTimeoutNoticeDelay = 1.5f;
const char* const kSource = "plazz/MTNotifcation";

// "由于您一分钟未发射子弹,自动退出游戏", kept in GBK like every literal of the client.
const char kExitTimeoutTextGbk[] =
    "\xd3\xc9\xd3\xda\xc4\xfa\xd2\xbb\xb7\xd6\xd6\xd3\xce\xb4\xb7\xa2\xc9\xe4\xd7\xd3\xb5\xaf\x2c"
    "\xd7\xd4\xb6\xaf\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7";

std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }

void showTips(const char* textKey) { popup(text("system_tips_title"), text(textKey)); }

// The MTData a handler needs, or none (logged when the notification came without an object).
MTData* dataOf(plat::Ref* object, const char* handler) {
    if (!plat::assertLog(object != nullptr, kSource, handler, "notification without an object")) return nullptr;
    return dynamic_cast<MTData*>(object);
}

plat::Director* director() { return plat::Director::getInstance(); }

}  // namespace

MTNotificationImp::MTNotificationImp() {
    auto* center = plat::NotificationCenter::getInstance();
    struct Route {
        const char* name;
        plat::SEL_Notify handler;
    };
    const Route routes[] = {
        {LOGON_COMPLETE, plat::notifySel(&MTNotificationImp::onLogonComplete)},
        {MODE_COMPLETER, plat::notifySel(&MTNotificationImp::onModeCompleteRight)},
        {MODE_COMPLETEL, plat::notifySel(&MTNotificationImp::onModeCompleteLeft)},
        {ROOM_COMPLETE, plat::notifySel(&MTNotificationImp::onRoomComplete)},
        {BACK_TO_ROOM_LIST, plat::notifySel(&MTNotificationImp::onBackToRoomList)},
        {MODE_SELECTED, plat::notifySel(&MTNotificationImp::onModeSelected)},
        {CONNECT_SERVER, plat::notifySel(&MTNotificationImp::onConnectServer)},
        {BACK_TO_SERVER, plat::notifySel(&MTNotificationImp::onBackToServer)},
        {GAME_EXIT_TIMEOUT, plat::notifySel(&MTNotificationImp::onGameExitTimeout)},
        {PAYMENT_DISABLE, plat::notifySel(&MTNotificationImp::onPaymentDisable)},
        {PAYMENT_PRODUCT_NONE, plat::notifySel(&MTNotificationImp::onPaymentProductNone)},
        {PAYMENT_PAY, plat::notifySel(&MTNotificationImp::onPaymentPay)},
        {PAYMENT_PAYING, plat::notifySel(&MTNotificationImp::onPaymentPaying)},
        {PAYMENT_PAY_FINISH, plat::notifySel(&MTNotificationImp::onPaymentPayFinish)},
        {PAYMENT_PAY_FAILED, plat::notifySel(&MTNotificationImp::onPaymentPayFailed)},
    };
    for (const Route& route : routes) center->addObserver(this, route.handler, route.name);
}

MTNotificationImp::~MTNotificationImp() { plat::NotificationCenter::getInstance()->removeAllObservers(this); }

void MTNotificationImp::onLogonComplete(plat::Ref*) {
    director()->replaceScene(plat::TransitionSlideInB::create(kSceneTransitionSeconds, LogonScene::create()));
}

void MTNotificationImp::onModeCompleteRight(plat::Ref*) {
    director()->replaceScene(plat::TransitionSlideInR::create(kSceneTransitionSeconds, ModeScene::create()));
}

void MTNotificationImp::onModeCompleteLeft(plat::Ref*) {
    director()->replaceScene(plat::TransitionSlideInL::create(kSceneTransitionSeconds, ModeScene::create()));
}

void MTNotificationImp::onRoomComplete(plat::Ref*) {
    // A game's table scene is pushed over its server scene: both leave for the room list.
    while (director()->sceneStack().size() > 1) director()->popScene();
    director()->replaceScene(plat::TransitionSlideInR::create(kSceneTransitionSeconds, RoomScene::create()));
}

// A room that closed with a text (the server's, or the lost link's) says why on the new room
// list; without the message the player would not know why the room went away.
void MTNotificationImp::onBackToRoomList(plat::Ref* object) {
    if (m_nMode != 0) return;
    plat::NotificationCenter::getInstance()->postNotification(ROOM_COMPLETE);
    auto* message = dynamic_cast<MTData*>(object);
    if (!message || message->m_str2.empty()) return;
    plat::Scene* next = director()->nextScene();
    if (auto* transition = dynamic_cast<plat::TransitionScene*>(next)) next = transition->inScene();
    if (next) popup(message->m_str1, message->m_str2, 0, 0, nullptr, nullptr, next);
}

void MTNotificationImp::onModeSelected(plat::Ref* object) {
    MTData* data = dataOf(object, "onModeSelected");
    if (!data) return;
    m_nMode = static_cast<int>(data->m_dwData1);
    if (m_nMode == 1 || m_nMode == 2) {
        showTips("none_rate_mode_room");
    } else if (m_nMode == 0) {
        CServerListData* list = CServerListData::shared();
        std::vector<CGameServerItem*> servers;
        auto position = list->GameServerBegin();
        while (CGameServerItem* server = list->EmunGameServerItem(position)) servers.push_back(server);
        if (servers.empty()) showTips("none_quick_mode_room");
    }
}

// The notification names the room by its server ID: a number of 32 bits cannot carry the
// address of an item on a 64-bit device. Server IDs have 16 bits; a larger number names no room
// (cut to 16 bits it would name another one).
void MTNotificationImp::onConnectServer(plat::Ref* object) {
    MTData* data = dataOf(object, "onConnectServer");
    if (!data) return;
    CGameServerItem* room = data->m_dwData1 <= UINT16_MAX
                                ? CServerListData::shared()->SearchGameServer(static_cast<uint16_t>(data->m_dwData1))
                                : nullptr;
    if (!room) {
        plat::log("MTNotificationImp::onConnectServer no room with server ID %u", data->m_dwData1);
        return;
    }
    // The host enters a room without the mode screen: the room and its game become the current
    // ones, as a pick on the mode screen and the room list makes them, so the room scene
    // creates that game's client.
    CParameterGlobal::shared()->SetCurrentServerID(room->m_GameServer.wServerID);
    GameKindData* kinds = GameKindData::shared();
    for (int key = 0; key < static_cast<int>(kinds->count()); ++key) {
        if (kinds->kindFromKey(key) == room->m_GameServer.wKindID) {
            CParameterGlobal::shared()->SetCurrentGameKey(key);
            break;
        }
    }
    if (ServerScene* scene = ServerScene::create(room))
        director()->replaceScene(plat::TransitionFade::create(kSceneTransitionSeconds, scene));
}

void MTNotificationImp::onBackToServer(plat::Ref*) { director()->popScene(); }

void MTNotificationImp::onGameExitTimeout(plat::Ref*) {
    plat::log("out out out");
    // Not a scene node: the notice is scheduled unpaused, and re-posting restarts its delay.
    plat::Scheduler* scheduler = director()->getScheduler();
    const plat::SEL_Schedule notice = plat::scheduleSel(&MTNotificationImp::onExitTimeoutNotice);
    scheduler->unschedule(notice, this);
    scheduler->schedule(notice, this, 0, 0, kExitTimeoutNoticeDelay, false);
}

void MTNotificationImp::onExitTimeoutNotice(float) {
    director()->getScheduler()->unschedule(plat::scheduleSel(&MTNotificationImp::onExitTimeoutNotice), this);
    popup(text("system_tips_title"), gbk_utf8(kExitTimeoutTextGbk));
}

void MTNotificationImp::onPaymentDisable(plat::Ref*) { showTips("payment_disable"); }
void MTNotificationImp::onPaymentProductNone(plat::Ref*) { showTips("payment_product_none"); }
void MTNotificationImp::onPaymentPaying(plat::Ref*) { showTips("payment_paying"); }

void MTNotificationImp::onPaymentPay(plat::Ref* object) {
    MTData* data = dataOf(object, "onPaymentPay");
    if (!data) return;
    const tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    const std::string userID = std::to_string(user->dwUserID);
    platformOpenPayView(static_cast<int>(data->m_dwData1), user->szAccounts, user->szNickName, userID.c_str());
}

void MTNotificationImp::onPaymentPayFinish(plat::Ref* object) {
    if (!dataOf(object, "onPaymentPayFinish")) return;
    showTips("payment_pay_finish");
    plat::NotificationCenter::getInstance()->postNotification(INSURE_QUERY, MTData::create(1, 0, 0, "", "", ""));
}

void MTNotificationImp::onPaymentPayFailed(plat::Ref* object) {
    MTData* data = dataOf(object, "onPaymentPayFailed");
    if (!data) return;
    popup(text("system_tips_title"), data->m_str1);
}
