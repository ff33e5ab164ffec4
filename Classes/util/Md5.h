#pragma once
// md5(text): the MD5 digest text (32 lower-case hexadecimal digits) of a string's bytes.
//
// MD5 is the object form: constructed from a text it digests it at once; constructed empty it
// takes update() calls until finalize(). hexdigest() is the digest text once finalised and an
// empty string before. Updates after finalize() are ignored. The block transform is CMD5's,
// so both digest classes give the same results. No shared state: any thread.
#include <cstddef>
#include <string>

#include "util/MD5Encrypt.h"

class MD5 {
public:
    using size_type = size_t;

    MD5() = default;
    explicit MD5(const std::string& text);

    void update(const unsigned char* bytes, size_type length);
    void update(const char* bytes, size_type length);
    MD5& finalize();
    std::string hexdigest() const;

private:
    CMD5 m_md5;
    unsigned char m_cbDigest[CMD5::kDigestSize] = {};
    bool m_bFinalized = false;
};

std::string md5(const std::string& text);
