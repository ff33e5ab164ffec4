#include "apps/devhall/http/HallDocuments.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "net/TextConvert.h"

namespace devhall {

std::string updateConfiguration(const HallContext& context, const std::string& host) {
    const int httpPort = context.httpPort ? context.httpPort.load() : context.options.httpPort;
    const int logonPort = context.logonPort ? context.logonPort.load() : context.options.logonPort;
    const int messagePort = context.messagePort ? context.messagePort.load() : context.options.messagePort;
    const std::string web = "http://" + host + ":" + std::to_string(httpPort);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("Status");
    w.Int(1);
    w.Key("Data");
    w.StartArray();
    w.StartObject();
    w.Key("logonAddr");
    w.String(host.c_str());
    w.Key("logonPort");
    w.Int(logonPort);
    w.Key("messageAddr");
    w.String(host.c_str());
    w.Key("msgPort");
    w.Int(messagePort);
    w.Key("msgAddr");
    w.String(web.c_str());
    w.Key("urlAddr");
    w.String(web.c_str());
    w.Key("versionAndroid");
    w.Int(context.config.versionAndroid);
    w.Key("versionIOS");
    w.Int(context.config.versionIOS);
    w.Key("downloadUrlAndroid");
    w.String((web + "/download/android.html").c_str());
    w.Key("downloadUrlIOS");
    w.String((web + "/download/ios.html").c_str());
    w.EndObject();
    w.EndArray();
    w.EndObject();
    return buffer.GetString();
}

std::string announcementText(const HallContext& context) {
    std::string text = context.config.announcement;
    if (!text.empty() && text.back() != '\n') text += '\n';
    return utf8_gbk(text);
}

std::string matchRanking(HallContext& context, uint16_t serverID, uint32_t userID) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const auto entry = [&w](const RankEntry& e) {
        w.StartObject();
        w.Key("id");
        w.Int(e.rank);
        w.Key("userNumber");
        w.String(std::to_string(e.gameID).c_str());
        w.Key("Amount");
        w.Double(e.amount);
        w.Key("BatchID");
        w.Int(e.batchID);
        w.EndObject();
    };
    w.StartArray();
    const HallRoom* room = context.config.findRoom(serverID);
    if (room && room->record.cbRoomClass == ROOM_CLASS_MATCH) {
        for (const RankEntry& e : context.store.matchRanking(serverID, kRankingRows)) entry(e);
        RankEntry own;
        if (context.store.matchRank(serverID, userID, own)) entry(own);
    }
    w.EndArray();
    return buffer.GetString();
}

}  // namespace devhall
