#pragma once
// Text conversions between UTF-8 (the engine and the screens), GBK (the program's own
// Chinese literals and 8-bit records) and UTF-16LE (text inside packets).
//
// The library conversions go through the C library's iconv with the encoding names
// "utf-8", "gbk" and "UTF-16LE". A conversion iconv rejects (unknown encoding, invalid,
// unconvertible or truncated input) gives back the input unchanged and reports nothing.
// UTF-16 to UTF-8 has an encoder of its own. A null text counts as empty.
// Every function is re-entrant; each allocates its result.
#include <cstddef>
#include <string>
#include <vector>

// One iconv conversion of inLen bytes into out (outLen bytes): 0 on success, -1 on failure.
int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen);

// GBK -> UTF-8.
std::string gbk_utf8(const char* text);
std::string gbk_utf8(const std::string& text);
std::string a2u(const char* text);
// UTF-8 -> GBK.
std::string utf8_gbk(const char* text);
std::string utf8_gbk(const std::string& text);
std::string u2a(const char* text);
// GBK -> UTF-16LE bytes (two per unit, no terminator).
std::string a2l(const char* text);
// UTF-16 units up to their terminating zero -> UTF-8.
std::string l2u(const unsigned short* units);
// UTF-8 -> UTF-16LE bytes (two per unit, no terminator).
std::string u2l(const char* text);

// UTF-8 -> UTF-16 units: 2 * utf8_len(text) + 1 units, the text's units first, zero after.
// Invalid UTF-8 keeps the units of the text before the first invalid sequence.
std::vector<unsigned short> utf8_ucs2(const char* text);
std::vector<unsigned short> utf8_ucs2(const std::string& text);
// UTF-16 units up to their terminating zero -> UTF-8, with the encoder below. A surrogate
// pair becomes its four-byte sequence; a lone surrogate becomes U+FFFD.
std::string ucs2_utf8(const unsigned short* units);
std::string ucs2_utf8(const std::vector<unsigned short>& units);
// One unit -> 0 to 3 UTF-8 bytes written to out (room for 3), returning the count: none for
// the zero unit, U+FFFD for a surrogate.
int ucs2_utf8_one(unsigned short unit, char* out);

// Code points of a UTF-8 text: the bytes that are not continuation bytes (10xxxxxx).
int utf8_len(const char* text);
// Byte-wise comparison over the shorter length; when equal there, the shorter text is
// smaller. Negative, 0 or positive.
int utf8_cmp(const char* a, const char* b);
// Units before the terminating zero.
int ucs2_len(const unsigned short* units);
