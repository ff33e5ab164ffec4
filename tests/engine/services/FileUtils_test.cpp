/*
 * Tests resource lookup and property list reading. File names are resolved against virtual files,
 * added search paths and the resource root, and names that lead out of the tree are refused.
 * Property lists, XML or binary, go through the same lookup and come back as PValue trees. The
 * PValue tests then work on such values directly: lenient conversions, a round trip through XML,
 * and input that must be rejected.
 */
#include "engine/services/FileUtils.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace plat {
namespace {

using plat::testing::TempDir;

// Builds a small tree in a temporary directory. The two copies of a.txt differ in content, so the
// text read back tells which directory served it. The file outside.txt lies beside the root, one
// level up, as the target for names that try to leave.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        files.setResourceRoot(dir.path() + "res");
        dir.write("res/strings.plist", "plain");
        dir.write("res/vm_plaza/plist/a.txt", "root copy");
        dir.write("res/hd/vm_plaza/plist/a.txt", "search path copy");
        dir.write("outside.txt", "secret");
    }
    // Declared before files, so it is destroyed after it and the directory exists for as long as
    // the FileUtils that points into it.
    TempDir dir;
    FileUtils files;
};

TEST_F(FileUtilsTest, SearchPathsComeBeforeTheRootInTheOrderAdded) {
    EXPECT_EQ(files.getStringFromFile("vm_plaza/plist/a.txt"), "root copy");
    // The search path is relative to the resource root: "hd" stands for res/hd.
    EXPECT_TRUE(files.addSearchPath("hd"));
    EXPECT_EQ(files.getStringFromFile("vm_plaza/plist/a.txt"), "search path copy");
    EXPECT_EQ(files.fullPathForFilename("vm_plaza/plist/a.txt"), dir.path() + "res/hd/vm_plaza/plist/a.txt");
    EXPECT_EQ(files.getStringFromFile("strings.plist"), "plain");  // falls back to the root
    EXPECT_EQ(files.fullPathForFilename("strings.plist"), dir.path() + "res/strings.plist");
}

TEST_F(FileUtilsTest, MissingFilesGiveEmptyResults) {
    EXPECT_FALSE(files.isFileExist("nothing.png"));
    EXPECT_EQ(files.fullPathForFilename("nothing.png"), "");
    EXPECT_TRUE(files.getFileData("nothing.png").empty());
    EXPECT_TRUE(files.getFileData("").empty());
    EXPECT_FALSE(files.isFileExist("vm_plaza"));  // a directory is not a file
}

TEST_F(FileUtilsTest, NamesMayNotLeaveTheResourceTree) {
    // From res, each of the first three names resolves to the existing outside.txt. For example,
    // vm_plaza/plist/../../../ goes two levels down and three up. An empty result therefore means
    // refusal, not a missing file.
    const char* refused[] = {"../outside.txt", "vm_plaza/../../outside.txt", "vm_plaza/plist/../../../outside.txt", ".."};
    for (const char* name : refused) {
        EXPECT_FALSE(files.isFileExist(name)) << name;
        EXPECT_TRUE(files.getFileData(name).empty()) << name;
    }
    LogCapture capture;
    EXPECT_FALSE(files.addSearchPath("../"));
    EXPECT_TRUE(capture.contains("refused"));
    // An absolute name is served only from inside the resource tree or the writable path.
    EXPECT_TRUE(files.getFileData(dir.path() + "outside.txt").empty());
    EXPECT_EQ(files.getStringFromFile(dir.path() + "res/strings.plist"), "plain");
    // The same absolute name that was refused above is served once the writable path covers it.
    files.setWritablePath(dir.path());
    EXPECT_EQ(files.getStringFromFile(dir.path() + "outside.txt"), "secret");
    // Names that merely contain dots are fine.
    dir.write("res/a..b/..c", "dots");
    // Two dots count as a step up only when they are the whole path component; "a..b" and "..c"
    // are ordinary names.
    EXPECT_EQ(files.getStringFromFile("a..b/..c"), "dots");
    EXPECT_TRUE(FileUtils::isSafeName("vm_plaza/plist//logonscene.pvr.ccz"));
}

TEST_F(FileUtilsTest, VirtualFilesShadowTheDiskAndLiveUnderTheRoot) {
    files.addVirtualFile("vm_direction/qqwry.dat", std::vector<uint8_t>{1, 2, 3});
    files.addVirtualFile("strings.plist", std::string("virtual"));
    EXPECT_EQ(files.getFileData("vm_direction/qqwry.dat"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(files.getStringFromFile("strings.plist"), "virtual");
    // A virtual file reports the path it would have under the root, although nothing was written
    // to disk there.
    EXPECT_EQ(files.fullPathForFilename("vm_direction/qqwry.dat"), dir.path() + "res/vm_direction/qqwry.dat");
    files.removeVirtualFile("strings.plist");
    // Removing the virtual file uncovers the disk copy, which was shadowed and not overwritten.
    EXPECT_EQ(files.getStringFromFile("strings.plist"), "plain");
}

TEST_F(FileUtilsTest, WritablePathEndsWithASlash) {
    files.setWritablePath(dir.path() + "w");
    EXPECT_EQ(files.getWritablePath(), dir.path() + "w/");
    files.setWritablePath("");
    // An empty path does not leave the setting empty: a default takes over, and it ends with a
    // slash too.
    EXPECT_FALSE(files.getWritablePath().empty());
    EXPECT_EQ(files.getWritablePath().back(), '/');
}

const char* kGameKinds = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
  <dict><key>kindID</key><integer>1000</integer><key>imgName</key><string>room_title_1000.png</string>
        <key>gameName</key><string>百家乐</string></dict>
  <dict><key>kindID</key><integer>-3</integer><key>ratio</key><real>0.5</real><key>on</key><true/>
        <key>blob</key><data>AQID</data><key>when</key><date>2001-01-01T00:01:00Z</date></dict>
</array>
</plist>)";

TEST_F(FileUtilsTest, LoadsXmlPlistsIntoValues) {
    files.addVirtualFile("gamekind.plist", std::string(kGameKinds));
    const PValue::Array kinds = files.loadArray("gamekind.plist");
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0]["kindID"].asInt(), 1000);
    EXPECT_EQ(kinds[0]["imgName"].asString(), "room_title_1000.png");
    EXPECT_EQ(kinds[0]["gameName"].asString(), "百家乐");
    EXPECT_EQ(kinds[1]["kindID"].asInt(), -3);
    EXPECT_DOUBLE_EQ(kinds[1]["ratio"].asReal(), 0.5);
    EXPECT_TRUE(kinds[1]["on"].asBool());
    EXPECT_EQ(kinds[1]["blob"].asData(), (PValue::Data{1, 2, 3}));
    EXPECT_EQ(kinds[1]["when"].type(), PValue::Type::Date);
    // Dates read as seconds since 1970. 978307200 is the start of 2001 in UTC, and the property
    // list's date is one minute later, hence the 60.
    EXPECT_DOUBLE_EQ(kinds[1]["when"].asReal(), 978307200.0 + 60);
    EXPECT_TRUE(kinds[1]["missing"].isNone());

    // A wrong top-level type and a missing file both give an empty container, so the log text is
    // what tells the two apart.
    LogCapture capture;
    EXPECT_TRUE(files.loadDictionary("gamekind.plist").empty());  // an array, not a dictionary
    EXPECT_TRUE(capture.contains("not a dictionary"));
    EXPECT_TRUE(files.loadArray("absent.plist").empty());
    EXPECT_TRUE(capture.contains("not found"));
}

TEST_F(FileUtilsTest, LoadsBinaryPlists) {
    plist_t root = plist_new_dict();
    // The dictionary takes ownership of the nodes put into it, so the one plist_free on the root
    // releases them as well.
    plist_dict_set_item(root, "back_to_login", plist_new_string("back_to_login"));
    plist_dict_set_item(root, "count", plist_new_uint(7));
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    // The vector copies the bytes, so the library's buffer can be freed right after.
    files.addVirtualFile("strings.plist", std::vector<uint8_t>(bin, bin + length));
    std::free(bin);

    const PValue::Dict strings = files.loadDictionary("strings.plist");
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings.at("back_to_login").asString(), "back_to_login");
    EXPECT_EQ(strings.at("count").asInt(), 7);
}

TEST(PValueTest, LenientReadsConvertBetweenScalarsAndFallBackOtherwise) {
    EXPECT_EQ(PValue("12").asInt(), 12);
    // The argument is the fallback, returned when the text is not a number.
    EXPECT_EQ(PValue("x").asInt(-1), -1);
    EXPECT_DOUBLE_EQ(PValue("1.5").asReal(), 1.5);
    EXPECT_EQ(PValue(2.9).asInt(), 2);
    EXPECT_EQ(PValue(int64_t{5}).asString(), "5");
    EXPECT_TRUE(PValue("true").asBool());
    // "0" is recognised as false, so the fallback of true is not used; "maybe" on the next line is
    // not recognised, so there it is.
    EXPECT_FALSE(PValue("0").asBool(true));
    EXPECT_TRUE(PValue("maybe").asBool(true));
    EXPECT_EQ(PValue(PValue::Array{}).asString("fb"), "fb");
    EXPECT_TRUE(PValue("s").asDict().empty());
    EXPECT_TRUE(PValue(int64_t{1})["key"].isNone());
    // An index past the end gives a none value, as a missing key does, so chained reads need no
    // checks in between.
    EXPECT_TRUE(PValue(PValue::Array{PValue(1)})[5].isNone());
}

TEST(PValueTest, XmlRoundTripKeepsEveryType) {
    PValue root{PValue::Dict()};
    root.dict()["s"] = PValue("text & <tags>");
    // Too large for 32 bits, so a narrowing anywhere on the way out or back would show. The text
    // entry above likewise needs its markup characters escaped.
    root.dict()["i"] = PValue(int64_t{-123456789012});
    root.dict()["r"] = PValue(0.25);
    root.dict()["b"] = PValue(true);
    root.dict()["d"] = PValue(PValue::Data{0, 255, 7});
    root.dict()["a"] = PValue(PValue::Array{PValue(1), PValue("two")});
    const std::string xml = root.toXml();
    const PValue back = PValue::parse(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    EXPECT_EQ(back, root);
}

TEST(PValueTest, GarbageAndHostileNestingParseAsNone) {
    // The strings with NUL bytes are built with an explicit length or by appending a char, because
    // a plain literal would end at the first NUL.
    const std::string garbage[] = {
        "", "<plist>", "bplist00", std::string("\0\0\0", 3),
        // A NUL byte inside XML text or a key once stopped the program inside the library.
        std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>a") + '\0' +
            "b</string></dict></plist>",
        std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k") + '\0' +
            "q</key><string>ab</string></dict></plist>"};
    for (const std::string& text : garbage) {
        const PValue v = PValue::parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        EXPECT_FALSE(v.isDict()) << text;
    }
    // Well-formed XML with the given number of arrays inside each other, so that depth is the one
    // thing that can make the parser refuse it.
    auto nested = [](int levels) {
        std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < levels; ++i) text += "<array>";
        for (int i = 0; i < levels; ++i) text += "</array>";
        return text + "</plist>";
    };
    const std::string fine = nested(100);
    EXPECT_TRUE(PValue::parse(reinterpret_cast<const uint8_t*>(fine.data()), fine.size()).isArray());
    // The depth limit lies somewhere from 100 up to below 200. Beyond it the whole document parses
    // as none, not as a tree cut short; 5000 levels check that far deeper input is refused in the
    // same way.
    for (int levels : {200, 5000}) {
        const std::string deep = nested(levels);
        EXPECT_TRUE(PValue::parse(reinterpret_cast<const uint8_t*>(deep.data()), deep.size()).isNone()) << levels;
    }
}

}  // namespace
}  // namespace plat
