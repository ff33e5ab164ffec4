#pragma once
// CLogonSession: the logon server's side of one client connection.
//
// Each request the client's logon, profile and bank missions send is answered here from the
// hall's configuration (game list, list configuration), its store (accounts, scores, bank,
// profile) and the rooms' online counts:
//   main 1: logon by account (sub 5) and by game id (sub 2), registration (sub 7);
//   main 2: server update of kinds (sub 2), online update (sub 3), servers of a kind (sub 103);
//   main 3: profile query (sub 302) and change (sub 303);
//   main 4: score refresh (sub 110);
//   main 5: bank deposit (sub 100) and withdrawal (sub 101).
// A refusal the player should read (wrong password, duplicate account, bank limits) is an
// answer with its text. A body of the wrong size, a field that cannot be read, or a command
// not listed is refused: onCommand returns false and the packet server closes this
// connection only.
//
// Threads: one of the logon server's workers at a time (never the network thread).
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/net/PacketServer.h"

namespace devhall {

class CLogonSession : public IConnectionHandler {
public:
    // Largest body the server puts in one answer.
    static constexpr int kMaxAnswerBody = 1016;

    explicit CLogonSession(HallContext& context) : m_context(context) {}

    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override;

    // How long the answers of the last command are to be held back (the password throttle);
    // the caller delivers them that much later. Reading it clears it.
    std::chrono::milliseconds takeHold() { return std::exchange(m_hold, std::chrono::milliseconds(0)); }

private:
    bool onLogonAccounts(IConnection& c, const uint8_t* body, int size);
    bool onLogonGameID(IConnection& c, const uint8_t* body, int size);
    bool onRegister(IConnection& c, const uint8_t* body, int size);
    // Checks the password (the peer's address completes check) and answers the logon.
    bool answerLogon(IConnection& c, PasswordCheck& check);
    // A store call that checks the user's password, under the throttle.
    StoreResult guarded(IConnection& c, uint32_t userID, const std::function<StoreResult()>& call);
    bool onUpdateKinds(IConnection& c, const uint8_t* body, int size);
    bool onUpdateOnline(IConnection& c, const uint8_t* body, int size);
    bool onServerList(IConnection& c, const uint8_t* body, int size);
    bool onQueryProfile(IConnection& c, const uint8_t* body, int size);
    bool onModifyProfile(IConnection& c, const uint8_t* body, int size);
    bool onScoreRefresh(IConnection& c, const uint8_t* body, int size);
    bool onSaveScore(IConnection& c, const uint8_t* body, int size);
    bool onTakeScore(IConnection& c, const uint8_t* body, int size);

    // The answers after a successful logon: success record, list configuration, types,
    // kinds, kind online counts, logon finish.
    bool sendLogonAnswers(IConnection& c, const StoreUser& user);
    bool sendLogonFailure(IConnection& c, int code, const char* text);
    // The room records of the kinds given (all kinds when empty), in bodies that fit.
    bool sendServers(IConnection& c, const std::vector<uint16_t>& kinds);
    bool sendServerOnline(IConnection& c, const std::vector<uint16_t>& serverIDs);
    bool sendInsureResult(IConnection& c, int sub, const StoreUser& user, const char* text);
    bool sendOperateResult(IConnection& c, bool success, int code, const char* text);
    // Sends records of recordSize bytes each, as many per body as fit.
    bool sendRecords(IConnection& c, int main, int sub, const std::vector<uint8_t>& records, int recordSize);

    HallContext& m_context;
    std::chrono::milliseconds m_hold{0};
};

}  // namespace devhall
