/*
 * Collects received bytes in one growing vector; any change may move them, so a pointer from
 * getRawData must be fetched again afterwards.
 */
#include "util/Response.h"

void Response::addRawData(const void* bytes, size_t n) {
    if (bytes == nullptr || n == 0) return;
    const char* begin = static_cast<const char*>(bytes);
    m_data.insert(m_data.end(), begin, begin + n);
}

void Response::setRawData(const void* bytes, size_t n) {
    if (bytes == nullptr || n == 0) return;
    const char* begin = static_cast<const char*>(bytes);
    m_data.assign(begin, begin + n);
}

void Response::clearRawData() {
    m_data.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    m_data.shrink_to_fit();
}
