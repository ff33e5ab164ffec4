#pragma once
// UTF-8 code points of texts the widgets show and edit. A byte that does not start a valid
// sequence counts as one code point of its own.
#include <cstddef>
#include <string>

namespace plat {

// Length of the UTF-8 sequence starting at text[i] (i < size), or 0 when it is not valid.
size_t utf8SequenceLength(const std::string& text, size_t i);
// Byte length of the first `count` code points (the whole text when it has fewer).
size_t utf8PrefixBytes(const std::string& text, size_t count);
// The text without its last code point ("" stays "").
std::string utf8DropLast(const std::string& text);

}  // namespace plat
