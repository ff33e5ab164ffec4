/*
 * Builds the bodies of HTTP answers from the hall's context: two JSON documents and one GBK text.
 * Each call assembles its document afresh, and the JSON ones pass through text(), which writes
 * them without line breaks. Status codes and headers are left to the caller; a room without a
 * match ranking gives an empty array, not an error.
 */
#include "apps/devhall/http/HallDocuments.h"

#include <nlohmann/json.hpp>

#include "net/TextConvert.h"

namespace devhall {

namespace {

// Members in the order they are set. (rapidjson's writer is not used here: its first
// nesting level offsets a null pointer, which the undefined behaviour sanitizer reports.)
using Json = nlohmann::ordered_json;

// Invalid UTF-8 in a text is replaced rather than ending the answer.
std::string text(const Json& document) { return document.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string updateConfiguration(const HallContext& context, const std::string& host) {
    // A 0 in the context means no bound port is recorded, and the configured one stands in. With
    // --http-port 0 only the context holds the port really bound.
    const int httpPort = context.httpPort ? context.httpPort.load() : context.options.httpPort;
    const int logonPort = context.logonPort ? context.logonPort.load() : context.options.logonPort;
    const int messagePort = context.messagePort ? context.messagePort.load() : context.options.messagePort;
    const std::string web = "http://" + host + ":" + std::to_string(httpPort);

    Json data = Json::object();
    data["logonAddr"] = host;
    data["logonPort"] = logonPort;
    data["messageAddr"] = host;
    data["msgPort"] = messagePort;
    data["msgAddr"] = web;
    data["urlAddr"] = web;
    data["versionAndroid"] = context.config.versionAndroid;
    data["versionIOS"] = context.config.versionIOS;
    data["downloadUrlAndroid"] = web + "/download/android.html";
    data["downloadUrlIOS"] = web + "/download/ios.html";
    Json document = Json::object();
    document["Status"] = 1;
    document["Data"] = Json::array({std::move(data)});
    return text(document);
}

std::string announcementText(const HallContext& context) {
    std::string text = context.config.announcement;
    // Added before the conversion to GBK; an empty announcement stays empty.
    if (!text.empty() && text.back() != '\n') text += '\n';
    return utf8_gbk(text);
}

std::string matchRanking(HallContext& context, uint16_t serverID, uint32_t userID) {
    Json ranking = Json::array();
    const auto entry = [&ranking](const RankEntry& e) {
        Json row = Json::object();
        row["id"] = e.rank;
        row["userNumber"] = std::to_string(e.gameID);
        row["Amount"] = e.amount;
        row["BatchID"] = e.batchID;
        ranking.push_back(std::move(row));
    };
    const HallRoom* room = context.config.findRoom(serverID);
    // An unknown room and a room of another class both give [].
    if (room && room->record.cbRoomClass == ROOM_CLASS_MATCH) {
        for (const RankEntry& e : context.store.matchRanking(serverID, kRankingRows)) entry(e);
        RankEntry own;
        // Appended without looking at the rows above, so a user among the best ten can appear
        // twice.
        if (context.store.matchRank(serverID, userID, own)) entry(own);
    }
    return text(ranking);
}

}  // namespace devhall
