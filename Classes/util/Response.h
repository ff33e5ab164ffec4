#pragma once
// Response: the bytes an HTTP transfer received, exactly as they came (not zero-terminated;
// zero bytes inside are kept). Not thread-safe: one response per transfer.
#include <cstddef>
#include <vector>

class Response {
public:
    // Appends n bytes.
    void addRawData(const void* bytes, size_t n);
    // Replaces the content by n bytes; n of 0 leaves the content as it is.
    void setRawData(const void* bytes, size_t n);
    void clearRawData();

    // The received bytes, null when there are none.
    const char* getRawData() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t getRawDataSize() const { return m_data.size(); }

private:
    std::vector<char> m_data;
};
