#pragma once
// CTextConversionPin keeps one iconv descriptor open for each conversion the hall's texts
// use (UTF-8, GBK, UTF-16LE), for as long as it lives.
//
// The C library loads a conversion module at the first iconv_open and unloads it at the
// last iconv_close. Servers convert texts on their own threads; without a pin every
// conversion loads and unloads the modules again, on several threads at once. Held by the
// process (and the tests) before any server starts, the modules stay loaded.
//
// Threads: construct and destroy on one thread, while no other thread converts.
#include <iconv.h>

#include <vector>

namespace devhall {

class CTextConversionPin {
public:
    CTextConversionPin();
    ~CTextConversionPin();
    CTextConversionPin(const CTextConversionPin&) = delete;
    CTextConversionPin& operator=(const CTextConversionPin&) = delete;

private:
    std::vector<iconv_t> m_descriptors;
};

}  // namespace devhall
