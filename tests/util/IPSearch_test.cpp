#include "util/IPSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "net/TextConvert.h"
#include "tests/support/ProjectResources.h"
#include "util/DeploymentSettings.h"

namespace {

const char* const kProvinces[22] = {"河北", "山西", "辽宁", "吉林", "黑龙江", "江苏", "浙江", "安徽",
                                    "福建", "江西", "山东", "河南", "湖北", "湖南", "广东", "海南",
                                    "四川", "贵州", "云南", "陕西", "甘肃", "青海"};

// The address as the room server hands it over: the first octet in the lowest byte.
unsigned int Received(const char* dotted) {
    const uint32_t number = IPSearch::IpToLong(dotted);
    return ((number >> 24) & 0xFF) | ((number >> 8) & 0xFF00) | ((number << 8) & 0xFF0000) | (number << 24);
}

std::vector<uint8_t> GeneratedFile() {
    return plat::FileUtils::getInstance()->getFileData(IPSearch::kDatabaseName);
}

class IPSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        DeploymentSettings::purge();
        plat::FileUtils::getInstance()->reset();
        plaza::test::useProjectResources();
    }
    void TearDown() override {
        DeploymentSettings::purge();
        plat::FileUtils::getInstance()->reset();
        plat::setLogEcho(true);
    }
};

// The ranges of tools/ipdb/places.txt, each record form and redirection, and their edges.
const struct {
    const char* ip;
    const char* country;  // UTF-8, as the file holds it in GBK
    const char* area;
    const char* place;  // nullptr: the fallback province of the received value
} kGenerated[] = {
    {"0.0.0.0", "保留地址", "plaza.test", nullptr},            // texts in the record, the marker
    {"0.255.255.255", "保留地址", "plaza.test", nullptr},
    {"1.0.0.0", "", "", nullptr},                                // no range
    {"6.255.255.255", "", "", nullptr},
    {"7.0.0.0", "未分配地址", "plaza.test", nullptr},           // shared place block, area by byte 1
    {"29.255.255.255", "未分配地址", "plaza.test", nullptr},
    {"10.0.0.0", "局域网", "内网机房", "内网机房"},              // place block, texts in it
    {"10.255.255.255", "局域网", "内网机房", "内网机房"},
    {"11.0.0.0", "", "", nullptr},
    {"100.64.0.0", "共享地址", "plaza.test", nullptr},           // country by byte 2, area by byte 2
    {"127.0.0.0", "本机地址", "本机", "本机"},                   // byte 1, then byte 2; area by byte 1
    {"127.0.0.1", "本机地址", "本机", "本机"},
    {"127.0.0.255", "本机地址", "本机", "本机"},
    {"127.0.1.0", "本机地址", "本机", "本机"},                   // country by byte 2, area by byte 1
    {"127.255.255.255", "本机地址", "本机", "本机"},
    {"172.15.255.255", "", "", nullptr},
    {"172.16.0.0", "局域网", "内网办公室", "内网办公室"},        // byte 1, then byte 2; area in place
    {"172.31.255.255", "局域网", "内网办公室", "内网办公室"},
    {"172.32.0.0", "", "", nullptr},
    {"192.0.2.7", "文档示例", "\xff\xfe", nullptr},              // area starting with 0xFF
    {"192.168.0.1", "局域网", "内网机房", "内网机房"},           // the block 10/8 uses
    {"192.168.1.1", "局域网", "家庭网络", "家庭网络"},           // country by byte 2, area in place
    {"198.18.0.1", "测试网络", "内蒙古自治区呼和浩特市", "内蒙古自治区呼和浩"},  // cut to 19 bytes
    {"203.0.113.9", "文档示例", "", "文档示例"},                 // no area: the country
    {"254.0.0.0", "", "", nullptr},
    {"255.255.255.255", "", "", nullptr},  // the last index entry is never examined
};

std::string Utf8(const char* gbk) { return gbk_utf8(gbk); }

TEST_F(IPSearchTest, TheGeneratedFileAnswersEveryRecordFormAndEdge) {
    ASSERT_FALSE(GeneratedFile().empty());
    for (const auto& c : kGenerated) {
        IPSearch search;
        search.GetLocation(Received(c.ip));
        const std::string area = std::strncmp(c.area, "\xff", 1) == 0 ? search.area() : Utf8(search.area());
        EXPECT_EQ(Utf8(search.country()), c.country) << c.ip;
        EXPECT_EQ(area, c.area) << c.ip;
        const std::string place = c.place ? c.place : kProvinces[Received(c.ip) % 22];
        EXPECT_EQ(pfGetLocation(Received(c.ip)), place) << c.ip;
    }
}

TEST_F(IPSearchTest, TheMarkerShowsTheProvinceOfTheReceivedValueModulo22) {
    // 7 and 29 arrive as 7.0.0.0 and 29.0.0.0, whose area is the marker.
    EXPECT_EQ(pfGetLocation(7), "安徽");
    EXPECT_EQ(pfGetLocation(29), "安徽");
    EXPECT_EQ(Received("7.0.0.0"), 7u);
    for (unsigned i = 0; i < 22; ++i) EXPECT_EQ(Utf8(pfFallbackProvince(i)), kProvinces[i]) << i;
    EXPECT_EQ(Utf8(pfFallbackProvince(0xFFFFFFFFu)), kProvinces[0xFFFFFFFFu % 22]);
}

TEST_F(IPSearchTest, TheMarkerComesFromTheDeploymentSettings) {
    plat::FileUtils::getInstance()->addVirtualFile(
        DeploymentSettings::kResourceName,
        std::string("<plist version=\"1.0\"><dict><key>ip_unknown_area</key><string>内网机房</string></dict></plist>"));
    EXPECT_EQ(DeploymentSettings::shared()->ipUnknownArea(), "内网机房");
    // The file's own marker is an ordinary place now, and "内网机房" is unknown.
    EXPECT_EQ(pfGetLocation(Received("0.0.0.0")), "plaza.test");
    EXPECT_EQ(pfGetLocation(Received("10.1.2.3")), kProvinces[Received("10.1.2.3") % 22]);
}

TEST_F(IPSearchTest, AMissingFileGivesEmptyTextsAndTheFallbackProvince) {
    plat::FileUtils::getInstance()->reset();
    plat::FileUtils::getInstance()->setResourceRoot("/virtual-res");
    IPSearch search;
    EXPECT_FALSE(search.init(IPSearch::kDatabaseName));
    search.GetLocation(Received("127.0.0.1"));
    EXPECT_STREQ(search.country(), "");
    EXPECT_STREQ(search.area(), "");
    EXPECT_EQ(pfGetLocation(Received("127.0.0.1")), kProvinces[Received("127.0.0.1") % 22]);
}

// Every prefix of the file, and every byte changed to a redirection or to 0xFF, answers either
// what the whole file answers or "not found" (both texts empty), and never reads outside.
TEST_F(IPSearchTest, ATruncatedOrCorruptFileAnswersNotFound) {
    const std::vector<uint8_t> whole = GeneratedFile();
    ASSERT_FALSE(whole.empty());
    auto expectWholeOrNothing = [&](const std::vector<uint8_t>& bytes, bool mustMatch, size_t at) {
        IPSearch full, damaged;
        full.load(whole);
        damaged.load(bytes);
        for (const auto& c : kGenerated) {
            const uint32_t number = IPSearch::IpToLong(c.ip);
            const std::string country = full.lookup(number).data();
            const std::string area = full.area();
            damaged.lookup(number);
            const bool same = country == damaged.country() && area == damaged.area();
            const bool nothing = damaged.country()[0] == '\0' && damaged.area()[0] == '\0';
            if (mustMatch) {
                EXPECT_TRUE(same || nothing) << c.ip << " cut at " << at;
            }
        }
    };
    for (size_t length = 0; length < whole.size(); ++length)
        expectWholeOrNothing(std::vector<uint8_t>(whole.begin(), whole.begin() + length), true, length);
    for (size_t at = 0; at < whole.size(); ++at) {
        for (uint8_t value : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0xFF}}) {
            std::vector<uint8_t> bytes = whole;
            bytes[at] = value;
            expectWholeOrNothing(bytes, false, at);  // any answer, but inside the file
        }
    }
}

// Small files written here: header, then the given bytes.
std::vector<uint8_t> File(uint32_t first, uint32_t last, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : {first, last})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST_F(IPSearchTest, HandMadeBrokenFilesAnswerNotFound) {
    // A good two-entry file: record at 8 (end 0xFFFFFFFF, "A", "B"), index at 16: entry 0 from 0.
    const std::vector<uint8_t> record = {0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 'B', 0};
    const std::vector<uint8_t> index = {0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0xFF, 8, 0, 0};
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool found;
    } cases[] = {
        {"good", File(16, 23, join(record, index)), true},
        {"header only", File(8, 15, {}), false},
        {"index beyond the file", File(0xFFFFFFF0u, 0xFFFFFFFFu, join(record, index)), false},
        {"last before first", File(23, 16, join(record, index)), false},
        {"one entry only", File(16, 16, join(record, index)), false},
        {"record beyond the file", File(16, 23, join(record, {0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0})), false},
        {"country redirect beyond", File(16, 23, join({0xFF, 0xFF, 0xFF, 0xFF, 2, 0xF0, 0xFF, 0xFF}, index)), false},
        {"place redirect beyond", File(16, 23, join({0xFF, 0xFF, 0xFF, 0xFF, 1, 0xF0, 0xFF, 0xFF}, index)), false},
        {"area redirect beyond", File(16, 23, join({0xFF, 0xFF, 0xFF, 0xFF, 'A', 0, 1, 0xFF}, index)), false},
        {"text without its zero", File(8, 15, {0, 0, 0, 0, 15, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'B', 'C'}), false},
        {"self-redirecting place", File(16, 23, join({0xFF, 0xFF, 0xFF, 0xFF, 1, 12, 0, 0}, index)), true},
    };
    for (const auto& c : cases) {
        IPSearch search;
        search.load(c.bytes);
        search.lookup(0x01020304);
        EXPECT_EQ(search.country()[0] != '\0' || search.area()[0] != '\0', c.found) << c.name;
    }
    IPSearch good;
    good.load(cases[0].bytes);
    good.lookup(0);
    EXPECT_STREQ(good.country(), "A");
    EXPECT_STREQ(good.area(), "B");
}

TEST_F(IPSearchTest, LongTextsAreCutTo255BytesAndTheAreaStillFollowsTheWholeText) {
    std::vector<uint8_t> body = {0xFF, 0xFF, 0xFF, 0xFF};
    body.insert(body.end(), 300, 'c');
    body.push_back(0);
    body.insert(body.end(), {'a', 'r', 'e', 'a', 0});
    const uint32_t indexAt = static_cast<uint32_t>(8 + body.size());
    body.insert(body.end(), {0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 8, 0, 0});
    IPSearch search;
    search.load(File(indexAt, indexAt + 7, body));
    search.lookup(0x7F000001);
    EXPECT_EQ(std::string(search.country()), std::string(255, 'c'));
    EXPECT_STREQ(search.area(), "area");
}

TEST_F(IPSearchTest, DottedTextBecomesTheSearchNumber) {
    const struct {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"1.2.3.4", 0x01020304u}, {"255.255.255.255", 0xFFFFFFFFu}, {"0.0.0.0", 0u}, {"127.0.0.1", 0x7F000001u},
        {"", 0u}, {"1.2.3", 0u}, {"1.2.3.4.5", 0u}, {"256.0.0.0", 0u}, {"a.b.c.d", 0u}, {"1..2.3", 0u},
        {"1.2.3.4x", 0u}, {"0001.0.0.0", 0u}, {"-1.0.0.0", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(IPSearch::IpToLong(c.text), c.number) << c.text;
    EXPECT_EQ(IPSearch::IpToLong(nullptr), 0u);
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(IPSearch::getInt32(bytes, 3), 0x030201u);
    EXPECT_EQ(IPSearch::getInt32(bytes, 4), 0x04030201u);
    EXPECT_EQ(Received("127.0.0.1"), 0x0100007Fu);
}

}  // namespace
