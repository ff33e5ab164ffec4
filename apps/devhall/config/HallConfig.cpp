/*
 * Reads the hall's JSON configuration into a CHallConfig and fills in the rooms' addresses.
 * loadHallConfigFile() passes the file's text to parseHallConfig(), which builds a local object
 * and hands it over only once the whole document has passed. The checks share one error string:
 * the first problem is kept and ends the reading loops. Types are read before kinds and kinds
 * before rooms, because each refers to ids collected from the one before. placeRooms() then works
 * on the loaded result.
 */
#include "apps/devhall/config/HallConfig.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "apps/devhall/config/JsonTree.h"

namespace devhall {

namespace {

using Value = rapidjson::Value;

// Reads the members of one object of the document, remembering the first problem.
class Reader {
public:
    // Keeps references to the object and the error string, so both must outlive the Reader. where
    // names the object in messages, as in: rooms[2]: missing "id".
    Reader(const Value& object, std::string where, std::string& error)
        : m_object(object), m_where(std::move(where)), m_error(error) {}

    // An integer member within [low, high]; fallback when optional and absent.
    long long integer(const char* name, long long low, long long high, bool optional = false, long long fallback = 0) {
        const auto it = m_object.FindMember(name);
        if (it == m_object.MemberEnd()) {
            // A failure does not interrupt the caller, which carries on with the fallback; the
            // error string, not the returned value, tells that the member was bad.
            if (!optional) fail(std::string("missing \"") + name + "\"");
            return fallback;
        }
        // A number written as 5.0 or 1e3 is held as a double and refused here, as is one too large
        // for 64 signed bits.
        if (!it->value.IsInt64()) {
            fail(std::string("\"") + name + "\" is not an integer");
            return fallback;
        }
        const long long v = it->value.GetInt64();
        if (v < low || v > high) {
            fail(std::string("\"") + name + "\" is out of range");
            return fallback;
        }
        return v;
    }

    std::string text(const char* name, bool optional = false) {
        const auto it = m_object.FindMember(name);
        if (it == m_object.MemberEnd()) {
            if (!optional) fail(std::string("missing \"") + name + "\"");
            return {};
        }
        if (!it->value.IsString()) {
            fail(std::string("\"") + name + "\" is not a text");
            return {};
        }
        // The length is passed because a JSON text may contain an escaped NUL, where a plain C
        // string would be cut off.
        return std::string(it->value.GetString(), it->value.GetStringLength());
    }

    // A text copied into a fixed field (NUL-terminated): it must fit with its terminator.
    void field(const char* name, char* out, size_t width) {
        const std::string value = text(name);
        // Sizes are in bytes, not letters: a field of 32 takes 31 bytes of UTF-8. A NUL inside the
        // name would make it end early when read back as a C string, so it is refused too.
        if (value.size() >= width || value.find('\0') != std::string::npos) {
            fail(std::string("\"") + name + "\" does not fit " + std::to_string(width - 1) + " bytes");
            return;
        }
        std::memset(out, 0, width);
        std::memcpy(out, value.data(), value.size());
    }

    void fail(const std::string& what) {
        // Later problems may only follow from the first, such as an id that reads as 0 because it
        // was missing, so they must not replace it.
        if (m_error.empty()) m_error = m_where + ": " + what;
    }

private:
    const Value& m_object;
    std::string m_where;
    std::string& m_error;
};

// The result points into root and lives no longer than it. Null goes with a set error, so callers
// check the error before using the pointer.
const Value* arrayMember(const Value& root, const char* name, std::string& error) {
    const auto it = root.FindMember(name);
    if (it == root.MemberEnd() || !it->value.IsArray()) {
        if (error.empty()) error = std::string("\"") + name + "\" must be an array";
        return nullptr;
    }
    return &it->value;
}

}  // namespace

bool CHallConfig::placeRooms(const std::string& host, int basePort, std::string& error) {
    // The comparison is strict so that a terminating zero still fits after the host.
    if (host.empty() || host.size() >= LEN_SERVER_ADDR) {
        error = "the room host does not fit the room record";
        return false;
    }
    for (auto& room : rooms) {
        // Added in 64 bits so that a large base port cannot overflow before the check. Base 65000
        // with offset 600 gives 65600 and is refused. Rooms are written one at a time, so on
        // failure the earlier ones have already been placed.
        const long long port = static_cast<long long>(basePort) + room.portOffset;
        if (port < 1 || port > 65535) {
            error = "room " + std::to_string(room.record.wServerID) + ": port " + std::to_string(port) + " is out of range";
            return false;
        }
        room.record.wServerPort = static_cast<uint16_t>(port);
        std::memset(room.record.szServerAddr, 0, sizeof room.record.szServerAddr);
        std::memcpy(room.record.szServerAddr, host.data(), host.size());
    }
    return true;
}

// The pointer leads into the vector and is valid until kinds is changed; null when no kind has the
// id.
const tagGameKind* CHallConfig::findKind(uint16_t kindID) const {
    for (const auto& kind : kinds) {
        if (kind.wKindID == kindID) return &kind;
    }
    return nullptr;
}

// Parsing refuses duplicate room ids, so the first match is the only one. The pointer is valid
// until rooms is changed.
const HallRoom* CHallConfig::findRoom(uint16_t serverID) const {
    for (const auto& room : rooms) {
        if (room.record.wServerID == serverID) return &room;
    }
    return nullptr;
}

bool parseHallConfig(const std::string& json, CHallConfig& out, std::string& error) {
    error.clear();
    // Owns the memory behind doc and the array pointers below, so it has to live until parsing
    // ends. The texts kept in config are copies.
    JsonTree tree;
    if (!parseJsonTree(json, tree, error)) return false;
    const Value& doc = tree.root;
    if (!doc.IsObject()) {
        error = "the configuration must be a JSON object";
        return false;
    }

    CHallConfig config;
    Reader top(doc, "configuration", error);
    config.radixPoint = static_cast<uint8_t>(top.integer("radixPoint", 0, 6));
    config.announcement = top.text("announcement", true);
    config.urgentAnnouncement = top.text("urgentAnnouncement", true);
    config.versionAndroid = static_cast<int>(top.integer("versionAndroid", 0, 1000000, true, 3));
    config.versionIOS = static_cast<int>(top.integer("versionIOS", 0, 1000000, true, 4));

    const Value* types = arrayMember(doc, "types", error);
    const Value* kinds = arrayMember(doc, "kinds", error);
    const Value* rooms = arrayMember(doc, "rooms", error);
    // Has to come before the loops: with an error set, one of the three pointers may be null.
    if (!error.empty()) return false;

    std::set<uint16_t> typeIDs, kindIDs, serverIDs;
    std::set<int> offsets;
    for (rapidjson::SizeType i = 0; i < types->Size() && error.empty(); ++i) {
        const Value& item = (*types)[i];
        if (!item.IsObject()) {
            error = "types[" + std::to_string(i) + "] is not an object";
            break;
        }
        Reader r(item, "types[" + std::to_string(i) + "]", error);
        tagGameType type{};
        // The ranges passed match the record's fields, so these casts lose nothing.
        type.wTypeID = static_cast<uint16_t>(r.integer("id", 1, 65535));
        type.wJoinID = static_cast<uint16_t>(r.integer("join", 0, 65535, true));
        type.wSortID = static_cast<uint16_t>(r.integer("sort", 0, 65535, true));
        r.field("name", type.szTypeName, sizeof type.szTypeName);
        // insert() both records the id and reports, through second, whether it was new.
        if (error.empty() && !typeIDs.insert(type.wTypeID).second) r.fail("duplicate type id");
        config.types.push_back(type);
    }
    for (rapidjson::SizeType i = 0; i < kinds->Size() && error.empty(); ++i) {
        const Value& item = (*kinds)[i];
        if (!item.IsObject()) {
            error = "kinds[" + std::to_string(i) + "] is not an object";
            break;
        }
        Reader r(item, "kinds[" + std::to_string(i) + "]", error);
        tagGameKind kind{};
        kind.wKindID = static_cast<uint16_t>(r.integer("id", 1, 65535));
        kind.wTypeID = static_cast<uint16_t>(r.integer("type", 1, 65535));
        kind.wSortID = static_cast<uint16_t>(r.integer("sort", 0, 65535, true));
        r.field("name", kind.szKindName, sizeof kind.szKindName);
        r.field("process", kind.szProcessName, sizeof kind.szProcessName);
        // The type must appear in the types array, all of which has been read by now, wherever the
        // two arrays stand in the file.
        if (error.empty() && !typeIDs.count(kind.wTypeID)) r.fail("type " + std::to_string(kind.wTypeID) + " is not listed");
        if (error.empty() && !kindIDs.insert(kind.wKindID).second) r.fail("duplicate kind id");
        // An entry with an error is added as well, which does no harm: the loop ends and config is
        // discarded.
        config.kinds.push_back(kind);
    }
    for (rapidjson::SizeType i = 0; i < rooms->Size() && error.empty(); ++i) {
        const Value& item = (*rooms)[i];
        if (!item.IsObject()) {
            error = "rooms[" + std::to_string(i) + "] is not an object";
            break;
        }
        Reader r(item, "rooms[" + std::to_string(i) + "]", error);
        HallRoom room;
        tagGameServer& s = room.record;
        s.wServerID = static_cast<uint16_t>(r.integer("id", 1, 65535));
        s.wKindID = static_cast<uint16_t>(r.integer("kind", 1, 65535));
        s.wSortID = static_cast<uint16_t>(r.integer("sort", 0, 65535, true));
        s.cbRoomClass = static_cast<uint8_t>(r.integer("class", 0, 255, true));
        s.lCellScore = static_cast<int32_t>(r.integer("cellScore", 1, 2147483647));
        s.dwMinEnterScore = static_cast<uint32_t>(r.integer("minEnterScore", 0, 4294967295LL, true));
        r.field("name", s.szServerName, sizeof s.szServerName);
        // The upper limit is 65534 because even the lowest base port, 1, then reaches 65535. The
        // real sum is checked in placeRooms().
        room.portOffset = static_cast<int>(r.integer("portOffset", 0, 65534));
        if (error.empty() && !kindIDs.count(s.wKindID)) r.fail("kind " + std::to_string(s.wKindID) + " is not listed");
        if (error.empty() && !serverIDs.insert(s.wServerID).second) r.fail("duplicate room id");
        // Rooms share one base port, so equal offsets would put two of them on the same port.
        if (error.empty() && !offsets.insert(room.portOffset).second) r.fail("duplicate port offset");
        config.rooms.push_back(room);
    }
    const auto demos = doc.FindMember("demoAccounts");
    if (error.empty() && demos != doc.MemberEnd()) {
        if (!demos->value.IsArray()) error = "\"demoAccounts\" must be an array";
        // The error is tested before Size(), which must not be called on a value that is no array.
        for (rapidjson::SizeType i = 0; error.empty() && i < demos->value.Size(); ++i) {
            const Value& item = demos->value[i];
            const std::string where = "demoAccounts[" + std::to_string(i) + "]";
            if (!item.IsObject()) {
                error = where + " is not an object";
                break;
            }
            Reader r(item, where, error);
            DemoAccount demo;
            demo.account = r.text("account");
            demo.password = r.text("password");
            demo.bankPassword = r.text("bankPassword");
            demo.score = r.integer("score", 0, 2147483647);
            demo.insure = r.integer("insure", 0, 2147483647);
            bool plain = demo.account.size() >= 6 && demo.account.size() < 32;
            // Bytes of UTF-8 letters can be negative as char, and isalnum() is undefined for
            // those, hence the cast. "demo01" passes; "demo_1" fails on the underscore.
            for (const char c : demo.account) plain = plain && std::isalnum(static_cast<unsigned char>(c));
            if (!plain) r.fail("an account has 6 to 31 letters or digits");
            if (demo.password.empty() || demo.bankPassword.empty() || demo.password.size() > 32 ||
                demo.bankPassword.size() > 32) {
                r.fail("passwords have 1 to 32 bytes");
            }
            config.demoAccounts.push_back(demo);
        }
    }
    if (!error.empty()) return false;
    out = std::move(config);
    return true;
}

bool loadHallConfigFile(const std::string& path, CHallConfig& out, std::string& error) {
    // Binary mode leaves line ends alone, so the offset in a parse error matches the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the configuration file \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and leaves the text empty, which the parser then reports as
    // malformed.
    text << file.rdbuf();
    if (!parseHallConfig(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace devhall
