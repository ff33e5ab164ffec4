/*
 * Runs the first screen from start-up until the mode scene takes over. init queues one URL per
 * update host and asks the first; an unusable answer asks the next, and an exhausted queue falls
 * back to the default addresses. Notifications arriving here become mission calls, panels or
 * popups, and the mission answers through the onGP methods. m_pUILogon is created only on platform
 * 0, so later uses test it for null. Observers and sink are set in the constructor and undone in
 * the destructor.
 */
#include "plazz/LogonScene.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/network/HttpClient.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NodeHelpers.h"
#include "game_base/SoundManager.h"
#include "net/TextConvert.h"
#include "plaza_services/GPFieldText.h"
#include "plaza_services/GlobalUnits.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/DeviceInfo.h"
#include "plazz/HostBridge.h"
#include "plazz/Loading2Layer.h"
#include "plazz/LogonAccountStore.h"
#include "plazz/LogonMessages.h"
#include "plazz/MTData.h"
#include "plazz/MTNotification.h"
#include "plazz/NotificationNames.h"
#include "plazz/Popup.h"
#include "plazz/UILogon.h"
#include "plazz/UIRegister.h"
#include "plazz/UpdateConfig.h"
#include "util/DeploymentSettings.h"

namespace {

constexpr uint32_t kLogonTag = 0x00020001;
constexpr uint32_t kLogonReservedValue = 2;
constexpr int kSocketErrorEvery = 5;
constexpr float kExitDelaySeconds = 0.3f;
constexpr int kCloseButtonTag = 1;
constexpr const char* kSceneFrames = "vm_plaza/plist/logonscene.plist";
// The sheet's texture (the path has one slash: a doubled one would name no cached texture).
constexpr const char* kSceneTexture = "vm_plaza/plist/logonscene.pvr.ccz";

// The destructor walks this list to unregister, so a name added to the constructor's registrations
// must be added here as well.
const char* const kObservedNames[] = {SOCKET_ERROR, UI_REGISTER_OPEN_REQUEST, UI_REGISTER_CLOSE,
                                      PLATFORM_AUTH_SUCCESS, PLATFORM_GAME_EXIT};

plat::NotificationCenter* center() { return plat::NotificationCenter::getInstance(); }

void writeBytes(const std::vector<char>* bytes) {
    if (bytes && !bytes->empty()) std::fwrite(bytes->data(), 1, bytes->size(), stdout);
}

}  // namespace

LogonScene* LogonScene::create() { return plat::createNode<LogonScene>(); }

// The logon scene is a scene itself: the runner names its pictures after the running scene.
plat::Scene* LogonScene::scene() { return create(); }

LogonScene::LogonScene() : m_LoginMission("", 0) {
    m_LoginMission.setMissionSink(this);
    center()->addObserver(this, plat::notifySel(&LogonScene::showSocketErrorMsg), SOCKET_ERROR);
    center()->addObserver(this, plat::notifySel(&LogonScene::registerOpenRequestNotify), UI_REGISTER_OPEN_REQUEST);
    center()->addObserver(this, plat::notifySel(&LogonScene::registerClosedNotify), UI_REGISTER_CLOSE);
    center()->addObserver(this, plat::notifySel(&LogonScene::platformAuthSuccessNotify), PLATFORM_AUTH_SUCCESS);
    center()->addObserver(this, plat::notifySel(&LogonScene::platformGameExitNotify), PLATFORM_GAME_EXIT);
}

LogonScene::~LogonScene() {
    // The mission is a member and is destroyed only after this body, so its pointer to the scene
    // is cleared first; a late callback would otherwise reach a scene being torn down.
    m_LoginMission.setMissionSink(nullptr);
    for (const char* name : kObservedNames) center()->removeObserver(this, name);
    // Frames refer to their texture, so they leave the cache before it does.
    plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSceneFrames);
    plat::TextureCache::getInstance()->removeTextureForKey(kSceneTexture);
}

bool LogonScene::init() {
    if (!plat::Scene::init()) return false;
    pfReleasePublicResource(1);

    // The flag is reset before the request goes out, because with no hosts SendVersionUpdate
    // applies the defaults and sets it to true within the call. The logon panel does not exist yet
    // at that moment.
    m_bLinkInfo = false;
    SetUpdateList();
    SendVersionUpdate();

    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("vm_public/pub_plaza.plist");
    pfLoadListLogonAnimate(true);
    frames->addSpriteFramesWithFile(kSceneFrames);
    if (plat::Sprite* background = plat::Sprite::create("vm_plaza/plist/bg_login.jpg")) {
        background->setPosition(720, 450);
        addChild(background);
    }

    if (platformGetPlatform() == 0) {
        m_pUILogon = UILogon::createWithAccountInfo(logon_store::storedAccount(), logon_store::storedPassword());
        if (m_pUILogon) {
            m_pUILogon->setPosition(kLogonPanelX, kLogonPanelY);
            addChild(m_pUILogon);
        }
    }
    SoundManager::shared();
    return true;
}

void LogonScene::onExit() {
    plat::Scene::onExit();
    // Nothing sets this back, so an update answer that arrives later is dropped at the top of
    // onHttpRequestVersionUpdate.
    m_bLeft = true;
}

// --- update configuration ----------------------------------------------------------------------

void LogonScene::SetUpdateList() {
    m_UpdateList.clear();
    for (const std::string& host : DeploymentSettings::shared()->updateHosts()) {
        // The first snprintf only measures. A host of 10 characters plus the 21 of the path gives
        // 31, the buffer takes 32 for the terminating zero, and the resize cuts it back to 31.
        const int size = std::snprintf(nullptr, 0, kUpdateUrlFormat, host.c_str());
        std::string url(static_cast<size_t>(size) + 1, '\0');
        std::snprintf(&url[0], url.size(), kUpdateUrlFormat, host.c_str());
        url.resize(static_cast<size_t>(size));
        // An empty host name gives no URL: that entry leads to the defaults.
        m_UpdateList.push_back(host.empty() ? std::string() : url);
    }
}

// Takes one host off the queue per call, so a run of failures makes at most one request per host
// and then ends in the defaults. An empty URL ends the run at once, even with hosts still queued.
void LogonScene::SendVersionUpdate() {
    if (m_UpdateList.empty()) {
        setDefaultLinkInfo();
        return;
    }
    // Copied, because pop_front destroys the string that front refers to.
    const std::string url = m_UpdateList.front();
    m_UpdateList.pop_front();
    if (url.empty()) {
        setDefaultLinkInfo();
        return;
    }
    plat::HttpClient* client = plat::HttpClient::getInstance();
    client->setTimeoutForConnect(kHttpTimeoutSeconds);
    client->setTimeoutForRead(kHttpTimeoutSeconds);
    auto* request = new plat::HttpRequest();
    request->setRequestType(plat::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setHeaders({kUserAgentHeader});
    request->setResponseCallback(this, plat::httpResponseSel(&LogonScene::onHttpRequestVersionUpdate));
    client->send(request);
    request->release();
}

void LogonScene::onHttpRequestVersionUpdate(plat::HttpClient*, plat::HttpResponse* response) {
    // An answer that comes after the screen has gone asks no further host.
    if (m_bLeft) return;
    if (response == nullptr) {
        SendVersionUpdate();
        return;
    }
    const std::string& tag = response->getHttpRequest()->getTag();
    if (!tag.empty()) plat::log("%s completed", tag.c_str());
    if (response->getResponseCode() != 200) {
        SendVersionUpdate();
        return;
    }
    plat::log("response code:%d", static_cast<int>(response->getResponseCode()));
    if (!response->isSucceed()) {
        plat::log("response failed");
        plat::log("error buffer:%s", response->getErrorBuffer().c_str());
        SendVersionUpdate();
        return;
    }
    plat::log("----------begin session--------------");
    writeBytes(response->getResponseHeader());
    writeBytes(response->getResponseData());
    std::fputc('\n', stdout);
    std::fflush(stdout);
    const std::vector<char>* data = response->getResponseData();
    std::string body(data->begin(), data->end());
    if (!SetUpdateParam(body)) SendVersionUpdate();
}

bool LogonScene::SetUpdateParam(std::string& body) {
    tagConnectInfo info;
    // An unreadable configuration changes nothing and returns the flag as it stands: false until
    // some configuration has been accepted, which makes the caller try the next host.
    if (!parseUpdateConfig(body, info)) return m_bLinkInfo;
    if (m_pUILogon) m_pUILogon->showItemCustom();
    CParameterGlobal::shared()->InitConnectInfo(info);
    // The mission is given its address separately from the shared connect information, so both
    // must be updated together.
    m_LoginMission.setUrl(info.strLogonAddr.c_str(), info.nLogonPort);
    m_bLinkInfo = true;
    return m_bLinkInfo;
}

void LogonScene::setDefaultLinkInfo() {
    m_bLinkInfo = true;
    const tagConnectInfo info = CParameterGlobal::DefaultConnectInfo();
    CParameterGlobal::shared()->InitConnectInfo(info);
    m_LoginMission.setUrl(info.strLogonAddr.c_str(), info.nLogonPort);
}

// --- logon mission sink ------------------------------------------------------------------------

void LogonScene::resetPanelBusy() {
    if (m_pUILogon) m_pUILogon->setBusyCode(UILogon::kIdle);
}

// The panel is made idle before MODE_COMPLETER goes out, since MTNotificationImp answers that by
// replacing this scene with the mode scene.
void LogonScene::onGPLoginComplete() {
    resetPanelBusy();
    center()->postNotification(MODE_COMPLETER);
    if (gGlobalUnits.m_bIsPlaySound) {
        char path[64];
        std::snprintf(path, sizeof(path), "sounds/_wellcome_%d.mp3", static_cast<int>(lrand48() % 2 + 1));
        plat::AudioEngine::getInstance()->playEffect(path);
    }
}

bool LogonScene::onGPUpdateNotify(unsigned char mustUpdate, const char* text) {
    popup(logonText("update_notify_title"), gbk_utf8(text ? text : ""), mustUpdate != 0 ? 1 : 3, 0, this,
          plat::callNodeSel(&LogonScene::OnUpdateRequest));
    return true;
}

// Busy state and loading display are cleared before the popup, so the panel behind it is idle
// again. A null text becomes an empty message.
void LogonScene::onGPLoginFailure(const char* text) {
    resetPanelBusy();
    pfHideLoading();
    popup(logonText("system_tips_title"), gbk_utf8(text ? text : ""), 0);
}

void LogonScene::onGPRegisterSuccess() { center()->postNotification(UI_REGISTER_SUCCESS); }

void LogonScene::onGPError(int) {
    resetPanelBusy();
    pfHideLoading();
    // Queued through the hub rather than posted directly: showSocketErrorMsg runs when
    // MTNotification::post next delivers, on the main loop thread, and not inside the mission's
    // callback.
    MTNotification::shared()->postNotify(SOCKET_ERROR);
}

// --- notifications -----------------------------------------------------------------------------

void LogonScene::showSocketErrorMsg(plat::Ref*) {
    // The count starts at 0 and the increment follows the test, so errors 1, 6 and 11 show the
    // message and the four after each stay silent. A new scene starts counting afresh.
    if (m_nSocketErrorCount % kSocketErrorEvery == 0) showLogonMessage("login_failed");
    ++m_nSocketErrorCount;
}

void LogonScene::registerOpenRequestNotify(plat::Ref*) {
    if (platformGetPlatform() != 0) return;
    if (m_pUILogon) m_pUILogon->setVisible(false);
    UIRegister* panel = UIRegister::create();
    if (panel == nullptr) return;
    panel->setPosition(kRegisterPanelX, kRegisterPanelY);
    addChild(panel);
    panel->setMissionSink(this);
}

void LogonScene::registerClosedNotify(plat::Ref*) {
    if (m_pUILogon) m_pUILogon->setVisible(true);
}

void LogonScene::platformAuthSuccessNotify(plat::Ref* object) {
    // The cast gives null for a null object as well as for another type, so one test covers both.
    // m_str1 carries the account and m_str2 the password.
    auto* data = dynamic_cast<MTData*>(object);
    if (data == nullptr) return;
    CMD_GP_LogonByAccounts record{};
    record.dwPlazaVersion = kLogonTag;
    GPCopyUtf8(record.szAccounts, sizeof(record.szAccounts), data->m_str1);
    GPCopyUtf8(record.szPassword, sizeof(record.szPassword), data->m_str2);
    record.dwReserved = kLogonReservedValue;
    const char* device = DeviceInfo::getInstance()->getDeviceNameAndManufacturer();
    GPCopyUtf8(record.szMachineName, sizeof(record.szMachineName), device ? device : "");
    // Saved before the server has answered; init reads this store to fill in the next logon panel.
    if (platformGetPlatform() == 0) logon_store::storeAccount(data->m_str1, data->m_str2);
    m_LoginMission.loginAccount(record);
}

void LogonScene::platformGameExitNotify(plat::Ref* object) {
    auto* data = dynamic_cast<MTData*>(object);
    // Only a payload whose m_dwData1 is 0 asks the player; a missing payload or another number
    // exits without a question, after the short delay.
    if (data == nullptr || data->m_dwData1 != 0) {
        scheduleOnce(plat::scheduleSel(&LogonScene::onGameExit), kExitDelaySeconds);
        return;
    }
    popup(logonText("exit_game"), logonText("exit_game_content"), 3, 0, this,
          plat::callNodeSel(&LogonScene::onCloseCallback));
}

// --- popup callbacks ---------------------------------------------------------------------------

void LogonScene::OnUpdateRequest(plat::Node*) {}

void LogonScene::onCloseCallback(plat::Node* node) {
    // Only the button tagged 1 ends the program; a null node or another tag does nothing here.
    if (node && node->getTag() == kCloseButtonTag) plat::Director::getInstance()->end();
}

void LogonScene::onGameExit(float) { plat::Director::getInstance()->end(); }
