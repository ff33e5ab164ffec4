#include "net/TextConvert.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

// Never closed and never freed, and kept in a global the optimiser cannot drop, so the leak
// check sees the descriptors reachable to the very end of the process.
std::vector<iconv_t>* g_pinnedConversionDescriptors = nullptr;

namespace {

const char* const kUtf8 = "utf-8";
const char* const kGbk = "gbk";
const char* const kUtf16Le = "UTF-16LE";

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The C library loads a conversion module on the first open of a pair and unloads it when
// the last descriptor of the pair closes. Conversions run on several threads (main loop,
// connect threads, the hall's servers); loading and unloading modules under them again and
// again is wasted work, so one descriptor of every pair the client uses stays open for the
// life of the process and the modules stay loaded.
void keepConversionModulesLoaded() {
    static const bool pinned = [] {
        auto* descriptors = new std::vector<iconv_t>;
        const char* const encodings[] = {kUtf8, kGbk, kUtf16Le};
        for (const char* from : encodings) {
            for (const char* to : encodings) {
                if (from != to) descriptors->push_back(::iconv_open(to, from));
            }
        }
        g_pinnedConversionDescriptors = descriptors;
        return true;
    }();
    (void)pinned;
}

// One conversion: the bytes written, or -1 on failure with *writtenBeforeFailure set to
// the bytes converted before the offending input.
long convertInto(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen,
                 size_t* writtenBeforeFailure = nullptr) {
    keepConversionModulesLoaded();
    iconv_t converter = ::iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        if (writtenBeforeFailure) *writtenBeforeFailure = 0;
        return -1;
    }
    char* input = const_cast<char*>(in);
    size_t inputLeft = inLen;
    char* output = out;
    size_t outputLeft = outLen;
    bool ok = ::iconv(converter, &input, &inputLeft, &output, &outputLeft) != static_cast<size_t>(-1);
    // Ends any shift state (none for these encodings, but cheap and correct for others).
    if (ok) ok = ::iconv(converter, nullptr, nullptr, &output, &outputLeft) != static_cast<size_t>(-1);
    ::iconv_close(converter);
    const long written = static_cast<long>(output - out);
    if (!ok) {
        if (writtenBeforeFailure) *writtenBeforeFailure = static_cast<size_t>(written);
        return -1;
    }
    return written;
}

// A library conversion: the converted bytes, or the input unchanged when it fails. The
// output has room for three bytes per input byte: the most any of our encoding pairs grows
// (GBK's one-byte euro sign becomes three UTF-8 bytes), so a valid text never fails for
// want of room.
std::string libraryConvert(const char* from, const char* to, const char* in, size_t inLen) {
    std::vector<char> out(3 * inLen + 2, 0);
    const long written = convertInto(from, to, in, inLen, out.data(), out.size());
    if (written < 0) return std::string(in, inLen);
    return std::string(out.data(), static_cast<size_t>(written));
}

// UTF-16 units as UTF-16LE bytes, whatever the byte order of this machine.
std::string littleEndianBytes(const unsigned short* units, int count) {
    std::string bytes(static_cast<size_t>(count) * 2, '\0');
    for (int i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

int code_convert(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outLen) {
    if (from == nullptr || to == nullptr || (in == nullptr && inLen > 0) || out == nullptr) return -1;
    return convertInto(from, to, in != nullptr ? in : "", inLen, out, outLen) < 0 ? -1 : 0;
}

std::string gbk_utf8(const char* text) {
    text = orEmpty(text);
    return libraryConvert(kGbk, kUtf8, text, std::strlen(text));
}

std::string gbk_utf8(const std::string& text) { return gbk_utf8(text.c_str()); }

std::string a2u(const char* text) { return gbk_utf8(text); }

std::string utf8_gbk(const char* text) {
    text = orEmpty(text);
    return libraryConvert(kUtf8, kGbk, text, std::strlen(text));
}

std::string utf8_gbk(const std::string& text) { return utf8_gbk(text.c_str()); }

std::string u2a(const char* text) { return utf8_gbk(text); }

std::string a2l(const char* text) {
    text = orEmpty(text);
    return libraryConvert(kGbk, kUtf16Le, text, std::strlen(text));
}

std::string l2u(const unsigned short* units) {
    static const unsigned short kEmpty = 0;
    if (units == nullptr) units = &kEmpty;
    const std::string bytes = littleEndianBytes(units, ucs2_len(units));
    return libraryConvert(kUtf16Le, kUtf8, bytes.data(), bytes.size());
}

std::string u2l(const char* text) {
    // Straight from UTF-8, so that characters GBK lacks survive too.
    text = orEmpty(text);
    return libraryConvert(kUtf8, kUtf16Le, text, std::strlen(text));
}

std::vector<unsigned short> utf8_ucs2(const char* text) {
    text = orEmpty(text);
    const size_t length = std::strlen(text);
    std::vector<unsigned short> units(2 * static_cast<size_t>(utf8_len(text)) + 1, 0);
    std::vector<char> bytes(2 * (length + 1), 0);
    size_t written = 0;
    const long converted = convertInto(kUtf8, kUtf16Le, text, length, bytes.data(), bytes.size(), &written);
    if (converted >= 0) written = static_cast<size_t>(converted);
    const size_t count = std::min(written / 2, units.size() - 1);
    for (size_t i = 0; i < count; ++i) {
        units[i] = static_cast<unsigned short>(static_cast<unsigned char>(bytes[2 * i]) |
                                               static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return units;
}

std::vector<unsigned short> utf8_ucs2(const std::string& text) { return utf8_ucs2(text.c_str()); }

int ucs2_utf8_one(unsigned short unit, char* out) {
    if (unit == 0) return 0;
    if (isHighSurrogate(unit) || isLowSurrogate(unit)) unit = 0xFFFD;
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<char>(0xC0 | unit >> 6);
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | unit >> 12);
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}

std::string ucs2_utf8(const unsigned short* units) {
    std::string text;
    if (units == nullptr) return text;
    char bytes[4];
    for (size_t i = 0; units[i] != 0; ++i) {
        const unsigned unit = units[i];
        if (isHighSurrogate(unit) && isLowSurrogate(units[i + 1])) {
            const unsigned point = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            bytes[0] = static_cast<char>(0xF0 | point >> 18);
            bytes[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (point & 0x3F));
            text.append(bytes, 4);
            ++i;
            continue;
        }
        text.append(bytes, static_cast<size_t>(ucs2_utf8_one(static_cast<unsigned short>(unit), bytes)));
    }
    return text;
}

std::string ucs2_utf8(const std::vector<unsigned short>& units) {
    // Up to the first zero unit, or the whole vector when it has none.
    std::vector<unsigned short> terminated(units);
    terminated.push_back(0);
    return ucs2_utf8(terminated.data());
}

int utf8_len(const char* text) {
    int count = 0;
    for (const char* p = orEmpty(text); *p != '\0'; ++p) {
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++count;
    }
    return count;
}

int utf8_cmp(const char* a, const char* b) {
    a = orEmpty(a);
    b = orEmpty(b);
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    const int order = std::memcmp(a, b, std::min(lengthA, lengthB));
    if (order != 0) return order;
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

int ucs2_len(const unsigned short* units) {
    int count = 0;
    if (units != nullptr) {
        while (units[count] != 0) ++count;
    }
    return count;
}
