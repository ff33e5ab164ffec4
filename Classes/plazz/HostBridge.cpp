/*
 * Carries calls between the game and its Java host. Outgoing functions name a class, a method and
 * a JNI signature, call through the shared Java bridge and pass the resulting status to one
 * logger, which stays silent on success. Incoming host functions post notifications, with any
 * arguments packed in an MTData. Returned texts are frame-held copies. The room lookup walks the
 * game list and, when it finds no room of the kind, starts a server-list request that a file-level
 * pointer keeps alive until it is replaced or ended.
 */
#include "plazz/HostBridge.h"

// DeviceInfo lives here too, so the shipped library always carries every host call.
#include "plazz/DeviceInfo.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/services/NotificationCenter.h"
#include "host/JavaBridge.h"
#include "jni/HostNames.h"
#include "plaza_services/GPLoginMission.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/MTData.h"
#include "plazz/NotificationNames.h"
#include "util/CoTimer.h"

using plat::host::JavaArg;
using plat::host::JavaCallStatus;

namespace {

// JNI signatures have to match the Java methods exactly. The pay view's reads as an int followed
// by three strings, the order in which platformOpenPayView lists its arguments.
const char* const kStringArgVoid = "(Ljava/lang/String;)V";
const char* const kVoidString = "()Ljava/lang/String;";
const char* const kPayViewSignature = "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr uint32_t kPayViewThrottleMs = 5000;

// -1 stands for not settled yet; platformGetPlatform turns it into 0 and hostBridgeReset puts it
// back.
int s_nPlatform = -1;
// The pay view throttle: when the last request went through. Compared by unsigned difference,
// so a wrap of the 32-bit millisecond clock cannot block the pay view.
bool s_bPayViewOpened = false;
// Means nothing until s_bPayViewOpened is set. Without that flag, a first request made while the
// clock is still below 5000 would be taken for a repeat and dropped.
uint32_t s_dwPayViewOpenedAt = 0;

// Owns a copy of a text as a reference-counted object, so that the autorelease pool decides when
// the characters go. The pointer from c_str() is good only as long as this object lives.
class CFrameText : public plat::Ref {
public:
    explicit CFrameText(std::string text) : m_text(std::move(text)) {}
    const char* c_str() const { return m_text.c_str(); }

private:
    std::string m_text;
};

const char* textOrEmpty(const char* text) { return text ? text : ""; }

// Takes the key by value because it lowers the letters in place. It matches parts of words, so
// "UserPwd" counts, and so does "compass". The unsigned cast is needed since tolower is undefined
// for negative values.
bool containsSecretWord(std::string key) {
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key.find("pass") != std::string::npos || key.find("pwd") != std::string::npos;
}

// The URL for the log, with the values of password-like query keys masked.
std::string loggableUrl(const char* url) {
    // Copies everything up to the '?', then goes through the query pair by pair. For example
    // "/p?account=bob&password=12#top" gives "/p?account=bob&password=***#top": the key and its
    // '=' stay, the value is replaced.
    const std::string text = textOrEmpty(url);
    const size_t query = text.find('?');
    if (query == std::string::npos) return text;
    std::string out = text.substr(0, query + 1);
    size_t at = query + 1;
    // After a trailing '&' or a bare '?', at equals the size; substr accepts that position and
    // gives an empty pair, and the loop then ends.
    while (at <= text.size()) {
        size_t end = text.find_first_of("&#", at);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && containsSecretWord(pair.substr(0, equals))) {
            out += pair.substr(0, equals + 1) + "***";
        } else {
            out += pair;
        }
        if (end >= text.size()) break;
        // A '#' ends the query, so the rest is copied in one piece and not split at later '&'
        // characters.
        if (text[end] == '#') {
            out += text.substr(end);
            break;
        }
        out += '&';
        at = end + 1;
    }
    return out;
}

// Logs a call that did not reach the host; `wouldDo` says what the host would have done.
void logNotReached(JavaCallStatus status, const char* className, const char* method, const std::string& wouldDo) {
    // Done falls through both branches, which lets callers pass each status on without testing it
    // first.
    if (status == JavaCallStatus::NoVM) {
        plat::log("HostBridge: no Java VM, would %s", wouldDo.c_str());
    } else if (status != JavaCallStatus::Done) {
        plat::log("HostBridge: %s.%s: %s, did not %s", className, method, plat::host::describe(status),
                  wouldDo.c_str());
    }
}

// A static string method of GameJniHelper; "" when it is missing (or without a VM).
const char* askDeviceHelper(const char* method) {
    std::string text;
    const JavaCallStatus status = plat::host::javaBridge()->callStaticString(HOST_GAME_JNI_HELPER_CLASS, method,
                                                                             kVoidString, text);
    if (status != JavaCallStatus::Done) {
        logNotReached(status, HOST_GAME_JNI_HELPER_CLASS, method, std::string("read the device name (") + method + ")");
        // Drops whatever the failed call may have left in text, so that a failure reads as "".
        text.clear();
    }
    return hostFrameText(text);
}

void post(const char* name, plat::Ref* object) {
    plat::NotificationCenter::getInstance()->postNotification(name, object);
}

}  // namespace

const char* hostFrameText(const std::string& text) {
    // The argument may be a local of the caller, so the characters are copied into an object which
    // the pool releases later.
    auto* held = new CFrameText(text);
    held->autorelease();
    return held->c_str();
}

void showWeb(const char* url, int withHeight) {
    // The host method is looked up by this exact text; changing the spelling here alone would make
    // the call miss it.
    const char* method = withHeight != 0 ? "showWeb_with_heigth" : "showWeb";
    const JavaCallStatus status = plat::host::javaBridge()->callStaticVoid(HOST_ACTIVITY_CLASS, method, kStringArgVoid,
                                                                           {JavaArg::string(url)});
    logNotReached(status, HOST_ACTIVITY_CLASS, method, "open web page " + loggableUrl(url));
}

void openUrlFromExplore(const char* url) {
    const char* method = "onOpenUrlFormExplore";
    const JavaCallStatus status = plat::host::javaBridge()->callStaticVoid(HOST_ACTIVITY_CLASS, method, kStringArgVoid,
                                                                           {JavaArg::string(url)});
    logNotReached(status, HOST_ACTIVITY_CLASS, method, "open " + loggableUrl(url) + " in the browser");
}

const char* GetDeviceIDJNI() {
    const char* method = "GetDeviceID";
    std::string id;
    const JavaCallStatus status =
        plat::host::javaBridge()->callStaticString(HOST_APP_ACTIVITY_CLASS, method, kVoidString, id);
    if (status != JavaCallStatus::Done) {
        logNotReached(status, HOST_APP_ACTIVITY_CLASS, method, "read the device identifier");
        // Null marks a failed call, while an identifier that is empty comes back as "". The device
        // name helper above does not make this distinction.
        return nullptr;
    }
    return hostFrameText(id);
}

void platformOpenPayView(int amount, const char* account, const char* nickname, const char* userID) {
    const uint32_t now = CoTimer::getCurrentTime();
    // With the last request at 4294966296 (1000 ms before the wrap) and now at 500, the unsigned
    // difference is 1500, so the request is still dropped. A dropped request leaves the stored
    // time alone and does not lengthen the wait.
    if (s_bPayViewOpened && now - s_dwPayViewOpenedAt < kPayViewThrottleMs) {
        plat::log("HostBridge: pay view asked again within %u ms, ignored", kPayViewThrottleMs);
        return;
    }
    // Recorded before the call and whatever its status, so an attempt that does not reach the host
    // starts the 5 seconds too.
    s_bPayViewOpened = true;
    s_dwPayViewOpenedAt = now;

    const char* method = "jniCjOpenPayView";
    const JavaCallStatus status = plat::host::javaBridge()->callSingletonVoid(
        HOST_JNI_CALLER_CLASS, "shared", HOST_JNI_CALLER_SIGNATURE, method, kPayViewSignature,
        {JavaArg::integer(amount), JavaArg::string(account), JavaArg::string(nickname), JavaArg::string(userID)});
    logNotReached(status, HOST_JNI_CALLER_CLASS, method,
                  "open the pay view (amount " + std::to_string(amount) + ", account " + textOrEmpty(account) +
                      ", nickname " + textOrEmpty(nickname) + ", user " + textOrEmpty(userID) + ")");
}

int platformGetPlatform() {
    if (s_nPlatform == -1) s_nPlatform = 0;
    return s_nPlatform;
}

void hostBridgeReset() {
    s_nPlatform = -1;
    s_bPayViewOpened = false;
    s_dwPayViewOpenedAt = 0;
}

void hostAuthSuccess(const char* platform, const char* userID, const char* third) {
    plat::log("authSuccess............................");
    plat::log("Platform:%s id:%s", textOrEmpty(platform), textOrEmpty(userID));
    // Platform "x" and user "42" give "x_42"; a null platform gives "_42".
    const std::string joined = std::string(textOrEmpty(platform)) + "_" + textOrEmpty(userID);
    post(PLATFORM_AUTH_SUCCESS, MTData::create(0, 0, 0, joined, joined, textOrEmpty(third)));
}

void hostAuthFail() { post(PLATFORM_AUTH_FAILURE, nullptr); }

void hostExit(int code) { post(PLATFORM_GAME_EXIT, MTData::create(static_cast<unsigned>(code), 0, 0, "", "", "")); }

void hostRefreshCoins() { post(INSURE_QUERY, MTData::create(3, 0, 0, "", "", "")); }

void hostConnectServer(unsigned serverID) { post(CONNECT_SERVER, MTData::create(serverID, 0, 0, "", "", "")); }

namespace {

// The logon server's room list of one kind, asked for when the game list holds no room of it
// yet (the logon gives kinds; rooms come per kind).
IGPLoginMissionSink s_quietSink;
// Declared after the sink it points to, so at program end the mission is destroyed first.
std::unique_ptr<CGPLoginMission> s_serverListMission;
// The kind asked for last, 0 for none. Asking for that kind again leaves the running mission alone
// instead of replacing it.
unsigned s_nRequestedKind = 0;

void requestServerList(unsigned kindID) {
    if (s_nRequestedKind == kindID) return;
    const tagConnectInfo& info = CParameterGlobal::shared()->GetConnectInfo();
    s_serverListMission = std::make_unique<CGPLoginMission>(info.strLogonAddr.c_str(), info.nLogonPort);
    s_serverListMission->setMissionSink(&s_quietSink);
    s_serverListMission->GetServerList(static_cast<unsigned short>(kindID));
    s_nRequestedKind = kindID;
}

}  // namespace

unsigned hostRoomOfKind(unsigned kindID) {
    CServerListData* list = CServerListData::shared();
    auto position = list->GameServerBegin();
    // Each step hands out the next item and moves position on; a null item ends the list.
    while (CGameServerItem* server = list->EmunGameServerItem(position))
        if (server->m_GameServer.wKindID == kindID) return server->m_GameServer.wServerID;
    // The answer is not waited for: the caller gets 0 now and has to ask again later to find a
    // room.
    requestServerList(kindID);
    return 0;
}

void hostEndServerListRequest() {
    s_serverListMission.reset();
    // Cleared together with the mission; otherwise a later request for the same kind would return
    // early with no mission behind it.
    s_nRequestedKind = 0;
}

DeviceInfo* DeviceInfo::getInstance() {
    static DeviceInfo instance;
    return &instance;
}

const char* DeviceInfo::getDeviceNameAndManufacturer() { return askDeviceHelper("getDeviceNameAndManufacturer"); }

const char* DeviceInfo::getDeviceName() { return askDeviceHelper("getDeviceName"); }

const char* DeviceInfo::getManufacturer() { return askDeviceHelper("getDeviceName"); }
