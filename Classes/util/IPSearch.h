#pragma once
// IPSearch: the reader of the IP location database "vm_direction/qqwry.dat" (little-endian):
//   header   first index offset u32, last index offset u32
//   index    7-byte entries from the first to the last offset: start address u32, record u24
//   record   end address u32, then the place data in one of three forms by its first byte:
//            1 + u24  the place data lies there (there: 2 + u24 redirects the country text,
//                     the area data 4 bytes later; otherwise country text in place, area after)
//            2 + u24  the country text lies there; the area data at record + 8
//            other    country text in place, the area data after its zero
//   area     1 or 2 + u24: the area text lies there; otherwise in place
// Texts are GBK and zero-terminated; each result field keeps at most 255 bytes.
//
// Every read is checked against the file size: an offset outside the file, or a text without
// its zero inside the file, makes the whole record unreadable, which answers as "not found"
// (both texts empty). Redirections are followed a fixed number of steps, never in a loop.
//
// One reader per lookup, on any thread; the file is read whole by init and freed with the reader.
// pfGetLocation reads the deployment settings: main loop thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IPSearch {
public:
    static constexpr const char* kDatabaseName = "vm_direction/qqwry.dat";
    static constexpr size_t kTextSize = 256;
    static constexpr size_t kResultSize = 2 * kTextSize;
    static constexpr size_t kIndexEntrySize = 7;
    using Result = std::array<char, kResultSize>;  // country text, then area text

    // Reads the file through the engine's file access; false when missing or without header.
    bool init(const std::string& path);
    // Takes the bytes of a database file (as init does after reading it).
    bool load(std::vector<uint8_t> bytes);

    // The texts of an address given as the received unsigned 32-bit (lowest byte = first octet):
    // loads kDatabaseName and looks it up. Both texts empty when the file or the address is missing.
    const Result& GetLocation(unsigned long ip);
    // The texts of a search number in the loaded file.
    const Result& lookup(uint32_t number);

    const char* country() const { return m_result.data(); }
    const char* area() const { return m_result.data() + kTextSize; }

    // Dotted decimal text -> first octet * 2^24 + ... + fourth; 0 for malformed text.
    static uint32_t IpToLong(const char* text);
    // Record offset of the range that holds the number; 0 when not found.
    uint32_t getOffsetOfIp(uint32_t number) const;
    // Fills the result from the record at offset; false (both texts empty) when unreadable.
    bool getIPLocation(uint32_t offset);
    // Little-endian number of n <= 4 bytes.
    static uint32_t getInt32(const uint8_t* bytes, int n);

private:
    // Area data at offset into out (kTextSize bytes); false when unreadable.
    bool readArea(uint32_t offset, char* out) const;
    // The zero-terminated text at offset into out, cut to kTextSize - 1 bytes; length gets
    // its whole length in the file.
    bool readString(uint32_t offset, char* out, uint32_t* length = nullptr) const;
    // Start address of index entry `index` and its record offset; false outside the file.
    bool getIpFromIndex(uint32_t index, uint32_t* start, uint32_t* recordOffset) const;
    // End address stored at the record; false outside the file.
    bool getIpFromRecord(uint32_t offset, uint32_t* end) const;
    // n bytes at offset as a number; false when they are not all inside the file.
    bool readNumber(uint64_t offset, int n, uint32_t* out) const;
    void clearResult() { m_result.fill('\0'); }

    std::vector<uint8_t> m_data;
    Result m_result{};
    uint32_t m_firstIndex = 0;
    uint32_t m_lastIndex = 0;
};

// The place name (UTF-8) to show for a received address: the database's area text, else its
// country text; the fallback province of ip mod 22 when that is empty, the deployment's
// unknown-area marker or starts with the byte 0xFF. Texts longer than 19 bytes are cut at a
// character boundary, as the seat labels hold short names.
std::string pfGetLocation(unsigned int ip);
// The fallback province (GBK) of index ip mod 22.
const char* pfFallbackProvince(unsigned int ip);
