#pragma once
// A Fight the Landlord table view on a 960 x 640 test stage with the project's art, a rules
// object for its hand state and a game-frame kernel that says whether a hand runs. The
// controller is given by the test (none: the view's presses go nowhere).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GlobalUnits.h"
#include "room/ClientKernel.h"
#include "tests/support/ProjectResources.h"
#include "tests/support/RoomSingletons.h"

namespace fightll::test {

// Seventeen cards, one of each from the big joker down to the three of spades and more.
inline std::vector<uint8_t> seventeenCards() {
    return {0x4F, 0x4E, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x13, 0x14};
}

class FightLLTableStage : public ::testing::Test {
protected:
    void SetUp() override {
        gGlobalUnits.DefaultParameter();
        plat::test::StageOptions options;
        options.frameSize = plat::Size(960, 640);
        options.beforeLaunch = [] { plaza::test::useProjectResources(); };
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(std::move(options)));
        IClientKernel::create()->SetIsPlaying(true);
        logic.resetData();
        plat::Scene* scene = plat::Scene::create();
        view = CGameClientView_FightLL::create(controller(), &logic);
        scene->addChild(view);
        plat::Director::getInstance()->runWithScene(scene);
        m_stage->frame();
    }
    void TearDown() override {
        testsupport::destroyRoomSingletons();
        m_stage.reset();
        gGlobalUnits.DefaultParameter();
    }
    // The controller the view calls back; none unless a test supplies one.
    virtual CClientDlg_FightLL* controller() { return nullptr; }

    plat::test::Stage& stage() { return *m_stage; }
    CCardControl_FightLL* hand() const { return view->getCardControl(0); }

    // The local hand dealt at once: the cards written into the slots and drawn one by one.
    void dealLocalHand(const std::vector<uint8_t>& cards) {
        hand()->setMyHandCard(cards.data(), static_cast<int>(cards.size()), false);
        for (size_t i = 0; i < cards.size(); ++i) hand()->createHandCard(CCardControl_FightLL::kKindLocal);
    }
    // Indexes of the raised hand cards.
    std::vector<int> raised() const {
        std::vector<int> out;
        for (int i = 0; i < hand()->handCount(); ++i) {
            if (hand()->slot(i).cbRaised) out.push_back(i);
        }
        return out;
    }
    // A point inside card i's 30-px slice, at the card's height.
    plat::Vec2 inSlice(int i, float dx = 10) const {
        plat::Sprite* card = hand()->handSprite(i);
        return plat::Vec2(card->getPositionX() + dx, card->getPositionY());
    }
    bool shown(const std::string& name) const {
        plat::Node* node = m_stage->byName(name);
        return node && plat::test::Stage::isShown(node);
    }

    CGameLogic_LL logic;
    CGameClientView_FightLL* view = nullptr;

private:
    std::unique_ptr<plat::test::Stage> m_stage;
};

}  // namespace fightll::test
