// A JSON text read into a tree of values, and the errors of texts that are not JSON.
#include "apps/devhall/config/JsonTree.h"

#include <gtest/gtest.h>

#include <string>

using devhall::JsonTree;
using devhall::parseJsonTree;

TEST(JsonTree, ReadsNestedObjectsArraysAndEveryScalar) {
    JsonTree tree;
    std::string error;
    const std::string text =
        R"({"name": "h\u00e9 \"q\"", "n": -5, "big": 18446744073709551615, "x": 1.5, "on": true,)"
        R"( "none": null, "list": [1, [2, 3], {"k": "v"}, []], "empty": {}})";
    ASSERT_TRUE(parseJsonTree(text, tree, error)) << error;
    const rapidjson::Value& root = tree.root;
    ASSERT_TRUE(root.IsObject());
    EXPECT_EQ(root.MemberCount(), 8u);
    EXPECT_EQ(std::string(root["name"].GetString(), root["name"].GetStringLength()), "h\xc3\xa9 \"q\"");
    EXPECT_EQ(root["n"].GetInt64(), -5);
    // The largest unsigned 64-bit value: read as a double it would be rounded, so this shows that
    // integers keep full precision.
    EXPECT_EQ(root["big"].GetUint64(), 18446744073709551615ull);
    EXPECT_DOUBLE_EQ(root["x"].GetDouble(), 1.5);
    EXPECT_TRUE(root["on"].GetBool());
    EXPECT_TRUE(root["none"].IsNull());
    const rapidjson::Value& list = root["list"];
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Size(), 4u);
    EXPECT_EQ(list[0].GetInt(), 1);
    ASSERT_EQ(list[1].Size(), 2u);
    EXPECT_EQ(list[1][1].GetInt(), 3);
    EXPECT_STREQ(list[2]["k"].GetString(), "v");
    EXPECT_TRUE(list[3].IsArray() && list[3].Empty());
    EXPECT_TRUE(root["empty"].IsObject() && root["empty"].ObjectEmpty());
}

TEST(JsonTree, StringsOutliveTheText) {
    JsonTree tree;
    std::string error;
    {
        // The block destroys the text before the value is read, so the tree must own its strings.
        // The string is long because RapidJSON can keep a short one inside the value itself.
        const std::string text = R"(["a long text that is not kept in place"])";
        ASSERT_TRUE(parseJsonTree(text, tree, error)) << error;
    }
    EXPECT_STREQ(tree.root[0].GetString(), "a long text that is not kept in place");
}

TEST(JsonTree, TextsThatAreNotJsonNameTheOffset) {
    // Offsets count from 0 and point to where parsing stopped: 11 is the full length of the
    // unfinished third text, and 3 in "[1,]" is the closing bracket.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "malformed JSON at offset 0: "},
        {"   ", "malformed JSON at offset 3: "},
        {"{\"types\": [", "malformed JSON at offset 11: "},
        {"{} {}", "malformed JSON at offset 3: "},
        {"[1,]", "malformed JSON at offset 3: "},
        {"{\"a\" 1}", "malformed JSON at offset 5: "},
    };
    for (const auto& c : cases) {
        JsonTree tree;
        std::string error;
        EXPECT_FALSE(parseJsonTree(c.text, tree, error)) << c.text;
        // Only the start is compared; the words after the colon are left open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
}
