/*
 * Ties the periodic online-count request to the layer that shows the answers. Two notifications
 * start and stop a timer whose ticks ask the room mission for the list; the mission reports back
 * through its sink, and the scene hands each body on unread. The observers are registered in the
 * constructor because init itself posts the starting notification.
 */
#include "plazz/RoomScene.h"

#include "engine/services/NotificationCenter.h"
#include "engine/services/TextureCache.h"
#include "game_base/TimeLog.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/NotificationNames.h"
#include "plazz/RoomLayer.h"

RoomScene* RoomScene::create() { return plat::createNode<RoomScene>(); }

RoomScene::RoomScene() {
    const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
    m_pRoomMission = std::make_unique<CGRoomMission>(info.strMessageAddr.c_str(), info.nMsgPort);
    m_pRoomMission->setMissionSink(this);
    plat::NotificationCenter* center = plat::NotificationCenter::getInstance();
    center->addObserver(this, plat::notifySel(&RoomScene::BeginUpdateOnlineNotify), BEGIN_UPDATE_ONLINE);
    center->addObserver(this, plat::notifySel(&RoomScene::EndUpdateOnlineNotify), END_UPDATE_ONLINE);
}

RoomScene::~RoomScene() {
    // The sink is cleared first, so the mission cannot report to a scene that is being destroyed.
    m_pRoomMission->setMissionSink(nullptr);
    unschedule(plat::scheduleSel(&RoomScene::onUpdateOnline));
    plat::NotificationCenter* center = plat::NotificationCenter::getInstance();
    center->removeObserver(this, BEGIN_UPDATE_ONLINE);
    center->removeObserver(this, END_UPDATE_ONLINE);
    plat::TextureCache::getInstance()->removeUnusedTextures();
}

bool RoomScene::init() {
    if (!plat::Scene::init()) return false;
    pfSetTimeRecordPoint("RoomScene::init");
    // Posted before the layer exists; the answer handlers therefore test m_pRoomLayer before
    // passing a body on.
    plat::NotificationCenter::getInstance()->postNotification(BEGIN_UPDATE_ONLINE);
    m_pRoomLayer = RoomLayer::create();
    if (!m_pRoomLayer) return false;
    addChild(m_pRoomLayer);
    pfSetTimeRecordPoint("RoomScene::end");
    return true;
}

void RoomScene::BeginUpdateOnlineNotify(plat::Ref*) {
    // Called directly because the timer's first tick comes only after a full interval.
    onUpdateOnline(0);
    schedule(plat::scheduleSel(&RoomScene::onUpdateOnline), kOnlineRefreshSeconds);
}

void RoomScene::EndUpdateOnlineNotify(plat::Ref*) { unschedule(plat::scheduleSel(&RoomScene::onUpdateOnline)); }

void RoomScene::onUpdateOnline(float) { m_pRoomMission->SendServerList(); }

void RoomScene::onGPRoomList(void* data, int size) {
    if (m_pRoomLayer) m_pRoomLayer->onUpdateServerList(data, size);
}

void RoomScene::onMatchRoomInfo(void* data, int size) {
    if (m_pRoomLayer) m_pRoomLayer->onMatchRoomInfo(data, size);
}
