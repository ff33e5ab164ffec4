// Pictures of the table as the server's messages drive it through the controller, written to
// the build's picture folder for a person to look at: the deal, the calling, the doubling, a
// play to beat, a restored hand and the game end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ClientDlgFightLLFixture.h"
#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"

using namespace lltest;
using namespace fightll;

namespace {

class ClientDlgPictures : public ClientDlgFixture {
protected:
    // Saves the current frame, "1_deal" becoming landlord_dlg_1_deal.png. A failed snapshot is
    // reported with its path, but the hand plays on and the later pictures are still taken.
    void picture(const std::string& name) {
        std::filesystem::create_directories(PLAZA_PICTURES_DIR);
        const std::string path = std::string(PLAZA_PICTURES_DIR) + "/landlord_dlg_" + name + ".png";
        EXPECT_TRUE(stage().snapshot(path)) << path;
    }
};

// Plays one hand in message order with the local player as a farmer in chair 0. Each advance
// before a picture decides which moment of the animation it catches.
TEST_F(ClientDlgPictures, AHandDrivenByTheServersMessages) {
    seatThree(0);
    CMD_S_StatusFree free = {};
    free.dwBaseScore = 100;
    ASSERT_TRUE(scene(GS_FREE, free));
    ASSERT_TRUE(game(SUB_S_SEND_CARD, dealFor(0, sampleHand())));
    // One second catches the deal under way; the three seconds after the picture let it finish
    // before the calling starts.
    stage().advance(1.0);
    picture("1_deal");
    stage().advance(3.0);
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_CALLING, 1, 15000)));
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(1, 1, false, 0, {})));
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_CALLING, 0, 15000)));
    stage().advance(0.5);
    picture("2_calling");
    // The local player passes with 0, then chair 2 calls 3, which decides the landlord and brings
    // the three bottom cards.
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(0, 0, false, 0, {})));
    ASSERT_TRUE(game(SUB_S_LAND_SCORE, callOf(2, 3, true, 2, {0x2A, 0x3B, 0x4F})));
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_DOUBLING, 0, 5000)));
    stage().advance(1.5);
    picture("3_doubling");
    ASSERT_TRUE(game(SUB_S_DOUBLE, bytesOf(CMD_S_Double{0, 1, 0})));
    ASSERT_TRUE(game(SUB_S_GAME_START, Bytes(5, 0)));
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 2, 20000)));
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(2, {0x23, 0x33})));  // the landlord on the left leads threes
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 0, 20000)));
    dlg->onCLickPrompt();
    stage().advance(0.5);
    picture("4_play_to_beat");
    ASSERT_TRUE(dlg->sendMyCard());
    // Plays the server's part by echoing the command just sent. Its body is a count followed by
    // the cards, so {2, a, b, 0, ...} comes back as a play of a and b. Without a usable body the
    // list is empty, and the controller refuses a play of no cards, which fails the assertion.
    ASSERT_TRUE(game(SUB_S_OUT_CARD, playOf(0, kernel.sent.back().body.size() > 2
                                                   ? std::vector<uint8_t>(kernel.sent.back().body.begin() + 1,
                                                                          kernel.sent.back().body.begin() + 1 +
                                                                              kernel.sent.back().body[0])
                                                   : std::vector<uint8_t>{})));
    ASSERT_TRUE(game(SUB_S_TIME_LIMIT, turnOf(PHASE_PLAYING, 1, 20000)));
    stage().advance(0.5);
    picture("5_after_my_play");
    CMD_S_GameEnd end = {};
    end.lGameScore[0] = -600;
    end.lGameScore[1] = -600;
    end.lGameScore[2] = 1200;
    // The leftover cards lie back to back in chair order: the first 15 of rest belong to chair 0
    // (17 dealt less a pair), the next 5 to chair 1, and chair 2 has gone out with none.
    end.cbCardCount[0] = 15;
    end.cbCardCount[1] = 5;
    const uint8_t rest[] = {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x01, 0x12, 0x13, 0x14,
                            0x31, 0x32, 0x33, 0x34, 0x35};
    std::copy(std::begin(rest), std::end(rest), end.cbCardData);
    ASSERT_TRUE(game(SUB_S_GAME_END, bytesOf(end)));
    stage().advance(2.5);
    picture("6_game_end");
}

// Starts from a scene message alone, with no deal or calls before it. Seen from chair 1, the
// landlord in chair 0 sits on the left and the pair of tens to beat lies on the right.
TEST_F(ClientDlgPictures, AHandRestoredMidPlay) {
    seatThree(1);
    CMD_S_StatusPlay play = {};
    play.wLandlordChair = 0;
    play.wMultiplier = 2;
    play.dwBaseScore = 10;
    play.cbLandScore = 3;
    play.wTurnChair = 2;
    play.wCurrentChair = 1;
    play.cbBottomCard[0] = 0x21, play.cbBottomCard[1] = 0x22, play.cbBottomCard[2] = 0x23;
    const uint8_t mine[] = {0x03, 0x13, 0x05, 0x15, 0x0D, 0x1D, 0x4F, 0x28, 0x39};
    std::copy(std::begin(mine), std::end(mine), play.cbHandCardData);
    // The local count must agree with the hand above: nine cards for chair 1.
    play.cbCardCount[0] = 12, play.cbCardCount[1] = 9, play.cbCardCount[2] = 3;
    play.cbTurnCardCount = 2;
    play.cbTurnCardData[0] = 0x1A, play.cbTurnCardData[1] = 0x0A;
    play.nTimeLeftMs = 12900;
    play.cbPhase = PHASE_PLAYING;
    ASSERT_TRUE(scene(GS_PLAYING, play));
    stage().advance(1.0);
    picture("7_restored_playing");
}

}  // namespace
