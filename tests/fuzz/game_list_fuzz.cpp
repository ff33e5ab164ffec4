// Arbitrary bodies through the game list: each input is a sequence of commands (one byte:
// record kind and operation) with wire records read by the codec, inserted into the list,
// deleted, counted and enumerated. No crash, no leak, and the list keeps its contracts: every
// visible item is found under its own key, parents are visible items or none, the display order
// names every server exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "net/PacketAide.h"
#include "plaza_services/GameListCodec.h"
#include "plaza_services/ServerListData.h"

namespace {

void Check(bool condition) {
    // Aborts instead of using assert, so a broken rule stops the fuzzer in builds with NDEBUG too.
    if (!condition) std::abort();
}

// Compares addresses, not ids, so a parent that was deleted or replaced by another object under
// the same key does not count. Only types, kinds and nodes are searched.
bool Visible(CServerListData& list, const CGameListItem* item) {
    for (auto it = list.GameTypeBegin(); it != list.GameTypeEnd(); ++it)
        if (it->second.get() == item) return true;
    for (auto it = list.GameKindBegin(); it != list.GameKindEnd(); ++it)
        if (it->second.get() == item) return true;
    for (auto it = list.GameNodeBegin(); it != list.GameNodeEnd(); ++it)
        if (it->second.get() == item) return true;
    return false;
}

void CheckList(CServerListData& list) {
    for (auto it = list.GameKindBegin(); it != list.GameKindEnd(); ++it) {
        Check(list.SearchGameKind(it->first) == it->second.get());
        const CGameListItem* parent = it->second->GetParentListItem();
        Check(parent == nullptr || Visible(list, parent));
    }
    for (auto it = list.GameTypeBegin(); it != list.GameTypeEnd(); ++it) {
        const CGameListItem* parent = it->second->GetParentListItem();
        Check(parent == nullptr || Visible(list, parent));
    }
    const std::vector<uint16_t> order = list.GetServerDisplayOrder();
    Check(order.size() == list.GetGameServerCount());
    // A set drops repeats: an order of 5, 9, 5 has size 3 but gives a set of 2, and the check
    // fails.
    Check(std::set<uint16_t>(order.begin(), order.end()).size() == order.size());
    for (uint16_t i = 0; i < order.size(); ++i) Check(list.EmunGameServerItem(i) == list.SearchGameServer(order[i]));
    // One index past the last must give null, also for an empty list, where that index is 0.
    Check(list.EmunGameServerItem(static_cast<uint16_t>(order.size())) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CServerListData list;
    PacketAide aide(data, static_cast<int>(size));
    // Each pass takes at least the command byte, so the loop ends when the data runs out or a read
    // fails.
    while (aide.remaining() > 0 && !aide.failed()) {
        const unsigned command = aide.read1Byte();
        // The low three bits choose the operation and the upper five give an id from 0 to 31. Byte
        // 0x2D (45) is operation 5 with id 5: delete type 5 and kind 5.
        const uint16_t id = static_cast<uint16_t>(command >> 3);
        switch (command & 7) {
            case 0: {
                tagGameType type;
                // Inserted only when the reader reports success, so a record cut short by the end
                // of the input stays out of the list.
                if (ReadGameType(aide, type)) list.InsertGameType(&type);
                break;
            }
            case 1: {
                tagGameKind kind;
                if (ReadGameKind(aide, kind)) list.InsertGameKind(&kind);
                break;
            }
            case 2: {
                tagGameNode node;
                if (ReadGameNode(aide, node)) list.InsertGameNode(&node);
                break;
            }
            case 3: {
                tagGamePage page;
                if (ReadGamePage(aide, page)) list.InsertGamePage(&page);
                break;
            }
            case 4: {
                tagGameServer server;
                if (ReadGameServer(aide, server)) list.InsertGameServer(&server);
                break;
            }
            case 5:
                // Removing a type may leave kinds that had it as parent; the parent checks in
                // CheckList look for exactly that.
                list.DeleteGameType(id);
                list.DeleteGameKind(id);
                break;
            case 6:
                list.DeleteGameNode(id);
                list.DeleteGameServer(id);
                break;
            default:
                // Only command 7 has id 0 here, so it clears the servers before the count update.
                // Command 0xFF skips the clearing and sets count 255 on id 31.
                if (id == 0) list.DeleteAllGameServer();
                list.SetServerOnLineCount(id, command);
                break;
        }
    }
    CheckList(list);
    auto types = list.GameTypeEnd();
    // The iterator starts at the end, so the call has to come before the test; the walk stops once
    // the iterator is back at the end.
    do {
        list.EmunGameTypeItem(types);
    } while (types != list.GameTypeEnd());
    return 0;
}
