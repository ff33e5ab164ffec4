// Arbitrary bodies through the describe-data reader and the field cursor: every item
// returned lies inside the body, the walk ends, and no read leaves the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/PacketAide.h"
#include "net/RecvPacketHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // An exactly sized copy, so that any read past the end is caught.
    std::vector<uint8_t> body(data, data + size);
    const uint8_t* begin = body.data();
    const int length = static_cast<int>(size);

    // The fixed record before the describe data: its length comes from the first byte.
    const int offset = size > 0 ? body[0] % 48 : 0;
    CRecvPacketHelper helper(begin, length, offset);
    tagDataDescribe item{};
    unsigned checksum = 0;
    int items = 0;
    for (;;) {
        const void* itemData = helper.GetData(item);
        if (item.wDataDescribe == 0) break;
        if (itemData != nullptr) {
            const auto* p = static_cast<const uint8_t*>(itemData);
            if (p < begin + offset || p + item.wDataSize > begin + size) abort();
            for (unsigned i = 0; i < item.wDataSize; ++i) checksum += p[i];
        } else if (item.wDataSize != 0) {
            abort();
        }
        if (++items > length) abort();  // every item takes at least 4 bytes
    }

    // The same body read as a record of mixed fields chosen by its own bytes.
    PacketAide reader(static_cast<const void*>(begin), length);
    for (int step = 0; step < 64 && !reader.failed(); ++step) {
        switch (reader.read1Byte() % 8) {
        case 0: checksum += reader.read2Byte(); break;
        case 1: checksum += reader.read4Byte(); break;
        case 2: checksum += static_cast<unsigned>(reader.read8Byte()); break;
        case 3: checksum += reader.readUTF16(static_cast<int>(reader.read1Byte()) - 8).back(); break;
        case 4: checksum += static_cast<unsigned>(reader.readString(reader.read1Byte()).size()); break;
        case 5: checksum += reader.readTrailingUTF16().back(); break;
        case 6: reader.skip(static_cast<int>(reader.read1Byte()) - 4); break;
        default: {
            unsigned short units[33];
            reader.readUTF16(units, reader.read1Byte() % 33);
            checksum += units[0];
        }
        }
        if (reader.offset() < 0 || reader.offset() > length) abort();
    }
    return checksum == 0xFFFFFFFFu ? 1 : 0;
}
