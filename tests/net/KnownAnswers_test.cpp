// The engine against the byte-exact packets of the shared protocol directory: two
// consecutive connections (the second after disconnect and connect), the swallowed
// keep-alive, the plain last packet, and the validate message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/base/Log.h"
#include "net/QPCipher.h"
#include "net/SocketEngine.h"

using namespace enginetest;

namespace {

// One packet of a recorded connection: body is the plain content that send takes or the sink
// reports, wire the exact bytes of the whole packet on the connection.
struct Step {
    bool fromClient;
    int main;
    int sub;
    Bytes body;
    Bytes wire;
};

struct KnownAnswers {
    uint32_t firstKey = 0;
    std::vector<std::vector<Step>> connections;
    Bytes validateMessage;
};

// Returns false when the file cannot be loaded or does not hold exactly two connections; out may
// then be partly filled.
bool loadKnownAnswers(KnownAnswers& out) {
    rapidjson::Document json;
    if (!loadProtocolJson("known-answers.json", json)) return false;
    out.firstKey = hexNumber(json["first_key"]);
    out.validateMessage = fromHex(json["validate_message"].GetString());
    for (const auto& connection : json["connections"].GetArray()) {
        std::vector<Step> steps;
        for (const auto& step : connection["steps"].GetArray()) {
            // Any sender other than "client" counts as the server.
            steps.push_back({std::string(step["from"].GetString()) == "client", step["main"].GetInt(),
                             step["sub"].GetInt(), fromHex(step["body"].GetString()),
                             fromHex(step["wire"].GetString())});
        }
        out.connections.push_back(std::move(steps));
    }
    return out.connections.size() == 2;
}

class KnownAnswersTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can index m_answers
    // without checking. The sink is set before any connect, so that link reports are counted from
    // the first one.
    void SetUp() override {
        plat::setLogEcho(false);
        ASSERT_TRUE(loadKnownAnswers(m_answers));
        m_engine.setSocketEngineSink(&m_sink);
    }

    // Connecting before accepting works on one thread because the peer is already listening and
    // the kernel queues the connection.
    void connect() {
        ASSERT_TRUE(m_engine.connect("127.0.0.1", m_peer.port()));
        ASSERT_TRUE(m_peer.accept());
    }

    KnownAnswers m_answers;
    LoopbackPeer m_peer;
    RecordingSink m_sink;
    // Declared last and so destroyed first, while the sink it reports to and the peer still exist.
    CSocketEngine m_engine;
};

}  // namespace

TEST_F(KnownAnswersTest, FirstKeyIsDerivedFromTheConstants) { EXPECT_EQ(QPCipher::FirstKey(), m_answers.firstKey); }

// Replays the steps strictly in order, since the cipher's state moves on with every packet. Client
// packets are read back from the real socket; server packets are handed straight to onSocketData.
TEST_F(KnownAnswersTest, EncoderAndDecoderReproduceBothConnections) {
    for (size_t c = 0; c < m_answers.connections.size(); ++c) {
        SCOPED_TRACE("connection " + std::to_string(c + 1));
        connect();
        // The sink is not cleared between connections, so counting goes on from what the first one
        // left.
        size_t expectedReads = m_sink.reads.size();
        for (size_t s = 0; s < m_answers.connections[c].size(); ++s) {
            const Step& step = m_answers.connections[c][s];
            SCOPED_TRACE("step " + std::to_string(s + 1));
            if (step.fromClient) {
                ASSERT_TRUE(m_engine.send(step.main, step.sub, step.body.data(), static_cast<int>(step.body.size())));
                EXPECT_EQ(m_peer.read(step.wire.size()), step.wire);
            } else {
                // A copy, because the recorded step is const and onSocketData is given a writable
                // buffer.
                Bytes wire = step.wire;
                m_engine.onSocketData(wire.data(), static_cast<int>(wire.size()));
                if (step.main == 0 && step.sub == 1) {
                    EXPECT_EQ(m_sink.reads.size(), expectedReads) << "the keep-alive reaches nobody";
                    continue;
                }
                // Raises the expectation by one per step, so a packet reported twice or not at all
                // fails at its own step.
                ASSERT_EQ(m_sink.reads.size(), ++expectedReads);
                EXPECT_EQ(m_sink.reads.back().main, step.main);
                EXPECT_EQ(m_sink.reads.back().sub, step.sub);
                EXPECT_EQ(m_sink.reads.back().body, step.body);
            }
        }
        EXPECT_TRUE(m_sink.errors.empty());
        EXPECT_TRUE(m_peer.quiet()) << "nothing is sent back, not even for the keep-alive";
        // The second round matches its recorded bytes only if the engine starts the new connection
        // with fresh cipher state.
        EXPECT_TRUE(m_engine.disconnect());
        EXPECT_EQ(m_sink.shuts, static_cast<int>(c + 1));
    }
    EXPECT_EQ(m_sink.links, 2);
}

// The receive side does not depend on how the stream is cut into chunks.
TEST_F(KnownAnswersTest, ServerStreamDecodesTheSameInAnyChunking) {
    const std::vector<Step>& steps = m_answers.connections[0];
    Bytes stream;
    std::vector<const Step*> expected;
    for (const Step& step : steps) {
        if (step.fromClient) continue;
        stream.insert(stream.end(), step.wire.begin(), step.wire.end());
        // The keep-alive stays in the stream but is not expected at the sink.
        if (!(step.main == 0 && step.sub == 1)) expected.push_back(&step);
    }
    // Small sizes cut inside the 8-byte header, 8 and 9 end at and just past the first one, and
    // the last size delivers all packets in one call.
    for (int chunk : {1, 2, 3, 7, 8, 9, 100, 1024, static_cast<int>(stream.size())}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        // Each size is compared from index 0, so the reads of the previous size must go.
        m_sink.reads.clear();
        connect();
        // The first client packet switches the receive key to the first key.
        ASSERT_TRUE(m_engine.send(steps[0].main, steps[0].sub, steps[0].body.data(), static_cast<int>(steps[0].body.size())));
        for (size_t at = 0; at < stream.size(); at += chunk) {
            // The last chunk may be shorter: a stream of 10 bytes in chunks of 7 is fed as 7 and
            // then 3.
            const int size = static_cast<int>(std::min(stream.size() - at, static_cast<size_t>(chunk)));
            m_engine.onSocketData(stream.data() + at, size);
        }
        ASSERT_EQ(m_sink.reads.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(m_sink.reads[i].main, expected[i]->main);
            EXPECT_EQ(m_sink.reads[i].sub, expected[i]->sub);
            EXPECT_EQ(m_sink.reads[i].body, expected[i]->body);
        }
        EXPECT_TRUE(m_sink.errors.empty());
        m_engine.disconnect();
    }
}

TEST_F(KnownAnswersTest, ValidateMessageIsWrittenAsTextAfterConnecting) {
    // Must come before connect, as the message is expected right after the connection is made,
    // before any send.
    m_engine.setTCPValidate(true);
    connect();
    EXPECT_EQ(m_peer.read(m_answers.validateMessage.size()), m_answers.validateMessage);
    // 136 bytes, each followed by a comma, make 272.
    EXPECT_EQ(m_answers.validateMessage.size(), 272u);
    EXPECT_TRUE(m_peer.quiet());
    // It is outside the framing: the next packet is still the keyed first packet.
    const Step& first = m_answers.connections[0][0];
    ASSERT_TRUE(m_engine.send(first.main, first.sub, first.body.data(), static_cast<int>(first.body.size())));
    EXPECT_EQ(m_peer.read(first.wire.size()), first.wire);
}

TEST_F(KnownAnswersTest, ValidatePacketBuilderMatchesTheTextForm) {
    uint8_t packet[QPCipher::kValidatePacketSize];
    ASSERT_EQ(QPCipher::tcpValidate(packet, sizeof packet), 136);
    for (int i = 0; i < 136; ++i) {
        // Byte i stands at 2 * i with its comma behind it: byte 5 is at 10, the comma at 11.
        EXPECT_EQ(packet[i], m_answers.validateMessage[2 * i]) << "byte " << i;
        EXPECT_EQ(m_answers.validateMessage[2 * i + 1], ',');
    }
    // One byte less than the 136 needed gives 0 instead of a shortened packet.
    EXPECT_EQ(QPCipher::tcpValidate(packet, 135), 0) << "a buffer that is too small is refused";
}
