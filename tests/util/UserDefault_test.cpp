/*
 * Writes values through UserDefault and checks the text that reaches the settings store behind it,
 * then reads them back with and without fallbacks. A group and a name form one store key, and
 * numbers and flags are kept as text. The store is shared by the whole process, so each test
 * points it at a file in a new temporary directory and clears it first.
 */
#include "util/UserDefault.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/SettingsStore.h"

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // This must be a writable array, because mkdtemp replaces the six X's in place with the
        // name it chose.
        char pattern[] = "/tmp/userdefault_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
        filePath = directory + "/settings.plist";
        // The path is set before clear(), so that whatever clearing writes goes to the temporary
        // file and not to an earlier one.
        store().setFilePath(filePath);
        store().clear();
    }
    // The file is removed before its directory, since rmdir only removes an empty one.
    void TearDown() override {
        UserDefault::destroyInstance();
        ::unlink(filePath.c_str());
        ::rmdir(directory.c_str());
        plat::setLogEcho(true);
    }
    static plat::SettingsStore& store() { return *plat::SettingsStore::getInstance(); }
    // Fetches the instance on each call, so no test keeps a reference across destroyInstance().
    UserDefault& settings() { return *UserDefault::getInstance(); }

    std::string directory;
    std::string filePath;
};

TEST_F(UserDefaultTest, FloatsAreStoredAsTheirPrintedText) {
    settings().setFloatForKey("audio", "music", 0.5f);
    EXPECT_EQ(store().raw("audio_music"), "0.500000");
    // The fallback differs from the stored value, so 0.5 can only come from the store. Exact
    // comparison works because 0.5 has an exact binary form and survives six decimals.
    EXPECT_EQ(settings().getFloatForKey("audio", "music", 1.0f), 0.5f);
    EXPECT_EQ(settings().getFloatForKey("audio", "sound", 1.0f), 1.0f) << "nothing stored";
    EXPECT_EQ(settings().getFloatForKey("audio", "sound"), 0.0f);
}

TEST_F(UserDefaultTest, DoublesComeBackInSinglePrecision) {
    settings().setDoubleForKey("audio", "music", 0.1);
    EXPECT_EQ(store().raw("audio_music"), "0.100000");
    // The value passes through a float on reading, so the result is about 0.1000000015 and not the
    // double 0.1. The next check shows that a fallback is narrowed in the same way.
    EXPECT_EQ(settings().getDoubleForKey("audio", "music", 1.0), static_cast<double>(0.1f));
    EXPECT_EQ(settings().getDoubleForKey("audio", "none", 0.3), static_cast<double>(0.3f));
    EXPECT_EQ(settings().getDoubleForKey("audio", "none"), 0.0);
}

TEST_F(UserDefaultTest, TextThatIsNoNumberReadsAsTheFallback) {
    settings().setStringForKey("audio", "music", "loud");
    EXPECT_EQ(settings().getFloatForKey("audio", "music", 0.75f), 0.75f);
    EXPECT_EQ(settings().getIntegerForKey("audio", "music", 9), 9);
}

TEST_F(UserDefaultTest, IntegersAndFlagsAreStoredAsDecimalText) {
    settings().setIntegerForKey("logon_layer", "count", -42);
    settings().setBoolForKey("logon_layer", "record", true);
    EXPECT_EQ(store().raw("logon_layer_count"), "-42");
    EXPECT_EQ(store().raw("logon_layer_record"), "1");
    EXPECT_EQ(settings().getIntegerForKey("logon_layer", "count", 7), -42);
    EXPECT_TRUE(settings().getBoolForKey("logon_layer", "record", false));

    // Now false is stored and the fallback is true, the reverse of the case above. A reader that
    // took a stored "0" for a missing value would return true.
    settings().setBoolForKey("logon_layer", "record", false);
    EXPECT_EQ(store().raw("logon_layer_record"), "0");
    EXPECT_FALSE(settings().getBoolForKey("logon_layer", "record", true));

    EXPECT_EQ(settings().getIntegerForKey("logon_layer", "none", 7), 7);
    EXPECT_EQ(settings().getIntegerForKey("logon_layer", "none"), 0);
    EXPECT_TRUE(settings().getBoolForKey("logon_layer", "none", true));
    EXPECT_FALSE(settings().getBoolForKey("logon_layer", "none"));
}

TEST_F(UserDefaultTest, StringsLieUnderGroupUnderscoreName) {
    settings().setStringForKey("udid", "udid", "12345");
    // setValueForKey builds its key and stores its text just as setStringForKey does.
    settings().setValueForKey("account", "account", "player");
    EXPECT_EQ(store().raw("udid_udid"), "12345");
    EXPECT_EQ(store().raw("account_account"), "player");
    EXPECT_EQ(settings().getStringForKey("udid", "udid"), "12345");
    EXPECT_EQ(settings().getStringForKey("account", "password"), "");
    EXPECT_EQ(settings().getStringForKey("account", "password", "none"), "none");
}

TEST_F(UserDefaultTest, EveryWriteReachesTheFileAtOnce) {
    // Setting up the store may already have flushed, so only the difference counts: four writes,
    // four flushes.
    const int flushesBefore = store().flushCount();
    settings().setStringForKey("account", "account", "player");
    settings().setIntegerForKey("audio", "level", 3);
    settings().setFloatForKey("audio", "music", 0.25f);
    settings().setBoolForKey("logon_layer", "record", true);
    EXPECT_EQ(store().flushCount(), flushesBefore + 4);

    // A second store on the same path has to load from disk, so these values prove the file's
    // content and not just the memory of the shared store.
    plat::SettingsStore reread(filePath);
    EXPECT_EQ(reread.getString("account_account"), "player");
    EXPECT_EQ(reread.getString("audio_level"), "3");
    EXPECT_EQ(reread.getString("audio_music"), "0.250000");
    EXPECT_EQ(reread.getString("logon_layer_record"), "1");
}

TEST_F(UserDefaultTest, DestroyInstanceKeepsTheStoredValues) {
    settings().setStringForKey("udid", "udid", "kept");
    UserDefault::destroyInstance();
    // This call creates a new instance, so the value must have been kept outside the destroyed
    // one.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("udid", "udid"), "kept");
}

}  // namespace
