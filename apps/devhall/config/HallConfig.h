#pragma once
// CHallConfig: what the development hall offers, read from its JSON configuration file.
//
// The game types, kinds and rooms of the game list, the list configuration (radix point),
// the announcement text, the client versions of the update configuration and the demo
// accounts seeded into a new store. Rooms name a
// port offset; placeRooms() turns it into the room server's port (room base port plus the
// offset) and writes the hall's host into each room record.
//
// Loading checks the whole document before anything is kept: a missing file, malformed JSON,
// a missing or mistyped member, a duplicate id, a kind without its type, a room without its
// kind or a name that does not fit its field is an error with a reason, never a crash.
// Plain data once loaded; read it from any thread, change it from none.
#include <cstdint>
#include <string>
#include <vector>

#include "apps/devhall/store/HallStore.h"
#include "plaza_services/GameListRecords.h"

namespace devhall {

struct HallRoom {
    tagGameServer record{};  // port and address set by placeRooms()
    int portOffset = 0;
};

struct CHallConfig {
    std::vector<tagGameType> types;  // stored form: UTF-8 names
    std::vector<tagGameKind> kinds;  // stored form: UTF-8 names
    std::vector<HallRoom> rooms;
    uint8_t radixPoint = 0;
    std::string announcement;  // the text of "/Home/TopNotice"
    // Optional: sent as an urgent announcement to every announcement connection right after
    // its verify record passes (the client shows it in a message box). Empty: none.
    std::string urgentAnnouncement;
    int versionAndroid = 3;
    int versionIOS = 4;
    // Accounts the store creates on its first start (development data, documented in the
    // hall's README; only the hashes of their digests are stored).
    std::vector<DemoAccount> demoAccounts;

    // Sets every room's address to host and its port to basePort plus its offset. False
    // (with a reason) when the host does not fit the record or a port leaves 1..65535.
    bool placeRooms(const std::string& host, int basePort, std::string& error);

    const tagGameKind* findKind(uint16_t kindID) const;
    const HallRoom* findRoom(uint16_t serverID) const;
};

// Parses a configuration document. False with a reason; out is untouched then.
bool parseHallConfig(const std::string& json, CHallConfig& out, std::string& error);
// Reads and parses the file at path.
bool loadHallConfigFile(const std::string& path, CHallConfig& out, std::string& error);

}  // namespace devhall
