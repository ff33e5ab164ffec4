// The Mahjong table view on the stage: taps on the hand, the operation buttons and what they
// send, the melds, the wall, the dice and the settlement, with a picture of each phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "TwoMJTableStage.h"
#include "engine/services/AudioEngine.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GameListRecords.h"
#include "plaza_services/ServerListData.h"
#include "tests/support/ProjectResources.h"

using namespace twomjtest;

namespace {

// A hand of thirteen: 1 1 1 2 3 4 5 6 7 8 East East Red.
const std::vector<uint8_t> kHand = {0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05,
                                    0x06, 0x07, 0x08, 0x31, 0x31, 0x35};

// Counts the recorded playEffect calls for one path. The engine is a single shared instance, so
// the tests take the count before an action and compare it with the count after, not with a fixed
// number.
int countPlayed(const std::string& path) {
    int n = 0;
    for (const auto& call : plat::AudioEngine::getInstance()->callsOf("playEffect")) n += call.path == path ? 1 : 0;
    return n;
}

// Drives the table view through the stage as a player would, by taps and server messages, and
// reads the result from named nodes, the view's state and the commands caught in dlg->sent. The
// helpers that act on the stage end with a frame or a tap, so a test can look at the nodes
// straight afterwards.
class MJViewTest : public TwoMJTableStage {
protected:
    // The game commands (main 100) sent so far.
    std::vector<SentCommand> gameCommands() const {
        // Returns a copy, so a list taken earlier does not grow with later sends. Commands of
        // other main groups, such as the stand-up request, are left out; tests about those read
        // dlg->sent or lastSent().
        std::vector<SentCommand> commands;
        for (const SentCommand& c : dlg->sent) {
            if (c.main == MDM_GF_GAME) commands.push_back(c);
        }
        return commands;
    }
    // A local hand as the controller deals it: counted and laid out.
    void dealLocalHand(const std::vector<uint8_t>& tiles) {
        for (uint8_t tile : tiles) {
            // The count per tile kind and the laid tiles are two separate records of the same
            // hand. Both are filled here because the meld tests expect cardIndex() and handCount()
            // to shrink together.
            ++view->cardIndex()[Logic().SwitchToCardIndex(tile)];
            view->createHandCard(0, tile, false);
        }
    }
    plat::Node* named(const std::string& name) { return stage().byName(name); }
    // A node that does not exist counts as not shown, so a false result does not tell a hidden
    // node from a removed one.
    bool shown(const std::string& name) {
        plat::Node* node = named(name);
        return node && plat::test::Stage::isShown(node);
    }
    void snapshot(const std::string& name) {
        // Does nothing when the directory is already there, so each snapshot can call it without
        // an order between tests.
        std::filesystem::create_directories(PLAZA_PICTURES_DIR);
        EXPECT_TRUE(stage().snapshot(std::string(PLAZA_PICTURES_DIR) + "/" + name + ".png"));
    }
    // The local player's turn with the hand dealt.
    void localTurn(const std::vector<uint8_t>& hand = kHand) {
        // Adds to whatever has been dealt before and does not clear it. A test that deals more
        // than once calls RestartGameResetData() first, or the tile counts would pile up. The
        // closing frame lets the view settle before a tile is tapped or measured.
        dealLocalHand(hand);
        dlg->setMayDiscard(true);
        view->setTouchEnabled(true);
        stage().frame();
    }
    void tapTile(int index) {
        plat::Node* tile = named("mj_tile_" + std::to_string(index));
        // A failed ASSERT leaves only this helper, not the test that called it; it is here to keep
        // a null node from reaching tapNode().
        ASSERT_NE(tile, nullptr) << index;
        stage().tapNode(tile);
    }
    template <class T>
    void message(int sub, const T& record) {
        // game() hands the record to the table as a server message with this sub command, and must
        // report it as handled before the frame is run.
        ASSERT_TRUE(game(sub, record)) << sub;
        stage().frame();
    }
    void prompt(uint8_t mask, uint8_t tile) {
        // The class name is needed because this two-argument prompt hides the inherited one. The
        // prompt goes to the local chair, kMe.
        ASSERT_TRUE(TwoMJTableStage::prompt(kMe, mask, tile));
        stage().frame();
    }
    void localDraw(uint8_t tile) {
        ASSERT_TRUE(draw(kMe, tile));
        stage().frame();
    }
};

TEST_F(MJViewTest, TheHandTakesTouchesAtPriorityMinusTen) {
    EXPECT_EQ(view->getTouchPriority(), -10);
    // Touch starts off, which is why localTurn() has to switch it on before a tap can reach the
    // hand.
    EXPECT_FALSE(view->isTouchEnabled());  // until the player may act
}

TEST_F(MJViewTest, OneTapRaisesASecondTapOnTheSameTileDiscards) {
    // Taps by hand index, -1 = on the table above the hand band.
    struct Case {
        const char* what;
        bool mayDiscard;
        std::vector<int> taps;
        int raised;          // raised index after the taps
        bool discarded;      // the tile of the last tap was sent
    };
    // In the row {4, -1, 4} the first tap raises tile 4, the tap on the table leaves it raised,
    // and the next tap on it therefore discards. The raised value is compared only in rows that do
    // not discard.
    const Case cases[] = {
        {"one tap raises", true, {4}, 4, false},
        {"second tap discards", true, {4, 4}, -1, true},
        {"a tap on another tile moves the raise", true, {4, 7}, 7, false},
        {"a tap off the band changes nothing", true, {4, -1, 4}, -1, true},
        {"without the right to discard a second tap only raises", false, {4, 4}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->RestartGameResetData();
        localTurn();
        // Has to follow localTurn(), which grants the right to discard itself and would overwrite
        // the value of the row.
        dlg->setMayDiscard(c.mayDiscard);
        const size_t before = gameCommands().size();
        uint8_t lastTile = 0;
        for (int tap : c.taps) {
            if (tap < 0) {
                stage().tap(plat::Vec2(480, 400));
                continue;
            }
            // The tile is read before the tap, because a tap that discards takes it out of the
            // hand and the slot may then hold another one.
            lastTile = view->handControl(0)->handTile(tap);
            tapTile(tap);
        }
        if (c.discarded) {
            const std::vector<SentCommand> sent = gameCommands();
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back().sub, twomj::SUB_C_OUT_CARD);
            // The second byte is 0 for a plain discard; the discard that declares ready sends 1
            // there.
            EXPECT_EQ(sent.back().body, (Bytes{lastTile, 0}));
            // Once the tile is sent, both the right to discard and the touches are withdrawn, so a
            // further tap cannot send a second tile in the same turn.
            EXPECT_FALSE(dlg->getMayDiscard());
            EXPECT_FALSE(view->isTouchEnabled());
        } else {
            EXPECT_EQ(gameCommands().size(), before);
            EXPECT_EQ(view->handControl(0)->raisedIndex(), c.raised);
        }
    }
}

TEST_F(MJViewTest, TheHandReadsInAscendingOrderAndADrawnTileStandsApart) {
    localTurn();
    CCardControl_TwoMJ* hand = view->handControl(0);
    // Slots run from right to left: with this hand slot 0 is 0x35, slots 1 and 2 are 0x31 and slot
    // 12 is 0x01. Equal neighbours are allowed, hence GE for the tiles, but their positions must
    // differ.
    for (int i = 0; i + 1 < hand->handCount(); ++i) {
        SCOPED_TRACE(i);
        // Slot 0 is the highest tile at the right end.
        EXPECT_GE(hand->handTile(i), hand->handTile(i + 1));
        EXPECT_GT(named("mj_tile_" + std::to_string(i))->getPositionX(),
                  named("mj_tile_" + std::to_string(i + 1))->getPositionX());
    }
    view->createHandCard(0, 0x02, true);
    stage().frame();
    // The drawn tile takes the last slot, 13, although it stands at the far right. So the slot
    // order matches the screen order only for the sorted tiles, and the gap is measured from slot
    // 0.
    const int last = hand->handCount() - 1;
    EXPECT_EQ(hand->handTile(last), 0x02);
    EXPECT_GT(named("mj_tile_" + std::to_string(last))->getPositionX(), named("mj_tile_0")->getPositionX() + 60);
    // Discarding another tile sorts the drawn one into the hand.
    view->createSendCard(0, 0x35);
    EXPECT_EQ(hand->handCount(), 13);
    EXPECT_EQ(hand->discardCount(), 1);
    // Before the discard slots 12 and 13 held 0x01 and 0x02, which would fail this check. It
    // passes only if the drawn 0x02 has been moved in among the others.
    for (int i = 0; i + 1 < hand->handCount(); ++i) EXPECT_GE(hand->handTile(i), hand->handTile(i + 1));
}

TEST_F(MJViewTest, TheOperationButtonsFollowTheMask) {
    const std::vector<std::string> all = {"mj_op_chi_left", "mj_op_chi_center", "mj_op_chi_right", "mj_op_peng",
                                          "mj_op_gang",     "mj_op_ting",       "mj_op_hu",        "mj_op_cancel"};
    struct Case {
        uint8_t mask;
        std::vector<std::string> shown;
    };
    // Each bit of the mask stands for one button: 0x01, 0x02 and 0x04 for the three chows, 0x08
    // pung, 0x10 kong, 0x20 ready and 0x40 win. Bits combine freely, so 0x01 | 0x04 shows the left
    // and right chow without the centre one. Cancel comes with each of these masks.
    const Case cases[] = {
        {0x08, {"mj_op_peng", "mj_op_cancel"}},
        {0x01 | 0x04, {"mj_op_chi_left", "mj_op_chi_right", "mj_op_cancel"}},
        {0x02, {"mj_op_chi_center", "mj_op_cancel"}},
        {0x10 | 0x08, {"mj_op_peng", "mj_op_gang", "mj_op_cancel"}},
        {0x40 | 0x08, {"mj_op_peng", "mj_op_hu", "mj_op_cancel"}},
        {0x20, {"mj_op_ting", "mj_op_cancel"}},
        {0x40 | 0x20, {"mj_op_hu", "mj_op_cancel"}},  // win before ready
    };
    // One deal serves all the rows, since each prompt is answered with cancel, which takes no tile
    // from the hand.
    localTurn();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mask));
        prompt(c.mask, 0x05);
        for (const std::string& name : all) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
            EXPECT_EQ(shown(name), expected) << name;
        }
        // Buttons of one prompt stand apart, none over another.
        std::vector<plat::Rect> boxes;
        // The boxes are in the coordinates of the panel, the common parent, so they can be
        // compared with one another directly.
        for (plat::Node* button : view->operatePanel()->getChildren()) boxes.push_back(button->boundingBox());
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j]));
        if (c.mask == (0x10 | 0x08)) snapshot("mj_claim_pung_kong");
        // Cancelling clears the prompt before the next row, so buttons left from one mask cannot
        // be counted for the following one.
        stage().tapNode(named("mj_op_cancel"));
        EXPECT_FALSE(shown("mj_op_cancel"));
    }
}

TEST_F(MJViewTest, TappingAnOperationSendsItWithThePromptedTile) {
    struct Case {
        uint8_t mask;
        const char* button;
        uint8_t code;
    };
    // The code sent equals the mask bit of the tapped button, for example 0x10 gives 16 and 0x40
    // gives 64. Cancel sends 0 whatever was offered, and still names the prompted tile.
    const Case cases[] = {
        {0x08, "mj_op_peng", 8},       {0x01, "mj_op_chi_left", 1}, {0x02, "mj_op_chi_center", 2},
        {0x04, "mj_op_chi_right", 4},  {0x10, "mj_op_gang", 16},    {0x40, "mj_op_hu", 64},
        {0x08, "mj_op_cancel", 0},
    };
    localTurn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        prompt(c.mask, 0x05);
        const size_t before = gameCommands().size();
        ASSERT_TRUE(shown(c.button));
        stage().tapNode(named(c.button));
        const std::vector<SentCommand> sent = gameCommands();
        // Exactly one more command is expected, so a tap that sent the operation twice would fail
        // here.
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().sub, twomj::SUB_C_OPERATE_CARD);
        EXPECT_EQ(sent.back().body, (Bytes{c.code, 0x05}));
        EXPECT_FALSE(view->operatePanel()->isVisible());
    }
}

TEST_F(MJViewTest, AKongButtonOfTheDrawSendsItsCandidate) {
    // Four 1s in hand after the draw: the controller offers the concealed kong.
    localTurn({0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x31, 0x32, 0x35});
    // No claim prompt is sent here: the kong is offered by the draw itself, because the three 1s
    // in the hand and the drawn one make four.
    localDraw(0x01);
    ASSERT_TRUE(shown("mj_op_gang"));
    const size_t before = gameCommands().size();
    stage().tapNode(named("mj_op_gang"));
    const std::vector<SentCommand> sent = gameCommands();
    ASSERT_EQ(sent.size(), before + 1);
    // 16 is the kong bit 0x10. The tile 0x01 comes from the player's own hand, as no opponent's
    // tile was prompted.
    EXPECT_EQ(sent.back().body, (Bytes{16, 0x01}));
    EXPECT_FALSE(dlg->getMayDiscard());
}

// Follows the two steps of declaring ready: the button sends nothing by itself but raises the
// tiles that may be thrown, and the tap on one of them sends the declaration and the discard
// together. Throwing Red leaves 11 123 456 789 East East, which waits on 1 or East, among others.
TEST_F(MJViewTest, ReadyRaisesTheReadyDiscardsAndTouchingOneDeclaresReady) {
    // 1 1 1 2 3 4 5 6 7 8 East East Red + 9: throwing Red makes the hand ready.
    localTurn();
    localDraw(0x09);
    ASSERT_TRUE(shown("mj_op_ting"));
    snapshot("mj_claim_ready_offer");
    stage().tapNode(named("mj_op_ting"));
    EXPECT_TRUE(view->isDiscardDeclaresReady());
    CCardControl_TwoMJ* hand = view->handControl(0);
    // The slot of Red is searched for, since the drawn 9 and the raised tiles make a fixed slot
    // number a poor assumption.
    int red = -1;
    for (int i = 0; i < hand->handCount(); ++i) {
        const bool raised = named("mj_tile_" + std::to_string(i))->getPositionY() > 93 + 1;
        const uint8_t tile = hand->handTile(i);
        CGameLogic_TwoMJ logic;
        // Checked in both directions: a tile listed in tingDiscards() must stand above y 94, and
        // one that is not listed must stay down.
        EXPECT_EQ(raised, view->tingDiscards()[logic.SwitchToCardIndex(tile)] != 0) << i;
        if (tile == 0x35) red = i;
    }
    ASSERT_GE(red, 0);
    snapshot("mj_ready_raised");
    const size_t before = gameCommands().size();
    tapTile(red);
    const std::vector<SentCommand> sent = gameCommands();
    // Both commands come from the single tap, the declaration (32 is the ready bit 0x20) first and
    // the discard second. Each carries the tile, and the 1 after it in the discard marks it as the
    // ready one.
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(sent[before].sub, twomj::SUB_C_OPERATE_CARD);
    EXPECT_EQ(sent[before].body, (Bytes{32, 0x35}));
    EXPECT_EQ(sent[before + 1].sub, twomj::SUB_C_OUT_CARD);
    EXPECT_EQ(sent[before + 1].body, (Bytes{0x35, 1}));
}

// Plays melds straight into the view, without server messages. The arguments used are the acting
// view chair, the chair the tile came from, the operation code and the tile; when both chairs are
// the same, the tile is the player's own.
TEST_F(MJViewTest, MeldsAreLaidAndCountedOutOfTheHand) {
    localTurn();
    CCardControl_TwoMJ* mine = view->handControl(0);
    CCardControl_TwoMJ* theirs = view->handControl(1);
    CGameLogic_TwoMJ logic;
    const uint8_t five = logic.SwitchToCardIndex(0x05);

    // A pung of the opponent's 1: two 1s leave the hand, the discard leaves the opponent's rows.
    theirs->createSendCard(0x01);
    view->playerSellectPrompt(0, 1, 8, 0x01);
    EXPECT_EQ(theirs->discardCount(), 0);
    ASSERT_EQ(view->weaveCount(0), 1);
    EXPECT_EQ(view->weaveItems(0)[0].cbWeaveKind, 8);
    // The hand held three 1s: two go into the pung, leaving one here and 13 - 2 = 11 tiles laid
    // out. The third tile of the meld is the opponent's discard.
    EXPECT_EQ(view->cardIndex()[0], 1);
    EXPECT_EQ(mine->handCount(), 11);
    ASSERT_NE(named("mj_meld_0_2"), nullptr);
    // Kept to prove that the later kong grows from this meld where it lies and is not laid as a
    // new one.
    const plat::Vec2 pungAt = named("mj_meld_0_0")->getPosition();

    // The pung becomes an exposed kong in place with the last 1.
    view->playerSellectPrompt(0, 0, 16, 0x01);
    ASSERT_EQ(view->weaveCount(0), 1);
    EXPECT_EQ(view->weaveItems(0)[0].cbWeaveKind, 16);
    // The kong is marked public because it grew out of an exposed pung; the concealed kong further
    // down has 0 here.
    EXPECT_EQ(view->weaveItems(0)[0].cbPublicCard, 1);
    EXPECT_EQ(view->cardIndex()[0], 0);
    EXPECT_EQ(named("mj_meld_0_0")->getPosition(), pungAt);
    ASSERT_NE(named("mj_meld_0_3"), nullptr);
    // A kong needs a replacement tile, and this flag makes the next draw take it from the far end
    // of the wall.
    EXPECT_TRUE(view->isDrawFromEnd());
    stage().frame();
    snapshot("mj_melds_local_kong");

    // Chows of the opponent's 5 by kind: the meld's tiles and the two taken from the hand.
    struct Chow {
        uint8_t code;
        std::vector<uint8_t> tiles;
    };
    // The code tells where the claimed 5 sits in the run: 1 makes it the lowest (5 6 7), 2 the
    // middle (4 5 6) and 4 the highest (3 4 5).
    const Chow chows[] = {{1, {0x05, 0x06, 0x07}}, {2, {0x04, 0x05, 0x06}}, {4, {0x03, 0x04, 0x05}}};
    for (const Chow& c : chows) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Clears the melds, the counts and both sides' tiles of the previous round; without it
        // weaveCount(0) would not be 1 again.
        view->RestartGameResetData();
        localTurn();
        theirs->createSendCard(0x05);
        view->playerSellectPrompt(0, 1, c.code, 0x05);
        ASSERT_EQ(view->weaveCount(0), 1);
        const tagWeaveItem& chow = view->weaveItems(0)[0];
        EXPECT_EQ(chow.cbWeaveKind, c.code);
        EXPECT_EQ(chow.cbCenterCard, 0);
        EXPECT_EQ(std::vector<uint8_t>(chow.cbCardData, chow.cbCardData + 3), c.tiles);
        EXPECT_EQ(view->cardIndex()[five], 1);  // the claimed 5 came from the opponent
        EXPECT_EQ(mine->handCount(), 11);
        EXPECT_EQ(theirs->discardCount(), 0);
    }

    // The opponent's concealed kong: four face-down-and-up tiles on their side, three hidden
    // tiles fewer... the view keeps only the count of hidden tiles.
    view->RestartGameResetData();
    // For the opponent only a number is known, so the kong takes 14 - 4 = 10 hidden tiles without
    // naming which ones.
    theirs->setHiddenCount(14);
    view->playerSellectPrompt(1, 1, 16, 0x31);
    ASSERT_EQ(view->weaveCount(1), 1);
    EXPECT_EQ(view->weaveItems(1)[0].cbPublicCard, 0);
    EXPECT_EQ(theirs->weaveCount(), 1);
    EXPECT_EQ(theirs->handCount(), 10);
    stage().frame();
    snapshot("mj_melds");
}

// The wall is a ring of 64 tags, 201 to 264. The deal takes 26 of them from a start set by the
// dice and the banker, normal draws go on upwards from there, and draws after a kong go backwards
// from the tile before the start.
TEST_F(MJViewTest, TheWallDealsFromTheDiceAndDrawsFromBothEnds) {
    struct Case {
        int dice1, dice2, banker;
        int firstDealt;  // the deal takes 26 tags from here around the ring
    };
    const Case cases[] = {{3, 4, 0, 209}, {4, 4, 0, 241}, {4, 6, 1, 213}, {1, 6, 1, 245}, {2, 1, 0, 235}};
    CCardControl_TwoMJ* wall = view->wallControl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstDealt);
        view->RestartGameResetData();
        // Dice and banker have to be set before the deal, because the place where the ring is
        // opened follows from both.
        view->setDice(c.dice1, c.dice2);
        view->setBankerView(c.banker);
        view->createCenterCard();
        for (int tag = 201; tag <= 264; ++tag) EXPECT_TRUE(wall->hasWallTile(tag)) << tag;
        view->ShowSpriteAfterDiceAnimate();
        EXPECT_EQ(wall->wallCount(), 38);
        for (int i = 0; i < 26; ++i) {
            // Wraps past 264 back to 201. For the start 241 the deal takes 241 to 264, which is 24
            // tiles, and then 201 and 202, so the next front tile is 203.
            const int tag = 201 + (c.firstDealt - 201 + i) % 64;
            EXPECT_FALSE(wall->hasWallTile(tag)) << tag;
        }
        const int front = 201 + (c.firstDealt - 201 + 26) % 64;
        EXPECT_TRUE(wall->hasWallTile(front));
        EXPECT_EQ(view->playerDrawCardFromCenter(), front);
        // From the end: the upper tile of the stack before the start, then its lower tile,
        // then the upper tile of the stack before.
        const int back = 201 + (c.firstDealt - 201 - 2 + 64) % 64;
        // For the start 209 this gives 207, 208 and 205: the odd tag of a stack goes before the
        // even one, and then the next stack back follows.
        int expected[3] = {back, back + 1, back - 2};
        if (expected[2] < 201) expected[2] = 263;
        for (int expect : expected) {
            // Set again for each draw, because a draw from the end clears the flag and the next
            // one would come from the front.
            view->setDrawFromEnd(true);
            EXPECT_EQ(view->playerDrawCardFromCenter(), expect);
            EXPECT_FALSE(view->isDrawFromEnd());
        }
        // 38 after the deal, less one tile from the front and three from the end.
        EXPECT_EQ(wall->wallCount(), 34);
    }
}

TEST_F(MJViewTest, ARestoredWallLacksTheDrawnTilesAndOnePerKongFromTheEnd) {
    CCardControl_TwoMJ* wall = view->wallControl();
    view->setDice(3, 4);
    view->setBankerView(0);
    // Rebuilds the wall for a hand in progress from the number of tiles left and the number of
    // kongs, using the dice and banker set above instead of replaying the draws.
    view->GoOnCenterCard(30, 2);  // 64 - 30 - 2 = 32 from the front (209..240), 2 from the back
    EXPECT_EQ(wall->wallCount(), 30);
    EXPECT_FALSE(wall->hasWallTile(240));
    EXPECT_TRUE(wall->hasWallTile(241));
    // The two tiles from the end are the stack before the start, 207 and 208, the same order as
    // live draws take them, so 205 in the next stack still stands.
    EXPECT_FALSE(wall->hasWallTile(207));
    EXPECT_FALSE(wall->hasWallTile(208));
    EXPECT_TRUE(wall->hasWallTile(205));
}

TEST_F(MJViewTest, TheDiceRollThenTheTableAppearsAfterFourSeconds) {
    // Zeroed first, so the fields not set below reach the view as 0.
    twomj::CMD_S_GameStart start{};
    start.lCellScore = 100;
    start.wSiceCount[0] = 3;
    start.wSiceCount[1] = 4;
    start.wBankerUser = kMe;
    start.wCurrentUser = kMe;
    std::copy(kHand.begin(), kHand.end(), start.cbCardData);
    start.cbLeftCardCount = 38;
    const int rolls = countPlayed("sounds/two_mj/sound_dice.mp3");
    message(twomj::SUB_S_GAME_START, start);
    EXPECT_EQ(countPlayed("sounds/two_mj/sound_dice.mp3"), rolls + 1);
    // The whole wall stands while the dice roll; the 26 dealt tiles leave it only when the hands
    // appear.
    EXPECT_EQ(view->wallControl()->wallCount(), 64);
    EXPECT_FALSE(shown("mj_tile_0"));
    EXPECT_FALSE(shown("mj_trustee"));
    stage().advance(0.3);
    snapshot("mj_dice");
    // 1.2 s after the message. The frames carry the throw in their names, 3 on the left and 4 on
    // the right, as sent in wSiceCount.
    stage().advance(0.9);  // the roll is over: the small dice show the throw
    plat::Sprite* left = stage().spriteWithFrame("dice_left_3.png");
    plat::Sprite* right = stage().spriteWithFrame("dice_right_4.png");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(plat::test::Stage::isShown(left));
    EXPECT_TRUE(plat::test::Stage::isShown(right));
    stage().advance(2.5);  // 3.7 s
    // The dice are gone before the table comes up, so at 3.7 s neither the dice nor the dealt
    // hands may be on the stage.
    EXPECT_EQ(stage().spriteWithFrame("dice_left_3.png"), nullptr);
    EXPECT_EQ(view->wallControl()->wallCount(), 64);
    EXPECT_FALSE(shown("mj_banker"));
    stage().advance(0.5);  // 4.2 s
    EXPECT_EQ(view->wallControl()->wallCount(), 38);
    EXPECT_TRUE(shown("mj_banker"));
    EXPECT_TRUE(shown("mj_trustee"));
    // Slot 12 is the thirteenth tile, so this shows that the hand was dealt in full; the next line
    // does the same for the opponent.
    EXPECT_TRUE(shown("mj_tile_12"));
    EXPECT_TRUE(shown("mj_other_tile_12"));
    snapshot("mj_deal");
    EXPECT_EQ(plaza::test::missingPlayedSounds(), std::vector<std::string>{});
}

TEST_F(MJViewTest, TheSettlementPanelComesAfterTheAnimationPauseAndFade) {
    struct Case {
        const char* what;
        int32_t scores[2];
        int provider;  // view chair
        const char* sound;
        bool panel;
        plat::Vec2 again;  // design position of the again button
    };
    // A drawn game has no panel, only the again button, which then stands at another place. A
    // self-drawn win is written with the winner as provider, so both decided rows have 1 there.
    const Case cases[] = {
        {"a win on the opponent's discard", {200, -200}, 1, "sounds/two_mj/result_winning.mp3", true, {360, 194}},
        {"a loss to a self-drawn win", {-400, 400}, 1, "sounds/two_mj/result_failure.mp3", true, {360, 194}},
        {"a drawn game", {0, 0}, 0, "sounds/two_mj/result_settle_draw.mp3", false, {482, 294}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->ShowStartMenu(false);  // as the again button does
        view->RestartGameResetData();
        view->setDice(3, 4);
        view->createCenterCard();
        localTurn();
        view->handControl(1)->setHiddenCount(13);
        view->handControl(1)->createSendCard(0x09);
        const uint8_t rest[13] = {0x31, 0x31, 0x31, 0x32, 0x32, 0x32, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
        view->ShowEndCard(rest, 13, 0x09, c.scores[1]);
        EXPECT_TRUE(shown("mj_other_score"));
        // Slot 3 is the fourth entry of rest, so the opponent's tiles are laid in the order given
        // and are not sorted from high to low as the local hand is.
        EXPECT_EQ(view->handControl(1)->handTile(3), 0x32);  // face up, as they were
        view->setCellScore(100);
        const int sounds = countPlayed(c.sound);
        view->SettleAccounts(c.provider, c.scores, 3, 0x09);
        EXPECT_EQ(countPlayed(c.sound), sounds + 1);
        EXPECT_FALSE(view->isTouchEnabled());
        // Already at settlement, before the animation runs, a drawn game has its wall cleared,
        // while a decided one keeps the full 64 tiles, as nothing was dealt from it here.
        EXPECT_EQ(view->wallControl()->wallCount(), c.panel ? 64 : 0);
        // The times add up from the settlement: 0.3 s animation only, 2.4 s still no button, 2.8 s
        // everything in place. Checking both sides of the change catches a panel that comes too
        // early as well as one that comes too late.
        stage().advance(0.3);
        EXPECT_TRUE(shown("mj_settle_animation"));
        EXPECT_FALSE(shown("mj_settlement"));
        EXPECT_FALSE(shown("mj_continue"));
        stage().advance(2.1);  // 2.4 s: still fading
        EXPECT_FALSE(shown("mj_continue"));
        stage().advance(0.4);  // 2.8 s
        EXPECT_TRUE(shown("mj_continue"));
        EXPECT_EQ(shown("mj_settlement"), c.panel);
        EXPECT_EQ(named("mj_continue")->getPosition(), c.again);
        if (c.panel) snapshot(c.scores[0] > 0 ? "mj_settlement_win" : "mj_settlement_loss");
        else snapshot("mj_settlement_draw");
        EXPECT_EQ(plaza::test::missingPlayedSounds(), std::vector<std::string>{});
    }
}

TEST_F(MJViewTest, TheClockCountsDownEverySecond) {
    dlg->setNowWhichChairSelect(1);
    dlg->setTimeLimitCount(3);
    // The clock is set up by hand in three parts: whose clock is shown, the number on it and the
    // tick that lowers it.
    view->ShowClockWhichChairGoOn(1);
    view->ShowTimeLimit(1, 3);
    view->scheduleClock();
    EXPECT_TRUE(shown("mj_clock_player"));
    // Slightly over a second, so the tick has surely fired once and not twice; the total of 3.05 s
    // below is past the third in the same way.
    stage().advance(1.05);
    EXPECT_EQ(dlg->getTimeLimitCount(), 2);
    EXPECT_TRUE(plat::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    stage().advance(2.0);
    EXPECT_EQ(dlg->getTimeLimitCount(), 0);
    // At zero the clock stops its own tick and hides, so the count does not go below 0.
    EXPECT_FALSE(view->isClockScheduled());
    EXPECT_FALSE(shown("mj_clock_player"));
}

}  // namespace

namespace {

TEST_F(MJViewTest, TheTrusteeButtonWorksOnlyOnceTheHandHasBegun) {
    view->ShowAuxiliaryMenu(true);
    stage().frame();
    const size_t before = gameCommands().size();
    stage().tapNode(named("mj_trustee"));
    // Being visible does not make the button work: until setTrusteeAllowed(true) a tap neither
    // sends a command nor swaps the button for cancel.
    EXPECT_EQ(gameCommands().size(), before);  // not yet allowed
    EXPECT_TRUE(shown("mj_trustee"));

    view->setTrusteeAllowed(true);
    stage().tapNode(named("mj_trustee"));
    std::vector<SentCommand> sent = gameCommands();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().sub, twomj::SUB_C_TRUSTEE);
    // One byte carries the wanted state, 1 for on and 0 for off, and the local state and the
    // buttons change at once without waiting for a server message.
    EXPECT_EQ(sent.back().body, Bytes{1});
    EXPECT_TRUE(view->isLocalTrustee());
    EXPECT_TRUE(shown("mj_trustee_cancel"));
    EXPECT_FALSE(shown("mj_trustee"));

    stage().tapNode(named("mj_trustee_cancel"));
    sent = gameCommands();
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(sent.back().body, Bytes{0});
    EXPECT_FALSE(view->isLocalTrustee());
    EXPECT_TRUE(shown("mj_trustee"));
}

TEST_F(MJViewTest, TheServerTrusteeMarksEachPlayer) {
    view->ShowAuxiliaryMenu(true);
    // Despite its name isTrusteeShow() is no query: it sets the mark of the given view chair on or
    // off, and for chair 0 it also swaps the trustee and cancel buttons.
    view->isTrusteeShow(0, true);
    view->isTrusteeShow(1, true);
    stage().frame();
    EXPECT_TRUE(shown("mj_trustee_mark"));
    EXPECT_TRUE(shown("mj_trustee_cancel"));
    // Both marks use the same frame, so they are counted over the whole stage; finding one sprite
    // would not prove that each player has a mark.
    EXPECT_EQ(stage().findAll([](const plat::Node* n) {
                  auto* s = dynamic_cast<const plat::Sprite*>(n);
                  return s && s->spriteFrameName() == "prompt_auto_01.png" && plat::test::Stage::isShown(s);
              }).size(),
              2u);
    view->isTrusteeShow(0, false);
    view->isTrusteeShow(1, false);
    stage().frame();
    EXPECT_EQ(stage().spriteWithFrame("prompt_auto_01.png"), nullptr);
    EXPECT_TRUE(shown("mj_trustee"));
}

TEST_F(MJViewTest, AReadyHandIsLaidDownAndItsWinningTilesListed) {
    localTurn();
    twomj::CMD_S_ListenCard listen{};
    listen.wChairID = kMe;
    listen.cbListen = 1;
    CGameLogic_TwoMJ logic;
    // The array is indexed by tile kind and holds the tile value at that place. The entries left
    // at 0 are not listed, so two filled ones give two tiles beside the label.
    listen.cbHuCard[logic.SwitchToCardIndex(0x09)] = 0x09;
    listen.cbHuCard[logic.SwitchToCardIndex(0x31)] = 0x31;
    message(twomj::SUB_S_LISTEN_CARD, listen);
    EXPECT_TRUE(view->handControl(0)->isHandDown());
    EXPECT_TRUE(shown("mj_kehu"));
    EXPECT_EQ(named("mj_kehu")->getChildrenCount(), 3u);  // the label and two tiles
    snapshot("mj_ready_laid_down");
    // Once per hand.
    message(twomj::SUB_S_LISTEN_CARD, listen);
    // byName() hands back a single node and would not notice a duplicate, so the nodes of that
    // name are counted.
    EXPECT_EQ(stage().findAll([](const plat::Node* n) { return n->getName() == "mj_kehu"; }).size(), 1u);
}

TEST_F(MJViewTest, TheBackKeyOutsideAHandStandsUp) {
    // The back key looks at the kernel's playing state: outside a hand it sends the stand-up
    // request at once, during a hand it opens a prompt and sends nothing.
    kernel->SetIsPlaying(false);
    stage().back();
    ASSERT_NE(lastSent(), nullptr);
    EXPECT_EQ(lastSent()->main, MDM_GR_USER);
    EXPECT_EQ(lastSent()->sub, SUB_GR_USER_STANDUP_REQ);
}

TEST_F(MJViewTest, TheBackKeyDuringAHandAsksFirst) {
    kernel->SetIsPlaying(true);
    const size_t before = dlg->sent.size();
    stage().back();
    stage().frame();
    EXPECT_EQ(dlg->sent.size(), before);
    EXPECT_NE(stage().byTag(999), nullptr);  // the leave prompt
}

}  // namespace

namespace {

// After the pung 11 tiles remain and one must be thrown, so the view tests by itself whether some
// discard would leave the hand ready, with no further message from the server.
TEST_F(MJViewTest, APungThatLeavesAReadyableHandOffersReady) {
    struct Case {
        const char* what;
        std::vector<uint8_t> hand;
        bool ready;
    };
    const Case cases[] = {
        // After the pung: 123 456 78 East East Red; throwing Red waits on 6 or 9.
        {"ready after a discard", {0x09, 0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x31, 0x31, 0x35}, true},
        {"far from ready", {0x09, 0x09, 0x01, 0x03, 0x05, 0x07, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->RestartGameResetData();
        localTurn(c.hand);
        prompt(0x08, 0x09);
        stage().tapNode(named("mj_op_peng"));
        EXPECT_EQ(shown("mj_op_ting"), c.ready);
        // In this state cancel belongs to the ready offer, so without an offer neither button may
        // stay on the stage.
        EXPECT_EQ(shown("mj_op_cancel"), c.ready);
        EXPECT_EQ(view->tingDiscards()[Logic().SwitchToCardIndex(0x35)] != 0, c.ready);
        EXPECT_EQ(view->tingDiscards()[Logic().SwitchToCardIndex(0x09)], 0);  // the pung's tile stays
        ASSERT_NE(lastSent(), nullptr);
        // The pung is still the last command sent: offering ready is local and sends nothing until
        // the player answers.
        EXPECT_EQ(lastSent()->body, (Bytes{8, 0x09}));
    }
}

}  // namespace

namespace {

TEST_F(MJViewTest, ALocalClaimClockRunningOutStandsThePlayerUp) {
    struct Case {
        uint8_t clockType;
        bool local;
        bool leaves;
    };
    // The second and third rows each change one thing from the first, the clock type or the chair,
    // to show that both conditions are needed for the player to leave.
    const Case cases[] = {{2, true, true}, {1, true, false}, {2, false, false}};
    for (const Case& c : cases) {
        // Gives a distinct number per row, 21, 11 and 20, so a failure can be matched to its case.
        SCOPED_TRACE(static_cast<int>(c.clockType) * 10 + c.local);
        // The search below looks through all sent commands, so a stand-up request from an earlier
        // row has to be removed first.
        dlg->sent.clear();
        twomj::CMD_S_TimeLimit turn{};
        turn.cbClockType = c.clockType;
        turn.wChairID = c.local ? kMe : kOther;
        // Sent in milliseconds; the clock counts seconds, so 2000 runs out just before the 2.1 s
        // waited below.
        turn.lTimeMs = 2000;
        message(twomj::SUB_S_TIME_LIMIT, turn);
        EXPECT_TRUE(shown(c.local ? "mj_clock_self" : "mj_clock_player"));
        stage().advance(2.1);
        EXPECT_FALSE(view->isClockScheduled());
        const bool stoodUp = std::any_of(dlg->sent.begin(), dlg->sent.end(), [](const SentCommand& s) {
            return s.main == MDM_GR_USER && s.sub == SUB_GR_USER_STANDUP_REQ;
        });
        EXPECT_EQ(stoodUp, c.leaves);
    }
}

}  // namespace

namespace {

TEST_F(MJViewTest, AMatchRoomShowsTheMatchButton) {
    struct Case {
        uint8_t roomClass;
        bool button;
    };
    const Case cases[] = {{ROOM_CLASS_MATCH, true}, {0, false}, {ROOM_CLASS_TRIAL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.roomClass));
        tagGameServer record{};
        record.wKindID = 2005;
        record.wServerID = 77;
        record.cbRoomClass = c.roomClass;
        // The record is stored and its id 77 made current before the table is created, so the new
        // view can find the class of its room.
        CServerListData::shared()->InsertGameServer(&record);
        CParameterGlobal::shared()->SetCurrentServerID(77);
        CGameClientView_TwoMJ* table = CGameClientView_TwoMJ::create();
        stage().running()->addChild(table);
        stage().frame();
        // The search starts at the new table, since the fixture's own view is on the stage too and
        // must not answer for it.
        plat::Node* match = stage().byName("mj_match", table);
        EXPECT_EQ(match != nullptr && plat::test::Stage::isShown(match), c.button);
        table->removeFromParent();
        // Drops the record so that the next row, which uses the same server id 77 with another
        // class, does not meet the old one.
        CServerListData::purge();
    }
}

}  // namespace
