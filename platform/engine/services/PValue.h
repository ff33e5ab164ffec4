#pragma once
// A property-list value: dictionary, array, string, integer, real, boolean, data or date,
// read from XML or binary plists (libplist) and written as XML. Any thread; values are plain.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace plat {

class PValue {
public:
    enum class Type { None, Bool, Int, Real, String, Data, Date, Array, Dict };
    using Array = std::vector<PValue>;
    using Dict = std::map<std::string, PValue>;
    using Data = std::vector<uint8_t>;
    // A date is kept as seconds since 1970-01-01 UTC.
    struct Date {
        double seconds = 0;
        bool operator==(const Date& o) const { return seconds == o.seconds; }
    };

    PValue() = default;
    PValue(bool v) : m_value(v) {}
    PValue(int v) : m_value(static_cast<int64_t>(v)) {}
    PValue(int64_t v) : m_value(v) {}
    PValue(double v) : m_value(v) {}
    PValue(const char* v) : m_value(std::string(v ? v : "")) {}
    PValue(std::string v) : m_value(std::move(v)) {}
    PValue(Data v) : m_value(std::move(v)) {}
    PValue(Date v) : m_value(v) {}
    PValue(Array v) : m_value(std::move(v)) {}
    PValue(Dict v) : m_value(std::move(v)) {}

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNone() const { return type() == Type::None; }
    bool isDict() const { return type() == Type::Dict; }
    bool isArray() const { return type() == Type::Array; }
    bool isString() const { return type() == Type::String; }

    // Lenient reads: numbers and booleans convert between each other and from their text
    // forms ("12", "1.5", "true"); anything else gives the fallback.
    std::string asString(const std::string& fallback = "") const;
    int64_t asInt(int64_t fallback = 0) const;
    double asReal(double fallback = 0) const;
    bool asBool(bool fallback = false) const;
    const Data& asData() const;

    // Empty containers for values of another type.
    const Array& asArray() const;
    const Dict& asDict() const;
    Array& array();  // turns the value into an array when it is not one
    Dict& dict();    // turns the value into a dictionary when it is not one

    // Dictionary member / array element; a None value when missing.
    const PValue& operator[](const std::string& key) const;
    const PValue& operator[](size_t index) const;
    bool has(const std::string& key) const;
    size_t size() const;  // members of a dictionary or array, else 0

    bool operator==(const PValue& o) const { return m_value == o.m_value; }
    bool operator!=(const PValue& o) const { return !(*this == o); }

    // Parses an XML or binary plist; None when the bytes are not a plist.
    static PValue parse(const uint8_t* bytes, size_t size);
    static PValue parse(const std::vector<uint8_t>& bytes) { return parse(bytes.data(), bytes.size()); }
    // XML plist text of the value (a None value writes an empty dictionary).
    std::string toXml() const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dict> m_value;
};

}  // namespace plat
