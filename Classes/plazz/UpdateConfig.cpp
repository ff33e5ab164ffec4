/*
 * Reads connect information out of a JSON body in two stages: the document's shape is checked
 * first, then the fields are read into a local record that is copied out last. textOf and
 * integerOf absorb bad members, so only a bad shape makes the parse fail.
 */
#include "plazz/UpdateConfig.h"

#include <rapidjson/document.h>

namespace {

// The item must already be known to be an object. The explicit length keeps text after an embedded
// NUL.
std::string textOf(const rapidjson::Value& item, const char* name) {
    auto member = item.FindMember(name);
    if (member == item.MemberEnd() || !member->value.IsString()) return std::string();
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// IsInt accepts only integers that fit an int: "8600" in quotes, 8600.5 and 3000000000 all give 0.
int integerOf(const rapidjson::Value& item, const char* name) {
    auto member = item.FindMember(name);
    if (member == item.MemberEnd() || !member->value.IsInt()) return 0;
    return member->value.GetInt();
}

}  // namespace

bool parseUpdateConfig(const std::string& body, tagConnectInfo& info) {
    rapidjson::Document doc;
    // Iterative: a body nested a million deep must not take the main thread's stack with it.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    // IsObject has to come before HasMember and FindMember, which require an object.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("Status")) return false;
    auto data = doc.FindMember("Data");
    if (data == doc.MemberEnd() || !data->value.IsArray() || data->value.Empty()) return false;
    const rapidjson::Value& item = data->value[0];
    // A first element that is not an object carries nothing to read.
    if (!item.IsObject()) return false;

    tagConnectInfo read;
    read.strLogonAddr = textOf(item, "logonAddr");
    read.nLogonPort = integerOf(item, "logonPort");
    read.strMessageAddr = textOf(item, "messageAddr");
    read.nMsgPort = integerOf(item, "msgPort");
    read.strMsgAddr = textOf(item, "msgAddr");
    read.strUrlAddr = textOf(item, "urlAddr");
    read.nVersionAndroid = integerOf(item, "versionAndroid");
    read.nVersionIOS = integerOf(item, "versionIOS");
    read.strDownloadUrlAndroid = textOf(item, "downloadUrlAndroid");
    read.strDownloadUrlIOS = textOf(item, "downloadUrlIOS");
    read.nExchangeSwitch = 1;
    // Replaces the whole record, so nothing of the caller's earlier values remains.
    info = read;
    return true;
}
