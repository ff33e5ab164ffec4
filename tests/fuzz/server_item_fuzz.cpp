// The room connection fed arbitrary messages after a scripted logon that seats the player at a
// table with a configured kernel.
//
// Input: a sequence of messages, each main (2 bytes), sub (2 bytes), body length n (2 bytes,
// cut to 1023 and to what is left), then n body bytes; every body is copied into a buffer of
// exactly its size so that a read beyond it is caught. The sinks read every text and record
// they are handed. After each message: the player's record, when there is one, is one of the
// room's active records; the kernel's own record is one the kernel holds and no user is held
// twice by the kernel; the status is one of the known values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "plaza_services/GlobalUserInfo.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Sum of the bytes read, wrapping at 256 and carried over between inputs. Its value is never
// tested; the reading itself is the point.
uint8_t g_sum = 0;

// strnlen looks at no more than width bytes and returns width when it finds no zero there, so an
// unterminated text fails the second check. With width 8, seven characters and a zero pass, eight
// characters trap.
void TouchText(const char* text, size_t width) {
    Check(text != nullptr);
    const size_t length = strnlen(text, width);
    Check(length < width);
    for (size_t i = 0; i < length; ++i) g_sum = static_cast<uint8_t>(g_sum + text[i]);
}

void TouchUser(IClientUserItem* user) {
    Check(user != nullptr);
    TouchText(user->GetNickName(), LEN_NICKNAME);
    TouchText(user->GetGroupName(), LEN_GROUP_NAME);
    TouchText(user->GetUnderWrite(), LEN_UNDER_WRITE);
    g_sum = static_cast<uint8_t>(g_sum + user->GetUserID() + user->GetTableID() + user->GetUserStatus());
}

void TouchData(const void* data, int size) {
    Check(size >= 0 && (size == 0 || data != nullptr));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < size; ++i) g_sum = static_cast<uint8_t>(g_sum + bytes[i]);
}

class GameClient : public IClientKernelSink {
public:
    bool OnGFTableMessage(const char* text) override {
        TouchText(text, 4096);
        return true;
    }
    bool OnGFMatchInfo(tagMatchInfo* info) override {
        // The reference keeps the array type, so sizeof gives the width of one title; a copy would
        // decay to a pointer and give the pointer's size.
        for (auto& title : info->szTitle) TouchText(title, sizeof title);
        return true;
    }
    bool OnGFMatchWaitTips(tagMatchWaitTip* tip) override {
        if (tip) TouchText(tip->szMatchName, sizeof tip->szMatchName);
        return true;
    }
    bool OnGFMatchResult(tagMatchResult* result) override {
        TouchText(result->szDescribe, sizeof result->szDescribe);
        return true;
    }
    bool OnEventLookonMode(void* data, int size) override {
        TouchData(data, size);
        return true;
    }
    bool OnEventSceneMessage(unsigned char, bool, void* data, int size) override {
        TouchData(data, size);
        return true;
    }
    bool OnEventGameMessage(int, void* data, int size) override {
        TouchData(data, size);
        return true;
    }
    void OnEventUserEnter(IClientUserItem* user, bool) override { TouchUser(user); }
    void OnEventUserLeave(IClientUserItem* user, bool) override { TouchUser(user); }
    void OnEventUserScore(IClientUserItem* user, bool) override { TouchUser(user); }
    void OnEventUserStatus(IClientUserItem* user, bool) override { TouchUser(user); }
    void OnEventUserAttrib(IClientUserItem* user, bool) override { TouchUser(user); }
    void OnEventCustomFace(IClientUserItem* user, bool) override { TouchUser(user); }
};

class Scene : public IServerItemSink {
public:
    void onGRRequestFailure(const char* text) override { TouchText(text, 4096); }
    void OnGRLogonFailure(long, const char* text) override { TouchText(text, 4096); }
    void OnGRUpdateNotify(unsigned char, const char* text) override { TouchText(text, 4096); }
    void OnGRUserEnter(IClientUserItem* user) override { TouchUser(user); }
    void OnGRUserUpdate(IClientUserItem* user) override { TouchUser(user); }
    void OnGRUserDelete(IClientUserItem* user) override { TouchUser(user); }
    void OnGFServerClose(const char* text) override { TouchText(text, 4096); }
    bool CreateKernel() override {
        IClientKernel* kernel = IClientKernel::create();
        kernel->SetClientKernelSink(&game);
        return kernel->Init();
    }
    // Kernels get a pointer to this member, so the Scene has to outlive them; the entry function
    // destroys every kernel before its local Scene goes out of scope.
    GameClient game;
};

class Texts : public IStringMessageSink {
public:
    void OnUserEnterText(const char* nick) override { TouchText(nick, LEN_NICKNAME); }
    void OnUserLeaveText(const char* nick) override { TouchText(nick, LEN_NICKNAME); }
    void OnAlertText(const char* text) override { TouchText(text, 4096); }
    int OnPromptText(const char* text, int style) override {
        TouchText(text, 4096);
        return style == 12 ? 4 : 0;
    }
};

// Builds a 68-byte body: 60 zeroed bytes with four fields written in, then the little-endian pairs
// 4 and 10 and the four letters of the nickname, without a terminator. memcpy is used because
// offsets 23 and 25 are odd, where a direct 16-bit store would be misaligned.
std::vector<uint8_t> Enter(uint32_t userID, uint16_t table, uint16_t chair, uint8_t status) {
    std::vector<uint8_t> body(60, 0);
    std::memcpy(&body[2], &userID, 4);
    std::memcpy(&body[23], &table, 2);
    std::memcpy(&body[25], &chair, 2);
    body[27] = status;
    const uint8_t nick[] = {4, 0, 10, 0, 'n', 'i', 'c', 'k'};
    body.insert(body.end(), nick, nick + sizeof nick);
    return body;
}

// Takes the body by value, so the handler works on writable memory that belongs to this call and
// is freed after it returns.
bool Send(CServerItem* item, int main, int sub, std::vector<uint8_t> body) {
    return item->onEventTCPSocketRead(main, sub, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()));
}

// Walks the indices from 0 to the first null, so it relies on the active records having no gaps.
// The match is by address, not by user ID.
bool Holds(CServerItem* item, IClientUserItem* user) {
    for (unsigned short i = 0;; ++i) {
        IClientUserItem* active = item->GetTableUserItem(i);
        if (!active) return false;
        if (active == user) return true;
    }
}

// Chairs can be empty, so the first loop goes through all MAX_CHAIR slots, while the onlooker list
// ends at its first null. The user must not be null, or an empty chair would count as a match.
bool KernelHolds(IClientKernel* kernel, IClientUserItem* user) {
    for (unsigned short slot = 0; slot < MAX_CHAIR; ++slot) {
        if (kernel->GetTableUserItem(slot) == user) return true;
    }
    for (unsigned short i = 0;; ++i) {
        IClientUserItem* lookon = kernel->EnumLookonUserItem(i);
        if (!lookon) return false;
        if (lookon == user) return true;
    }
}

void CheckInvariants(CServerItem* item) {
    const enServiceStatus status = item->GetServiceStatus();
    Check(status == ServiceIdle || status == ServiceConnecting || status == ServiceLoggedOn || status == ServiceServing ||
          status == ServiceNetworkDown);
    if (IClientUserItem* me = item->GetMeUserItem()) Check(Holds(item, me));
    if (IClientKernel* kernel = IClientKernel::get()) {
        if (IClientUserItem* own = kernel->GetMeUserItem()) Check(KernelHolds(kernel, own));
        // Every user of the table is held once at most.
        std::vector<uint32_t> ids;
        for (unsigned short slot = 0; slot < MAX_CHAIR; ++slot) {
            if (IClientUserItem* seated = kernel->GetTableUserItem(slot)) ids.push_back(seated->GetUserID());
        }
        for (unsigned short i = 0; IClientUserItem* lookon = kernel->EnumLookonUserItem(i); ++i) {
            ids.push_back(lookon->GetUserID());
        }
        // Sorting brings equal IDs together, which adjacent_find needs: 5001, 7, 5001 becomes 7,
        // 5001, 5001 and traps, whether the two places are chairs, onlooker entries or one of
        // each.
        std::sort(ids.begin(), ids.end());
        Check(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    static CGlobalUserInfo* global = CGlobalUserInfo::GetInstance();
    // Set again for each input, as the global object outlives a single run. The script below uses
    // the same ID for the player.
    global->GetGlobalUserData()->dwUserID = 5001;

    Scene scene;
    Texts texts;
    CServerItem* item = static_cast<CServerItem*>(IServerItem::create());
    item->SetServerItemSink(&scene);
    item->SetStringMessageSink(&texts);

    // Logon, the player and a user at table 1, the player seated there with a kernel.
    Send(item, MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, {});
    Send(item, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, {10, 0, 4, 0, 1, 0, 0, 0, 0, 0});
    Send(item, MDM_GR_USER, SUB_GR_USER_ENTER, Enter(5001, INVALID_TABLE, INVALID_CHAIR, US_FREE));
    Send(item, MDM_GR_USER, SUB_GR_USER_ENTER, Enter(7, 1, 0, US_READY));
    Send(item, MDM_GR_USER, SUB_GR_USER_ENTER, Enter(8, 1, 2, US_LOOKON));
    Send(item, MDM_GR_LOGON, SUB_GR_LOGON_FINISH, {});
    // Little-endian fields: 0x89, 0x13 is 0x1389 = 5001, then table 1 and chair 1, the chair
    // between user 7 in chair 0 and onlooker 8 at chair 2.
    Send(item, MDM_GR_USER, SUB_GR_USER_STATUS, {0x89, 0x13, 0, 0, 1, 0, 1, 0, US_SIT});
    // Checked before any input byte is used, so a trap here points at the script and not at the
    // fuzzed messages.
    CheckInvariants(item);

    size_t at = 0;
    // A tail shorter than the 6-byte header is dropped. The loop also ends once item is no longer
    // the current one, since the pointer may then be dead.
    while (at + 6 <= size && IServerItem::get() == item) {
        const int main = data[at] | (data[at + 1] << 8);
        const int sub = data[at + 2] | (data[at + 3] << 8);
        size_t length = static_cast<size_t>(data[at + 4] | (data[at + 5] << 8));
        at += 6;
        if (length > 1023) length = 1023;
        // Here at is never above size, so the subtraction cannot wrap. In a 20-byte input whose
        // first header claims 500 bytes, at is 6 and the body gets the remaining 14.
        if (length > size - at) length = size - at;
        std::vector<uint8_t> body(data + at, data + at + length);
        at += length;
        Send(item, main, sub, std::move(body));
        CheckInvariants(item);
    }

    // The sinks are detached first so that the teardown does not call into them, and only while
    // item is still the current one. The loops after this run until get() gives null, so the next
    // input starts with no kernel or item left over.
    if (IServerItem::get() == item) {
        item->SetServerItemSink(nullptr);
        item->SetStringMessageSink(nullptr);
    }
    while (IClientKernel::get()) IClientKernel::destory();
    while (IServerItem::get()) IServerItem::destory();
    return 0;
}
