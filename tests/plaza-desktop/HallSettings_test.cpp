// The runner's hall settings: the client reads the hall's addresses from the written copy and
// every other deployment setting as shipped.
#include "HallSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/testing/Stage.h"
#include "tests/support/TempDir.h"
#include "util/DeploymentSettings.h"

namespace {

const std::string kResources = PLAZA_SOURCE_DIR "/resources";

// The settings the client reads with the folder looked up before its resources ("" = none).
struct Read {
    // Every member is held by value, so a Read stays usable after the settings it came from have
    // been purged.
    DeploymentSettings::CipherKeyRows rows;
    std::array<uint32_t, 4> textureKey;
    std::array<std::string, DeploymentSettings::kUpdateHostCount> updateHosts;
    std::string logonHost, webHost, downloadAndroid;
    int logonPort, messagePort;
};

// The settings object is shared across the process, so two deployments can only be compared by
// loading them one after the other and keeping copies of the values.
Read readWith(const std::string& folder) {
    plat::test::StageOptions options;
    options.resourceRoot = kResources;
    if (!folder.empty()) options.searchPaths = {folder};
    plat::test::Stage stage = plat::test::Stage::boot(options);
    // The purge comes after the stage is booted and before shared(), so the load goes through this
    // stage's search paths and not through settings cached earlier. The second purge keeps this
    // folder's values from reaching the next read.
    DeploymentSettings::purge();
    const DeploymentSettings* s = DeploymentSettings::shared();
    EXPECT_TRUE(s->loaded());
    Read read{s->cipherKeyRows(), s->textureKey(), s->updateHosts(), s->logonHost(), s->webHost(),
              s->downloadPageAndroid(), s->logonPort(), s->messagePort()};
    DeploymentSettings::purge();
    return read;
}

TEST(HallSettings, TheClientReadsTheHallsAddressesAndTheShippedRest) {
    plat::testing::TempDir dir;
    const std::string folder = dir.path() + "hall-settings";
    // All four values differ, so two fields written in each other's place would show up below: the
    // first becomes the update hosts and the web addresses, the second the logon host, then come
    // the logon port and the message port.
    HallAddress hall{"127.0.0.1:41000", "127.0.0.2", 41001, 41002};
    std::string error;
    ASSERT_TRUE(writeHallSettings(kResources, folder, hall, error)) << error;

    const Read shipped = readWith("");
    const Read written = readWith(folder);
    for (const std::string& host : written.updateHosts) EXPECT_EQ(host, "127.0.0.1:41000");
    EXPECT_EQ(written.logonHost, "127.0.0.2");
    EXPECT_EQ(written.logonPort, 41001);
    EXPECT_EQ(written.messagePort, 41002);
    EXPECT_EQ(written.webHost, "http://127.0.0.1:41000");
    EXPECT_EQ(written.downloadAndroid, "http://127.0.0.1:41000/download/android.html");
    // Stored accounts stay readable: the cipher rows and the texture key are the shipped ones.
    EXPECT_EQ(written.rows, shipped.rows);
    EXPECT_EQ(written.textureKey, shipped.textureKey);
    // Guards the port check above against passing emptily: if the shipped file already held 41001,
    // reading it instead of the written copy would go unnoticed.
    EXPECT_NE(shipped.logonPort, 41001);
}

TEST(HallSettings, HostAndPortTexts) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // The refused texts are a missing port, an empty host, the ports just outside 1 to 65535, and
    // a port with a trailing character.
    const Case cases[] = {{"127.0.0.1:9180", true, "127.0.0.1", 9180}, {"hall.test:1", true, "hall.test", 1},
                          {"127.0.0.1", false, "", 0},  {":80", false, "", 0},
                          {"h:0", false, "", 0},        {"h:65536", false, "", 0},
                          {"h:80x", false, "", 0}};
    for (const Case& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(parseHostPort(c.text, host, port), c.ok) << c.text;
        // Host and port are compared only after a successful parse; this test asks nothing of them
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(HallSettings, AMissingShippedFileIsAnError) {
    plat::testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(writeHallSettings(dir.path() + "none", dir.path() + "out", HallAddress{"h:1", "", 0, 0}, error));
    EXPECT_NE(error.find("deployment.plist"), std::string::npos) << error;
}

}  // namespace
