#pragma once
// One request of the engine's HTTP client: URL (without a scheme it is plain HTTP), method
// (GET), header lines ("Name: value" each), a tag for the caller, and the completion target
// and selector. The target is retained from setResponseCallback until the request goes.
// Main loop thread only.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace plat {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
template <class T> SEL_HttpResponse httpResponseSel(void (T::*m)(HttpClient*, HttpResponse*)) {
    return static_cast<SEL_HttpResponse>(m);
}

class HttpRequest : public Ref {
public:
    enum class Type { GET };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }

    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    Ref* getTarget() const { return m_target; }
    SEL_HttpResponse getSelector() const { return m_selector; }

private:
    Type m_type = Type::GET;
    std::string m_url;
    std::vector<std::string> m_headers;
    std::string m_tag;
    Ref* m_target = nullptr;  // retained
    SEL_HttpResponse m_selector = nullptr;
};

}  // namespace plat
