/*
 * Builds server messages as raw byte vectors and feeds them to a real table controller that runs
 * on a headless-style test stage. The free functions fill a zeroed wire record and return its
 * bytes; the fixture passes them on through game() and scene(), and what the controller sends back
 * collects in the shared kernel. SetUp has to finish before a message is sent, since it boots the
 * stage, hangs the controller in a running scene and sets up its view. Animations move only as a
 * test advances the stage, so view checks usually follow an advance.
 */
#pragma once
// The Fight the Landlord controller on the test stage with its table view, bound to a
// recording kernel (the local player in a chosen chair), and the server's messages built from
// the shared wire records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CMD_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/testing/Stage.h"
#include "plaza_services/GlobalUnits.h"
#include "room/ClientUserItem.h"
#include "tests/support/ProjectResources.h"
#include "tests/support/RecordingKernel.h"

namespace lltest {

using Bytes = std::vector<uint8_t>;

// Takes the record's memory as it lies, so the record must be plain data whose layout is the wire
// layout; its sizeof becomes the message size.
template <typename Record>
Bytes bytesOf(const Record& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

// The deal: chair `me` sees `mine`, the others' cards are hidden (zero bytes).
inline Bytes dealFor(int me, const std::vector<uint8_t>& mine) {
    fightll::CMD_S_SendCard deal = {};
    std::memcpy(deal.cbCardData[me], mine.data(), std::min<size_t>(mine.size(), fightll::MAX_COUNT));
    return bytesOf(deal);
}

// The record has room for a full play, but the body is cut to the head plus the cards given: two
// cards make OUT_CARD_HEAD + 2 bytes. The copy is not clamped, so cards must fit cbCardData.
inline Bytes playOf(int chair, const std::vector<uint8_t>& cards) {
    fightll::CMD_S_OutCard play = {};
    play.cbCardCount = static_cast<uint8_t>(cards.size());
    play.wOutChair = static_cast<uint16_t>(chair);
    std::memcpy(play.cbCardData, cards.data(), cards.size());
    Bytes body = bytesOf(play);
    body.resize(fightll::OUT_CARD_HEAD + cards.size());
    return body;
}

inline Bytes passOf(int chair) {
    fightll::CMD_S_PassCard pass = {};
    pass.wPassChair = static_cast<uint16_t>(chair);
    return bytesOf(pass);
}

inline Bytes turnOf(int phase, int chair, int ms) {
    fightll::CMD_S_TimeLimit turn = {};
    turn.cbPhase = static_cast<uint8_t>(phase);
    turn.wChairID = static_cast<uint16_t>(chair);
    turn.nTimeLeftMs = ms;
    return bytesOf(turn);
}

// Tests pass landlord 0 and no bottom cards while decided is false; bottom cards beyond the third
// are dropped.
inline Bytes callOf(int chair, int score, bool decided, int landlord, const std::vector<uint8_t>& bottom) {
    fightll::CMD_S_LandScore call = {};
    call.wCallChair = static_cast<uint16_t>(chair);
    call.cbCallScore = static_cast<uint8_t>(score);
    call.cbDecided = decided ? 1 : 0;
    call.wLandlordChair = static_cast<uint16_t>(landlord);
    for (size_t i = 0; i < bottom.size() && i < 3; ++i) call.cbBottomCard[i] = bottom[i];
    return bytesOf(call);
}

// 17 cards: 3..K of spades, 2 of hearts, 3..5 of hearts.
inline std::vector<uint8_t> sampleHand() {
    // The low four bits are the rank and the high ones the suit, so 0x0D is a king. Ranks 3 to 6
    // occur twice, which lets the hand answer a low pair.
    return {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x01, 0x12, 0x13, 0x14, 0x15, 0x16};
}

class ClientDlgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here and again in TearDown, so global values set by one test do not reach the
        // next.
        gGlobalUnits.DefaultParameter();
        plat::test::StageOptions options;
        options.frameSize = plat::Size(960, 640);
        options.beforeLaunch = [] { plaza::test::useProjectResources(); };
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(std::move(options)));
        plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_public/pub_game.plist");
        plat::Scene* room = plat::Scene::create();
        plat::Director::getInstance()->runWithScene(room);
        m_stage->frame();
        dlg = CClientDlg_FightLL::create(&kernel);
        ASSERT_NE(dlg, nullptr);
        room->addChild(dlg);
        ASSERT_TRUE(dlg->SetupGameClient());
        m_stage->advance(0.7);  // the fade into the table
    }
    void TearDown() override {
        // The pointer is borrowed from the scene tree, so it is dropped before the stage goes.
        dlg = nullptr;
        m_stage.reset();
        gGlobalUnits.DefaultParameter();
    }

    // The handler gets a private copy, and an empty body arrives as a null pointer with size 0.
    bool game(int sub, const Bytes& body) {
        Bytes copy = body;
        return dlg->OnEventGameMessage(sub, copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
    }
    template <typename Record>
    bool scene(unsigned char status, const Record& record) {
        Bytes body = bytesOf(record);
        return dlg->OnEventSceneMessage(status, false, body.data(), static_cast<int>(body.size()));
    }
    // Three players in chairs 0..2 (the local one in the kernel's chair), the seats redrawn.
    void seatThree(unsigned short me) {
        // me also indexes m_users below, so it must be 0, 1 or 2.
        kernel.setMeChair(me);
        const char* names[] = {"Aster", "Birch", "Cedar"};
        for (unsigned short chair = 0; chair < 3; ++chair) {
            m_users[chair] = std::make_unique<CClientUserItem>();
            tagUserInfo* info = m_users[chair]->GetUserInfo();
            info->dwUserID = 5000 + chair;
            info->dwGameID = 81000 + chair;
            std::snprintf(info->szNickName, sizeof info->szNickName, "%s", names[chair]);
            info->cbGender = chair == 1 ? 2 : 1;
            info->wTableID = 3;
            info->wChairID = chair;
            info->cbUserStatus = US_PLAYING;
            info->lScore = 12000 + 1500 * chair;
            kernel.addTableUser(m_users[chair].get());
        }
        kernel.setMeUser(m_users[me].get());
        dlg->setMyChair();
    }
    CGameLogic_LL& logic() { return *dlg->logic(); }
    plat::test::Stage& stage() { return *m_stage; }

    // Declared before the stage, hence destroyed after it: the controller holds a pointer to this
    // kernel.
    testsupport::RecordingKernel kernel;
    CClientDlg_FightLL* dlg = nullptr;  // a child of the room scene

private:
    std::unique_ptr<plat::test::Stage> m_stage;
    std::unique_ptr<CClientUserItem> m_users[3];
};

}  // namespace lltest
