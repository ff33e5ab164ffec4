// The game client base through the stage: the return button of the system panel, the leave
// prompt and its answers, and the colour change of every live view.
#include "game_base/IBaseClientView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/services/NotificationCenter.h"
#include "engine/testing/Stage.h"
#include "engine/ui/MenuItem.h"
#include "game_base/StringData.h"
#include "plazz/Dialog.h"
#include "plazz/NotificationNames.h"
#include "plazz/PromotLooks.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"

namespace {

// Replaces the colour hook with a counter, so a test can tell one recolour per notice from none or
// several.
class ColourView : public IBaseClientView {
public:
    static ColourView* create() { return plat::createNode<ColourView>(); }
    void onColorChangeCallback() override { ++recolours; }
    int recolours = 0;
};

// Gives each test a freshly booted stage whose running scene holds one view. The tests act on the
// view from outside, through the notification center and taps, and then read its state.
class ClientViewStage : public ::testing::Test {
protected:
    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        plat::Scene* scene = plat::Scene::create();
        view = ColourView::create();
        scene->addChild(view);
        plat::Director::getInstance()->runWithScene(scene);
        m_stage->frame();
    }
    // The kernel and the server item are reached through static get() calls, so they would outlive
    // the test and leak into the next one. Each loop destroys until get() returns null, and this
    // happens while the stage still exists.
    void TearDown() override {
        while (IClientKernel::get()) IClientKernel::destory();
        while (IServerItem::get()) IServerItem::destory();
        m_stage.reset();
    }

    // A hand runs (or not) at the player's table.
    static void seatWithHand(bool playing) { IClientKernel::create()->SetIsPlaying(playing); }
    // The system panel's return button as its notice carries it.
    static void pressReturn() {
        // The tag alone makes this a return press: the same notice with another tag, or with no
        // button, recolours the views instead.
        plat::Node* button = plat::Node::create();
        button->setTag(kSystemOperateReturnTag);
        plat::NotificationCenter::getInstance()->postNotification(SYSTEM_OPERATE, button);
    }
    // Counts open prompts by their dynamic type; the static_cast relies on the predicate having
    // let nothing but Dialog nodes through.
    std::vector<Dialog*> prompts() {
        std::vector<Dialog*> found;
        for (plat::Node* node : m_stage->findAll([](const plat::Node* n) { return dynamic_cast<const Dialog*>(n); }))
            found.push_back(static_cast<Dialog*>(node));
        return found;
    }
    // Searches for the button inside the given prompt, not on the whole stage. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void answer(Dialog* prompt, int tag) {
        plat::Node* button = m_stage->byTag(tag, prompt);
        ASSERT_NE(button, nullptr);
        m_stage->tapNode(button);
        // Gives the prompt time to close before the caller counts prompts again.
        m_stage->advance(0.3);
    }

    plat::test::Stage& stage() { return *m_stage; }
    ColourView* view = nullptr;

private:
    std::unique_ptr<plat::test::Stage> m_stage;
};

// The first press opens the prompt and disarms the view; the second arrives while the view is
// still disarmed and must not stack another prompt on top.
TEST_F(ClientViewStage, ReturnPressedTwiceWhileAHandRunsShowsOnePrompt) {
    seatWithHand(true);
    pressReturn();
    stage().advance(0.3);
    pressReturn();
    stage().advance(0.3);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_NE(stage().label(StringData::shared()->stringFromKey("back_to_room_content")), nullptr);
    EXPECT_FALSE(view->isPromptArmed());
    // Asking alone changes nothing for the player: the view stays up until an answer comes.
    EXPECT_TRUE(view->isVisible());
    stage().snapshot("/tmp/serverscene-shots/leave-prompt.png");
}

// Cancelling must leave the kernel alive and arm the view again. The last press proves the arming
// by its effect, because a new prompt comes up.
TEST_F(ClientViewStage, CancellingThePromptKeepsThePlayerAtTheTableAndRearmsIt) {
    seatWithHand(true);
    pressReturn();
    stage().advance(0.3);
    ASSERT_EQ(prompts().size(), 1u);
    answer(prompts().front(), kPopupCancel);
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(view->isPromptArmed());
    EXPECT_NE(IClientKernel::get(), nullptr);
    EXPECT_TRUE(view->isVisible());
    pressReturn();
    stage().advance(0.3);
    EXPECT_EQ(prompts().size(), 1u);
}

// Confirming destroys the kernel, so get() returns null, and the view ends up armed as it does
// after a cancel.
TEST_F(ClientViewStage, ConfirmingThePromptEndsTheKernel) {
    seatWithHand(true);
    pressReturn();
    stage().advance(0.3);
    ASSERT_EQ(prompts().size(), 1u);
    answer(prompts().front(), kPopupOk);
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_TRUE(view->isPromptArmed());
}

// With no hand running there is nothing to ask about: a single frame after the press the view is
// hidden and ROOM_COMPLETE has been posted.
TEST_F(ClientViewStage, ReturnBetweenHandsLeavesAtOnceWithoutAPrompt) {
    seatWithHand(false);
    pressReturn();
    stage().frame();
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(view->isVisible());
    const std::vector<std::string> notes = stage().notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), ROOM_COMPLETE), notes.end());
    EXPECT_EQ(plat::Director::getInstance()->getOpenGLView()->getDesignResolutionSize().width, 1440);
}

TEST_F(ClientViewStage, SystemOperateWithoutTheReturnButtonRecoloursEveryLiveView) {
    ColourView* second = ColourView::create();
    stage().running()->addChild(second);
    plat::NotificationCenter* center = plat::NotificationCenter::getInstance();
    // A notice without a button and one from a button with another tag both count as a colour
    // change, so the two posts bring each view to 2.
    center->postNotification(SYSTEM_OPERATE);
    plat::Node* otherButton = plat::Node::create();
    otherButton->setTag(4098);
    center->postNotification(SYSTEM_OPERATE, otherButton);
    EXPECT_EQ(view->recolours, 2);
    EXPECT_EQ(second->recolours, 2);
    EXPECT_TRUE(prompts().empty());
    // A view gone no longer hears the notice.
    second->removeFromParent();
    // The third post raises only the remaining view, from 2 to 3. The count of the removed view is
    // not read, because removal may have freed it.
    center->postNotification(SYSTEM_OPERATE);
    EXPECT_EQ(view->recolours, 3);
}

}  // namespace
