/*
 * Walks a run of items, each a 4-byte header plus data, by moving a 16-bit position one whole item
 * per call. The constructors turn a null buffer or a bad offset into an empty range, so GetData
 * needs only its two bounds checks.
 */
#include "net/RecvPacketHelper.h"

namespace {

uint16_t clampedSize(const void* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    return static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
}

}  // namespace

CRecvPacketHelper::CRecvPacketHelper(const void* buffer, int size)
    : m_wTotal(clampedSize(buffer, size)), m_pBuffer(static_cast<const unsigned char*>(buffer)) {}

CRecvPacketHelper::CRecvPacketHelper(const void* body, int bodySize, int offset)
    : CRecvPacketHelper(body != nullptr && offset >= 0 && offset <= bodySize
                            ? static_cast<const unsigned char*>(body) + offset
                            : nullptr,
                        bodySize - offset) {}

const void* CRecvPacketHelper::GetData(tagDataDescribe& item) {
    item.wDataSize = 0;
    item.wDataDescribe = 0;
    const int position = m_wPosition;
    const int total = m_wTotal;
    if (position + static_cast<int>(sizeof(tagDataDescribe)) > total) return nullptr;

    const unsigned char* header = m_pBuffer + position;
    const uint16_t size = static_cast<uint16_t>(header[0] | header[1] << 8);
    const uint16_t type = static_cast<uint16_t>(header[2] | header[3] << 8);
    // With 10 bytes in total, a first item of size 3 ends at 7; the next header would need 11, so
    // that call reports type 0 and the position stays put.
    const int end = position + static_cast<int>(sizeof(tagDataDescribe)) + size;
    if (end > total) return nullptr;

    item.wDataSize = size;
    item.wDataDescribe = type;
    m_wPosition = static_cast<uint16_t>(end);
    return size > 0 ? header + sizeof(tagDataDescribe) : nullptr;
}
