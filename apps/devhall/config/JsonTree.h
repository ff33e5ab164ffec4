#pragma once
// A JSON text read into a tree of rapidjson values.
//
// Built from the reader's events in place (the text's strings are decoded inside a copy of
// it) rather than by rapidjson::Document: the Document's first push onto its empty value
// stack adds an offset to a null pointer in the system's rapidjson, which the undefined
// behaviour sanitizer reports on every parse.
#include <rapidjson/document.h>

#include <string>

namespace devhall {

struct JsonTree {
    rapidjson::MemoryPoolAllocator<> allocator;
    rapidjson::Value root;
};

// False with the error ("malformed JSON at offset N: <reason>") when the text is not JSON.
bool parseJsonTree(const std::string& text, JsonTree& out, std::string& error);

}  // namespace devhall
