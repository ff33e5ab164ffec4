#pragma once
// What the engine's HTTP client hands to a request's completion: the request, whether the
// transfer succeeded (an answer came whole and its status is 2xx), the status code (0 when
// no answer came), the error text (empty on success), the header bytes and the body bytes as
// received. Main loop thread only.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace plat {

class HttpRequest;

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);  // retains it
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return m_request; }
    bool isSucceed() const { return m_succeed; }
    long getResponseCode() const { return m_code; }
    const std::string& getErrorBuffer() const { return m_error; }
    std::vector<char>* getResponseHeader() { return &m_header; }
    std::vector<char>* getResponseData() { return &m_data; }

    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(long code) { m_code = code; }
    void setErrorBuffer(const std::string& error) { m_error = error; }
    void setResponseHeader(std::vector<char> header) { m_header = std::move(header); }
    void setResponseData(std::vector<char> data) { m_data = std::move(data); }

private:
    HttpRequest* m_request;
    bool m_succeed = false;
    long m_code = 0;
    std::string m_error;
    std::vector<char> m_header;
    std::vector<char> m_data;
};

}  // namespace plat
