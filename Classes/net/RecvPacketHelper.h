#pragma once
// Describe data: the optional items that follow some fixed records at the end of a body.
// Each item is a 2-byte size S and a 2-byte type T (little-endian), then S bytes of data;
// the sequence ends at the end of the body or at an item of type 0.
//
// CRecvPacketHelper walks the items of one body. GetData never reads outside the bytes it
// was given: a truncated item (header or data) ends the walk with type 0. Readers loop
//   for (;;) { const void* data = helper.GetData(item); if (item.wDataDescribe == 0) break; ... }
// Not thread-safe; one reader per body.
#include <cstdint>

#pragma pack(push, 1)
struct tagDataDescribe {
    uint16_t wDataSize;      // bytes of item data after this header
    uint16_t wDataDescribe;  // item type; 0 ends the sequence
};
#pragma pack(pop)
static_assert(sizeof(tagDataDescribe) == 4, "describe header is 4 bytes on the wire");

class CRecvPacketHelper {
public:
    // Over `size` bytes at `buffer` (the part of a body after its fixed record).
    CRecvPacketHelper(const void* buffer, int size);
    // Over the part of a body of `bodySize` bytes that starts at `offset`.
    CRecvPacketHelper(const void* body, int bodySize, int offset);

    // The next item's data (null when its size is 0) with its header in item; null with
    // size and type 0 at the end or at a truncated item.
    const void* GetData(tagDataDescribe& item);

private:
    uint16_t m_wPosition = 0;
    uint16_t m_wTotal = 0;
    const unsigned char* m_pBuffer;
};
