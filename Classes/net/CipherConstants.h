#pragma once
// The fixed constants of the packet cipher, shared by the client and every server of the
// hall. They live in one table (CipherConstants.cpp); both sides must use exactly these
// values. Read-only data: safe from any thread.
#include <cstdint>

namespace cipher {

// Byte map applied to each plain byte on send (a permutation of 0..255).
extern const uint8_t kSendByteMap[256];
// Its inverse: kRecvByteMap[kSendByteMap[x]] == x for every x.
extern const uint8_t kRecvByteMap[256];
// Added to a map counter after each mapped byte.
extern const uint8_t kCounterStep;
// Key generator G(x) = ((x * kKeyMultiplier + kKeyIncrement) mod 2^32) >> 16.
extern const uint32_t kKeyMultiplier;
extern const uint32_t kKeyIncrement;
// XORed into every derived key.
extern const uint32_t kKeyMask;
// Low half of the first key is G(kFirstKeySeed).
extern const uint16_t kFirstKeySeed;
// Both running keys take this value when a connection is opened.
extern const uint32_t kConnectKey;
// 32 upper-case hexadecimal digits, carried by the optional validate message.
extern const char kValidationText[33];

}  // namespace cipher
