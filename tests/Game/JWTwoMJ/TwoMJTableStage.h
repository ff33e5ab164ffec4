/*
 * Plays the part of the room server: each builder fills a message record, packs it into bytes and
 * passes it straight to the dialog's event handlers, so a test drives a hand without a network.
 * SetUp has a fixed order, because the seats need the kernel and the dialog needs a running scene
 * to join. A test then sends a scene or a game start, follows with draws, discards and prompts,
 * and reads the outcome from the view's counters and menus or from the dialog's list of sent
 * commands.
 */
#pragma once
// A Mahjong table on the stage: the game-frame kernel with the local player (and an opponent)
// seated, the controller with its view pushed as the game scene, the commands it sends
// recorded, and builders for the server's messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"
#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "plaza_services/ParameterGlobal.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "tests/support/RoomSingletons.h"

namespace twomjtest {

using Bytes = std::vector<uint8_t>;
using Logic = CGameLogic_TwoMJ;

struct SentCommand {
    int main;
    int sub;
    Bytes body;
};

class RecordingDlg : public CClientDlg_TwoMJ {
public:
    static RecordingDlg* create() { return plat::createNode<RecordingDlg>(); }
    // The base class is not called, so a command ends here, and the dialog is told that sending
    // succeeded. The bytes are copied because a test reads them after the caller's buffer may be
    // gone. A null pointer gives an empty body whatever the size says.
    bool SendData(int main, int sub, const void* data, int size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        sent.push_back(SentCommand{main, sub, bytes ? Bytes(bytes, bytes + size) : Bytes()});
        return true;
    }
    // Oldest first. Nothing here clears it, so a test that counts commands after some step must
    // clear it or remember the size beforehand.
    std::vector<SentCommand> sent;
};

// The memory image of the record is the message, padding and host byte order included, so T must
// be trivially copyable and have the layout the dialog expects.
template <typename T>
Bytes wire(const T& record) {
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

// Where the tests leave their pictures of the table.
#ifdef PLAZA_PICTURES_DIR
constexpr char kShots[] = PLAZA_PICTURES_DIR;
#else
constexpr char kShots[] = "/tmp/twomj-shots";
#endif

class TwoMJTableStage : public ::testing::Test {
protected:
    // With the local player on chair 1, a chair field left at zero in a value-initialised record
    // means the opponent.
    static constexpr uint16_t kMe = 1;
    static constexpr uint16_t kOther = 0;
    static constexpr uint32_t kMyUserID = 5001;

    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        // The game's frame, as the server scene sets it before a table opens.
        CParameterGlobal::shared()->SetFrameSize(plat::Size(GAME_FRAME_WIDTH, GAME_FRAME_HEIGHT));
        std::filesystem::create_directories(kShots);
        // The scene must be running before the dialog is added, since the code below calls
        // addChild on whatever getRunningScene returns.
        plat::Director::getInstance()->runWithScene(plat::Scene::create());
        m_stage->frame();
        kernel = IClientKernel::create();
        // The user ID, table 3 and chair given here must match the first seat() call, which enters
        // the same player with a full record.
        tagUserAttribute user = {};
        user.dwUserID = kMyUserID;
        user.wTableID = 3;
        user.wChairID = kMe;
        tagServerAttribute server = {};
        server.wServerID = 9;
        kernel->OnGFConfigServer(user, server);
        seat(kMyUserID, kMe, 1, 50000);
        seat(kMyUserID + 1, kOther, 0, 70000);
        dlg = RecordingDlg::create();
        // The fixture keeps its own reference, so dlg stays valid even if a test takes it out of
        // the scene. TearDown releases it.
        dlg->retain();
        plat::Director::getInstance()->getRunningScene()->addChild(dlg);
        ASSERT_TRUE(dlg->SetupGameClient());
        m_stage->advance(0.6);
        view = dlg->getView();
        ASSERT_NE(view, nullptr);
    }

    // Google Test also runs this after a failed ASSERT in SetUp; both of those come after dlg is
    // set. The dialog leaves first, while its scene and the kernel still exist, and the stage goes
    // last.
    void TearDown() override {
        dlg->removeFromParent();
        dlg->release();
        testsupport::destroyRoomSingletons();
        m_stage.reset();
    }

    // The other identity fields derive from the user ID: 5001 gets game ID 5101 and nickname
    // "user5001". The kernel must exist before the call.
    void seat(uint32_t userID, uint16_t chair, uint8_t gender, int64_t score) {
        CClientUserItem record;
        tagUserInfo* info = record.GetUserInfo();
        info->dwUserID = userID;
        info->dwGameID = userID + 100;
        std::snprintf(info->szNickName, sizeof info->szNickName, "user%u", userID);
        info->wTableID = 3;
        info->wChairID = chair;
        info->cbUserStatus = US_PLAYING;
        info->cbGender = gender;
        info->lScore = score;
        kernel->OnGFUserEnter(&record);
    }

    // An empty body arrives as a null pointer with size 0, the form of a command without data. The
    // result is the dialog's own verdict on the message.
    bool game(int sub, const Bytes& body) {
        return dlg->OnEventGameMessage(sub, body.empty() ? nullptr : const_cast<uint8_t*>(body.data()),
                                       int(body.size()));
    }
    // Overload resolution prefers the plain function for Bytes, so the packed record goes to the
    // version above and this one does not call itself.
    template <typename T>
    bool game(int sub, const T& record) {
        return game(sub, wire(record));
    }
    bool freeScene(bool trial = false, int32_t trialValue = 0) {
        twomj::CMD_S_StatusFree free{};
        free.lCellScore = 100;
        free.cbTrial = trial ? 1 : 0;
        free.lTrialScore = trialValue;
        Bytes body = wire(free);
        return dlg->OnEventSceneMessage(twomj::GS_MJ_FREE, false, body.data(), int(body.size()));
    }
    bool playScene(const twomj::CMD_S_StatusPlay& scene, uint8_t status = twomj::GS_MJ_PLAY) {
        Bytes body = wire(scene);
        return dlg->OnEventSceneMessage(status, false, body.data(), int(body.size()));
    }

    // Game start with the given 13 tiles for the local player (dice 3 and 4).
    bool start(const std::vector<uint8_t>& tiles, uint16_t banker = kMe) {
        twomj::CMD_S_GameStart message{};
        message.lCellScore = 100;
        message.wSiceCount[0] = 3;
        message.wSiceCount[1] = 4;
        message.wCurrentUser = banker;
        message.wBankerUser = banker;
        // The copy takes the list's full length, so it must fit cbCardData. A shorter list leaves
        // the remaining places zero.
        std::copy(tiles.begin(), tiles.end(), message.cbCardData);
        message.cbLeftCardCount = 38;
        return game(twomj::SUB_S_GAME_START, message);
    }
    bool draw(uint16_t chair, uint8_t tile) {
        twomj::CMD_S_SendCard send{};
        send.cbCardData = tile;
        send.wCurrentUser = chair;
        return game(twomj::SUB_S_SEND_CARD, send);
    }
    bool discard(uint16_t chair, uint8_t tile) {
        twomj::CMD_S_OutCard out{};
        out.wOutCardUser = chair;
        out.cbOutCardData = tile;
        return game(twomj::SUB_S_OUT_CARD, out);
    }
    bool result(uint16_t operating, uint16_t providing, uint8_t code, uint8_t tile) {
        twomj::CMD_S_OperateResult r{};
        r.wOperateUser = operating;
        r.wProvideUser = providing;
        r.cbOperateCode = code;
        r.cbOperateCard = tile;
        return game(twomj::SUB_S_OPERATE_RESULT, r);
    }
    bool prompt(uint16_t chair, uint8_t mask, uint8_t tile) {
        twomj::CMD_S_OperateNotify n{};
        n.wChairID = chair;
        n.cbActionMask = mask;
        n.cbActionCard = tile;
        return game(twomj::SUB_S_OPERATE_NOTIFY, n);
    }
    // A given waits pointer must cover the whole of cbHuCard, because the copy takes the field's
    // size and not a count.
    bool listen(uint16_t chair, const uint8_t* waits = nullptr) {
        twomj::CMD_S_ListenCard l{};
        l.wChairID = chair;
        l.cbListen = 1;
        if (waits) {
            std::memcpy(l.cbHuCard, waits, sizeof l.cbHuCard);
        } else {
            l.cbHuCard[0] = twomj::LISTEN_NO_WAITS;
        }
        return game(twomj::SUB_S_LISTEN_CARD, l);
    }
    // Only builds the record, so a test can change fields before passing it to game(). Scores sum
    // to zero: myScore 500 gives the opponent -500.
    twomj::CMD_S_GameEnd gameEnd(uint16_t provider, uint8_t tile, int32_t myScore) {
        twomj::CMD_S_GameEnd end{};
        end.wProvideUser = provider;
        end.cbProvideCard = tile;
        end.wFanCount = 3;
        end.lGameScore[kMe] = myScore;
        end.lGameScore[kOther] = -myScore;
        end.cbCardCount[kOther] = 13;
        // The opponent's 13 tiles run 0x31 to 0x37 and then 0x31 to 0x36, so 0x37 occurs once and
        // the others twice.
        for (int i = 0; i < 13; ++i) end.cbCardData[kOther][i] = uint8_t(0x31 + i % 7);
        return end;
    }

    int count(uint8_t tile) const { return view->cardIndex()[Logic().SwitchToCardIndex(tile)]; }
    // Both flags are checked because a child keeps its own visible flag when its menu is hidden.
    bool buttonShown(int tag) const {
        plat::Node* item = view->tingHuQiMenu()->getChildByTag(tag);
        return item && item->isVisible() && view->tingHuQiMenu()->isVisible();
    }
    // Here a button counts as present when the panel has a child with that tag; unlike
    // buttonShown, the child's own flag is not consulted.
    bool operateButton(int tag) const {
        plat::Node* item = view->operatePanel()->getChildByTag(tag);
        return item && view->operatePanel()->isVisible();
    }
    // Null before the first command. The pointer goes into the vector, so the next command sent
    // may invalidate it.
    const SentCommand* lastSent() const { return dlg->sent.empty() ? nullptr : &dlg->sent.back(); }

    // A picture of the table, named for what it shows.
    void picture(const std::string& name) {
        EXPECT_TRUE(m_stage->snapshot(std::string(kShots) + "/mjdlg_" + name + ".png")) << name;
    }

    plat::test::Stage& stage() { return *m_stage; }
    // Of these three pointers only dlg carries a reference taken by the fixture; kernel and view
    // are borrowed.
    IClientKernel* kernel = nullptr;
    RecordingDlg* dlg = nullptr;
    CGameClientView_TwoMJ* view = nullptr;

private:
    std::unique_ptr<plat::test::Stage> m_stage;
};

}  // namespace twomjtest
