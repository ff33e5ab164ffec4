#pragma once
// Small helpers of the logon server missions for fixed 8-bit text fields: reading a field
// that may lack its terminator, copying into a field cut to fit, and the digest of a field.
// Plain functions, any thread.
#include <cstddef>
#include <cstring>
#include <string>

#include "util/MD5Encrypt.h"

// The text of a field of `size` bytes: up to its first zero, or the whole field.
inline std::string GPFieldText(const char* field, size_t size) {
    if (field == nullptr) return std::string();
    const void* end = std::memchr(field, 0, size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

// Copies text into a field of `size` bytes: at most size - 1 bytes, zeros after.
inline void GPCopyText(char* field, size_t size, const std::string& text) {
    if (size == 0) return;
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, size - length);
}

// As GPCopyText, but a UTF-8 text is cut before a character that does not fit whole.
inline void GPCopyUtf8(char* field, size_t size, const std::string& text) {
    if (size == 0) return;
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    GPCopyText(field, size, text.substr(0, length));
}

// The digest text (33 bytes) of the text held in a field of `size` bytes.
inline void GPDigestField(const char* field, size_t size, char out[CMD5Encrypt::kDigestTextSize]) {
    CMD5Encrypt::EncryptData(GPFieldText(field, size).c_str(), out);
}
