// The profile mission against a scripted logon server: the query and change requests byte for
// byte, the nickname rule, and what the answers write into the user record.
#include "plaza_services/GPIndividualMission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GPLoginServerPeer.h"

using namespace gptest;

namespace {

const char kDigest[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";

// Each entry carries the operation number, which is 1 for a query and 2 for a change, so an answer
// reported under the wrong operation fails the comparison.
class RecordingSink : public IGPIndividualMissionSink {
public:
    void onGPIndividualInfo(int operation) override { calls.push_back("info:" + std::to_string(operation)); }
    void onGPIndividualSuccess(int operation, const char* text) override {
        calls.push_back("success:" + std::to_string(operation) + ":" + text);
    }
    void onGPIndividualFailure(int operation, const char* text) override {
        calls.push_back("failure:" + std::to_string(operation) + ":" + text);
    }
    std::vector<std::string> calls;
};

// The fixed part of a change request: gender, user id, the password digest as UTF-16[33].
Body changeHead(uint8_t gender) {
    // Each of the 32 digest characters becomes one UTF-16 unit and the 33rd is zero, so the head
    // takes 1 + 4 + 66 = 71 bytes. The items follow directly after it.
    return Body().u8(gender).u32(4242).utf16(std::u16string(kDigest, kDigest + 32), 33);
}

class GPIndividualMissionTest : public LogonServerTest {
protected:
    void SetUp() override {
        LogonServerTest::SetUp();
        user().dwUserID = 4242;
        std::strcpy(user().szPassword, kDigest);
        std::strcpy(user().szNickName, "oldnick");
        mission = std::make_unique<CGPIndividualMission>("127.0.0.1", server.port());
        mission->setMissionSink(&sink);
        // An empty text in the change means that field is not sent, so the fields a test does not
        // fill must start out as zero.
        std::memset(&change, 0, sizeof change);
    }
    void TearDown() override {
        mission.reset();
        LogonServerTest::TearDown();
    }
    // Sends the change and answers it with a success carrying `message`.
    Received modifyAndSucceed(const std::u16string& message) {
        // The message is captured by value, because the script stays set on the server after this
        // call has returned.
        server.setScript([message](IConnection& c, const Received& r) {
            if (r.main != 3 || r.sub != 303) return;
            const Bytes success = Body().u32(0).units(message);
            c.send(3, 900, success.data(), static_cast<int>(success.size()));
        });
        mission->modify(change);
        EXPECT_TRUE(pumpUntil([&] { return !sink.calls.empty(); }));
        const std::vector<Received> requests = server.received();
        // Without a request an empty one is returned, so the caller's comparison fails instead of
        // reading past an empty list.
        return requests.empty() ? Received() : requests.back();
    }
    bool feed(int main, int sub, const Bytes& body) {
        // A writable copy with one byte to spare, so an empty body also has a valid address.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[body.size() + 1]);
        if (!body.empty()) std::memcpy(copy.get(), body.data(), body.size());
        return mission->onEventTCPSocketRead(main, sub, copy.get(), static_cast<int>(body.size()));
    }

    RecordingSink sink;
    std::unique_ptr<CGPIndividualMission> mission;
    tagModifyIndividual change;
};

}  // namespace

TEST_F(GPIndividualMissionTest, QuerySendsTheUserIDAndTheAnswerFillsTheProfileTexts) {
    // Mixes known items with the unknown kind 77, which must be skipped without stopping the walk.
    // The two zero words end the list, so the item of kind 2 behind them must not reach the user
    // note.
    server.setScript([](IConnection& c, const Received& r) {
        if (r.main != 3 || r.sub != 302) return;
        const Bytes answer = Body()
                                 .u32(4242)
                                 .item(1, u"Nick\u4E2D")
                                 .item(77, u"skipped")
                                 .item(3, u"my signature")
                                 .item(9, u"Harbour Road 1")
                                 .u16(0)
                                 .u16(0)
                                 .item(2, u"after the end");
        c.send(3, 301, answer.data(), static_cast<int>(answer.size()));
    });
    mission->query();
    ASSERT_TRUE(pumpUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"info:1"});
    const Received request = server.received()[0];
    EXPECT_EQ(request.main, 3);
    EXPECT_EQ(request.sub, 302);
    EXPECT_EQ(request.body, Bytes(Body().u32(4242)));
    // The UTF-16 text arrives as UTF-8 in the record. It has five characters, a length that a
    // change request would not send, so that rule does not apply to what the server answers.
    EXPECT_STREQ(user().szNickName, "Nick\xE4\xB8\xAD");
    EXPECT_STREQ(user().szUnderWrite, "my signature");
    EXPECT_STREQ(user().szDwellingPlace, "Harbour Road 1");
    // Still empty, which shows that the walk ended at the zero words.
    EXPECT_STREQ(user().szUserNote, "");
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPIndividualMissionTest, ChangeSendsTheFixedPartAndOneItemPerTextInOrder) {
    change.cbGender = 2;
    std::strcpy(change.szNickName, "longnick");
    std::strcpy(change.szUnderWrite, "sig");
    std::strcpy(change.szUserNote, "note");
    std::strcpy(change.szCompellation, "Ann");
    std::strcpy(change.szSeatPhone, "555");
    std::strcpy(change.szMobilePhone, "138");
    std::strcpy(change.szQQ, "12345");
    std::strcpy(change.szEMail, "a@b");
    std::strcpy(change.szDwellingPlace, "Here");
    const Received request = modifyAndSucceed(u"done");
    EXPECT_EQ(request.main, 3);
    EXPECT_EQ(request.sub, 303);
    // The kinds do not go up in order: 1, 3, 2, 8, 6, 7, 4, 5, 9. Comparing all bytes fixes that
    // sequence along with the contents.
    const Bytes expected = changeHead(2)
                               .item(1, u"longnick")
                               .item(3, u"sig")
                               .item(2, u"note")
                               .item(8, u"Ann")
                               .item(6, u"555")
                               .item(7, u"138")
                               .item(4, u"12345")
                               .item(5, u"a@b")
                               .item(9, u"Here");
    EXPECT_EQ(hex(request.body), hex(expected));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"success:2:done"});
    // The record takes over the change when the server confirms it; a refused change, tested
    // further down, leaves it alone. The unary plus also makes the gender print as a number
    // instead of a character.
    EXPECT_EQ(+user().cbGender, 2);
    EXPECT_STREQ(user().szNickName, "longnick");
    EXPECT_STREQ(user().szUnderWrite, "sig");
    EXPECT_STREQ(user().szUserNote, "note");
    EXPECT_STREQ(user().szCompellation, "Ann");
    EXPECT_STREQ(user().szSeatPhone, "555");
    EXPECT_STREQ(user().szMobilePhone, "138");
    EXPECT_STREQ(user().szQQ, "12345");
    EXPECT_STREQ(user().szEMail, "a@b");
    EXPECT_STREQ(user().szDwellingPlace, "Here");
}

TEST_F(GPIndividualMissionTest, ANicknameOfFiveCharactersIsNeitherSentNorStored) {
    change.cbGender = 1;
    // The length is counted in characters and not in bytes: the 11 bytes here are still too short,
    // while the 8 plain letters of "longnick" in the test above are enough.
    std::strcpy(change.szNickName, "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD" "ab");  // 5 characters, 11 bytes
    std::strcpy(change.szUnderWrite, "only the signature");
    std::strcpy(user().szUnderWrite, "old");
    std::strcpy(user().szQQ, "kept");
    const Received request = modifyAndSucceed(u"");
    EXPECT_EQ(hex(request.body), hex(changeHead(1).item(3, u"only the signature")));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"success:2:"});
    // What was not sent is not stored either, even though the server confirmed the change as a
    // whole.
    EXPECT_STREQ(user().szNickName, "oldnick");
    EXPECT_STREQ(user().szUnderWrite, "only the signature");
    // An empty text in the change leaves the stored value as it is and does not erase it.
    EXPECT_STREQ(user().szQQ, "kept");
    EXPECT_EQ(+user().cbGender, 1);
}

TEST_F(GPIndividualMissionTest, AChangeTooLongForOnePacketLeavesOutWhatDoesNotFit) {
    // Each text is filled up to its last byte, which stays zero from SetUp and terminates it.
    std::memset(change.szUserNote, 'n', sizeof change.szUserNote - 1);
    std::memset(change.szDwellingPlace, 'd', sizeof change.szDwellingPlace - 1);
    std::memset(change.szUnderWrite, 's', sizeof change.szUnderWrite - 1);
    std::memset(change.szNickName, 'k', sizeof change.szNickName - 1);
    std::memset(change.szEMail, 'e', sizeof change.szEMail - 1);
    std::memset(change.szSeatPhone, 'p', sizeof change.szSeatPhone - 1);
    std::memset(change.szCompellation, 'c', sizeof change.szCompellation - 1);
    std::memset(change.szQQ, 'q', sizeof change.szQQ - 1);
    std::memset(change.szMobilePhone, 'm', sizeof change.szMobilePhone - 1);
    const Received request = modifyAndSucceed(u"ok");
    // The upper bound is the limit for one packet body. The lower one shows that the request is
    // filled as far as it goes and not cut off early.
    ASSERT_LE(request.body.size(), 1012u);
    EXPECT_GT(request.body.size(), 900u);
    // The dwelling place (254 bytes as an item) is the one left out; its old value stays.
    EXPECT_STREQ(user().szDwellingPlace, "");
    // The note is sent near the start and the mobile number further on; both arrive whole, so the
    // texts that fit are not shortened to make room.
    EXPECT_EQ(std::string(user().szUserNote), std::string(255, 'n'));
    EXPECT_EQ(std::string(user().szMobilePhone), std::string(11, 'm'));
}

TEST_F(GPIndividualMissionTest, FailureWritesNothingAndShortAnswersAreRefused) {
    // Answers any request with a failure: a code word of 1, then the message in UTF-16.
    server.setScript([](IConnection& c, const Received&) {
        const Bytes failure = Body().u32(1).units(u"bad \u4E2D");
        c.send(3, 901, failure.data(), static_cast<int>(failure.size()));
    });
    change.cbGender = 2;
    std::strcpy(change.szUnderWrite, "never");
    mission->modify(change);
    ASSERT_TRUE(pumpUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"failure:2:bad \xE4\xB8\xAD"});
    // Neither the text nor the gender of the refused change may reach the user record.
    EXPECT_STREQ(user().szUnderWrite, "");
    EXPECT_EQ(+user().cbGender, 0);
    EXPECT_FALSE(mission->isAlive());

    sink.calls.clear();
    // The first three bodies are shorter than the 4-byte word each of these answers begins with.
    // The other two are long enough but have an unknown sub or the wrong main.
    EXPECT_FALSE(feed(3, 301, Bytes(3, 0)));
    EXPECT_FALSE(feed(3, 900, Bytes(3, 0)));
    EXPECT_FALSE(feed(3, 901, Bytes(3, 0)));
    EXPECT_FALSE(feed(3, 902, Bytes(8, 0)));
    EXPECT_FALSE(feed(1, 900, Bytes(8, 0)));
    EXPECT_TRUE(sink.calls.empty());
    // A success of 4 bytes has an empty message; an odd trailing byte is passed over.
    EXPECT_TRUE(feed(3, 900, Bytes(4, 0)));
    // The answer has 4 + 2 + 1 bytes; the single byte at the end is no whole UTF-16 unit and is
    // left out. The operation is still 2 from the modify call above.
    EXPECT_TRUE(feed(3, 900, Body().u32(0).units(u"A").u8('B')));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"success:2:", "success:2:A"}));
    // A text longer than its field is cut before the first character that does not fit whole:
    // eleven three-byte characters in the 32-byte nickname keep ten.
    EXPECT_TRUE(feed(3, 301, Body().u32(1).item(1, std::u16string(11, u'\u4E2D'))));
    // Eleven characters would take 33 bytes, but the field has room for 31 and its zero. Ten take
    // 30, and the last free byte stays unused instead of holding part of a character.
    EXPECT_EQ(std::strlen(user().szNickName), 30u);
    // A profile answer with a truncated item ends the walk there and still reports.
    EXPECT_TRUE(feed(3, 301, Body().u32(1).item(3, u"sg").u16(40).u16(1).units(u"ab")));
    EXPECT_STREQ(user().szUnderWrite, "sg");
    // Reported as operation 2 because no query was made since the change; the number comes from
    // the last request, not from the kind of answer.
    EXPECT_EQ(sink.calls.back(), "info:2");
}

TEST_F(GPIndividualMissionTest, ConnectionErrorsAreNotReported) {
    server.stop();
    mission->query();
    // Gives a late report time to arrive before the sink is found empty. Unlike the purchase
    // mission, this one stays silent when it cannot connect.
    pumpFor(30);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_FALSE(mission->isAlive());
}
