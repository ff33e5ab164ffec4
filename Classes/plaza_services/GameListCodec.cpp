/*
 * Converts game list records between their wire and stored forms, one field at a time through a
 * PacketAide cursor. Each reader clears the record, takes the fields in wire order and lets
 * finish() decide the result; each writer appends the same fields in the same order. Names pass
 * through readName and writeName, while the two server texts are copied as raw bytes. Reader and
 * writer of a record must change together, or the fields after the change shift.
 */
#include "plaza_services/GameListCodec.h"

#include <cstring>
#include <vector>

#include "net/TextConvert.h"

namespace {

constexpr int kNameUnits = static_cast<int>(LEN_GAME_LIST_NAME);

// A stored name field (zero-terminated within its width) as a string.
std::string fieldText(const char* field, size_t size) {
    // The scan is bounded by size, so a field filled to its last byte without a zero is still read
    // correctly.
    size_t length = 0;
    while (length < size && field[length] != '\0') ++length;
    return std::string(field, length);
}

// Takes all 32 units whatever the name's length, which keeps the cursor on the next field. Up to
// 32 units can need far more than 32 bytes in UTF-8, hence the cut in CopyUtf8Field.
void readName(PacketAide& aide, char* out) {
    const std::vector<unsigned short> units = aide.readUTF16(kNameUnits);
    CopyUtf8Field(out, LEN_GAME_LIST_NAME, ucs2_utf8(units));
}

// A UTF-8 text never has more UTF-16 units than bytes, so a name from a 32-byte field fits in the
// 32 units.
void writeName(PacketAide& aide, const char* field) {
    const std::vector<unsigned short> units = utf8_ucs2(fieldText(field, LEN_GAME_LIST_NAME));
    aide.writeUTF16(units.data(), kNameUnits);
}

// Called once after the last read instead of after each one. On failure it wipes the fields
// already filled, so a caller never sees half a record.
template <typename Record>
bool finish(const PacketAide& aide, Record& out) {
    if (!aide.failed()) return true;
    std::memset(&out, 0, sizeof(out));
    return false;
}

}  // namespace

void CopyUtf8Field(char* out, size_t size, const std::string& text) {
    if (!out || size == 0) return;
    std::memset(out, 0, size);
    // One byte is kept for the zero. Eleven 3-byte characters make 33 bytes: length starts at 31,
    // byte 31 is a continuation byte, byte 30 is a lead byte, so 30 bytes or ten characters are
    // copied. A text of exactly 32 bytes is cut too; 31 bytes fit whole.
    size_t length = text.size() < size ? text.size() : size - 1;
    // Step back over continuation bytes so that the cut falls before a lead byte.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(out, text.data(), length);
}

// Three 2-byte numbers and a 64-byte name make the 70 wire bytes.
bool ReadGameType(PacketAide& aide, tagGameType& out) {
    std::memset(&out, 0, sizeof(out));
    out.wJoinID = static_cast<uint16_t>(aide.read2Byte());
    out.wSortID = static_cast<uint16_t>(aide.read2Byte());
    out.wTypeID = static_cast<uint16_t>(aide.read2Byte());
    readName(aide, out.szTypeName);
    return finish(aide, out);
}

// The type ID comes before the join ID here, unlike in the type record. Swapping two reads of
// equal width would still return true, with the values in the wrong fields. The numbers take 5 x 2
// + 2 x 4 = 18 bytes, the two names 128, together 146.
bool ReadGameKind(PacketAide& aide, tagGameKind& out) {
    std::memset(&out, 0, sizeof(out));
    out.wTypeID = static_cast<uint16_t>(aide.read2Byte());
    out.wJoinID = static_cast<uint16_t>(aide.read2Byte());
    out.wSortID = static_cast<uint16_t>(aide.read2Byte());
    out.wKindID = static_cast<uint16_t>(aide.read2Byte());
    out.wReserved = static_cast<uint16_t>(aide.read2Byte());
    out.dwOnLineCount = aide.read4Byte();
    out.dwReserved = aide.read4Byte();
    readName(aide, out.szKindName);
    readName(aide, out.szProcessName);
    return finish(aide, out);
}

bool ReadGameNode(PacketAide& aide, tagGameNode& out) {
    std::memset(&out, 0, sizeof(out));
    out.wKindID = static_cast<uint16_t>(aide.read2Byte());
    out.wJoinID = static_cast<uint16_t>(aide.read2Byte());
    out.wSortID = static_cast<uint16_t>(aide.read2Byte());
    out.wNodeID = static_cast<uint16_t>(aide.read2Byte());
    readName(aide, out.szNodeName);
    return finish(aide, out);
}

// The page's own ID comes first, whereas a node record starts with its kind and has its own ID
// last.
bool ReadGamePage(PacketAide& aide, tagGamePage& out) {
    std::memset(&out, 0, sizeof(out));
    out.wPageID = static_cast<uint16_t>(aide.read2Byte());
    out.wKindID = static_cast<uint16_t>(aide.read2Byte());
    out.wNodeID = static_cast<uint16_t>(aide.read2Byte());
    out.wSortID = static_cast<uint16_t>(aide.read2Byte());
    out.wReserved = static_cast<uint16_t>(aide.read2Byte());
    readName(aide, out.szPageName);
    return finish(aide, out);
}

// The numbers take 25 bytes and the texts 32 + 64, together the 121 bytes of the packed record.
bool ReadGameServer(PacketAide& aide, tagGameServer& out) {
    std::memset(&out, 0, sizeof(out));
    out.wSortID = static_cast<uint16_t>(aide.read2Byte());
    out.wKindID = static_cast<uint16_t>(aide.read2Byte());
    out.wServerID = static_cast<uint16_t>(aide.read2Byte());
    out.wReserved = static_cast<uint16_t>(aide.read2Byte());
    out.wServerPort = static_cast<uint16_t>(aide.read2Byte());
    out.dwOnLineCount = aide.read4Byte();
    out.dwMinEnterScore = aide.read4Byte();
    // The cast brings back the sign: wire value 0xFFFFFFFF is read as -1.
    out.lCellScore = static_cast<int32_t>(aide.read4Byte());
    out.wReserved2 = static_cast<uint16_t>(aide.read2Byte());
    out.cbRoomClass = static_cast<uint8_t>(aide.read1Byte());
    aide.readBytes(out.szServerName, static_cast<int>(LEN_SERVER_NAME));
    aide.readBytes(out.szServerAddr, static_cast<int>(LEN_SERVER_ADDR));
    if (!finish(aide, out)) return false;
    // The texts are used as zero-terminated strings; a full field is cut by its last byte.
    out.szServerName[LEN_SERVER_NAME - 1] = '\0';
    out.szServerAddr[LEN_SERVER_ADDR - 1] = '\0';
    return true;
}

void WriteGameType(PacketAide& aide, const tagGameType& record) {
    aide.write2Byte(record.wJoinID);
    aide.write2Byte(record.wSortID);
    aide.write2Byte(record.wTypeID);
    writeName(aide, record.szTypeName);
}

void WriteGameKind(PacketAide& aide, const tagGameKind& record) {
    aide.write2Byte(record.wTypeID);
    aide.write2Byte(record.wJoinID);
    aide.write2Byte(record.wSortID);
    aide.write2Byte(record.wKindID);
    aide.write2Byte(record.wReserved);
    aide.write4Byte(record.dwOnLineCount);
    aide.write4Byte(record.dwReserved);
    writeName(aide, record.szKindName);
    writeName(aide, record.szProcessName);
}

void WriteGameNode(PacketAide& aide, const tagGameNode& record) {
    aide.write2Byte(record.wKindID);
    aide.write2Byte(record.wJoinID);
    aide.write2Byte(record.wSortID);
    aide.write2Byte(record.wNodeID);
    writeName(aide, record.szNodeName);
}

void WriteGamePage(PacketAide& aide, const tagGamePage& record) {
    aide.write2Byte(record.wPageID);
    aide.write2Byte(record.wKindID);
    aide.write2Byte(record.wNodeID);
    aide.write2Byte(record.wSortID);
    aide.write2Byte(record.wReserved);
    writeName(aide, record.szPageName);
}

// Mirrors ReadGameServer. Both texts go out at full width, including whatever bytes follow their
// zero, and without a change of encoding.
void WriteGameServer(PacketAide& aide, const tagGameServer& record) {
    aide.write2Byte(record.wSortID);
    aide.write2Byte(record.wKindID);
    aide.write2Byte(record.wServerID);
    aide.write2Byte(record.wReserved);
    aide.write2Byte(record.wServerPort);
    aide.write4Byte(record.dwOnLineCount);
    aide.write4Byte(record.dwMinEnterScore);
    aide.write4Byte(static_cast<uint32_t>(record.lCellScore));
    aide.write2Byte(record.wReserved2);
    aide.write1Byte(record.cbRoomClass);
    aide.writeBytes(record.szServerName, static_cast<int>(LEN_SERVER_NAME));
    aide.writeBytes(record.szServerAddr, static_cast<int>(LEN_SERVER_ADDR));
}
