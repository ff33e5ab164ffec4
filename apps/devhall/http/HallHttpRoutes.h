#pragma once
// What the hall's web server answers, apart from how requests arrive.
//
//   GET /download/update.html                 the update configuration (HallDocuments.h)
//   GET /download/android.html, /ios.html     the download pages it names
//   GET /Home/TopNotice                       the announcement text (GBK)
//   GET /Client/Json/RankInfoResult.aspx?iServerId=N&userid=M   a room's match ranking
//   GET /Base/LoginToPage                     the hall's web pages (a placeholder here)
// Anything else is 404; a ranking request without two decimal numbers is 400.
//
// The documents name the bind address, or, when the server listens on every address, the
// host the request was sent to.
#include <functional>
#include <string>

#include "apps/devhall/hall/HallContext.h"

namespace devhall {

struct HttpRequestView {
    std::string method;
    std::string path;
    std::function<std::string(const char*)> header;  // "" when absent
    std::function<std::string(const char*)> query;   // decoded; "" when absent
};

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

bool listensOnEveryAddress(const std::string& bindHost);

HttpAnswer answerHallRequest(HallContext& context, const std::string& bindHost, const HttpRequestView& request);

}  // namespace devhall
