#pragma once
// COnlineCounts: the number of players in each room, as the room servers report it; the
// logon server answers the kind and room online counts from it.
//
// Threads: every call takes the lock; any thread.
#include <cstdint>
#include <map>
#include <mutex>

namespace devhall {

class COnlineCounts {
public:
    void set(uint16_t serverID, uint32_t count);
    // 0 for a room nobody reported.
    uint32_t get(uint16_t serverID) const;

private:
    mutable std::mutex m_mutex;
    std::map<uint16_t, uint32_t> m_counts;
};

}  // namespace devhall
