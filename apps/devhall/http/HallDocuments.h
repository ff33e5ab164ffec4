#pragma once
// The documents the hall's HTTP server answers with, built from the hall's context.
//
// updateConfiguration: the update configuration the logon screen reads, a JSON object
//   {"Status": 1, "Data": [{"logonAddr", "logonPort", "messageAddr", "msgPort", "msgAddr",
//   "urlAddr", "versionAndroid", "versionIOS", "downloadUrlAndroid", "downloadUrlIOS"}]}
//   naming the hall's own servers on the given host.
// announcement: the announcement text in GBK, each piece ended by a line break.
// matchRanking: the ranking of one room, a JSON array of {"id", "userNumber", "Amount",
//   "BatchID"}: the best ten, then the asking user's own entry when the user has one.
//
// Threads: any (they read the context and the store, which locks).
#include <cstdint>
#include <string>

#include "apps/devhall/hall/HallContext.h"

namespace devhall {

constexpr int kRankingRows = 10;

std::string updateConfiguration(const HallContext& context, const std::string& host);
std::string announcementText(const HallContext& context);
std::string matchRanking(HallContext& context, uint16_t serverID, uint32_t userID);

}  // namespace devhall
