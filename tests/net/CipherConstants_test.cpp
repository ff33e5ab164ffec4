/*
 * Checks the cipher's built-in constants in two steps: the send map and the single values against
 * the protocol's JSON file, then the receive map against the send map.
 */
#include "net/CipherConstants.h"

#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"

using enginetest::hexNumber;

TEST(CipherConstants, BuiltInTableEqualsTheProtocolFile) {
    rapidjson::Document json;
    ASSERT_TRUE(enginetest::loadProtocolJson("cipher-constants.json", json));

    const auto& map = json["send_byte_map"];
    ASSERT_TRUE(map.IsArray());
    // Fatal, because the loop below indexes all 256 entries of the JSON array.
    ASSERT_EQ(map.Size(), 256u);
    for (rapidjson::SizeType i = 0; i < 256; ++i) {
        EXPECT_EQ(cipher::kSendByteMap[i], map[i].GetUint()) << "send map entry " << i;
    }
    EXPECT_EQ(cipher::kCounterStep, hexNumber(json["counter_step"]));
    EXPECT_EQ(cipher::kKeyMultiplier, hexNumber(json["key_multiplier"]));
    EXPECT_EQ(cipher::kKeyIncrement, hexNumber(json["key_increment"]));
    EXPECT_EQ(cipher::kKeyMask, hexNumber(json["key_mask"]));
    EXPECT_EQ(cipher::kFirstKeySeed, hexNumber(json["first_key_seed"]));
    EXPECT_EQ(cipher::kConnectKey, hexNumber(json["connect_key"]));
    EXPECT_EQ(std::string(cipher::kValidationText), json["validation_text"].GetString());
}

// Checking both directions over all 256 values proves that each map is a permutation: if two bytes
// shared one send code, the receive map could lead back to only one of them.
TEST(CipherConstants, ReceiveMapIsTheInverseOfTheSendMap) {
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(cipher::kRecvByteMap[cipher::kSendByteMap[x]], x) << "byte " << x;
        EXPECT_EQ(cipher::kSendByteMap[cipher::kRecvByteMap[x]], x) << "byte " << x;
    }
}
