// A room's ranking document from a web server: any body gives either rows or nothing, never a
// crash; rows come only from an array, one per element.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plazz/MatchInfoLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<MatchInfoLayer::RankRow> rows;
    if (MatchInfoLayer::parseRanking(text, rows) && rows.size() > size / 2) __builtin_trap();
    return 0;
}
