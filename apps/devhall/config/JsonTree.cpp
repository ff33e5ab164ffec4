/*
 * Builds a tree of JSON values from the reader's events on a stack. A closed container replaces
 * its members there, so a complete document leaves exactly one value, which done() hands to the
 * caller. Nodes and strings come from the output tree's own allocator and so remain valid after
 * the parse buffer is gone.
 */
#include "apps/devhall/config/JsonTree.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <vector>

namespace devhall {

namespace {

using Value = rapidjson::Value;

// Reader events into values: scalars and keys are pushed, a closed array or object takes
// its members off the top.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    explicit TreeBuilder(rapidjson::MemoryPoolAllocator<>& allocator) : m_allocator(allocator) {}

    bool Null() { return push(Value()); }
    bool Bool(bool b) { return push(Value(b)); }
    bool Int(int i) { return push(Value(i)); }
    bool Uint(unsigned u) { return push(Value(u)); }
    bool Int64(int64_t i) { return push(Value(i)); }
    bool Uint64(uint64_t u) { return push(Value(u)); }
    bool Double(double d) { return push(Value(d)); }
    // The text is copied because it lies in the parse buffer, which is freed when parseJsonTree()
    // returns.
    bool String(const char* text, rapidjson::SizeType length, bool) { return push(Value(text, length, m_allocator)); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    // No start marker is needed, since the end event brings the number of members.
    bool StartObject() { return true; }
    bool StartArray() { return true; }

    bool EndObject(rapidjson::SizeType members) {
        if (m_stack.size() < 2 * static_cast<size_t>(members)) return false;
        // Each member takes two slots, key then value. For {"a":1,"b":[2,3]} the stack holds a, 1,
        // b, 2, 3; EndArray(2) folds the last two into one, and EndObject(2) then takes the four
        // left.
        const size_t first = m_stack.size() - 2 * static_cast<size_t>(members);
        Value object(rapidjson::kObjectType);
        for (size_t i = first; i < m_stack.size(); i += 2) object.AddMember(m_stack[i], m_stack[i + 1], m_allocator);
        // Adding moved the values out and left nulls behind; these slots are dropped before the
        // container is pushed.
        m_stack.resize(first);
        return push(std::move(object));
    }

    bool EndArray(rapidjson::SizeType elements) {
        if (m_stack.size() < elements) return false;
        const size_t first = m_stack.size() - elements;
        Value array(rapidjson::kArrayType);
        array.Reserve(elements, m_allocator);
        for (size_t i = first; i < m_stack.size(); ++i) array.PushBack(m_stack[i], m_allocator);
        m_stack.resize(first);
        return push(std::move(array));
    }

    bool done(Value& root) {
        if (m_stack.size() != 1) return false;
        root = m_stack.back();  // moves
        return true;
    }

private:
    bool push(Value&& value) {
        m_stack.push_back(std::move(value));
        return true;
    }

    rapidjson::MemoryPoolAllocator<>& m_allocator;
    std::vector<Value> m_stack;
};

}  // namespace

bool parseJsonTree(const std::string& text, JsonTree& out, std::string& error) {
    std::vector<char> buffer(text.begin(), text.end());
    // The in-situ stream reads up to a NUL and writes decoded strings over its input, so it needs
    // a terminated, writable copy.
    buffer.push_back('\0');
    rapidjson::InsituStringStream stream(buffer.data());
    TreeBuilder builder(out.allocator);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
    if (result.IsError() || !builder.done(out.root)) {
        // If the builder refuses after a parse without error, the reader has no code to give, so
        // the termination code stands in.
        const auto code = result.IsError() ? result.Code() : rapidjson::kParseErrorTermination;
        error = std::string("malformed JSON at offset ") + std::to_string(result.Offset()) + ": " +
                rapidjson::GetParseError_En(code);
        return false;
    }
    return true;
}

}  // namespace devhall
