/*
 * Keeps the last count reported for each room in a map behind one mutex; get() looks up without
 * inserting an entry.
 */
#include "apps/devhall/hall/OnlineCounts.h"

namespace devhall {

void COnlineCounts::set(uint16_t serverID, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts[serverID] = count;
}

uint32_t COnlineCounts::get(uint16_t serverID) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_counts.find(serverID);
    return it == m_counts.end() ? 0 : it->second;
}

}  // namespace devhall
