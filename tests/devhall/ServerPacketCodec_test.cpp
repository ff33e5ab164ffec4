// The server's codec against the known answers: it reads every client packet and writes
// every enciphered server packet byte for byte.
#include "apps/devhall/net/ServerPacketCodec.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/QPCipher.h"

using devhall::CServerPacketCodec;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads two digits per byte, so "8900" gives 0x89 and 0x00. An odd last digit is dropped and an
// empty string gives no bytes.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A missing file leaves the text empty, which fails to parse, so it is reported as false just like
// broken JSON.
bool loadKnownAnswers(rapidjson::Document& json) {
    std::ifstream in(std::string(PLAZA_TEST_DATA_DIR) + "/known-answers.json");
    std::stringstream text;
    text << in.rdbuf();
    json.Parse(text.str().c_str());
    return !json.HasParseError() && json.IsObject();
}

struct Command {
    int main;
    int sub;
    Bytes body;
};

}  // namespace

TEST(ServerPacketCodec, ReadsEveryClientPacketAndWritesEveryServerPacket) {
    rapidjson::Document json;
    ASSERT_TRUE(loadKnownAnswers(json));
    for (const auto& connection : json["connections"].GetArray()) {
        // Keying belongs to one connection, so each starts with a new codec, and its steps run
        // through that codec in recorded order, both directions together.
        CServerPacketCodec codec;
        std::vector<Command> received;
        auto onCommand = [&](int main, int sub, const uint8_t* body, int size) {
            // The body is copied because the pointer belongs to the codec and is relied on here
            // just for the length of the callback.
            received.push_back({main, sub, Bytes(body, body + size)});
            return true;
        };
        for (const auto& step : connection["steps"].GetArray()) {
            const Bytes wire = fromHex(step["wire"].GetString());
            const Bytes body = fromHex(step["body"].GetString());
            if (std::string(step["from"].GetString()) == "client") {
                ASSERT_TRUE(codec.feed(wire.data(), wire.size(), onCommand));
                // Guards the back() calls below: feed also returns true when it has merely stored
                // an incomplete packet.
                ASSERT_FALSE(received.empty());
                EXPECT_EQ(received.back().main, step["main"].GetInt());
                EXPECT_EQ(received.back().sub, step["sub"].GetInt());
                EXPECT_EQ(received.back().body, body);
                EXPECT_TRUE(codec.keyed());
            } else if (wire[0] & 1) {
                // Server packets whose first byte has its lowest bit clear are passed over; the
                // rest must be reproduced exactly.
                Bytes out;
                ASSERT_TRUE(codec.encode(step["main"].GetInt(), step["sub"].GetInt(), body.data(),
                                         static_cast<int>(body.size()), out));
                EXPECT_EQ(out, wire);
            }
        }
    }
}

TEST(ServerPacketCodec, ClientStreamInTinyPiecesAndTheValidateMessage) {
    rapidjson::Document json;
    ASSERT_TRUE(loadKnownAnswers(json));
    // The validate message goes in front of the packets, as the start of the client's stream.
    Bytes stream = fromHex(json["validate_message"].GetString());
    int clientPackets = 0;
    for (const auto& step : json["connections"][0]["steps"].GetArray()) {
        if (std::string(step["from"].GetString()) != "client") continue;
        const Bytes wire = fromHex(step["wire"].GetString());
        stream.insert(stream.end(), wire.begin(), wire.end());
        // Counts packets alone, so the final comparison also proves that the validate message is
        // consumed without being reported as a command.
        ++clientPackets;
    }
    CServerPacketCodec codec;
    int received = 0;
    // One byte per call forces the codec to keep partial packets between calls and to return true
    // while it waits for the rest.
    for (uint8_t byte : stream) {
        ASSERT_TRUE(codec.feed(&byte, 1, [&](int, int, const uint8_t*, int) {
            ++received;
            return true;
        }));
    }
    EXPECT_EQ(received, clientPackets);
}

TEST(ServerPacketCodec, MalformedInputBreaksTheCodecForGood) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Bytes 2 and 3 hold the pack size, low byte first: 0500 is 5, ff0f is 4095 and 0800 is 8.
    const Case cases[] = {
        {"packSize below 8", fromHex("8900050001000100")},
        {"packSize above the limit", fromHex("8900ff0f01000100")},
        {"first packet without room for the key", fromHex("8900080001000100")},
        {"a validate message that differs", fromHex("012c652c")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CServerPacketCodec codec;
        int received = 0;
        auto onCommand = [&](int, int, const uint8_t*, int) {
            ++received;
            return true;
        };
        EXPECT_FALSE(codec.feed(c.bytes.data(), c.bytes.size(), onCommand));
        // The failure has to be remembered: a single further byte is refused although it completes
        // nothing.
        EXPECT_FALSE(codec.feed(c.bytes.data(), 1, onCommand)) << "stays broken";
        EXPECT_EQ(received, 0);
    }

    // A check byte that fails, on an otherwise well-formed keyed packet.
    CServerPacketCodec codec;
    // Sixteen bytes with 16 written as the pack size: the length agrees with the data, so the
    // refusal cannot come from a size mismatch or a packet still waiting for bytes.
    Bytes packet(12 + 4, 0);
    packet[0] = 0x89;
    packet[1] = 0x01;
    QPCipher::write16(packet.data() + 2, 16);
    EXPECT_FALSE(codec.feed(packet.data(), packet.size(), [](int, int, const uint8_t*, int) { return true; }));
}

TEST(ServerPacketCodec, RefusedCommandAndOversizedBody) {
    CServerPacketCodec codec;
    Bytes out;
    // A null body with a size of 4 must be refused before anything is read through the pointer.
    EXPECT_FALSE(codec.encode(1, 1, nullptr, 4, out));
    // One byte over the limit fails, and exactly the limit passes below, which pins the boundary
    // from both sides.
    Bytes big(CServerPacketCodec::kMaxBody + 1);
    EXPECT_FALSE(codec.encode(1, 1, big.data(), static_cast<int>(big.size()), out));
    EXPECT_TRUE(codec.encode(1, 1, big.data(), CServerPacketCodec::kMaxBody, out));
    EXPECT_EQ(out.size(), 1031u);

    rapidjson::Document json;
    ASSERT_TRUE(loadKnownAnswers(json));
    const Bytes first = fromHex(json["connections"][0]["steps"][0]["wire"].GetString());
    CServerPacketCodec refusing;
    // When the callback returns false, feed must return false as well.
    EXPECT_FALSE(refusing.feed(first.data(), first.size(), [](int, int, const uint8_t*, int) { return false; }));
}

TEST(ServerPacketCodec, RandomBytesInRandomPiecesNeverReadOutsideTheData) {
    // A fixed start value gives the same bytes and pieces on each run, so a failing round can be
    // repeated.
    uint32_t state = 12345;
    auto next = [&state] {
        // Unsigned arithmetic wraps, which this generator relies on; the shift then leaves a value
        // from 0 to 65535.
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int round = 0; round < 300; ++round) {
        CServerPacketCodec codec;
        // Between 1 and 3000 bytes; the added 1 also guarantees that noise[0] exists.
        Bytes noise(1 + next() % 3000);
        for (uint8_t& byte : noise) byte = static_cast<uint8_t>(next());
        if (round % 2 == 0) noise[0] = 0x89;  // a plausible kind tag now and then
        bool open = true;
        for (size_t at = 0; at < noise.size();) {
            // From 1 to 700 bytes, cut to what is left. It is never zero, so the loop always
            // advances.
            const size_t piece = std::min<size_t>(noise.size() - at, 1 + next() % 700);
            const bool ok = codec.feed(noise.data() + at, piece, [](int main, int sub, const uint8_t* body, int size) {
                EXPECT_TRUE(main >= 0 && main <= 0xFFFF && sub >= 0 && sub <= 0xFFFF);
                EXPECT_TRUE(size >= 0 && size <= CServerPacketCodec::kMaxBody);
                int sum = 0;
                // Touches every byte the codec claims to hand over, so a wrong pointer or size
                // leads to a bad read that a memory checker can catch. The sum cannot be negative,
                // so the callback accepts the command.
                for (int i = 0; i < size; ++i) sum += body[i];
                return sum >= 0;
            });
            // Checked before open is updated, so open still describes the pieces before this one.
            // The loop goes on feeding after a failure to exercise this.
            if (!open) {
                EXPECT_FALSE(ok) << "a broken stream stays broken";
            }
            open = open && ok;
            at += piece;
        }
    }
}
