/*
 * Checks the table of game kinds that a shared object reads from a plist resource and looks up by
 * position. Each test picks the source first, either the project's resources or a virtual file,
 * and then asks for the shared object. That order matters, because a loaded table stays in use
 * until it is purged. The fixture therefore purges the table and resets the file utilities around
 * each test.
 */
#include "plaza_services/GameKindData.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {

class GameKindDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // The shared table outlives a test, so one left by an earlier test would hide the resource
        // chosen here.
        GameKindData::purge();
        plat::FileUtils::getInstance()->reset();
        plat::FileUtils::getInstance()->setResourceRoot(PLAZA_SOURCE_DIR "/resources");
    }
    void TearDown() override {
        GameKindData::purge();
        plat::FileUtils::getInstance()->reset();
        plat::setLogEcho(true);
    }
    // Must run before the first shared() of a test, as a table already loaded would not see the
    // new file.
    void useTable(const std::string& xml) {
        plat::FileUtils::getInstance()->setResourceRoot("/virtual-res");
        plat::FileUtils::getInstance()->addVirtualFile(GameKindData::kResourceName, xml);
    }
};

TEST_F(GameKindDataTest, TheShippedTableHoldsTheEightGames) {
    GameKindData* data = GameKindData::shared();
    ASSERT_EQ(8u, data->count());
    const uint16_t kinds[] = {1000, 1003, 2000, 2001, 2002, 2003, 2004, 2005};
    // A set drops duplicates, so eight entries at the end mean that no two games share a picture.
    std::set<std::string> pictures;
    for (int key = 0; key < 8; ++key) {
        EXPECT_EQ(kinds[key], data->kindFromKey(key)) << "key " << key;
        EXPECT_FALSE(data->nameFromKey(key).empty()) << "key " << key;
        pictures.insert(data->imgFromKey(key));
    }
    EXPECT_EQ(8u, pictures.size());
    EXPECT_EQ("Baccarat", data->nameFromKey(0));
    EXPECT_EQ("room_title_two_mj.png", data->imgFromKey(7));
}

TEST_F(GameKindDataTest, KeysOutsideTheTableGiveZeroAndEmptyTexts) {
    GameKindData* data = GameKindData::shared();
    // 8 is the first key past the eight entries; the extreme values guard the range check against
    // negative and huge keys.
    for (int key : {-1, 8, 9, INT_MAX, INT_MIN}) {
        EXPECT_EQ(0, data->kindFromKey(key)) << key;
        EXPECT_EQ("", data->imgFromKey(key)) << key;
        EXPECT_EQ("", data->nameFromKey(key)) << key;
    }
}

TEST_F(GameKindDataTest, EntriesWithoutUsableValuesGiveZeroAndEmptyTexts) {
    useTable(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>kindID</key><integer>2002</integer><key>imgName</key><string>a.png</string><key>gameName</key><string>A</string></dict>
  <dict><key>kindID</key><string>2003</string><key>imgName</key><integer>4</integer></dict>
  <string>not a dictionary</string>
  <dict><key>kindID</key><integer>70000</integer></dict>
</array></plist>)");
    GameKindData* data = GameKindData::shared();
    // The string entry counts too and keeps its place, so the entry after it stays at key 3.
    ASSERT_EQ(4u, data->count());
    EXPECT_EQ(2002, data->kindFromKey(0));
    EXPECT_EQ("a.png", data->imgFromKey(0));
    EXPECT_EQ("A", data->nameFromKey(0));
    EXPECT_EQ(0, data->kindFromKey(1));
    EXPECT_EQ("", data->imgFromKey(1));
    EXPECT_EQ("", data->nameFromKey(1));
    EXPECT_EQ(0, data->kindFromKey(2));
    EXPECT_EQ("", data->nameFromKey(2));
    // 70000 is above 65535; cut to 16 bits it would pass as kind 4464 instead of giving 0.
    EXPECT_EQ(0, data->kindFromKey(3));  // not a 16-bit kind ID
}

TEST_F(GameKindDataTest, AMissingTableIsLoggedAndEmpty) {
    // The root is switched without adding a file, so the lookup finds no table.
    plat::FileUtils::getInstance()->setResourceRoot("/virtual-res");
    // The capture has to exist before shared() is called, or the message of a failed load could be
    // missed.
    plat::LogCapture log;
    GameKindData* data = GameKindData::shared();
    EXPECT_EQ(0u, data->count());
    EXPECT_EQ(0, data->kindFromKey(0));
    EXPECT_TRUE(log.contains("GameKindData: no game keys in gamekind.plist"));
}

TEST_F(GameKindDataTest, TheTableIsLoadedOnceUntilPurged) {
    useTable(R"(<plist version="1.0"><array><dict><key>kindID</key><integer>1</integer></dict></array></plist>)");
    GameKindData* data = GameKindData::shared();
    EXPECT_EQ(1, data->kindFromKey(0));
    EXPECT_EQ(1u, data->refCount());
    plat::FileUtils::getInstance()->addVirtualFile(
        GameKindData::kResourceName,
        std::string(R"(<plist version="1.0"><array><dict><key>kindID</key><integer>2</integer></dict></array></plist>)"));
    // The file now says 2, yet the loaded table still answers 1.
    EXPECT_EQ(1, GameKindData::shared()->kindFromKey(0));
    GameKindData::purge();
    // Asks shared() again instead of using the pointer obtained before the purge.
    EXPECT_EQ(2, GameKindData::shared()->kindFromKey(0));
}

}  // namespace
