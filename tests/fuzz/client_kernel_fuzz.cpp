// The game-frame kernel fed arbitrary game and game-frame messages and user changes after a
// scripted configuration: the player, two seated users and an onlooker at the table.
//
// Input: a sequence of steps, each an operation byte, main (2 bytes), sub (2 bytes), body
// length n (2 bytes, cut to 1023 and to what is left), then n bytes. Operation (mod 4):
// 0 the message (main, sub, body) through OnGFEventSocket, body copied into a buffer of
// exactly its size; 1 a user status (user ID = main, table, chair and status from the body);
// 2 a user entering (user ID = main, chair = sub, status from the body); 3 a score update.
// The game client reads every byte, text and user it is handed and checks that each user it
// is told about (except a leaving one) is held by the kernel; after each step the kernel's
// own record, when there is one, is held by the kernel, and no user is held twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

uint8_t g_sum = 0;

void TouchText(const char* text, size_t width) {
    Check(text != nullptr);
    const size_t length = strnlen(text, width);
    Check(length < width);
    for (size_t i = 0; i < length; ++i) g_sum = static_cast<uint8_t>(g_sum + text[i]);
}

void TouchData(const void* data, int size) {
    Check(size >= 0 && (size == 0 || data != nullptr));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < size; ++i) g_sum = static_cast<uint8_t>(g_sum + bytes[i]);
}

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

// Every user is held once at most, in a seat slot or among the onlookers.
void CheckEachUserHeldOnce(IClientKernel* kernel) {
    std::vector<uint32_t> ids;
    for (unsigned short slot = 0; slot < MAX_CHAIR; ++slot) {
        if (IClientUserItem* seated = kernel->GetTableUserItem(slot)) ids.push_back(seated->GetUserID());
    }
    for (unsigned short i = 0; IClientUserItem* lookon = kernel->EnumLookonUserItem(i); ++i) {
        ids.push_back(lookon->GetUserID());
    }
    std::sort(ids.begin(), ids.end());
    Check(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
}

class GameClient : public IClientKernelSink {
public:
    bool OnGFTableMessage(const char* text) override {
        TouchText(text, 4096);
        return true;
    }
    bool OnGFMatchInfo(tagMatchInfo* info) override {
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
        return (size & 1) == 0;
    }
    bool OnEventGameMessage(int sub, void* data, int size) override {
        TouchData(data, size);
        // The game leaving its table from inside its own call.
        if (sub == 0xDEAD) IClientKernel::get()->Intermit(0);
        return (size & 1) == 0;
    }
    void OnEventUserEnter(IClientUserItem* user, bool) override {
        // A seated user beyond the 300 slots is reported but held nowhere.
        if (user->GetUserStatus() == US_LOOKON) {
            Held(user);
        } else {
            TouchText(user->GetNickName(), LEN_NICKNAME);
        }
    }
    void OnEventUserLeave(IClientUserItem* user, bool) override { TouchText(user->GetNickName(), LEN_NICKNAME); }
    void OnEventUserScore(IClientUserItem* user, bool) override { Held(user); }
    void OnEventUserStatus(IClientUserItem* user, bool) override { Held(user); }
    void OnEventUserAttrib(IClientUserItem* user, bool) override { Held(user); }
    void OnEventCustomFace(IClientUserItem* user, bool) override { Held(user); }

private:
    void Held(IClientUserItem* user) {
        TouchText(user->GetNickName(), LEN_NICKNAME);
        IClientKernel* kernel = IClientKernel::get();
        if (kernel) Check(KernelHolds(kernel, user));
    }
};

std::unique_ptr<CClientUserItem> Record(uint32_t userID, uint16_t table, uint16_t chair, uint8_t status) {
    auto record = std::make_unique<CClientUserItem>();
    tagUserInfo* info = record->GetUserInfo();
    info->dwUserID = userID;
    info->wTableID = table;
    info->wChairID = chair;
    info->cbUserStatus = status;
    std::memcpy(info->szNickName, "player", 7);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;

    GameClient game;
    IClientKernel* kernel = IClientKernel::create();
    kernel->SetClientKernelSink(&game);
    tagUserAttribute user = {};
    user.dwUserID = 5001;
    user.wTableID = 1;
    user.wChairID = 1;
    kernel->OnGFConfigServer(user, tagServerAttribute{});
    for (auto& record : {Record(5001, 1, 1, US_SIT), Record(7, 1, 0, US_READY), Record(8, 1, 2, US_PLAYING),
                         Record(9, 1, 0, US_LOOKON)}) {
        kernel->OnGFUserEnter(record.get());
    }
    kernel->OnGFConfigFinish();

    size_t at = 0;
    while (at + 7 <= size && IClientKernel::get() == kernel) {
        const int op = data[at] % 4;
        const int main = data[at + 1] | (data[at + 2] << 8);
        const int sub = data[at + 3] | (data[at + 4] << 8);
        size_t length = static_cast<size_t>(data[at + 5] | (data[at + 6] << 8));
        at += 7;
        if (length > 1023) length = 1023;
        if (length > size - at) length = size - at;
        std::vector<uint8_t> body(data + at, data + at + length);
        at += length;
        uint8_t fixed[8] = {};
        if (!body.empty()) std::memcpy(fixed, body.data(), body.size() < sizeof fixed ? body.size() : sizeof fixed);
        switch (op) {
            case 0:
                kernel->OnGFEventSocket(main, sub, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()));
                break;
            case 1: {
                tagUserStatus status;
                std::memcpy(&status.wTableID, fixed, 2);
                std::memcpy(&status.wChairID, fixed + 2, 2);
                status.cbUserStatus = fixed[4];
                kernel->OnGFUserStatus(static_cast<unsigned long>(main), status);
                break;
            }
            case 2: {
                auto record = Record(static_cast<uint32_t>(main), 1, static_cast<uint16_t>(sub), fixed[0] % 7);
                kernel->OnGFUserEnter(record.get());
                break;
            }
            default: {
                tagUserScore score = {};
                std::memcpy(&score.lScore, fixed, 4);
                kernel->OnGFUserScore(static_cast<unsigned long>(main), score);
                break;
            }
        }
        if (IClientKernel::get() == kernel) {
            if (IClientUserItem* own = kernel->GetMeUserItem()) {
                TouchText(own->GetNickName(), LEN_NICKNAME);
                Check(KernelHolds(kernel, own));
            }
            CheckEachUserHeldOnce(kernel);
            kernel->SwitchViewChairID(static_cast<unsigned short>(sub));
            kernel->SwitchViewChairID(static_cast<unsigned short>(main), static_cast<unsigned short>(sub));
        }
    }

    while (IClientKernel::get()) IClientKernel::destory();
    while (IServerItem::get()) IServerItem::destory();
    return 0;
}
