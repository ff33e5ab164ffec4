/*
 * Loads the whole plist into a tree and walks its root array in file order, so the first entry
 * with a matching kindID decides the key.
 */
#include "GameKeys.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

}  // namespace

int gameKeyOfKind(const std::string& gameListPath, unsigned kind) {
    std::ifstream file(gameListPath, std::ios::binary);
    if (!file) return -1;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    plist_t parsed = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    // Owns the root only: the items fetched below are borrowed from this tree and must not be
    // freed separately.
    const std::unique_ptr<void, PlistFree> list(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_ARRAY) return -1;
    const uint32_t count = plist_array_get_size(parsed);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t entry = plist_array_get_item(parsed, i);
        // An entry that is not a dictionary is passed over but still counts, so a match right
        // after one at index 1 returns 2.
        plist_t kindID = entry && plist_get_node_type(entry) == PLIST_DICT ? plist_dict_get_item(entry, "kindID") : nullptr;
        uint64_t value = 0;
        if (kindID && plist_get_node_type(kindID) == PLIST_UINT) plist_get_uint_val(kindID, &value);
        if (kindID && value == kind) return static_cast<int>(i);
    }
    return -1;
}
