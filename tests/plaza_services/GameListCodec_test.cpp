/*
 * Checks the reading and writing of game list records between wire bytes and structs. Names of
 * kinds and types travel as fixed UTF-16LE fields and become zero-terminated UTF-8 in the structs,
 * while the server record is the same bytes in both forms. The tests build bodies by hand or with
 * the writers, run them through a PacketAide and compare fields, offsets and whole records. Short
 * bodies and names too long for their field are covered as well.
 */
#include "plaza_services/GameListCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes ints so that the lists can mix decimal and hex without a cast for each value.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

// A UTF-16LE name field of 32 units.
void AppendName(std::vector<uint8_t>& body, const std::u16string& name) {
    // The field has its full length whatever the name: shorter names are filled with zero units,
    // longer ones are cut at 32 units.
    for (size_t i = 0; i < LEN_GAME_LIST_NAME; ++i) {
        const char16_t unit = i < name.size() ? name[i] : 0;
        body.push_back(static_cast<uint8_t>(unit & 0xFF));
        body.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

TEST(GameListCodecTest, KindRecordIsReadFieldByFieldWithUtf8Names) {
    // Little-endian: 0xD3, 0x07 is 0x07D3 = 2003 and 0x10, 0x27, 0, 0 is 10000. The 9s and 7s have
    // no check of their own below; the comparison after writing back covers them.
    std::vector<uint8_t> body = Bytes({1, 0, 0, 0, 3, 0, 0xD3, 0x07, 9, 9, 0x10, 0x27, 0, 0, 7, 7, 7, 7});
    AppendName(body, u"\u725B\u725B");  // two Han characters
    AppendName(body, u"JWCowcow.exe");
    ASSERT_EQ(tagGameKind::kWireSize, body.size());

    PacketAide aide(body.data(), static_cast<int>(body.size()));
    tagGameKind kind;
    ASSERT_TRUE(ReadGameKind(aide, kind));
    // EXPECT_EQ takes its arguments by reference, which a field of a packed struct cannot bind to;
    // the unary plus passes a plain value instead.
    EXPECT_EQ(1, +kind.wTypeID);
    EXPECT_EQ(0, +kind.wJoinID);
    EXPECT_EQ(3, +kind.wSortID);
    EXPECT_EQ(2003, +kind.wKindID);
    EXPECT_EQ(10000u, +kind.dwOnLineCount);
    EXPECT_STREQ("\xE7\x89\x9B\xE7\x89\x9B", kind.szKindName);
    EXPECT_STREQ("JWCowcow.exe", kind.szProcessName);
    EXPECT_EQ(static_cast<int>(body.size()), aide.offset());

    // Four spare bytes let a writer that goes too far show up as a longer result instead of being
    // stopped by the end of the buffer.
    std::vector<uint8_t> written(body.size() + 4, 0xEE);
    PacketAide writer(written.data(), static_cast<int>(written.size()));
    WriteGameKind(writer, kind);
    written.resize(static_cast<size_t>(writer.offset()));
    EXPECT_EQ(body, written);
}

TEST(GameListCodecTest, EveryRecordRoundTripsAtItsWireSize) {
    // Zeroed at the start because the whole struct is compared later, including the bytes behind
    // the text's terminator.
    tagGameType type{};
    type.wJoinID = 1;
    type.wSortID = 2;
    type.wTypeID = 3;
    std::strcpy(type.szTypeName, "Cards");
    tagGameNode node{};
    node.wKindID = 2000;
    node.wNodeID = 5;
    std::strcpy(node.szNodeName, "Node");
    tagGamePage page{};
    page.wPageID = 6;
    page.wNodeID = 5;
    std::strcpy(page.szPageName, "Page");
    tagGameServer server{};
    server.wServerID = 77;
    server.wServerPort = 19000;
    // A negative score and a value with the top bit set would reveal a wrong sign or width.
    server.lCellScore = -5;
    server.dwMinEnterScore = 0xFFFFFFF0u;
    server.cbRoomClass = ROOM_CLASS_TRIAL;
    std::strcpy(server.szServerName, "Trial room");
    std::strcpy(server.szServerAddr, "127.0.0.1");

    std::vector<uint8_t> body(512);
    PacketAide writer(body.data(), static_cast<int>(body.size()));
    WriteGameType(writer, type);
    // Three 16-bit numbers and 32 name units of two bytes: 6 + 64 = 70.
    EXPECT_EQ(70, writer.offset());
    WriteGameNode(writer, node);
    EXPECT_EQ(70 + 72, writer.offset());
    WriteGamePage(writer, page);
    EXPECT_EQ(70 + 72 + 74, writer.offset());
    WriteGameServer(writer, server);
    EXPECT_EQ(70 + 72 + 74 + 121, writer.offset());
    // The server record is the same bytes on the wire as in memory.
    EXPECT_EQ(0, std::memcmp(body.data() + 216, &server, sizeof(server)));

    // The reader ends where the writer stopped, at 337 bytes, so nothing remaining at the end
    // means both sides agree on the sizes.
    PacketAide reader(body.data(), writer.offset());
    tagGameType typeBack;
    tagGameNode nodeBack;
    tagGamePage pageBack;
    tagGameServer serverBack;
    ASSERT_TRUE(ReadGameType(reader, typeBack));
    ASSERT_TRUE(ReadGameNode(reader, nodeBack));
    ASSERT_TRUE(ReadGamePage(reader, pageBack));
    ASSERT_TRUE(ReadGameServer(reader, serverBack));
    EXPECT_EQ(0, std::memcmp(&type, &typeBack, sizeof(type)));
    EXPECT_EQ(0, std::memcmp(&node, &nodeBack, sizeof(node)));
    EXPECT_EQ(0, std::memcmp(&page, &pageBack, sizeof(page)));
    EXPECT_EQ(0, std::memcmp(&server, &serverBack, sizeof(server)));
    EXPECT_EQ(0, reader.remaining());
}

TEST(GameListCodecTest, ABodyEndingInsideARecordIsRefused) {
    // One byte short and filled with a non-zero value: the server ID's own bytes are present, yet
    // it must stay 0, so a refused record leaves no partial fields.
    std::vector<uint8_t> body(tagGameServer::kWireSize - 1, 0x31);
    PacketAide aide(body.data(), static_cast<int>(body.size()));
    tagGameServer server;
    EXPECT_FALSE(ReadGameServer(aide, server));
    EXPECT_EQ(0, +server.wServerID);
    EXPECT_STREQ("", server.szServerAddr);

    // Two bytes short, so just the last name unit is missing.
    std::vector<uint8_t> shortType(tagGameType::kWireSize - 2, 0x41);
    PacketAide typeAide(shortType.data(), static_cast<int>(shortType.size()));
    tagGameType type;
    EXPECT_FALSE(ReadGameType(typeAide, type));
    EXPECT_STREQ("", type.szTypeName);
}

TEST(GameListCodecTest, FullServerTextsAreTerminatedWithinTheirFields) {
    // No zero byte anywhere, so the terminator has to come from the reader, in the last place of
    // each text.
    std::vector<uint8_t> body(tagGameServer::kWireSize, 'x');
    PacketAide aide(body.data(), static_cast<int>(body.size()));
    tagGameServer server;
    ASSERT_TRUE(ReadGameServer(aide, server));
    EXPECT_EQ(LEN_SERVER_NAME - 1, std::strlen(server.szServerName));
    EXPECT_EQ(LEN_SERVER_ADDR - 1, std::strlen(server.szServerAddr));
}

TEST(GameListCodecTest, LongNamesAreCutAtAWholeCharacter) {
    const struct {
        std::u16string name;
        size_t bytes;
    } cases[] = {
        {std::u16string(32, u'a'), 31},           // 32 ASCII letters: the last one gives way to the zero
        {std::u16string(11, u'\u725B'), 30},      // 33 bytes of three-byte characters: ten fit
        {u"ab" + std::u16string(10, u'\u725B'), 29},  // 2 + 27, the next character would split
    };
    for (const auto& c : cases) {
        // The three 16-bit numbers that precede the name in a type record.
        std::vector<uint8_t> body = Bytes({0, 0, 0, 0, 1, 0});
        AppendName(body, c.name);
        PacketAide aide(body.data(), static_cast<int>(body.size()));
        tagGameType type;
        ASSERT_TRUE(ReadGameType(aide, type));
        EXPECT_EQ(c.bytes, std::strlen(type.szTypeName));
    }

    char field[4];
    // Three bytes and the zero fill the field, so the b is dropped. The literal is split because b
    // would otherwise be read as part of the hex escape.
    CopyUtf8Field(field, sizeof(field), "\xE7\x89\x9B" "b");
    EXPECT_STREQ("\xE7\x89\x9B", field);
    // After ab one byte is free besides the zero, too little for the three-byte character, which
    // is left out whole.
    CopyUtf8Field(field, sizeof(field), "ab\xE7\x89\x9B");
    EXPECT_STREQ("ab", field);
    // The field still holds ab here, so an empty text must write its terminator.
    CopyUtf8Field(field, sizeof(field), "");
    EXPECT_STREQ("", field);
}

}  // namespace
