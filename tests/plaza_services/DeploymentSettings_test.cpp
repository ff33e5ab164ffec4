/*
 * Checks how the deployment settings are loaded from deployment.plist and what stands in when the
 * file or a value in it cannot be used. The settings are loaded once and shared, so a test first
 * arranges the file, then calls shared(), and has to purge before another file can take effect.
 * The tests use virtual files under a resource root without a real one, except the last, which
 * reads the shipped file. A file that is no dictionary gives the built-in defaults as a whole,
 * while a malformed value falls back alone and leaves a log line.
 */
#include "util/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {

class DeploymentSettingsTest : public ::testing::Test {
protected:
    // Starts from no loaded settings, no virtual files and a root where the shipped file is not
    // found, so a test sees only the file it adds itself.
    void SetUp() override {
        plat::setLogEcho(false);
        DeploymentSettings::purge();
        plat::FileUtils::getInstance()->reset();
        plat::FileUtils::getInstance()->setResourceRoot("/virtual-res");
    }
    // Settings and file lookup are shared by the whole process, so they are cleared here as well;
    // otherwise a later test could read this one's values.
    void TearDown() override {
        DeploymentSettings::purge();
        plat::FileUtils::getInstance()->reset();
        plat::setLogEcho(true);
    }
    // Has to run before the first shared() after a purge, since settings already loaded do not
    // look at the file again.
    static void useFile(const std::string& text) {
        plat::FileUtils::getInstance()->addVirtualFile(DeploymentSettings::kResourceName, text);
    }
    // Wraps the given keys in a complete plist, so a test spells out only the entries it is about.
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    }
    // Builds an array of consecutive integers starting at first: row(1) holds 1 to 144, and row(0,
    // 143) holds 0 to 142 and is one entry short.
    static std::string row(int first, size_t count = DeploymentSettings::kCipherKeyRowLength) {
        std::string text = "<array>";
        for (size_t i = 0; i < count; ++i) text += "<integer>" + std::to_string(first + static_cast<int>(i)) + "</integer>";
        return text + "</array>";
    }
};

// Shared by the cases where the file as a whole is unusable. The update hosts are looped over
// because all four entries have the same default.
void ExpectBuiltInDefaults(const DeploymentSettings& settings) {
    for (const std::string& host : settings.updateHosts()) EXPECT_EQ("127.0.0.1:9180", host);
    EXPECT_EQ("127.0.0.1", settings.logonHost());
    EXPECT_EQ(9185, settings.logonPort());
    EXPECT_EQ("127.0.0.1", settings.messageHost());
    EXPECT_EQ(9183, settings.messagePort());
    EXPECT_EQ("http://127.0.0.1:9180", settings.matchHost());
    EXPECT_EQ("http://127.0.0.1:9180", settings.webHost());
    EXPECT_EQ("http://127.0.0.1:9180/download/android.html", settings.downloadPageAndroid());
    EXPECT_EQ("http://127.0.0.1:9180/download/ios.html", settings.downloadPageIOS());
    // The built-in rows are checked only for being different from each other, not for their
    // contents.
    EXPECT_NE(settings.cipherKeyRows()[0], settings.cipherKeyRows()[1]);
    EXPECT_EQ("plaza.test", settings.ipUnknownArea());
}

TEST_F(DeploymentSettingsTest, AMissingOrMalformedFileGivesTheBuiltInDefaults) {
    const struct {
        const char* name;
        const char* file;  // nullptr: no file at all
        const char* logLine;
    } cases[] = {
        {"missing", nullptr, "DeploymentSettings: deployment.plist not found, using the built-in defaults"},
        {"not a plist", "{ logon_host = 10.0.0.1 ",
         "DeploymentSettings: deployment.plist is not a settings dictionary, using the built-in defaults"},
        {"an array", "<plist version=\"1.0\"><array><string>x</string></array></plist>",
         "DeploymentSettings: deployment.plist is not a settings dictionary, using the built-in defaults"},
        {"empty", "", "DeploymentSettings: deployment.plist is not a settings dictionary, using the built-in defaults"},
    };
    for (const auto& c : cases) {
        DeploymentSettings::purge();
        // Takes away the file of the case before, so the case without a file does not depend on
        // its place in the table.
        plat::FileUtils::getInstance()->removeVirtualFile(DeploymentSettings::kResourceName);
        // Tests the pointer and not the text: the empty file is still added, and must be reported
        // as not a dictionary instead of not found.
        if (c.file) useFile(c.file);
        // Loading happens inside shared(), so the capture has to exist before that call to see the
        // line.
        plat::LogCapture log;
        const DeploymentSettings* settings = DeploymentSettings::shared();
        // False marks that nothing came from a file; a dictionary with a bad value in it still
        // counts as loaded.
        EXPECT_FALSE(settings->loaded()) << c.name;
        EXPECT_TRUE(log.contains(c.logLine)) << c.name;
        ExpectBuiltInDefaults(*settings);
    }
}

TEST_F(DeploymentSettingsTest, TheFileOverridesEveryDefault) {
    // There is no key for the message host and only two update hosts are given, which shows what
    // is derived or left empty. The two key rows start at 1 and at 0, so rows read in the wrong
    // order would be noticed.
    useFile(plist("<key>update_hosts</key><array><string>u1:80</string><string>u2</string></array>"
                  "<key>logon_host</key><string>logon.test</string><key>logon_port</key><integer>7000</integer>"
                  "<key>message_port</key><integer>7001</integer>"
                  "<key>match_host</key><string>http://match.test</string>"
                  "<key>web_host</key><string>https://web.test</string>"
                  "<key>download_page_android</key><string>https://web.test/a</string>"
                  "<key>download_page_ios</key><string>https://web.test/i</string>"
                  "<key>ip_unknown_area</key><string>未知.test</string>"
                  "<key>cipher_key_rows</key><array>" + row(1) + row(0) + "</array>"));
    const DeploymentSettings* settings = DeploymentSettings::shared();
    ASSERT_TRUE(settings->loaded());
    EXPECT_EQ("u1:80", settings->updateHosts()[0]);
    EXPECT_EQ("u2", settings->updateHosts()[1]);
    EXPECT_EQ("", settings->updateHosts()[2]);  // an empty entry: the logon screen falls back
    EXPECT_EQ("", settings->updateHosts()[3]);
    EXPECT_EQ("logon.test", settings->logonHost());
    EXPECT_EQ(7000, settings->logonPort());
    EXPECT_EQ("logon.test", settings->messageHost());  // follows the logon host
    EXPECT_EQ(7001, settings->messagePort());
    EXPECT_EQ("http://match.test", settings->matchHost());
    EXPECT_EQ("https://web.test", settings->webHost());
    EXPECT_EQ("https://web.test/a", settings->downloadPageAndroid());
    EXPECT_EQ("https://web.test/i", settings->downloadPageIOS());
    EXPECT_EQ("未知.test", settings->ipUnknownArea());
    // First and last entry of each row: row(1) runs from 1 to 144 and row(0) from 0 to 143, so a
    // shift by one place would show at either end.
    EXPECT_EQ(1u, settings->cipherKeyRows()[0][0]);
    EXPECT_EQ(144u, settings->cipherKeyRows()[0][143]);
    EXPECT_EQ(0u, settings->cipherKeyRows()[1][0]);
    EXPECT_EQ(143u, settings->cipherKeyRows()[1][143]);
}

TEST_F(DeploymentSettingsTest, AMalformedValueKeepsItsDefaultAndTheRestIsRead) {
    // In the last case substr(7) cuts the leading <array> off a row of 143 numbers, and a text
    // entry is put in front. The row then has the right 144 entries, so only the type of the first
    // one can be the reason it is refused.
    const struct {
        const char* name;
        std::string body;
        const char* logLine;
    } cases[] = {
        {"port out of range", "<key>logon_port</key><integer>70000</integer>",
         "DeploymentSettings: logon_port must be a port number from 1 to 65535, using 9185"},
        {"port as text", "<key>message_port</key><string>9000</string>",
         "DeploymentSettings: message_port must be a port number from 1 to 65535, using 9183"},
        {"empty host", "<key>logon_host</key><string></string>",
         "DeploymentSettings: logon_host must be a non-empty text, using \"127.0.0.1\""},
        {"host as number", "<key>web_host</key><integer>5</integer>",
         "DeploymentSettings: web_host must be a non-empty text, using \"http://127.0.0.1:9180\""},
        {"empty unknown-area marker", "<key>ip_unknown_area</key><string></string>",
         "DeploymentSettings: ip_unknown_area must be a non-empty text, using \"plaza.test\""},
        {"five update hosts",
         "<key>update_hosts</key><array><string>a</string><string>b</string><string>c</string><string>d</string>"
         "<string>e</string></array>",
         "DeploymentSettings: update_hosts must be one to four texts, using the built-in hosts"},
        {"update host not a text", "<key>update_hosts</key><array><integer>1</integer></array>",
         "DeploymentSettings: update_hosts must be one to four texts, using the built-in hosts"},
        {"short key row", "<key>cipher_key_rows</key><array>" + row(0) + row(0, 143) + "</array>",
         "DeploymentSettings: cipher_key_rows must be two rows of 144 numbers, using the built-in rows"},
        {"one key row", "<key>cipher_key_rows</key><array>" + row(0) + "</array>",
         "DeploymentSettings: cipher_key_rows must be two rows of 144 numbers, using the built-in rows"},
        {"key entry not a number",
         "<key>cipher_key_rows</key><array>" + row(0) + "<array><string>x</string>" +
             row(0, 143).substr(7) + "</array>",
         "DeploymentSettings: cipher_key_rows must be two rows of 144 numbers, using the built-in rows"},
    };
    for (const auto& c : cases) {
        DeploymentSettings::purge();
        // The well-formed match_host follows the bad value in the same dictionary and shows that
        // reading goes on after it.
        useFile(plist(c.body + "<key>match_host</key><string>http://still.read</string>"));
        plat::LogCapture log;
        const DeploymentSettings* settings = DeploymentSettings::shared();
        // One bad value does not make the file count as missing.
        EXPECT_TRUE(settings->loaded()) << c.name;
        EXPECT_TRUE(log.contains(c.logLine)) << c.name;
        EXPECT_EQ("http://still.read", settings->matchHost()) << c.name;
        // The same checks serve all cases, because the value a case spoils must be back at its
        // default and the others were never given.
        EXPECT_EQ(9185, settings->logonPort()) << c.name;
        EXPECT_EQ(9183, settings->messagePort()) << c.name;
        EXPECT_EQ("127.0.0.1", settings->logonHost()) << c.name;
        EXPECT_EQ("http://127.0.0.1:9180", settings->webHost()) << c.name;
        // The last entry tells whether the list was refused whole. Five hosts cut down to four
        // would leave "d" here, and a list read in part would leave it empty, as a short valid
        // list does.
        EXPECT_EQ("127.0.0.1:9180", settings->updateHosts()[3]) << c.name;
        EXPECT_NE(settings->cipherKeyRows()[0], settings->cipherKeyRows()[1]) << c.name;
    }
}

TEST_F(DeploymentSettingsTest, TheShippedFilePointsAtTheDevelopmentHall) {
    // Replaces the virtual root from SetUp. Nothing has been loaded since the purge there, so the
    // first shared() below reads the shipped file.
    plat::FileUtils::getInstance()->setResourceRoot(PLAZA_SOURCE_DIR "/resources");
    plat::LogCapture log;
    const DeploymentSettings* settings = DeploymentSettings::shared();
    ASSERT_TRUE(settings->loaded());
    EXPECT_EQ(0u, log.count("DeploymentSettings"));  // every value well-formed
    EXPECT_EQ("127.0.0.1", settings->logonHost());
    EXPECT_EQ(9185, settings->logonPort());
    EXPECT_EQ(9183, settings->messagePort());
    for (const std::string& host : settings->updateHosts()) EXPECT_EQ("127.0.0.1:9180", host);
    // Real key rows: bytes, not the built-in sequence, and the two rows differ.
    DeploymentSettings::purge();
    plat::FileUtils::getInstance()->setResourceRoot("/virtual-res");
    // Taken as a copy, because the purge on the next line drops the settings it was read from. The
    // built-in rows are obtained by loading with no file present.
    const auto builtIn = DeploymentSettings::shared()->cipherKeyRows();
    DeploymentSettings::purge();
    plat::FileUtils::getInstance()->setResourceRoot(PLAZA_SOURCE_DIR "/resources");
    // No purge follows within the test, so a reference is enough here.
    const auto& rows = DeploymentSettings::shared()->cipherKeyRows();
    EXPECT_NE(builtIn, rows);
    EXPECT_NE(rows[0], rows[1]);
    // Collects the values of both rows, 288 in all. More than 64 different ones rules out a
    // constant filling or a short repeated pattern.
    std::set<uint32_t> distinct;
    for (const auto& r : rows)
        for (uint32_t word : r) {
            EXPECT_LE(word, 0xFFu);
            distinct.insert(word);
        }
    EXPECT_GT(distinct.size(), 64u);
}

}  // namespace
