/*
 * Maps one request, seen through HttpRequestView, to a complete HttpAnswer without touching a
 * socket. answerHallRequest checks the method, then compares the path exactly, case included;
 * documents come from HallDocuments, pages from constants. Query numbers and the Host header are
 * the client's words, so decimal and requestHost narrow them before they reach the store or a URL.
 */
#include "apps/devhall/http/HallHttpRoutes.h"

#include <cerrno>
#include <cstdlib>

#include "apps/devhall/http/HallDocuments.h"

namespace devhall {

namespace {

// Ten digits are enough for 4294967295. The digit check keeps out signs and spaces, which strtoul
// accepts: "-1" would wrap to a huge value. 9999999999 passes the length check, then fails on max,
// or on errno where unsigned long has 32 bits.
bool decimal(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text.size() > 10) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    errno = 0;
    out = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && out <= max;
}

// The host part of a Host header when it is a plain name or IPv4 address; empty otherwise.
std::string requestHost(const HttpRequestView& request) {
    std::string host = request.header("Host");
    // "localhost:9180" gives "localhost"; "[::1]:9180" leaves "[::1]", whose bracket the loop
    // below refuses.
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) host.resize(colon);
    if (host.empty() || host.size() > 63) return {};
    for (const char c : host) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
        if (!ok) return {};
    }
    return host;
}

const char* const kDownloadPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Download</title></head>"
    "<body><p>The development hall serves no client downloads.</p></body></html>";

const char* const kHallPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hall</title></head>"
    "<body><p>This page is not offered by the development hall.</p></body></html>";

const char* const kHtml = "text/html; charset=utf-8";
const char* const kJson = "application/json";

HttpAnswer ranking(HallContext& context, const HttpRequestView& request) {
    unsigned long serverID = 0, userID = 0;
    // The limits are those of uint16_t and uint32_t, so the casts below lose nothing. An absent
    // parameter reads as "" and gives 400 too.
    if (!decimal(request.query("iServerId"), 65535, serverID) || !decimal(request.query("userid"), 4294967295UL, userID)) {
        return {400, kJson, "[]"};
    }
    return {200, kJson, matchRanking(context, static_cast<uint16_t>(serverID), static_cast<uint32_t>(userID))};
}

}  // namespace

bool listensOnEveryAddress(const std::string& bindHost) {
    return bindHost == "0.0.0.0" || bindHost == "::" || bindHost.empty();
}

HttpAnswer answerHallRequest(HallContext& context, const std::string& bindHost, const HttpRequestView& request) {
    const HttpAnswer notFound{404, "text/plain", "Not Found"};
    // HEAD gets the same answer as GET; libmicrohttpd leaves the body out.
    if (request.method != "GET" && request.method != "HEAD") return notFound;
    const std::string& path = request.path;
    if (path == "/download/update.html") {
        std::string host = bindHost;
        // A wildcard address is of no use to a client, so the document names the host the client
        // itself used, or loopback when that is unusable.
        if (listensOnEveryAddress(bindHost)) {
            host = requestHost(request);
            if (host.empty()) host = "127.0.0.1";
        }
        return {200, kJson, updateConfiguration(context, host)};
    }
    if (path == "/download/android.html" || path == "/download/ios.html") return {200, kHtml, kDownloadPage};
    if (path == "/Home/TopNotice") return {200, "text/plain; charset=GBK", announcementText(context)};
    if (path == "/Client/Json/RankInfoResult.aspx") return ranking(context, request);
    if (path == "/Base/LoginToPage") return {200, kHtml, kHallPage};
    return notFound;
}

}  // namespace devhall
