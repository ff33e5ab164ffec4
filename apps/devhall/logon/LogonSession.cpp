/*
 * Answers the commands of one client connection: logon, registration, game lists, online counts,
 * bank and profile. onCommand() picks a handler by the two command numbers; the handler checks the
 * body's size, reads its record, asks the store or the configuration in m_context, and sends the
 * reply. A handler that returns false refuses the command, which closes the connection, while an
 * expected failure such as a wrong password is answered with a failure packet and keeps it open.
 * Logons, bank transfers and profile changes go through the password guard with m_hold, the delay
 * the server collects after the command and applies before delivery.
 */
#include "apps/devhall/logon/LogonSession.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "apps/devhall/logon/LogonTexts.h"
#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "net/RecvPacketHelper.h"
#include "net/TextConvert.h"
#include "plaza_services/CMD_LogonServer.h"

namespace devhall {

namespace {

// An 8-bit text field of width bytes; false when it has no terminator inside the field.
bool fixedText(const char* field, size_t width, std::string& out) {
    // The search stops at the field's width, so a field filled to the end without a terminator is
    // refused instead of read past. Bytes after the first terminator are ignored: a 4-byte field
    // holding 'a', 'b', 0, 'x' gives "ab", and a leading zero gives an empty string.
    const void* end = std::memchr(field, '\0', width);
    if (!end) return false;
    out.assign(field, static_cast<const char*>(end));
    return true;
}

// A UTF-16 field of n units holding ASCII (a digest); false when a unit is not ASCII or
// the field has no terminator.
// The field sits inside a packed record: its units are read byte by byte (little-endian).
bool asciiUTF16(const void* field, size_t n, std::string& out) {
    const auto* bytes = static_cast<const uint8_t*>(field);
    out.clear();
    for (size_t i = 0; i < n; ++i) {
        // Low byte first: the bytes 0x41 0x00 give 0x0041, the letter A.
        const unsigned unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (unit == 0) return true;
        if (unit > 0x7f) return false;
        out.push_back(static_cast<char>(unit));
    }
    // No zero among the n units. The terminator takes one of them, so an accepted text has at most
    // n - 1 characters; on false, out may hold the part read so far and is not to be used.
    return false;
}

// The length must stay below LEN_GP_ACCOUNTS to leave room for a terminator. The ranges are
// written out so that the locale has no say, and bytes of non-ASCII letters fail the test.
bool plainAccount(const std::string& account) {
    if (account.size() < 6 || account.size() >= LEN_GP_ACCOUNTS) return false;
    return std::all_of(account.begin(), account.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Amounts are 64-bit in the store and 32-bit in these packets. Clamping shows 3000000000 as
// 2147483647, where a plain cast would wrap it to -1294967296. It changes only what is sent, not
// what is stored.
int32_t wire32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

// Passes the same width for every name, as the list records have a fixed size and the next field
// must start at a fixed place.
void writeName(PacketAide& out, const char* utf8) {
    const std::vector<unsigned short> units = utf8_ucs2(utf8);
    out.writeUTF16(units.data(), static_cast<int>(LEN_GAME_LIST_NAME));
}

// Makes no copy: the pointer lasts as long as the body, and the caller must check the size before
// reading a field.
template <class T>
const T* record(const uint8_t* body) {
    return reinterpret_cast<const T*>(body);
}

}  // namespace

// The result is the handler's own. A known main number with an unknown sub number leaves the
// switch and is logged and refused like an unknown main.
bool CLogonSession::onCommand(IConnection& c, int main, int sub, const uint8_t* body, int size) {
    switch (main) {
        case MDM_GP_LOGON:
            if (sub == SUB_GP_LOGON_ACCOUNTS) return onLogonAccounts(c, body, size);
            if (sub == SUB_GP_LOGON_GAMEID) return onLogonGameID(c, body, size);
            if (sub == SUB_GP_REGISTER_ACCOUNTS) return onRegister(c, body, size);
            break;
        case MDM_GP_SERVER_LIST:
            if (sub == SUB_GP_GET_SERVER) return onUpdateKinds(c, body, size);
            if (sub == SUB_GP_GET_ONLINE) return onUpdateOnline(c, body, size);
            if (sub == SUB_GP_GET_SERVER_LIST) return onServerList(c, body, size);
            break;
        case MDM_GP_USER_SERVICE:
            if (sub == SUB_GP_QUERY_INDIVIDUAL) return onQueryProfile(c, body, size);
            if (sub == SUB_GP_MODIFY_INDIVIDUAL) return onModifyProfile(c, body, size);
            break;
        case MDM_GP_USER_SCORE:
            if (sub == SUB_GP_QUERY_SCORE) return onScoreRefresh(c, body, size);
            break;
        case MDM_GP_INSURE:
            if (sub == SUB_GP_USER_SAVE_SCORE) return onSaveScore(c, body, size);
            if (sub == SUB_GP_USER_TAKE_SCORE) return onTakeScore(c, body, size);
            break;
        default:
            break;
    }
    plat::log("CLogonSession: connection %d sent the unknown command %d/%d", c.id(), main, sub);
    return false;
}

// --- logon and registration --------------------------------------------------------------------

bool CLogonSession::onLogonAccounts(IConnection& c, const uint8_t* body, int size) {
    // The fixed head up to the machine name; the machine digest item after it is optional.
    if (size < static_cast<int>(offsetof(CMD_GP_LogonAccountsRequest, MachineItem))) return false;
    // Only the part before MachineItem is known to be present, so nothing from MachineItem on may
    // be read through this pointer.
    const auto* request = record<CMD_GP_LogonAccountsRequest>(body);
    std::string account, digest;
    // A text without terminator means a malformed packet, which is refused without an answer; a
    // wrong password gets one from answerLogon().
    if (!fixedText(request->szAccounts, sizeof request->szAccounts, account) ||
        !fixedText(request->szPassword, sizeof request->szPassword, digest)) {
        return false;
    }
    PasswordCheck check;
    check.by = PasswordCheck::By::Account;
    check.account = account;
    check.digest = digest;
    return answerLogon(c, check);
}

bool CLogonSession::onLogonGameID(IConnection& c, const uint8_t* body, int size) {
    if (size != static_cast<int>(sizeof(CMD_GP_LogonByGameID))) return false;
    CMD_GP_LogonByGameID request;
    // Copied out because the body need not be aligned for the record's fields.
    std::memcpy(&request, body, sizeof request);
    std::string digest;
    // A digest that cannot be read is answered like a wrong one, so the connection stays open for
    // another try.
    if (!asciiUTF16(request.szPassword, LEN_GP_MD5, digest)) {
        return sendLogonFailure(c, 1, logontext::kBadCredentials);
    }
    PasswordCheck check;
    check.by = PasswordCheck::By::GameID;
    check.id = request.dwGameID;
    check.digest = digest;
    return answerLogon(c, check);
}

// Runs a store call that checks a password itself, under the guard for this user and address. That
// is why the check carries no digest here, unlike a logon, where checkHere() gets the digest and
// does the comparing.
StoreResult CLogonSession::guarded(IConnection& c, uint32_t userID, const std::function<StoreResult()>& call) {
    PasswordCheck who;
    who.by = PasswordCheck::By::UserID;
    who.id = userID;
    who.address = c.peerAddress();
    return m_context.passwords().guardHere(who, call, m_hold);
}

bool CLogonSession::answerLogon(IConnection& c, PasswordCheck& check) {
    // Filled in here for both kinds of logon, so the guard also knows where the attempt came from.
    check.address = c.peerAddress();
    StoreUser user;
    const StoreResult result = m_context.passwords().checkHere(check, user, m_hold);
    if (result == StoreResult::Ok) return sendLogonAnswers(c, user);
    // Only Failed is reported as a server error. The other results share one text, so the client
    // is not told whether the account or the password was wrong.
    return sendLogonFailure(c, 1, result == StoreResult::Failed ? logontext::kServerError : logontext::kBadCredentials);
}

// The body may be longer than the record, and the rest is ignored. The form of the account and
// digests is checked before the store is asked. Code 3 means the name is taken; code 2 covers a
// bad form and a store failure. Success does not log the user on: no lists are sent and
// markLoggedOn() is not called.
bool CLogonSession::onRegister(IConnection& c, const uint8_t* body, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_RegisterAccounts))) return false;
    const auto* request = record<CMD_GP_RegisterAccounts>(body);
    NewAccount account;
    if (!fixedText(request->szAccounts, sizeof request->szAccounts, account.account) ||
        !fixedText(request->szLogonPass, sizeof request->szLogonPass, account.logonDigest) ||
        !fixedText(request->szInsurePass, sizeof request->szInsurePass, account.insureDigest) ||
        !fixedText(request->szQQ, sizeof request->szQQ, account.qq) ||
        !fixedText(request->szSpreader, sizeof request->szSpreader, account.spreader)) {
        return false;
    }
    account.faceID = request->wFaceID;
    account.gender = request->cbGender;
    if (!plainAccount(account.account)) return sendLogonFailure(c, 2, logontext::kAccountForm);
    // The client sends digests, not the passwords, so only the digest's form can be checked.
    if (!CHallStore::isDigest(account.logonDigest) || !CHallStore::isDigest(account.insureDigest)) {
        return sendLogonFailure(c, 2, logontext::kPasswordForm);
    }
    // Whether the name is taken is learned from the registration itself. A separate lookup first
    // could pass for two workers registering the same name at once.
    switch (m_context.store.registerAccount(account, nullptr)) {
        case StoreResult::Ok:
            plat::log("CLogonSession: account \"%s\" registered", account.account.c_str());
            return c.send(MDM_GP_LOGON, SUB_GP_REGISTER_SUCCESS);
        case StoreResult::DuplicateAccount:
            return sendLogonFailure(c, 3, logontext::kDuplicateAccount);
        default:
            return sendLogonFailure(c, 2, logontext::kServerError);
    }
}

// Sends the logon answers in order: the user's data, the list configuration, the types, the kinds,
// the online count of each kind, and the finish mark. A send that fails ends the sequence with
// false. Rooms are not part of it; the client asks for them with onUpdateKinds() or
// onServerList().
bool CLogonSession::sendLogonAnswers(IConnection& c, const StoreUser& user) {
    CMD_GP_LogonSuccess success{};
    success.wFaceID = user.faceID;
    success.cbGender = user.gender;
    success.dwUserID = user.userID;
    // This field carries the user's game ID, despite its name.
    success.dwFirstLogonValue = user.gameID;
    success.lUserScore = wire32(user.score);
    success.lUserInsure = wire32(user.insure);
    if (!c.send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, &success, sizeof success)) return false;
    // Takes effect only if the whole command is accepted: the server ignores the mark when a later
    // send here fails.
    c.markLoggedOn();

    const CMD_GP_ListConfig config{0, m_context.config.radixPoint};
    if (!c.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_CONFIG, &config, sizeof config)) return false;

    // Sized for exactly one kWireSize per type, so the writes in the loop must add up to it. A
    // field added there needs kWireSize changed too, or the following records shift.
    std::vector<uint8_t> types(m_context.config.types.size() * tagGameType::kWireSize);
    PacketAide typeOut(types.data(), static_cast<int>(types.size()));
    for (const tagGameType& type : m_context.config.types) {
        typeOut.write2Byte(type.wJoinID);
        typeOut.write2Byte(type.wSortID);
        typeOut.write2Byte(type.wTypeID);
        writeName(typeOut, type.szTypeName);
    }
    if (!sendRecords(c, MDM_GP_SERVER_LIST, SUB_GP_LIST_TYPE, types, tagGameType::kWireSize)) return false;

    std::vector<uint8_t> kinds(m_context.config.kinds.size() * tagGameKind::kWireSize);
    PacketAide kindOut(kinds.data(), static_cast<int>(kinds.size()));
    std::vector<uint8_t> online;
    for (const tagGameKind& kind : m_context.config.kinds) {
        uint32_t count = 0;
        // A kind's count is the sum over its rooms: two rooms with 12 and 30 users give 42. A kind
        // without rooms gets 0.
        for (const HallRoom& room : m_context.config.rooms) {
            if (room.record.wKindID == kind.wKindID) count += m_context.online.get(room.record.wServerID);
        }
        kindOut.write2Byte(kind.wTypeID);
        kindOut.write2Byte(kind.wJoinID);
        kindOut.write2Byte(kind.wSortID);
        kindOut.write2Byte(kind.wKindID);
        kindOut.write2Byte(0);
        kindOut.write4Byte(count);
        kindOut.write4Byte(0);
        writeName(kindOut, kind.szKindName);
        writeName(kindOut, kind.szProcessName);
        // Collected in the same pass, so the kind list and the count packets below carry the same
        // number even if users come and go meanwhile.
        const tagOnLineInfoKind entry{kind.wKindID, count};
        const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
        online.insert(online.end(), bytes, bytes + sizeof entry);
    }
    if (!sendRecords(c, MDM_GP_SERVER_LIST, SUB_GP_LIST_KIND, kinds, tagGameKind::kWireSize)) return false;

    // Kind online counts: a count, then the entries, as many per body as fit.
    const size_t perBody = (kMaxAnswerBody - sizeof(CMD_GP_OnlineCountHead)) / sizeof(tagOnLineInfoKind);
    // first counts entries while online is a byte buffer, hence the multiplications. Without kinds
    // no count packet is sent.
    for (size_t first = 0; first * sizeof(tagOnLineInfoKind) < online.size(); first += perBody) {
        const size_t n = std::min(perBody, online.size() / sizeof(tagOnLineInfoKind) - first);
        std::vector<uint8_t> out(sizeof(CMD_GP_OnlineCountHead) + n * sizeof(tagOnLineInfoKind));
        const CMD_GP_OnlineCountHead head{static_cast<uint16_t>(n)};
        std::memcpy(out.data(), &head, sizeof head);
        std::memcpy(out.data() + sizeof head, online.data() + first * sizeof(tagOnLineInfoKind), n * sizeof(tagOnLineInfoKind));
        if (!c.send(MDM_GP_SERVER_LIST, SUB_GP_KIND_ONLINE, out.data(), static_cast<int>(out.size()))) return false;
    }
    plat::log("CLogonSession: user %u (\"%s\") logged on", user.userID, user.account.c_str());
    return c.send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
}

// Returns what the send returned, not false for the failure, so a client told of a wrong password
// can try again on the same connection.
bool CLogonSession::sendLogonFailure(IConnection& c, int code, const char* text) {
    const std::string gbk = utf8_gbk(text);
    // The buffer is zeroed and one byte longer than head and text, which gives the text its
    // terminator: 10 bytes of GBK text take 11 after the head.
    std::vector<uint8_t> out(sizeof(CMD_GP_LogonFailure) + gbk.size() + 1, 0);
    const CMD_GP_LogonFailure head{code};
    std::memcpy(out.data(), &head, sizeof head);
    std::memcpy(out.data() + sizeof head, gbk.data(), gbk.size());
    return c.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, out.data(), static_cast<int>(out.size()));
}

// --- game list and online counts ----------------------------------------------------------------

bool CLogonSession::sendRecords(IConnection& c, int main, int sub, const std::vector<uint8_t>& records,
                                int recordSize) {
    // The body limit rounded down to whole records, so no record is split between packets. With a
    // limit of 1000 and records of 300 bytes a chunk is 900, and 8 records go as 3, 3 and 2.
    // recordSize must be between 1 and kMaxAnswerBody: a larger one makes the chunk 0 and the loop
    // would not advance.
    const size_t chunk = static_cast<size_t>(kMaxAnswerBody / recordSize) * static_cast<size_t>(recordSize);
    for (size_t at = 0; at < records.size(); at += chunk) {
        const size_t n = std::min(chunk, records.size() - at);
        if (!c.send(main, sub, records.data() + at, static_cast<int>(n))) return false;
    }
    // An empty list also ends here, with no packet sent.
    return true;
}

// An empty kinds list means the rooms of every kind, not none. A caller whose filter leaves
// nothing must therefore skip the call, as onUpdateKinds() does.
bool CLogonSession::sendServers(IConnection& c, const std::vector<uint16_t>& kinds) {
    std::vector<uint8_t> records;
    for (const HallRoom& room : m_context.config.rooms) {
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), room.record.wKindID) == kinds.end()) continue;
        // The current count goes into a copy; the room in the configuration is shared by all
        // sessions and stays unchanged.
        tagGameServer server = room.record;
        server.dwOnLineCount = m_context.online.get(server.wServerID);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&server);
        records.insert(records.end(), bytes, bytes + sizeof server);
    }
    return sendRecords(c, MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, records, sizeof(tagGameServer));
}

// Ids without a configured room are left out without an error, and an id given twice is answered
// twice. When none is known, no packet is sent and the caller's finish mark is the whole answer.
bool CLogonSession::sendServerOnline(IConnection& c, const std::vector<uint16_t>& serverIDs) {
    const size_t perBody = (kMaxAnswerBody - sizeof(CMD_GP_OnlineCountHead)) / sizeof(tagOnLineInfoServer);
    std::vector<tagOnLineInfoServer> entries;
    for (const uint16_t id : serverIDs) {
        if (m_context.config.findRoom(id)) entries.push_back({id, m_context.online.get(id)});
    }
    for (size_t first = 0; first < entries.size(); first += perBody) {
        // The last packet takes what is left, and its head says how many entries it has.
        const size_t n = std::min(perBody, entries.size() - first);
        std::vector<uint8_t> out(sizeof(CMD_GP_OnlineCountHead) + n * sizeof(tagOnLineInfoServer));
        const CMD_GP_OnlineCountHead head{static_cast<uint16_t>(n)};
        std::memcpy(out.data(), &head, sizeof head);
        std::memcpy(out.data() + sizeof head, entries.data() + first, n * sizeof(tagOnLineInfoServer));
        if (!c.send(MDM_GP_SERVER_LIST, SUB_GP_SERVER_ONLINE, out.data(), static_cast<int>(out.size()))) return false;
    }
    return true;
}

bool CLogonSession::onUpdateKinds(IConnection& c, const uint8_t* body, int size) {
    // The body is a bare list of 16-bit kind ids without a count: 6 bytes are 3 kinds. An empty
    // list, an odd size or more than GP_MAX_UPDATE_KINDS ids is refused.
    if (size <= 0 || size % 2 != 0 || size > static_cast<int>(2 * GP_MAX_UPDATE_KINDS)) return false;
    std::vector<uint16_t> kinds(static_cast<size_t>(size / 2));
    std::memcpy(kinds.data(), body, static_cast<size_t>(size));
    std::vector<uint16_t> known;
    for (const uint16_t kind : kinds) {
        if (m_context.config.findKind(kind)) known.push_back(kind);
    }
    // Without the test for empty, a request for unknown kinds only would be answered with all
    // rooms.
    if (!known.empty() && !sendServers(c, known)) return false;
    // Every kind asked for is finished, known or not, so the client's pending list empties.
    return c.send(MDM_GP_SERVER_LIST, SUB_GP_SERVER_FINISH, kinds.data(), size);
}

bool CLogonSession::onUpdateOnline(IConnection& c, const uint8_t* body, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_GetOnline))) return false;
    CMD_GP_GetOnline head;
    std::memcpy(&head, body, sizeof head);
    // The size must match the count exactly: a count of 3 needs 6 bytes after the head. This also
    // keeps the copy below inside the body. A count of 0 is valid and gets just the finish mark.
    if (size != static_cast<int>(sizeof head + 2u * head.wServerCount)) return false;
    std::vector<uint16_t> ids(head.wServerCount);
    if (!ids.empty()) std::memcpy(ids.data(), body + sizeof head, 2u * head.wServerCount);
    if (!sendServerOnline(c, ids)) return false;
    return c.send(MDM_GP_SERVER_LIST, SUB_GP_ONLINE_FINISH);
}

// Answers one kind with its rooms, then their online counts, then the finish mark. An unknown kind
// gets the finish mark alone, so the client is not left waiting.
bool CLogonSession::onServerList(IConnection& c, const uint8_t* body, int size) {
    if (size != static_cast<int>(sizeof(CMD_GP_GetServerList))) return false;
    CMD_GP_GetServerList request;
    std::memcpy(&request, body, sizeof request);
    std::vector<uint16_t> ids;
    if (m_context.config.findKind(request.wKindID)) {
        if (!sendServers(c, {request.wKindID})) return false;
        for (const HallRoom& room : m_context.config.rooms) {
            if (room.record.wKindID == request.wKindID) ids.push_back(room.record.wServerID);
        }
        if (!sendServerOnline(c, ids)) return false;
    }
    return c.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH);
}

// --- scores and bank ----------------------------------------------------------------------------

bool CLogonSession::onScoreRefresh(IConnection& c, const uint8_t* body, int size) {
    if (size != static_cast<int>(sizeof(CMD_GP_UserIDRequest))) return false;
    CMD_GP_UserIDRequest request;
    std::memcpy(&request, body, sizeof request);
    StoreUser user;
    // The client's request carries no password and there is no answer for an unknown user:
    // such a request is refused (the connection closes).
    if (!m_context.store.findUser(request.dwUserID, user)) return false;
    const CMD_GP_ScoreResult result{wire32(user.score), wire32(user.insure), 0};
    return c.send(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE_RESULT, &result, sizeof result);
}

// Serves both outcomes of a transfer, told apart by sub. The balances are those the store left in
// user, which the callers pass on after a failure too.
bool CLogonSession::sendInsureResult(IConnection& c, int sub, const StoreUser& user, const char* text) {
    CMD_GP_UserInsureResult result{};
    result.lUserInsure = wire32(user.insure);
    result.lUserScore = wire32(user.score);
    const std::string gbk = utf8_gbk(text);
    // The result starts zeroed and its last byte is never written, so a text that is too long is
    // cut and still terminated.
    std::memcpy(result.szDescribeString, gbk.data(), std::min(gbk.size(), sizeof result.szDescribeString - 1));
    return c.send(MDM_GP_INSURE, sub, &result, sizeof result);
}

namespace {

// For failures only: the callers handle Ok first, and here it would fall to the default and read
// as a server error.
const char* insureText(StoreResult result) {
    switch (result) {
        case StoreResult::BadCredentials: return logontext::kBankLogon;
        case StoreResult::WrongBankPassword: return logontext::kWrongBankPassword;
        case StoreResult::InvalidAmount: return logontext::kInvalidAmount;
        case StoreResult::NotEnoughScore: return logontext::kNotEnoughScore;
        case StoreResult::NotEnoughInsure: return logontext::kNotEnoughInsure;
        case StoreResult::ScoreOverflow: return logontext::kScoreOverflow;
        default: return logontext::kServerError;
    }
}

}  // namespace

// Moves score into the bank. This needs the logon password's digest only, while onTakeScore() asks
// for the bank password's as well.
bool CLogonSession::onSaveScore(IConnection& c, const uint8_t* body, int size) {
    if (size != static_cast<int>(sizeof(CMD_GP_UserSaveScore))) return false;
    CMD_GP_UserSaveScore request;
    std::memcpy(&request, body, sizeof request);
    std::string digest;
    if (!fixedText(request.szPassword, sizeof request.szPassword, digest)) return false;
    // The amount is the low 32 bits of the client's; read as signed, a wrapped negative
    // amount stays negative and is refused.
    const int64_t amount = static_cast<int32_t>(request.lSaveScore);
    StoreUser after;
    // The store call fills after through the reference while guarded() runs, so after may be read
    // only once guarded() has returned.
    const StoreResult result = guarded(c, request.dwUserID,
                                       [&] { return m_context.store.saveScore(request.dwUserID, digest, amount, after); });
    if (result == StoreResult::Ok) return sendInsureResult(c, SUB_GP_SAVE_SCORE_SUCCESS, after, logontext::kSaveDone);
    return sendInsureResult(c, SUB_GP_SAVE_SCORE_FAILURE, after, insureText(result));
}

bool CLogonSession::onTakeScore(IConnection& c, const uint8_t* body, int size) {
    if (size != static_cast<int>(sizeof(CMD_GP_UserTakeScore))) return false;
    CMD_GP_UserTakeScore request;
    std::memcpy(&request, body, sizeof request);
    std::string digest, insureDigest;
    // Either text without a terminator refuses the whole request before the store or the guard is
    // involved.
    if (!fixedText(request.szPassword, sizeof request.szPassword, digest) ||
        !fixedText(request.szInsurePass, sizeof request.szInsurePass, insureDigest)) {
        return false;
    }
    // Signed for the same reason as in onSaveScore(): 0xFFFFFF9C becomes -100, not 4294967196.
    const int64_t amount = static_cast<int32_t>(request.lTakeScore);
    StoreUser after;
    const StoreResult result = guarded(c, request.dwUserID, [&] {
        return m_context.store.takeScore(request.dwUserID, digest, insureDigest, amount, after);
    });
    if (result == StoreResult::Ok) return sendInsureResult(c, SUB_GP_TAKE_SCORE_SUCCESS, after, logontext::kTakeDone);
    return sendInsureResult(c, SUB_GP_TAKE_SCORE_FAILURE, after, insureText(result));
}

// --- profile ------------------------------------------------------------------------------------

bool CLogonSession::sendOperateResult(IConnection& c, bool success, int code, const char* text) {
    const std::string units = u2l(text);
    // The text follows the head directly, and its end is given by the body's length; no terminator
    // is added here.
    std::vector<uint8_t> out(sizeof(CMD_GP_OperateResult) + units.size());
    const CMD_GP_OperateResult head{code};
    std::memcpy(out.data(), &head, sizeof head);
    std::memcpy(out.data() + sizeof head, units.data(), units.size());
    return c.send(MDM_GP_USER_SERVICE, success ? SUB_GP_OPERATE_SUCCESS : SUB_GP_OPERATE_FAILURE, out.data(),
                  static_cast<int>(out.size()));
}

bool CLogonSession::onQueryProfile(IConnection& c, const uint8_t* body, int size) {
    if (size != static_cast<int>(sizeof(CMD_GP_QueryIndividual))) return false;
    CMD_GP_QueryIndividual request;
    std::memcpy(&request, body, sizeof request);
    StoreUser user;
    if (!m_context.store.findUser(request.dwUserID, user)) return sendOperateResult(c, false, 1, logontext::kUnknownUser);

    // Room for the largest answer; only the bytes written, writer.offset(), are sent.
    std::vector<uint8_t> out(kMaxAnswerBody);
    PacketAide writer(out.data(), static_cast<int>(out.size()));
    writer.write4Byte(user.userID);
    // Texts in describe-type order while they fit, leaving room for the closing item.
    for (int type = 1; type <= ProfileTexts::kCount; ++type) {
        const std::string& text = user.profile.text[type];
        if (text.empty()) continue;
        const std::string units = u2l(text.c_str());
        // Room is needed for the text, its own item head and the closing item's head. With 4 bytes
        // per head, a text of 20 bytes needs 28.
        if (writer.remaining() < static_cast<int>(units.size()) + 2 * static_cast<int>(sizeof(tagDataDescribe))) {
            plat::log("CLogonSession: profile of user %u cut at describe type %d", user.userID, type);
            // Stops instead of trying shorter texts further on, so the client gets the types in
            // order up to the cut.
            break;
        }
        // The size is in bytes, not characters, and comes before the type.
        writer.write2Byte(static_cast<unsigned>(units.size()));
        writer.write2Byte(static_cast<unsigned>(type));
        writer.writeBytes(units.data(), static_cast<int>(units.size()));
    }
    // The closing item, size 0 and type 0. onModifyProfile() ends its own loop on type 0 in the
    // same way.
    writer.write2Byte(0);
    writer.write2Byte(0);
    return c.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL, out.data(), writer.offset());
}

// Reads the items after the head into texts and stores them in one call at the end, so a bad item
// leaves the whole profile as it was. The codes tell the failures apart: 1 for the password, 2 for
// a text, 3 for the store.
bool CLogonSession::onModifyProfile(IConnection& c, const uint8_t* body, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_ModifyIndividual))) return false;
    CMD_GP_ModifyIndividual head;
    std::memcpy(&head, body, sizeof head);
    std::string digest;
    if (!asciiUTF16(head.szPassword, LEN_GP_MD5, digest)) return sendOperateResult(c, false, 1, logontext::kBankLogon);

    ProfileTexts texts;
    // Tells the store which texts were sent, so a text sent empty differs from one not sent.
    // Indexed by type, so place 0 stays unused.
    bool set[ProfileTexts::kCount + 1] = {};
    CRecvPacketHelper items(body, size, static_cast<int>(sizeof head));
    for (;;) {
        tagDataDescribe item;
        const void* data = items.GetData(item);
        // The way out of the loop for a good request: it relies on GetData() reporting type 0 when
        // the items run out.
        if (item.wDataDescribe == 0) break;
        const int type = item.wDataDescribe;
        if (type > ProfileTexts::kCount) continue;  // not a profile text: passed over
        // The texts are 16-bit units, so an odd byte count means a malformed packet, which is
        // refused without an answer.
        if (item.wDataSize % 2 != 0) return false;
        // One zero unit more than the data, so the conversion and ucs2_len() find an end: 6 bytes
        // of text give 4 units.
        std::vector<unsigned short> units(item.wDataSize / 2 + 1, 0);
        if (data) std::memcpy(units.data(), data, item.wDataSize);
        const std::string utf8 = ucs2_utf8(units);
        // The UTF-8 form must be shorter than the width, which leaves room for a terminator. The
        // second test finds a zero unit inside the text: the units 'A', 0, 'B' have length 1 but
        // came as 3, and storing them would silently lose the rest.
        if (static_cast<int>(utf8.size()) >= ProfileTexts::width(type) ||
            ucs2_len(units.data()) != static_cast<int>(item.wDataSize / 2)) {
            return sendOperateResult(c, false, 2, logontext::kProfileTooLong);
        }
        // If a type comes twice, the later text replaces the earlier one.
        texts.text[type] = utf8;
        set[type] = true;
    }
    // The store checks the digest inside this call, so a wrong password shows only now, after the
    // texts have passed.
    switch (guarded(c, head.dwUserID,
                    [&] { return m_context.store.modifyProfile(head.dwUserID, digest, head.cbGender, texts, set); })) {
        case StoreResult::Ok: return sendOperateResult(c, true, 0, logontext::kProfileDone);
        case StoreResult::BadCredentials: return sendOperateResult(c, false, 1, logontext::kBankLogon);
        default: return sendOperateResult(c, false, 3, logontext::kServerError);
    }
}

}  // namespace devhall
