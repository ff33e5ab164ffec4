/*
 * The game client talks to this kernel as to the real interface, but the answers come from fields
 * the test sets and the sends end up in a list. Chair, own user and table users are set up first,
 * then the client is driven, then `sent` is read in the order the commands were made. Most other
 * calls are accepted without effect, so nothing flows back to the client unless the test calls it
 * directly.
 */
#pragma once
// A game-frame kernel for a game client under test: the player sits in a chosen chair, the
// table's users are the ones added, and every command the client sends is recorded instead of
// going to a room connection.
#include <cstdint>
#include <cstring>
#include <vector>

#include "room/ClientKernel.h"

namespace testsupport {

struct SentCommand {
    int main;
    int sub;
    std::vector<uint8_t> body;
};

class RecordingKernel : public IClientKernel {
public:
    explicit RecordingKernel(unsigned short meChair = 0) : m_meChair(meChair) {}

    void setMeChair(unsigned short chair) { m_meChair = chair; }
    // Sets only the answer of GetMeUserItem; to be found at the table too, the same user must also
    // go through addTableUser.
    void setMeUser(IClientUserItem* user) { m_me = user; }
    void addTableUser(IClientUserItem* user) { m_users.push_back(user); }
    // Grows over the kernel's whole life; a test may clear it between steps to look at one step's
    // commands.
    std::vector<SentCommand> sent;

    // The sink is accepted but not kept, so this kernel never calls back into the client.
    bool SetClientKernelSink(IClientKernelSink*) override { return true; }
    bool SetStringMessageSink(IStringMessageSink*) override { return true; }
    bool Init() override { return true; }
    bool Intermit(int) override { return true; }
    const tagUserAttribute& GetUserAttribute() const override { return m_userAttribute; }
    const tagGameAttribute& GetGameAttribute() const override { return m_gameAttribute; }
    const tagServerAttribute& GetServerAttribute() const override { return m_serverAttribute; }
    bool IsSingleMode() const override { return false; }
    bool IsLookonMode() const override { return false; }
    bool IsAllowLookon() const override { return false; }
    unsigned char GetGameStatus() const override { return m_status; }
    void SetGameStatus(unsigned char status) override { m_status = status; }
    bool GetIsPlaying() const override { return m_playing; }
    void SetIsPlaying(bool playing) override { m_playing = playing; }
    unsigned short GetMeChairID() const override { return m_meChair; }
    IClientUserItem* GetMeUserItem() override { return m_me; }
    // The slot is the order of adding, not the user's chair: after two additions, 0 and 1 give
    // users and 2 gives null.
    IClientUserItem* GetTableUserItem(unsigned short slot) override {
        return slot < m_users.size() ? m_users[slot] : nullptr;
    }
    // The searches find nobody, not even users added to the table.
    IClientUserItem* SearchUserByUserID(unsigned long) override { return nullptr; }
    IClientUserItem* SearchUserByGameID(unsigned long) override { return nullptr; }
    IClientUserItem* SearchUserByNickName(const char*) override { return nullptr; }
    IClientUserItem* EnumLookonUserItem(unsigned short) override { return nullptr; }
    bool SendSocketData(int main, int sub) override { return SendSocketData(main, sub, nullptr, 0); }
    // The bytes are copied, so the caller's buffer may go away after the call. Null data records
    // an empty body whatever the size says.
    bool SendSocketData(int main, int sub, const void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({main, sub, bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>()});
        return true;
    }
    bool SendGameOption() override { return true; }
    bool SendUserReady(const void*, int) override {
        // Readiness is recorded as command 101, 2 among the others, so its place in the order can
        // be checked; the data passed in is dropped.
        sent.push_back({101, 2, {}});
        return true;
    }
    bool SendUserLookon(unsigned long, bool) override { return true; }
    bool SendQueueConAgain() override { return true; }
    void ActiveGameFrame() override {}
    // Views are worked out from the current own chair, so setMeChair changes the results of later
    // calls.
    unsigned short SwitchViewChairID(unsigned short chair) override { return SwitchViewChairID6(m_meChair, chair); }
    unsigned short SwitchViewChairID(unsigned short chair, unsigned short count) override {
        return SwitchViewChairIDCount(m_meChair, chair, count);
    }
    void OnGFConfigServer(const tagUserAttribute&, const tagServerAttribute&) override {}
    void OnGFConfigFinish() override {}
    bool OnGFEventSocket(int, int, void*, int) override { return true; }
    void OnGFUserEnter(IClientUserItem*) override {}
    void OnGFUserScore(unsigned long, const tagUserScore&) override {}
    void OnGFUserStatus(unsigned long, const tagUserStatus&) override {}
    void OnGFUserAttrib(unsigned long, const tagUserAttrib&) override {}
    void OnGFUserCustomFace(unsigned long, unsigned long, const tagCustomFaceInfo&) override {}

private:
    unsigned short m_meChair;
    IClientUserItem* m_me = nullptr;
    // Plain pointers the kernel does not delete; the users must outlive their use through it.
    std::vector<IClientUserItem*> m_users;
    unsigned char m_status = 0;
    bool m_playing = false;
    // Zero-initialised and without a setter, so the client reads zeroed attributes.
    tagUserAttribute m_userAttribute = {};
    tagGameAttribute m_gameAttribute = {};
    tagServerAttribute m_serverAttribute = {};
};

}  // namespace testsupport
