// The IP location file: any bytes as the database, looked up at addresses taken from the input
// and at the range edges. No input may crash, loop or read outside the bytes; every answer is
// two zero-terminated texts inside the result.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "util/IPSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint32_t> numbers = {0u, 1u, 0x7F000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    // The last bytes choose more addresses, so the search reaches every entry.
    for (size_t at = size >= 16 ? size - 16 : size; at + 4 <= size; at += 4) numbers.push_back(IPSearch::getInt32(data + at, 4));
    IPSearch search;
    search.load(std::vector<uint8_t>(data, data + size));
    for (uint32_t number : numbers) {
        const IPSearch::Result& result = search.lookup(number);
        assert(std::memchr(result.data(), 0, IPSearch::kTextSize) != nullptr);
        assert(std::memchr(result.data() + IPSearch::kTextSize, 0, IPSearch::kTextSize) != nullptr);
        (void)result;
    }
    return 0;
}
