// The hall's configuration file, its command line and its server registry.
#include "apps/devhall/config/HallConfig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apps/devhall/hall/HallOptions.h"
#include "apps/devhall/hall/HallServerRegistry.h"

using namespace devhall;

namespace {

// The parsed kinds are compared as a set, so a missing game and an extra one both fail. The second
// half turns the rooms' offsets into real ports.
TEST(HallConfig, TheShippedFileListsTheEightGamesWithTheirRooms) {
    CHallConfig config;
    std::string error;
    ASSERT_TRUE(loadHallConfigFile(PLAZA_DEVHALL_CONFIG, config, error)) << error;
    std::set<uint16_t> kinds;
    for (const tagGameKind& kind : config.kinds) kinds.insert(kind.wKindID);
    EXPECT_EQ(kinds, (std::set<uint16_t>{1000, 1003, 2000, 2001, 2002, 2003, 2004, 2005}));
    EXPECT_EQ(config.radixPoint, 2);
    EXPECT_FALSE(config.announcement.empty());
    EXPECT_FALSE(config.demoAccounts.empty());
    for (const uint16_t kind : kinds) {
        int rooms = 0;
        // The comparison yields 0 or 1, so the sum counts the rooms of this kind.
        for (const HallRoom& room : config.rooms) rooms += room.record.wKindID == kind;
        EXPECT_GE(rooms, 1) << kind;
    }

    // Each room's port is the base plus its own offset: with base 9200, offset 3 gives 9203.
    ASSERT_TRUE(config.placeRooms("127.0.0.1", 9200, error)) << error;
    std::set<int> ports;
    for (const HallRoom& room : config.rooms) {
        EXPECT_EQ(room.record.wServerPort, 9200 + room.portOffset);
        EXPECT_STREQ(room.record.szServerAddr, "127.0.0.1");
        ports.insert(room.record.wServerPort);
    }
    // A set drops duplicates, so equal sizes prove that no two rooms share a port.
    EXPECT_EQ(ports.size(), config.rooms.size());
    // Port 65535 is the last one, so from 65530 an offset of 6 or more cannot be placed. Eight
    // distinct offsets counted from zero already reach 7, which would need 65537.
    EXPECT_FALSE(config.placeRooms("127.0.0.1", 65530, error));  // the last rooms leave the port range
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

TEST(HallConfig, RefusesBrokenDocumentsWithAReason) {
    const std::string kind = R"({"id":1000,"type":1,"name":"Baccarat","process":"JWBaccarat.exe"})";
    const std::string room = R"({"id":1,"kind":1000,"name":"Room","cellScore":1,"portOffset":0})";
    // Pastes the three arguments in as raw JSON, so each must be a complete array text. The
    // optional keys are left out, which lets the accepted document further down show that they may
    // be absent.
    const auto doc = [](const std::string& types, const std::string& kinds, const std::string& rooms) {
        return R"({"radixPoint":0,"types":)" + types + R"(,"kinds":)" + kinds + R"(,"rooms":)" + rooms + "}";
    };
    const std::string types = R"([{"id":1,"name":"Cards"}])";
    // The reason is a fragment looked for inside the error, so the wording around it can change
    // without breaking a case.
    struct Case {
        const char* name;
        std::string json;
        const char* reason;
    };
    // Cases keep the parts they don't test valid, so that the expected reason is the one reached:
    // the room of a missing kind still has its type list, for instance. The duplicate room repeats
    // the port offset as well as the id, and the id is what must be reported.
    const std::vector<Case> cases = {
        {"not JSON", "{\"types\": [", "malformed JSON"},
        {"not an object", "[1, 2]", "JSON object"},
        {"no rooms", R"({"radixPoint":0,"types":[],"kinds":[]})", "\"rooms\""},
        {"kind of a missing type", doc("[]", "[" + kind + "]", "[]"), "type 1 is not listed"},
        {"room of a missing kind", doc(types, "[]", "[" + room + "]"), "kind 1000 is not listed"},
        {"duplicate room", doc(types, "[" + kind + "]", "[" + room + "," + room + "]"), "duplicate room id"},
        {"name too long", doc(R"([{"id":1,"name":"0123456789012345678901234567890123"}])", "[]", "[]"), "does not fit"},
        {"id of the wrong type", doc(R"([{"id":"1","name":"x"}])", "[]", "[]"), "not an integer"},
        {"radix out of range", R"({"radixPoint":9,"types":[],"kinds":[],"rooms":[]})", "out of range"},
        {"cell score zero", doc(types, "[" + kind + "]", R"([{"id":1,"kind":1000,"name":"R","cellScore":0,"portOffset":0}])"),
         "cellScore"},
        {"demo account with a space",
         R"({"radixPoint":0,"types":[],"kinds":[],"rooms":[],"demoAccounts":[{"account":"a b c d","password":"x","bankPassword":"y","score":0,"insure":0}]})",
         "letters or digits"},
    };
    for (const Case& c : cases) {
        CHallConfig config;
        // None of the documents holds a radix of 5, so finding 5 afterwards shows that a refused
        // document did not overwrite the caller's value, even where other fields had parsed well.
        config.radixPoint = 5;
        std::string error;
        EXPECT_FALSE(parseHallConfig(c.json, config, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(config.radixPoint, 5) << c.name;  // untouched
    }
    // The control case: the same type, kind and room fragments are accepted when put together, so
    // the refusals above come from the defect in each case and not from the fragments.
    CHallConfig config;
    std::string error;
    EXPECT_TRUE(parseHallConfig(doc(types, "[" + kind + "]", "[" + room + "]"), config, error)) << error;
    EXPECT_TRUE(config.urgentAnnouncement.empty());  // optional
    EXPECT_TRUE(parseHallConfig(R"({"radixPoint":0,"types":[],"kinds":[],"rooms":[],"urgentAnnouncement":"Restart at 22:00"})",
                                config, error))
        << error;
    EXPECT_EQ(config.urgentAnnouncement, "Restart at 22:00");
    // The key may be absent, but when present it must hold a string, and the error has to name it.
    EXPECT_FALSE(parseHallConfig(R"({"radixPoint":0,"types":[],"kinds":[],"rooms":[],"urgentAnnouncement":3})", config,
                                 error));
    EXPECT_NE(error.find("urgentAnnouncement"), std::string::npos) << error;
    // The error must carry the path, so that whoever starts the hall can see which file was not
    // read.
    EXPECT_FALSE(loadHallConfigFile("/nonexistent/hall.json", config, error));
    EXPECT_NE(error.find("/nonexistent/hall.json"), std::string::npos);
}

TEST(HallOptions, ConnectionLimitsComeFromTheCommandLineInTheirUnits) {
    HallOptions options;
    std::string error;
    const char* const argv[] = {"plaza-devhall", "--max-connections", "40", "--max-per-address", "3",
                                "--write-queue-kib", "64", "--write-stall", "2", "--keep-alive", "15"};
    // The count is the program name plus five option and value pairs, 11 in all; it must be
    // changed together with the array.
    ASSERT_EQ(parseHallOptions(11, argv, options, error), ParseOutcome::Run) << error;
    const ConnectionLimits limits = options.connectionLimits();
    EXPECT_EQ(limits.maxConnections, 40);
    EXPECT_EQ(limits.maxPerAddress, 3);
    // Options are given in the units a person types and converted here: 64 KiB becomes 65536
    // bytes, and 2 and 15 seconds become 2000 and 15000 milliseconds.
    EXPECT_EQ(limits.maxQueuedBytes, 64u * 1024);
    EXPECT_EQ(limits.stallMs, 2000);
    EXPECT_EQ(limits.keepAliveMs, 15000);

    const ConnectionLimits defaults = HallOptions().connectionLimits();
    EXPECT_EQ(defaults.maxPerAddress, 8);
    // The default per-address limit must stay below the total, or a single address could take up
    // every connection.
    EXPECT_LT(defaults.maxPerAddress, defaults.maxConnections);
    EXPECT_EQ(defaults.maxQueuedBytes, 256u * 1024);

    // Zero is refused for each of these and does not mean "no limit". The trace names the option
    // when a round fails, since the assertion itself looks the same for all four.
    for (const char* option : {"--max-per-address", "--write-queue-kib", "--write-stall", "--keep-alive"}) {
        SCOPED_TRACE(option);
        HallOptions o;
        const char* const bad[] = {"p", option, "0"};
        EXPECT_EQ(parseHallOptions(3, bad, o, error), ParseOutcome::Error);
    }
}

TEST(HallOptions, ReadsEveryOptionAndRefusesBadOnes) {
    HallOptions options;
    std::string error;
    const char* const argv[] = {"plaza-devhall", "--bind", "0.0.0.0", "--logon-port", "0", "--message-port", "7001",
                                "--http-port", "7002", "--room-base-port", "7100", "--database", "/tmp/x.db",
                                "--config", "c.json", "--fast-password-hash", "--max-connections", "5",
                                "--idle-timeout", "9"};
    // Of the 20 arguments, --fast-password-hash is the only option without a value. The options
    // placed after it show that it does not swallow the next argument.
    ASSERT_EQ(parseHallOptions(20, argv, options, error), ParseOutcome::Run) << error;
    EXPECT_EQ(options.bindHost, "0.0.0.0");
    // Zero is accepted as a logon port, yet refused for --room-base-port below, where room ports
    // are the base plus an offset.
    EXPECT_EQ(options.logonPort, 0);
    EXPECT_EQ(options.messagePort, 7001);
    EXPECT_EQ(options.httpPort, 7002);
    EXPECT_EQ(options.roomBasePort, 7100);
    EXPECT_EQ(options.databasePath, "/tmp/x.db");
    EXPECT_EQ(options.configPath, "c.json");
    EXPECT_TRUE(options.fastPasswordHash);
    EXPECT_EQ(options.maxConnections, 5);
    EXPECT_EQ(options.idleSeconds, 9);

    const HallOptions defaults;
    EXPECT_EQ(defaults.bindHost, "127.0.0.1");
    EXPECT_EQ(defaults.logonPort, 9185);
    EXPECT_EQ(defaults.messagePort, 9183);
    EXPECT_FALSE(defaults.fastPasswordHash);

    // The values sit at the edges: 65536 is one past the last port and would wrap to 0 in 16 bits,
    // and "12x" must be refused whole and not read as 12. A lone --logon-port lacks its value.
    const std::vector<std::vector<const char*>> bad = {
        {"p", "--logon-port"}, {"p", "--logon-port", "65536"}, {"p", "--http-port", "12x"},
        {"p", "--room-base-port", "0"}, {"p", "--database", ""}, {"p", "--frobnicate"}};
    for (const auto& args : bad) {
        HallOptions o;
        // The vector has no null entry at its end, so the parser must rely on the count to notice
        // that a value is missing.
        EXPECT_EQ(parseHallOptions(static_cast<int>(args.size()), args.data(), o, error), ParseOutcome::Error)
            << args.back();
        EXPECT_FALSE(error.empty());
    }
    // Help is reported although a valid option comes before it, so a caller has to treat this
    // outcome apart from Run and Error.
    const char* const help[] = {"p", "--logon-port", "1", "--help"};
    EXPECT_EQ(parseHallOptions(4, help, options, error), ParseOutcome::Help);
    const std::string usage = hallUsage("plaza-devhall");
    for (const char* name : {"--bind", "--logon-port", "--message-port", "--http-port", "--room-base-port", "--database",
                             "--config", "--fast-password-hash", "--max-connections", "--idle-timeout"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

// Writes into a list owned by the test and shared by all servers, which is how the order between
// servers becomes visible. The list must outlive every server holding the reference.
class RecordingServer : public IHallServer {
public:
    RecordingServer(std::string name, bool fails, std::vector<std::string>& events)
        : m_name(std::move(name)), m_bFails(fails), m_events(events) {}
    std::string name() const override { return m_name; }
    // The attempt is logged before the outcome is known, so a failing server still leaves a start
    // entry, but it is not marked as running.
    bool start(std::string& error) override {
        m_events.push_back("start " + m_name);
        if (m_bFails) error = "port taken";
        m_bRunning = !m_bFails;
        return !m_bFails;
    }
    // An entry is written only on the change from running to stopped. Stopping twice, or stopping
    // a server that failed to start, adds nothing.
    void stop() override {
        if (m_bRunning) m_events.push_back("stop " + m_name);
        m_bRunning = false;
    }
    int port() const override { return m_bRunning ? 1 : 0; }

private:
    std::string m_name;
    bool m_bFails;
    std::vector<std::string>& m_events;
    bool m_bRunning = false;
};

TEST(HallServerRegistry, StartsInOrderAndStopsInReverse) {
    std::vector<std::string> events;
    {
        // The block destroys the registry before the list is compared, so an entry logged during
        // destruction would count too.
        CHallServerRegistry registry;
        registry.add(std::make_unique<RecordingServer>("logon", false, events));
        registry.add(std::make_unique<RecordingServer>("message", false, events));
        registry.add(std::make_unique<RecordingServer>("http", false, events));
        std::string error;
        ASSERT_TRUE(registry.startAll(error)) << error;
        registry.stopAll();
        registry.stopAll();  // once is enough
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start logon", "start message", "start http", "stop http",
                                                "stop message", "stop logon"}));

    events.clear();
    CHallServerRegistry registry;
    registry.add(std::make_unique<RecordingServer>("logon", false, events));
    // The failing server stands in the middle, so one server is already running and another is
    // still waiting when it fails.
    registry.add(std::make_unique<RecordingServer>("room 3", true, events));
    registry.add(std::make_unique<RecordingServer>("http", false, events));
    std::string error;
    // The trace: logon starts, room 3 fails, http is never tried, and logon, the only one running,
    // is stopped again. The registry puts the server's name before its reason, turning "port
    // taken" into "room 3: port taken".
    EXPECT_FALSE(registry.startAll(error));
    EXPECT_EQ(error, "room 3: port taken");
    EXPECT_EQ(events, (std::vector<std::string>{"start logon", "start room 3", "stop logon"}));
}

}  // namespace
