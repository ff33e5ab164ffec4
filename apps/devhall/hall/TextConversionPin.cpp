/*
 * Opens the six ordered pairs of three encodings and holds the descriptors until destruction; a
 * pair iconv_open refuses is left out, so the destructor closes only open ones.
 */
#include "apps/devhall/hall/TextConversionPin.h"

namespace devhall {

CTextConversionPin::CTextConversionPin() {
    const char* const names[] = {"utf-8", "gbk", "UTF-16LE"};
    for (const char* to : names) {
        for (const char* from : names) {
            // Both loops walk the same array, so equal pointers mean the same name.
            if (to == from) continue;
            const iconv_t descriptor = ::iconv_open(to, from);
            if (descriptor != reinterpret_cast<iconv_t>(-1)) m_descriptors.push_back(descriptor);
        }
    }
}

CTextConversionPin::~CTextConversionPin() {
    for (const iconv_t descriptor : m_descriptors) ::iconv_close(descriptor);
}

}  // namespace devhall
