// Whole hands of Fight the Landlord against the development hall's real table, with two bots:
// the room scene creates the table client for the kind, the player hands his turns to the
// hall's trustee play, and at each game end the client's score is the store's change and the
// cards played by everyone with the cards left make up the deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "Game/JWFightLL/CMD_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "RoomTestSupport.h"
#include "plaza_services/GameKinds.h"
#include "tests/support/ServerSceneStage.h"

namespace {

using serverscene_test::ServerSceneStage;
using roominteg::kDemo01;
using roominteg::kDemo01Score;

constexpr uint16_t kFightLLNovice = 8;  // kind 2000, cell 100, enter from 1000

// Between the kernel and the table client: keeps the cards every play and every game end
// shows, and puts the player in trustee at each deal.
class HandRecorder : public IClientKernelSink {
public:
    explicit HandRecorder(CClientDlg_FightLL* dlg) : m_dlg(dlg) {}
    bool OnEventGameMessage(int sub, void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (sub == fightll::SUB_S_SEND_CARD) {
            played.clear();
            ++deals;
        }
        if (sub == fightll::SUB_S_OUT_CARD && size >= 5) played.insert(played.end(), bytes + 5, bytes + size);
        if (sub == fightll::SUB_S_GAME_END && size == static_cast<int>(sizeof(fightll::CMD_S_GameEnd))) {
            fightll::CMD_S_GameEnd end;
            std::memcpy(&end, data, sizeof end);
            const int left = end.cbCardCount[0] + end.cbCardCount[1] + end.cbCardCount[2];
            remaining.assign(end.cbCardData, end.cbCardData + std::min(left, 54));
            std::copy(std::begin(end.lGameScore), std::end(end.lGameScore), scores);
            ++ends;
        }
        const bool answer = m_dlg->OnEventGameMessage(sub, data, size);
        if (sub == fightll::SUB_S_SEND_CARD) m_dlg->sendTrustee(true);
        return answer;
    }
    bool OnEventSceneMessage(unsigned char status, bool lookon, void* data, int size) override {
        return m_dlg->OnEventSceneMessage(status, lookon, data, size);
    }
    bool SetupGameClient() override { return m_dlg->SetupGameClient(); }
    void CloseGameClient() override { m_dlg->CloseGameClient(); }

    std::vector<uint8_t> played, remaining;
    int32_t scores[3] = {};
    int deals = 0, ends = 0;

private:
    CClientDlg_FightLL* m_dlg;
};

class LandlordHandsTest : public roominteg::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        settings.turnTimeoutMs = 3000;
        hall = std::make_unique<ServerSceneStage>();
        ASSERT_NE(startRoom(kFightLLNovice), nullptr);
        CParameterGlobal::shared()->SetCurrentGameKey(serverscene_test::gameKeyOf(KIND_FIGHT_LL));
    }
    void TearDown() override {
        if (IClientKernel* kernel = IClientKernel::get()) kernel->SetClientKernelSink(nullptr);
        recorder.reset();
        hall.reset();
        RoomFixture::TearDown();
    }
    CClientDlg_FightLL* controller() const {
        for (plat::Scene* scene : hall->stage().stack())
            if (auto* dlg = hall->stage().findOf<CClientDlg_FightLL>(nullptr, scene)) return dlg;
        return nullptr;
    }
    // Enters the room and puts the recorder between the kernel and the client before any
    // game message comes.
    bool enterWithRecorder() {
        if (!hall->enter(kFightLLNovice)) return false;
        return hall->pumpUntil([this] {
            CClientDlg_FightLL* dlg = controller();
            if (!dlg || !IClientKernel::get()) return false;
            recorder = std::make_unique<HandRecorder>(dlg);
            IClientKernel::get()->SetClientKernelSink(recorder.get());
            return true;
        });
    }

    std::unique_ptr<ServerSceneStage> hall;
    std::unique_ptr<HandRecorder> recorder;
};

TEST_F(LandlordHandsTest, EnteringTheRoomPutsTheTableOverTheHiddenServerScene) {
    ASSERT_TRUE(enterWithRecorder());
    ASSERT_TRUE(hall->pumpUntil([this] { return !hall->stage().inTransition() && recorder->deals >= 1; }, 20000));
    CClientDlg_FightLL* dlg = controller();
    ASSERT_NE(dlg->view(), nullptr);
    EXPECT_EQ(hall->stage().running(), dlg->view()->getParent());
    EXPECT_TRUE(plat::test::Stage::isShown(dlg->view()));
    // The server scene, the controller's parent, waits underneath.
    const std::vector<plat::Scene*>& stack = hall->stage().stack();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], dlg->getParent());
    EXPECT_TRUE(IClientKernel::get()->GetIsPlaying());

    // Leaving the game takes the table and the server scene away for the room list.
    IClientKernel::get()->SetClientKernelSink(dlg);
    recorder.reset();
    dlg->view()->SendExitGame();
    ASSERT_TRUE(hall->pumpUntil([this] { return hall->runningClass() == "RoomScene" && !hall->stage().inTransition(); }));
    EXPECT_EQ(hall->stage().stack().size(), 1u);
    EXPECT_EQ(IServerItem::get(), nullptr);
}

TEST_F(LandlordHandsTest, TwoWholeHandsEndWithTheStoresScoresAndTheWholeDeck) {
    ASSERT_TRUE(enterWithRecorder());
    CClientDlg_FightLL* dlg = controller();
    const bool dealt = hall->pumpUntil([&] { return recorder->deals >= 1; }, 20000);
    if (!dealt) {
        for (const std::string& line : hall->stage().log().lines()) std::printf("%s\n", line.c_str());
    }
    ASSERT_TRUE(dealt);
    const unsigned short me = IClientKernel::get()->GetMeChairID();
    ASSERT_LT(me, 3);
    int64_t before = kDemo01Score;
    for (int handNo = 1; handNo <= 2; ++handNo) {
        ASSERT_TRUE(hall->pumpUntil([&] { return recorder->ends == handNo; }, 60000)) << "hand " << handNo;
        std::vector<uint8_t> seen = recorder->played;
        seen.insert(seen.end(), recorder->remaining.begin(), recorder->remaining.end());
        std::vector<uint8_t> deck(CGameLogic_LL::m_cbCardData, CGameLogic_LL::m_cbCardData + 54);
        std::sort(seen.begin(), seen.end());
        std::sort(deck.begin(), deck.end());
        EXPECT_EQ(seen, deck) << "hand " << handNo;
        const int32_t mine = dlg->logic()->m_nScores[0];
        EXPECT_EQ(mine, recorder->scores[me]);
        ASSERT_TRUE(hall->pumpUntil([&] { return storedScore(kDemo01) != before || mine == 0; }));
        EXPECT_EQ(storedScore(kDemo01) - before, mine) << "hand " << handNo;
        before = storedScore(kDemo01);
        if (handNo == 2) break;
        // The result panel's continue button resets the table and reports ready.
        hall->stage().advance(3.0);
        plat::Node* cont = hall->stage().byName("ll_continue");
        ASSERT_NE(cont, nullptr);
        ASSERT_TRUE(hall->pumpUntil([&] { return plat::test::Stage::isShown(cont); }, 10000));
        hall->stage().tapNode(cont);
    }
}

}  // namespace
