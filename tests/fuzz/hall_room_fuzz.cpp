// A room of the hall (CRoom, its tables and the test table game) fed arbitrary commands from
// two connections.
//
// Input: byte 0 = the room (index into the configuration's rooms), byte 1 = settings
// (bit 0: turn time 0, else a turn never runs out; bit 1: the room closes before the
// connections go), then steps. A step is one control byte:
// bit 0 = connection 0 or 1; bit 1 set: that connection goes (onClose) and a new one comes
// in its place; else a command follows as main (2 bytes), sub (2), body size (2, cut to
// what is left and to 1023) and the body, handed to CRoom::onCommand in a heap buffer of
// exactly its size. The room runs over the repository's configuration, a fresh in-memory
// store with the demo accounts, bots without delay and its scheduler's own thread; after
// every step the scheduler is drained a few rounds so that bots and timers move as they
// would. Connections only record; a refused command or a close the room asks for ends the
// connection as the packet server would (onClose, then a new connection).
//
// Checked after every step: every chair's user is in the room and sits there, every seated
// demo player sits in its chair, and in rooms that keep scores the score the room shows a
// demo player is its stored score. After the input, with every connection gone, the room
// is empty (no player, no bot).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/net/ServerPacketCodec.h"
#include "apps/devhall/room/Room.h"
#include "apps/devhall/room/RoomScheduler.h"
#include "apps/devhall/room/RoomTable.h"
#include "engine/base/Log.h"

namespace {

using devhall::CRoom;
using devhall::CRoomScheduler;
using devhall::HallContext;

// Sends come from the fuzz thread and from the scheduler's thread.
class RecordingConnection : public devhall::IConnection {
public:
    explicit RecordingConnection(int id) : m_nId(id) {}

    bool send(int main, int sub, const void* data, int size) override {
        // An answer that cannot go out would be lost without a word: a fault of the room.
        if (size < 0 || size > devhall::CServerPacketCodec::kMaxBody || (size > 0 && data == nullptr)) __builtin_trap();
        (void)main;
        (void)sub;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bClosed) return false;
        // Read every byte, as the packet server copies it.
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_nChecksum += size > 0 ? bytes[0] + bytes[size - 1] : 0;
        ++m_nSent;
        return true;
    }
    void close() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
    }
    int id() const override { return m_nId; }
    bool closed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bClosed;
    }

private:
    int m_nId;
    std::mutex m_mutex;
    bool m_bClosed = false;
    int m_nSent = 0;
    unsigned m_nChecksum = 0;
};

constexpr uint32_t kDemoUsers[] = {1001, 1002, 1003};
constexpr int kNever = 1000 * 1000 * 1000;

HallContext& context() {
    static HallContext* shared = [] {
        auto* made = new HallContext;
        made->options.configPath = PLAZA_DEVHALL_CONFIG;
        made->options.databasePath = ":memory:";
        made->options.fastPasswordHash = true;
        made->options.throttle.first = std::chrono::milliseconds(0);  // answers never held back
        std::string error;
        if (!made->prepare(error) || made->config.rooms.empty()) {
            std::fprintf(stderr, "hall context: %s\n", error.c_str());
            std::abort();
        }
        return made;
    }();
    return *shared;
}

void reopenStore(HallContext& hall) {
    hall.store.close();
    devhall::CHallStore::Options options;
    options.path = ":memory:";
    options.limits = devhall::PasswordHashLimits::Minimum;
    options.demoAccounts = hall.config.demoAccounts;
    std::string error;
    if (!hall.store.open(options, error)) {
        std::fprintf(stderr, "store: %s\n", error.c_str());
        std::abort();
    }
}

// Lets the scheduler run what is due now, and what that schedules, a few rounds deep.
void drain(CRoomScheduler& scheduler, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
        if (scheduler.schedule(0, [&] {
                std::lock_guard<std::mutex> lock(mutex);
                ran = true;
                done.notify_one();
            }) == 0) {
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return ran; });
    }
}

void checkRoom(CRoom& room, HallContext& hall) {
    std::lock_guard<std::mutex> lock(room.mutex());
    for (uint16_t t = 0; t < room.shape().tableCount; ++t) {
        devhall::CRoomTable* table = room.table(t);
        if (!table) __builtin_trap();
        for (uint16_t chair = 0; chair < table->getChairCount(); ++chair) {
            const uint32_t id = table->userAt(chair);
            if (id == 0) continue;
            const devhall::RoomUser* user = room.findUser(id);
            if (!user || user->tableID != t || user->chairID != chair) __builtin_trap();
        }
    }
    for (const uint32_t id : kDemoUsers) {
        const devhall::RoomUser* user = room.findUser(id);
        if (!user) continue;
        if (user->tableID != INVALID_TABLE) {
            devhall::CRoomTable* table = room.table(user->tableID);
            if (!table || table->userAt(user->chairID) != id) __builtin_trap();
        }
        if (!room.isTrial()) {
            devhall::StoreUser stored;
            if (!hall.store.findUser(id, stored) || stored.score != user->score) __builtin_trap();
        }
    }
}

struct Seat {
    std::unique_ptr<RecordingConnection> connection;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    if (size < 2) return 0;
    HallContext& hall = context();
    reopenStore(hall);
    const devhall::HallRoom& config = hall.config.rooms[data[0] % hall.config.rooms.size()];
    const uint8_t flags = data[1];
    devhall::RoomSettings settings;
    settings.botDelayMs = 0;
    settings.turnTimeoutMs = (flags & 1) ? 0 : kNever;
    // A logon time of 0 would race the first command: a connection never runs out of it.
    settings.logonTimeoutMs = kNever;
    settings.seed = 1 + data[0];

    CRoomScheduler scheduler;
    scheduler.start();
    {
        CRoom room(hall, config, scheduler, settings);
        int nextId = 1;
        Seat seats[2];
        auto openSeat = [&](Seat& seat) {
            seat.connection = std::make_unique<RecordingConnection>(nextId++);
            room.onOpen(*seat.connection);
        };
        auto closeSeat = [&](Seat& seat) {
            room.onClose(*seat.connection);
            seat.connection.reset();
        };
        openSeat(seats[0]);
        openSeat(seats[1]);

        size_t at = 2;
        while (at < size) {
            const uint8_t control = data[at++];
            Seat& seat = seats[control & 1];
            bool ends = (control & 2) != 0;
            if (!ends) {
                if (at + 6 > size) break;
                const int main = data[at] | data[at + 1] << 8;
                const int sub = data[at + 2] | data[at + 3] << 8;
                size_t length = static_cast<size_t>(data[at + 4] | data[at + 5] << 8);
                at += 6;
                length = std::min<size_t>({length, size - at, 1023});
                std::unique_ptr<uint8_t[]> body(new uint8_t[length]);
                if (length) std::memcpy(body.get(), data + at, length);
                at += length;
                ends = !room.onCommand(*seat.connection, main, sub, body.get(), static_cast<int>(length));
                // A logon is answered from the password workers: wait for it (bounded).
                for (int i = 0; i < 2000 && room.checkingCount() > 0; ++i) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                if (room.checkingCount() > 0) __builtin_trap();
            }
            drain(scheduler, 4);
            for (Seat& each : seats) {
                if (&each == &seat ? ends || each.connection->closed() : each.connection->closed()) {
                    closeSeat(each);
                    openSeat(each);
                }
            }
            checkRoom(room, hall);
        }

        if (flags & 2) {
            room.closeRoom();
            drain(scheduler, 2);
            checkRoom(room, hall);
        }
        closeSeat(seats[0]);
        closeSeat(seats[1]);
        drain(scheduler, 4);
        // A player dropped in the middle of a round stays, offline, until the round ends:
        // closing the room ends every round, and then nobody may be left.
        room.closeRoom();
        drain(scheduler, 4);
        if (room.playerCount() != 0 || room.userCount() != 0) __builtin_trap();
        scheduler.stop();
    }
    return 0;
}
