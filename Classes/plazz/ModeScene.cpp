/*
 * Puts the user information panel and the mode layer on screen, and after the enter transition
 * compares the host's nick name with the logged-on user's. If they differ, a profile change goes
 * out through the scene's mission, whose sink is the scene itself. Both kinds of profile answer
 * end in the same USER_INFO notification.
 */
#include "plazz/ModeScene.h"

#include <cstring>

#include "engine/services/NotificationCenter.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/HostBridge.h"
#include "plazz/ModeLayer.h"
#include "plazz/NotificationNames.h"
#include "plazz/UserInfoLayer.h"

namespace {
std::string g_hostNickName;
}  // namespace

ModeScene* ModeScene::create() { return plat::createNode<ModeScene>(); }

void ModeScene::setHostNickName(const std::string& nickName) { g_hostNickName = nickName; }

ModeScene::ModeScene()
    : m_IndividualMission(CParameterGlobal::shared()->GetConnectInfo().strLogonAddr.c_str(),
                          CParameterGlobal::shared()->GetConnectInfo().nLogonPort) {
    m_IndividualMission.setMissionSink(this);
}

// Detaches the scene from its mission before the members are destroyed, so that no answer is
// delivered to a half-destroyed scene.
ModeScene::~ModeScene() { m_IndividualMission.setMissionSink(nullptr); }

bool ModeScene::init() {
    if (!plat::Scene::init()) return false;
    m_pUserInfo = UserInfoLayer::create();
    if (m_pUserInfo) addChild(m_pUserInfo, 1);
    m_pModeLayer = ModeLayer::create();
    if (m_pModeLayer) addChild(m_pModeLayer, 2);
    return true;
}

void ModeScene::onEnterTransitionDidFinish() {
    plat::Scene::onEnterTransitionDidFinish();
    if (platformGetPlatform() == 0) return;
    const tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // strnlen bounds the read: a name that fills the whole array without a terminator is still
    // copied correctly.
    const std::string nickName(user->szNickName, strnlen(user->szNickName, sizeof(user->szNickName)));
    if (g_hostNickName == nickName) return;
    tagModifyIndividual change{};
    change.cbGender = user->cbGender;
    // Copies at most size - 1 bytes into the zeroed record, so the name stays terminated and a
    // longer one is cut.
    std::strncpy(change.szNickName, g_hostNickName.c_str(), sizeof(change.szNickName) - 1);
    m_IndividualMission.modify(change);
}

void ModeScene::onGPIndividualInfo(int) { plat::NotificationCenter::getInstance()->postNotification(USER_INFO); }

void ModeScene::onGPIndividualSuccess(int, const char*) {
    plat::NotificationCenter::getInstance()->postNotification(USER_INFO);
}
