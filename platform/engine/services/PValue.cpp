/*
 * Converts property lists to and from PValue trees through libplist, and reads values with lenient
 * conversions. parse lets the library build a node tree, which fromNode copies recursively into
 * PValues; toXml goes the other way through toNode. The library's tree is held by a PlistPtr in
 * both directions, so it is freed on every return. The const accessors do not fail on a wrong
 * type: they return the caller's fallback or a shared empty value.
 */
#include "engine/services/PValue.h"

#include <plist/plist.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace plat {
namespace {

// Plist dates count from 2001-01-01 UTC.
constexpr double kPlistEpoch = 978307200.0;
// Deeper nesting than any resource file has; refused rather than risking the stack.
constexpr int kMaxDepth = 128;

// One shared None, so the index operators can return a reference even for a miss and lookups can
// be chained: v["a"]["b"] is None when "a" is absent.
const PValue& noneValue() {
    static const PValue none;
    return none;
}

// Frees the whole tree below the node, so only a root may be held this way; children belong to
// their container.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies one node and everything below it. `out` is written only on success, and one refused
// descendant fails the whole conversion. The root has depth 0, so a node at depth 129 is refused.
bool fromNode(plist_t node, int depth, PValue& out) {
    if (!node || depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            out = PValue(value != 0);
            return true;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            out = PValue(static_cast<int64_t>(value));  // negative integers come back in two's complement
            return true;
        }
        // Becomes a plain Int, so the distinction from an ordinary integer is not kept.
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            out = PValue(static_cast<int64_t>(value));
            return true;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            out = PValue(value);
            return true;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            // Points into the node and must not be freed, unlike the key and data buffers below,
            // which are copies the caller owns.
            const char* value = plist_get_string_ptr(node, &length);
            out = PValue(value ? std::string(value, length) : std::string());
            return true;
        }
        case PLIST_KEY: {
            char* value = nullptr;
            plist_get_key_val(node, &value);
            out = PValue(std::string(value ? value : ""));
            std::free(value);
            return true;
        }
        case PLIST_DATA: {
            char* value = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &value, &length);
            PValue::Data data;
            if (value) data.assign(reinterpret_cast<uint8_t*>(value), reinterpret_cast<uint8_t*>(value) + length);
            std::free(value);
            out = PValue(std::move(data));
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Moves the date to seconds since 1970: sec = 86400 with usec = 500000 gives
            // 978393600.5.
            out = PValue(PValue::Date{kPlistEpoch + sec + usec / 1e6});
            return true;
        }
        case PLIST_ARRAY: {
            PValue::Array array;
            const uint32_t count = plist_array_get_size(node);
            array.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                PValue item;
                if (!fromNode(plist_array_get_item(node, i), depth + 1, item)) return false;
                array.push_back(std::move(item));
            }
            out = PValue(std::move(array));
            return true;
        }
        case PLIST_DICT: {
            PValue::Dict dict;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            bool ok = true;
            while (iter) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                // The library signals the end of the dictionary with a null key and value. The key
                // is a copy to free; the value still belongs to the dictionary.
                if (!key || !value) {
                    std::free(key);
                    break;
                }
                PValue item;
                // Failure is only noted here, so that the key and the iterator are freed before
                // the function returns.
                if (!fromNode(value, depth + 1, item)) ok = false;
                if (ok) dict[key] = std::move(item);
                std::free(key);
                if (!ok) break;
            }
            std::free(iter);
            if (!ok) return false;
            out = PValue(std::move(dict));
            return true;
        }
        // A node kind without a counterpart above fails the entire parse instead of being dropped
        // silently.
        default:
            return false;
    }
}

// Builds a new node tree that the caller owns. Appending or setting a child hands it to its
// container, so only the root needs freeing.
plist_t toNode(const PValue& value) {
    switch (value.type()) {
        // None is written as an empty dictionary, so it reads back as a Dict, not as None.
        case PValue::Type::None: return plist_new_dict();
        case PValue::Type::Bool: return plist_new_bool(value.asBool() ? 1 : 0);
        case PValue::Type::Int: return plist_new_uint(static_cast<uint64_t>(value.asInt()));
        case PValue::Type::Real: return plist_new_real(value.asReal());
        case PValue::Type::String: return plist_new_string(value.asString().c_str());
        case PValue::Type::Data: {
            const PValue::Data& data = value.asData();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        case PValue::Type::Date: {
            const double since = value.asReal() - kPlistEpoch;
            // floor keeps the microseconds non-negative for dates before 2001: -0.25 splits into
            // -1 second and 750000 microseconds.
            const double whole = std::floor(since);
            return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>((since - whole) * 1e6));
        }
        case PValue::Type::Array: {
            plist_t array = plist_new_array();
            for (const PValue& item : value.asArray()) plist_array_append_item(array, toNode(item));
            return array;
        }
        case PValue::Type::Dict: {
            plist_t dict = plist_new_dict();
            for (const auto& entry : value.asDict()) plist_dict_set_item(dict, entry.first.c_str(), toNode(entry.second));
            return dict;
        }
    }
    return plist_new_dict();
}

// Accepts a leading decimal number and ignores what follows: "12px" gives 12, while "px" fails.
// `out` keeps its value on failure.
bool parseInt(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    // strtoll sets errno only on error, so an ERANGE left by an earlier call would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return false;
    out = value;
    return true;
}

// Like parseInt, takes the longest numeric start: "2.5x" gives 2.5.
bool parseReal(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return false;
    out = value;
    return true;
}

}  // namespace

// Scalars are turned into text; None, Data, Date and the containers give the fallback.
std::string PValue::asString(const std::string& fallback) const {
    switch (type()) {
        case Type::String: return std::get<std::string>(m_value);
        case Type::Int: return std::to_string(std::get<int64_t>(m_value));
        case Type::Real: {
            char buffer[64];
            // %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06".
            std::snprintf(buffer, sizeof buffer, "%g", std::get<double>(m_value));
            return buffer;
        }
        case Type::Bool: return std::get<bool>(m_value) ? "true" : "false";
        default: return fallback;
    }
}

int64_t PValue::asInt(int64_t fallback) const {
    switch (type()) {
        case Type::Int: return std::get<int64_t>(m_value);
        case Type::Bool: return std::get<bool>(m_value) ? 1 : 0;
        case Type::Real: {
            const double v = std::get<double>(m_value);
            // Converting a double outside the int64_t range is undefined. The limits lie just
            // inside it, and the negated test also catches NaN. Accepted values are cut toward
            // zero: -2.7 gives -2.
            if (!(v > -9.2e18 && v < 9.2e18)) return fallback;
            return static_cast<int64_t>(v);
        }
        case Type::String: {
            int64_t v = 0;
            return parseInt(std::get<std::string>(m_value), v) ? v : fallback;
        }
        default: return fallback;
    }
}

double PValue::asReal(double fallback) const {
    switch (type()) {
        case Type::Real: return std::get<double>(m_value);
        case Type::Int: return static_cast<double>(std::get<int64_t>(m_value));
        case Type::Bool: return std::get<bool>(m_value) ? 1 : 0;
        // Seconds since 1970, the same scale fromNode stores; toNode relies on this when it writes
        // a date.
        case Type::Date: return std::get<Date>(m_value).seconds;
        case Type::String: {
            double v = 0;
            return parseReal(std::get<std::string>(m_value), v) ? v : fallback;
        }
        default: return fallback;
    }
}

bool PValue::asBool(bool fallback) const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(m_value);
        case Type::Int: return std::get<int64_t>(m_value) != 0;
        case Type::Real: return std::get<double>(m_value) != 0;
        case Type::String: {
            const std::string& s = std::get<std::string>(m_value);
            // The words are matched exactly, case included, and other text is tried as an integer:
            // "2" is true, "0" is false, "maybe" gives the fallback.
            if (s == "true" || s == "YES" || s == "yes") return true;
            if (s == "false" || s == "NO" || s == "no") return false;
            int64_t v = 0;
            return parseInt(s, v) ? v != 0 : fallback;
        }
        default: return fallback;
    }
}

const PValue::Data& PValue::asData() const {
    // Static, so the reference returned for a wrong type stays valid; asArray and asDict do the
    // same.
    static const Data empty;
    return type() == Type::Data ? std::get<Data>(m_value) : empty;
}

const PValue::Array& PValue::asArray() const {
    static const Array empty;
    return type() == Type::Array ? std::get<Array>(m_value) : empty;
}

const PValue::Dict& PValue::asDict() const {
    static const Dict empty;
    return type() == Type::Dict ? std::get<Dict>(m_value) : empty;
}

PValue::Array& PValue::array() {
    // A value of another type is replaced by an empty array and its old content is lost, so a None
    // can be filled directly. dict() works likewise.
    if (type() != Type::Array) m_value = Array();
    return std::get<Array>(m_value);
}

PValue::Dict& PValue::dict() {
    if (type() != Type::Dict) m_value = Dict();
    return std::get<Dict>(m_value);
}

// Unlike std::map's operator[], a missing key is not inserted. The reference points into the tree
// and lasts only while that entry does.
const PValue& PValue::operator[](const std::string& key) const {
    if (type() != Type::Dict) return noneValue();
    const Dict& d = std::get<Dict>(m_value);
    auto it = d.find(key);
    return it == d.end() ? noneValue() : it->second;
}

const PValue& PValue::operator[](size_t index) const {
    if (type() != Type::Array) return noneValue();
    const Array& a = std::get<Array>(m_value);
    return index < a.size() ? a[index] : noneValue();
}

bool PValue::has(const std::string& key) const { return type() == Type::Dict && std::get<Dict>(m_value).count(key) > 0; }

// Counts the entries of containers only; a String or Data has size 0 whatever its length.
size_t PValue::size() const {
    if (type() == Type::Dict) return std::get<Dict>(m_value).size();
    if (type() == Type::Array) return std::get<Array>(m_value).size();
    return 0;
}

PValue PValue::parse(const uint8_t* bytes, size_t size) {
    // libplist takes a 32-bit length, so larger input is refused before the casts below could
    // shorten it. Every failure returns None, whereas a valid empty dictionary returns a Dict, so
    // the type tells them apart.
    if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max()) return PValue();
    const char* text = reinterpret_cast<const char*>(bytes);
    // A NUL byte has no place in an XML document, and the library's text reads stop the
    // program on one: refuse such input here.
    if (!plist_is_binary(text, static_cast<uint32_t>(size)) && std::memchr(text, 0, size) != nullptr) {
        return PValue();
    }
    plist_t root = nullptr;
    // The library recognises the plist format itself. Failure shows as a root that is still null,
    // which is tested below.
    plist_from_memory(reinterpret_cast<const char*>(bytes), static_cast<uint32_t>(size), &root);
    PlistPtr owner(root);
    PValue out;
    if (!root || !fromNode(root, 0, out)) return PValue();
    return out;
}

std::string PValue::toXml() const {
    PlistPtr root(toNode(*this));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    // Built from pointer and length, and empty when the library produced no buffer. The buffer is
    // the caller's to free once copied.
    std::string out(xml ? xml : "", xml ? length : 0);
    std::free(xml);
    return out;
}

}  // namespace plat
