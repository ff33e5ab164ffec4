/*
 * Sets values in a SettingsStore, flushes them and reads them back through a second store opened
 * on the same path, which separates what reached the disk from what was only in memory. Tables of
 * text and expected result fix how stored text is read as an integer or a boolean. Other tests
 * cover unreadable files, failed writes and use from several threads. Most stores are local to a
 * test, but one test works on the shared instance and on FileUtils and has to put both back.
 */
#include "engine/services/SettingsStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "tests/support/TempDir.h"

namespace plat {
namespace {

using plat::testing::TempDir;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { setLogEcho(false); }
    TempDir dir;
};

TEST_F(SettingsStoreTest, FlushedValuesSurviveANewStoreOnTheSameFile) {
    const std::string path = dir.file("nested/dir/settings.plist");
    {
        SettingsStore store(path);
        store.setString("account_account", "player one <&> \"quoted\"");
        store.setString("udid_udid", "");
        store.setInt("audio_music", -42);
        store.setBool("audio_sound", false);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(store.flushCount(), 1);
        // Set after the flush and then abandoned: destroying the store does not write it, which is
        // why the reopened store holds four values and not five.
        store.setString("not_flushed", "lost");
    }
    SettingsStore again(path);
    EXPECT_EQ(again.getString("account_account"), "player one <&> \"quoted\"");
    // raw tells a stored empty string from an absent key, for which it gives nullopt.
    EXPECT_EQ(again.raw("udid_udid"), std::optional<std::string>(""));
    // The defaults here and below differ from the stored values, so a failed lookup cannot pass as
    // a correct read.
    EXPECT_EQ(again.getInt("audio_music", 7), -42);
    EXPECT_FALSE(again.getBool("audio_sound", true));
    EXPECT_EQ(again.raw("not_flushed"), std::nullopt);
    EXPECT_EQ(again.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(SettingsStoreTest, ACorruptOrMissingFileGivesAnEmptyStoreAndALogLine) {
    // In order: an empty file, plain text, XML that breaks off, a valid list whose root is an
    // array instead of a dictionary, and a binary list signature followed by junk.
    const char* contents[] = {"", "not a plist at all", "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
                              "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>",
                              "bplist00\x01\x02garbage"};
    for (const char* text : contents) {
        dir.write("settings.plist", text);
        // Started before the store is built, so that messages from loading are caught.
        LogCapture capture;
        SettingsStore store(dir.file("settings.plist"));
        EXPECT_EQ(store.size(), 0u) << text;
        EXPECT_TRUE(capture.contains("SettingsStore")) << text;
        // The store still works and the next flush replaces the bad file.
        store.setString("k", "v");
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(SettingsStore(dir.file("settings.plist")).getString("k"), "v");
    }
    LogCapture capture;
    SettingsStore missing(dir.file("absent.plist"));
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_TRUE(capture.contains("no settings file"));
}

TEST_F(SettingsStoreTest, IntegerReadsParseTheStoredTextLikeStrtol) {
    SettingsStore store(dir.file("s.plist"));
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // decimal digit: "12abc" gives 12, "0x10" gives 0. Text without digits gives the default 99,
    // and values out of range are clamped to the limits of int.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"12", 12},      {"-7", -7},        {"  5", 5},           {"+3", 3},
                 {"12abc", 12},   {"0x10", 0},       {"abc", 99},          {"", 99},
                 {"-", 99},       {"1.9", 1},        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const auto& c : cases) {
        store.setString("k", c.text);
        EXPECT_EQ(store.getInt("k", 99), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(store.getInt("absent", 99), 99);
    store.setInt("k", INT_MIN);
    EXPECT_EQ(store.raw("k"), std::optional<std::string>("-2147483648"));
    EXPECT_EQ(store.getInt("k"), INT_MIN);
}

TEST_F(SettingsStoreTest, BooleanReadsKnowTrueFalseOneAndZeroOnly) {
    SettingsStore store(dir.file("s.plist"));
    // Each text is read with both defaults. Two equal results mean the text was understood; two
    // different ones mean the default came through. Unlike integers, " 1" with its leading blank
    // is not understood, and case matters.
    const struct {
        const char* text;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } cases[] = {{"true", true, true},  {"1", true, true},    {"false", false, false}, {"0", false, false},
                 {"TRUE", false, true}, {"yes", false, true}, {"2", false, true},      {"", false, true},
                 {" 1", false, true}};
    for (const auto& c : cases) {
        store.setString("k", c.text);
        EXPECT_EQ(store.getBool("k", false), c.whenDefaultFalse) << '"' << c.text << '"';
        EXPECT_EQ(store.getBool("k", true), c.whenDefaultTrue) << '"' << c.text << '"';
    }
    EXPECT_TRUE(store.getBool("absent", true));
    store.setBool("k", true);
    EXPECT_EQ(store.raw("k"), std::optional<std::string>("true"));
}

TEST_F(SettingsStoreTest, ClearEmptiesMemoryUntilTheNextFlushAndSetFilePathReloads) {
    SettingsStore store(dir.file("a.plist"));
    store.setString("k", "a");
    store.flush();
    store.clear();
    // One flush was made above, so clear also sets the counter back to zero.
    EXPECT_EQ(store.flushCount(), 0);
    EXPECT_EQ(store.raw("k"), std::nullopt);
    EXPECT_EQ(SettingsStore(dir.file("a.plist")).getString("k"), "a");

    SettingsStore other(dir.file("b.plist"));
    other.setString("k", "b");
    other.flush();
    // The store drops its own "b" and takes what a.plist holds.
    other.setFilePath(dir.file("a.plist"));
    EXPECT_EQ(other.getString("k"), "a");
    EXPECT_EQ(other.filePath(), dir.file("a.plist"));
}

TEST_F(SettingsStoreTest, AFlushThatCannotWriteReportsFailureAndKeepsTheValues) {
    // A regular file takes the name that the path needs as a directory, so the write has to fail.
    dir.write("blocker", "a file where a directory should be");
    SettingsStore store(dir.file("blocker/settings.plist"));
    store.setString("k", "v");
    LogCapture capture;
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(capture.contains("cannot write"));
    EXPECT_EQ(store.getString("k"), "v");
}

// The engine's store follows the writable path as it is at its first use (the launch sets the
// path after the store's singleton may exist).
TEST_F(SettingsStoreTest, TheEngineStoreLivesInTheWritablePathOfItsFirstUse) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setFilePath("");  // as if never used
    // With an empty path the store chooses its file at the next use, so the writable path must be
    // set before filePath is called.
    FileUtils::getInstance()->setWritablePath(dir.file("writable"));
    EXPECT_EQ(store->filePath(), dir.file("writable/settings.plist"));
    store->setString("udid_udid", "abc");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(SettingsStore(dir.file("writable/settings.plist")).getString("udid_udid"), "abc");
    // The shared store outlives this test's directory, so its path is emptied again for whoever
    // uses it next.
    store->setFilePath("");
    FileUtils::getInstance()->reset();
}

TEST_F(SettingsStoreTest, ReadsWritesAndFlushesFromSeveralThreadsKeepEveryValue) {
    SettingsStore store(dir.file("threads.plist"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 50; ++i) {
                store.setInt("t" + std::to_string(t) + "_" + std::to_string(i), i);
                (void)store.getInt("t0_0", -1);
                // Each thread flushes at i = 0, 10, 20, 30 and 40, while the others may still be
                // writing values.
                if (i % 10 == 0) store.flush();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Needed for the values set after a thread's last flush, those from i = 41 to 49.
    ASSERT_TRUE(store.flush());
    SettingsStore again(dir.file("threads.plist"));
    // Four threads with 50 distinct keys each make 200.
    EXPECT_EQ(again.size(), 200u);
    EXPECT_EQ(again.getInt("t3_49"), 49);
}

}  // namespace
}  // namespace plat
