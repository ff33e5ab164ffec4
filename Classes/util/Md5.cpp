/*
 * Wraps CMD5 in an object that is finished once: update feeds it until finalize stores the digest,
 * and hexdigest then formats the stored bytes as often as asked.
 */
#include "util/Md5.h"

MD5::MD5(const std::string& text) {
    update(text.data(), text.size());
    finalize();
}

void MD5::update(const unsigned char* bytes, size_type length) {
    if (m_bFinalized) return;
    m_md5.MD5Update(bytes, length);
}

void MD5::update(const char* bytes, size_type length) {
    update(reinterpret_cast<const unsigned char*>(bytes), length);
}

MD5& MD5::finalize() {
    // MD5Final restarts m_md5, so a second run would replace the digest with that of an empty
    // message.
    if (!m_bFinalized) {
        m_md5.MD5Final(m_cbDigest);
        m_bFinalized = true;
    }
    return *this;
}

std::string MD5::hexdigest() const {
    if (!m_bFinalized) return std::string();
    char text[CMD5Encrypt::kDigestTextSize];
    CMD5Encrypt::DigestToText(m_cbDigest, text);
    return std::string(text, 2 * CMD5::kDigestSize);
}

std::string md5(const std::string& text) { return MD5(text).hexdigest(); }
