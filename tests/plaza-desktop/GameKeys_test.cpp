// The carousel key the autopilot taps for a kind, from a game list file.
#include "GameKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// The middle entry has no kindID but still takes index 1, which puts kind 2000 at 2.
const char* const kList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
<dict><key>kindID</key><integer>1000</integer></dict>
<dict><key>imgName</key><string>no kind here</string></dict>
<dict><key>kindID</key><integer>2000</integer></dict>
</array></plist>)";

TEST(GameKeys, TheKeyIsTheIndexOfTheKindsEntry) {
    plat::testing::TempDir folder;
    const std::string path = folder.file("gamekind.plist");
    // The unnamed stream is closed at the end of the statement, so the text is on disk before it
    // is read.
    std::ofstream(path) << kList;
    EXPECT_EQ(0, gameKeyOfKind(path, 1000));
    EXPECT_EQ(2, gameKeyOfKind(path, 2000));
    EXPECT_EQ(-1, gameKeyOfKind(path, 2005));
    EXPECT_EQ(-1, gameKeyOfKind(folder.file("missing.plist"), 2000));
    const std::string broken = folder.file("broken.plist");
    std::ofstream(broken) << "<plist><dict>";
    // A list that cannot be parsed gives the same -1 as a missing file or an unknown kind.
    EXPECT_EQ(-1, gameKeyOfKind(broken, 2000));
}

TEST(GameKeys, TheProjectsGameListPutsEveryTableGameInTheCarousel) {
    const std::string list = std::string(PLAZA_SOURCE_DIR) + "/resources/gamekind.plist";
    // Keys are positions, so moving entries in the project's list changes these numbers.
    EXPECT_EQ(2, gameKeyOfKind(list, 2000));
    EXPECT_EQ(7, gameKeyOfKind(list, 2005));
}

}  // namespace
