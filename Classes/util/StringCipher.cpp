/*
 * Scrambles and restores byte buffers in place with a mirror map and a repeating key row. EncryptA
 * mirrors and then adds the key byte; DecryptA subtracts it and then mirrors, undoing the steps in
 * reverse order.
 */
#include "util/StringCipher.h"

namespace {

const DeploymentSettings::CipherKeyRow& rowOf(const CipherKeyRows& rows, int mode) {
    return mode != 0 ? rows[0] : rows[1];
}

// The row must not be empty, and position must not be negative.
unsigned char keyByte(const DeploymentSettings::CipherKeyRow& row, int position) {
    return static_cast<unsigned char>(row[static_cast<size_t>(position) % row.size()] & 0xFF);
}

}  // namespace

unsigned char CipherMirror(unsigned char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(105 - c);
    // The range maps onto itself, so a second pass restores the byte: 97 gives 90, and 90 gives
    // 97.
    if (c >= 65 && c <= 122) return static_cast<unsigned char>(187 - c);
    return c;
}

bool EncryptA(char* buf, int length, int mode, const CipherKeyRows& rows) {
    if (!buf || length <= 0) return false;
    const auto& row = rowOf(rows, mode);
    for (int i = 0; i < length; ++i) {
        const unsigned char in = static_cast<unsigned char>(buf[i]);
        // The sum wraps modulo 256. With a key byte of 250, "0" mirrors to 57 and 307 wraps to 51;
        // decrypting, 51 - 250 wraps back to 57.
        buf[i] = static_cast<char>(static_cast<unsigned char>(CipherMirror(in) + keyByte(row, i)));
    }
    return true;
}

bool DecryptA(char* buf, int length, int mode, const CipherKeyRows& rows) {
    if (!buf || length <= 0) return false;
    const auto& row = rowOf(rows, mode);
    for (int i = 0; i < length; ++i) {
        const unsigned char in = static_cast<unsigned char>(buf[i]);
        buf[i] = static_cast<char>(CipherMirror(static_cast<unsigned char>(in - keyByte(row, i))));
    }
    return true;
}

bool EncryptA(char* buf, int length, int mode) {
    // Checked before the settings are reached, so a rejected call never touches them.
    if (!buf || length <= 0) return false;
    return EncryptA(buf, length, mode, DeploymentSettings::shared()->cipherKeyRows());
}

bool DecryptA(char* buf, int length, int mode) {
    if (!buf || length <= 0) return false;
    return DecryptA(buf, length, mode, DeploymentSettings::shared()->cipherKeyRows());
}
