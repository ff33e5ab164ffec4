// The autopilot's steps against a small scene of an engine stage: it finds nodes through the
// read-only scene look-up and acts through the surface's touch and keyboard paths only.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "autopilot/MahjongRoad.h"
#include "autopilot/Soak.h"
#include "autopilot/Steps.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/SurfaceTouches.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/TextureCache.h"
#include "engine/services/TextInput.h"
#include "engine/testing/Stage.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelProtocol.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/NodeFinder.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/support/TempDir.h"

namespace {

using namespace autopilot;

// Plays the desktop platform layer for the autopilot, as the library's exports do.
class StageDriver : public AutopilotDriver {
public:
    explicit StageDriver(plat::test::Stage& stage) : m_stage(stage) {}

    void frame() override { m_stage.frame(); }
    // Time is the frame count times a fixed step, so it moves only when frames run. Step limits
    // are therefore measured in stage time, and a slow machine does not make a wait run out early.
    double now() const override { return static_cast<double>(m_stage.frameCount()) * m_stage.options().frameDt; }
    // Gives the node's rectangle in surface coordinates, the same ones tap() takes, so a step can
    // tap the middle of what it found. When nothing is shown for the query, rect keeps its old
    // value.
    bool find(const std::string& query, SurfaceRect& rect) override {
        const plat::Node* node = plat::findShownNode(query);
        if (!node) return false;
        const plat::Rect r = plat::surfaceRectOf(node);
        rect = {r.origin.x, r.origin.y, r.size.width, r.size.height};
        return true;
    }
    bool text(const std::string& query, std::string& out) override {
        // A cast of null gives null, so one check covers both a missing node and a node that is no
        // label.
        const auto* label = dynamic_cast<const plat::LabelProtocol*>(plat::findShownNode(query));
        if (!label) return false;
        out = label->getString();
        return true;
    }
    std::string shownScene() override {
        const plat::Scene* scene = m_stage.running();
        // While a transition runs the name is empty, so a wait for a scene cannot end before that
        // scene has fully taken over.
        return scene && !m_stage.inTransition() ? scene->className() : "";
    }
    // Notes the point before the touch is sent, so taps also lists those that hit nothing. The
    // touch begins and ends at one point with no frame between, which makes it a press without
    // movement.
    void tap(float x, float y) override {
        taps.emplace_back(x, y);
        plat::SurfaceTouches::getInstance()->began(1, plat::Vec2(x, y));
        plat::SurfaceTouches::getInstance()->ended(1, plat::Vec2(x, y));
    }
    // The text goes to the input dispatcher with no box named, so a step has to tap its box first
    // to direct the typing there.
    void type(const std::string& utf8) override { plat::TextInputDispatcher::getInstance()->insertText(utf8); }
    void backspace() override { plat::TextInputDispatcher::getInstance()->deleteBackward(); }
    void pressReturn() override { plat::TextInputDispatcher::getInstance()->pressReturn(); }
    void backKey() override { plat::KeypadDispatcher::getInstance()->dispatchBack(); }
    // Stands in for the room list: kind 2000 has room 7, and 0 tells the step that there is no
    // room of that kind yet.
    unsigned roomOfKind(unsigned kind) override { return kind == 2000 ? 7 : 0; }
    void connectServer(unsigned serverID) override { connected.push_back(serverID); }
    // The label doubles as the file name, so a test can look for the picture under its step's
    // title.
    void picture(const std::string& label) override {
        pictures.push_back(label);
        EXPECT_TRUE(m_stage.snapshot(folder.file(label + ".png"))) << label;
    }
    bool figures(EngineFigures& out) override {
        // The counts come from engine-wide state, not from one scene, so whatever a test creates
        // for itself is in them too.
        out.nodes = plat::Node::liveCount();
        out.textures = static_cast<int>(plat::TextureCache::getInstance()->textureCount());
        out.observers = plat::NotificationCenter::getInstance()->observerCount();
        out.scenes = static_cast<int>(plat::Director::getInstance()->sceneStack().size());
        return true;
    }

    std::vector<plat::Vec2> taps;
    std::vector<unsigned> connected;
    std::vector<std::string> pictures;
    plat::testing::TempDir folder;

private:
    // Held by reference: the stage has to outlive the driver.
    plat::test::Stage& m_stage;
};

// A logon-like scene: a panel with an account box and an OK item, on a surface of half the
// design size (taps go through the view's scaling).
class AutopilotTest : public ::testing::Test {
protected:
    // Static because it runs in the initializer of m_stage, before the members that follow it
    // exist.
    static plat::test::Stage bootHalfSize() {
        plat::test::StageOptions options;
        options.frameSize = plat::Size(720, 450);
        return plat::test::Stage::boot(options);
    }

    void SetUp() override {
        // With ExactFit each axis scales by itself: 720 / 1440 and 450 / 900 are both one half.
        plat::GLView::getInstance()->setDesignResolutionSize(1440, 900, plat::ResolutionPolicy::ExactFit);

        plat::Scene* scene = plat::Scene::create();
        panel = plat::Node::create();
        panel->setName("panel");
        panel->setPosition(plat::Vec2(720, 450));
        scene->addChild(panel);
        box = plat::EditBox::create(plat::Size(500, 60), plat::Scale9Sprite::create());
        box->setName("account");
        // Positions count from the panel, so the box sits at (720 - 235, 450 + 135) = (485, 585)
        // in design points.
        box->setPosition(plat::Vec2(-235, 135));
        panel->addChild(box);
        // The box is read when the item fires, not when it is built, so confirmed shows whether
        // the typing was finished before OK was tapped.
        auto* ok = plat::MenuItem::create([this](plat::Ref*) { confirmed.push_back(box->getText()); });
        ok->setContentSize(plat::Size(200, 80));
        ok->setName("ok");
        ok->setPosition(plat::Vec2(237, -90));
        plat::Menu* menu = plat::Menu::create();
        // At the origin the menu adds no offset of its own, and the item's position counts from
        // the panel like the box's.
        menu->setPosition(plat::Vec2());
        menu->addChild(ok);
        panel->addChild(menu);
        plat::Director::getInstance()->runWithScene(scene);
        // One frame lets the scene start running before a step looks for nodes in it.
        m_stage.frame();
    }

    // Walks the road with its log going to memory, then leaves the text in logged for the failure
    // messages. Each call replaces the log of the walk before.
    RoadResult walkLogged(const std::vector<Step>& road) {
        char* text = nullptr;
        size_t length = 0;
        std::FILE* log = open_memstream(&text, &length);
        const RoadResult result = walk(road, driver, log);
        // The stream has to be closed before text is read: only a flush or close brings the
        // pointer and the terminator up to date. The buffer is then the caller's to free.
        std::fclose(log);
        logged = text;
        std::free(text);
        return result;
    }

    // Declared before the driver, which takes a reference to it; members are destroyed in reverse
    // order, so the driver goes first.
    plat::test::Stage m_stage{bootHalfSize()};
    StageDriver driver{m_stage};
    // Both point into the scene that SetUp builds afresh for each test; the fixture does not
    // delete them.
    plat::Node* panel = nullptr;
    plat::EditBox* box = nullptr;
    std::vector<std::string> confirmed;
    std::string logged;
};

TEST_F(AutopilotTest, TypesIntoTheBoxAndTapsTheButtonThroughTheSurface) {
    box->setText("old");
    const RoadResult result = walkLogged({
        waitShown("wait for the panel", "name:account", 2),
        withPicture(typeInto("type the account", "name:account", "demo01", 2)),
        tap("tap OK", "name:panel > name:ok", 2),
    });
    EXPECT_TRUE(result.succeeded) << logged;
    // Steps are numbered from 1, which leaves 0 to mean that none failed.
    EXPECT_EQ(result.failedStep, 0u);
    // What was in the box was cleared first, as a person would.
    EXPECT_EQ(confirmed, std::vector<std::string>{"demo01"});
    // The OK item's centre (957, 360) in design points is (478.5, 270) on the half-size surface.
    ASSERT_EQ(driver.taps.size(), 2u);
    EXPECT_FLOAT_EQ(driver.taps[1].x, 478.5f);
    // Surface y runs down from the top while design y runs up: (900 - 360) / 2 = 270. The tap at
    // index 0 was the one into the account box.
    EXPECT_FLOAT_EQ(driver.taps[1].y, 270.0f);
    EXPECT_EQ(driver.pictures, std::vector<std::string>{"type the account"});
    EXPECT_GT(std::filesystem::file_size(driver.folder.file("type the account.png")), 0u);
    for (const char* line : {"step 1/3 \"wait for the panel\" done", "step 2/3 \"type the account\" done",
                             "step 3/3 \"tap OK\" done"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
}

TEST_F(AutopilotTest, AFailingStepStopsTheRoadAndIsNamedWithItsReason) {
    const double start = driver.now();
    const RoadResult result = walkLogged({
        waitShown("wait for the panel", "name:account", 2),
        tap("tap the missing button", "name:missing", 1.5),
        tap("tap OK", "name:ok", 2),
    });
    EXPECT_FALSE(result.succeeded);
    // The number counts from 1, as in the log's "step 2/3".
    EXPECT_EQ(result.failedStep, 2u);
    EXPECT_EQ(result.failedTitle, "tap the missing button");
    EXPECT_NE(result.reason.find("name:missing"), std::string::npos) << result.reason;
    EXPECT_NE(logged.find("step 2/3 \"tap the missing button\" FAILED"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("step 3/3"), std::string::npos) << logged;
    EXPECT_TRUE(confirmed.empty());
    // It waited its limit, not much more.
    EXPECT_GE(driver.now() - start, 1.5);
    // The first step passes almost at once, so nearly all the time is the second step's 1.5
    // seconds; the half second above it is slack for the frames around the limit.
    EXPECT_LT(driver.now() - start, 2.0);
}

TEST_F(AutopilotTest, HiddenNodesAreNotThereForAPerson) {
    // Only the parent is hidden and the item's own flag stays set, so the look-up has to take the
    // ancestors into account.
    panel->setVisible(false);
    const RoadResult result = walkLogged({tap("tap OK", "name:ok", 0.5)});
    EXPECT_EQ(result.failedStep, 1u);
    EXPECT_TRUE(driver.taps.empty());

    panel->setVisible(true);
    // A name that was not there at all counts as gone, and the scene is matched by its class name.
    EXPECT_TRUE(walkLogged({waitGone("no such node", "name:nothing", 0.5), waitScene("the scene", "Scene", 0.5)})
                    .succeeded)
        << logged;
}

TEST_F(AutopilotTest, EntersARoomOfTheKindOnceTheListHoldsOne) {
    EXPECT_TRUE(walkLogged({enterRoomOfKind("enter a Fight the Landlord room", 2000, 1)}).succeeded);
    EXPECT_EQ(driver.connected, std::vector<unsigned>{7});
    // The driver answers 0 for this kind, so the step keeps waiting until its half second is over.
    const RoadResult missing = walkLogged({enterRoomOfKind("enter a room of kind 1000", 1000, 0.5)});
    EXPECT_EQ(missing.failedStep, 1u);
    EXPECT_NE(missing.reason.find("a room of kind 1000"), std::string::npos) << missing.reason;
}

TEST_F(AutopilotTest, TheBackKeyReachesTheScreensAsTheDevicesDoes) {
    struct Listener : plat::KeypadDelegate {
        void keyBackClicked() override { ++backs; }
        int backs = 0;
    } listener;
    plat::KeypadDispatcher::getInstance()->addDelegate(&listener);
    EXPECT_TRUE(walkLogged({pressBack("leave")}).succeeded);
    // The listener lives on this function's stack, so it has to be taken off before the function
    // returns, or the dispatcher would keep a dangling pointer.
    plat::KeypadDispatcher::getInstance()->removeDelegate(&listener);
    EXPECT_EQ(listener.backs, 1);
}

// A Mahjong table as the road sees it: a pung button, four hand tiles, the local clock and the
// again button, nodes of the names the table view gives them.
TEST_F(AutopilotTest, AMahjongHandTapsTheClaimThenDoubleTapsTheLastTileAndEndsAtAgain) {
    plat::Node* table = plat::Node::create();
    panel->addChild(table);
    plat::Menu* menu = plat::Menu::create();
    menu->setPosition(plat::Vec2());
    table->addChild(menu);
    int pungs = 0;
    auto* pung = plat::MenuItem::create([&pungs](plat::Ref*) { ++pungs; });
    pung->setContentSize(plat::Size(100, 100));
    pung->setName("mj_op_peng");
    pung->setPosition(plat::Vec2(300, 0));
    menu->addChild(pung);
    auto* again = plat::MenuItem::create([](plat::Ref*) {});
    again->setContentSize(plat::Size(150, 56));
    again->setName("mj_continue");
    // The look-up skips hidden nodes, so the button and the clock can be built now and brought
    // into play later by showing them.
    again->setVisible(false);
    menu->addChild(again);
    plat::Node* clock = plat::Node::create();
    clock->setContentSize(plat::Size(80, 30));
    clock->setName("mj_clock_self");
    clock->setVisible(false);
    table->addChild(clock);
    for (int i = 0; i < 4; ++i) {
        plat::Node* tile = plat::Node::create();
        tile->setContentSize(plat::Size(60, 86));
        tile->setAnchorPoint(plat::Vec2(0.5f, 0.5f));
        // Slot 3 lies at x = 200 - 180 = 20, the leftmost of the four. The tiles are plain nodes
        // without a touch handler, so the test judges the taps by the driver's record.
        tile->setPosition(plat::Vec2(200 - 60.0f * i, -300));  // slot 0 at the right
        tile->setName("mj_tile_" + std::to_string(i));
        table->addChild(tile);
    }
    m_stage.frame();

    // The step is polled by hand instead of walked, so the scene can be changed between polls
    // while the step keeps its state.
    Step step = playMahjongHand("play", 30);
    // Runs a frame before each poll and stops at the first outcome other than Waiting. It counts
    // 30 frames to the second, so 0.5 means up to 15 polls; false means the hand is still going
    // on.
    auto pollFor = [&](double seconds) {
        for (int frames = static_cast<int>(seconds * 30); frames > 0; --frames) {
            m_stage.frame();
            if (step.poll(driver).progress != Progress::Waiting) return true;
        }
        return false;
    };
    // A claim offered: tapped once.
    EXPECT_FALSE(pollFor(0.5));
    // The button stayed in view for all 15 polls, so one tap shows that the step remembers a claim
    // it has answered.
    EXPECT_EQ(pungs, 1);
    EXPECT_EQ(driver.pictures, std::vector<std::string>{"a claim offered"});
    // The player's turn: the last tile of the hand, twice.
    pung->setVisible(false);
    // The local clock is what marks the player's own turn; with the claim button hidden as well, a
    // tile is the next thing to tap.
    clock->setVisible(true);
    const size_t before = driver.taps.size();
    EXPECT_FALSE(pollFor(2.5));
    // At least two, not exactly two: the clock stays on, so the step may tap again within the 2.5
    // seconds.
    ASSERT_GE(driver.taps.size(), before + 2);
    SurfaceRect last;
    // Looked up by the same find() the step uses, so both middles come from one calculation and
    // can be compared exactly.
    ASSERT_TRUE(driver.find("name:mj_tile_3", last));
    for (size_t i = before; i < before + 2; ++i) {
        EXPECT_FLOAT_EQ(driver.taps[i].x, last.midX());
        EXPECT_FLOAT_EQ(driver.taps[i].y, last.midY());
    }
    // The settlement's again button ends the hand.
    clock->setVisible(false);
    again->setVisible(true);
    // Here the poll must stop waiting within 15 frames.
    EXPECT_TRUE(pollFor(0.5));
}

// The soak walks a round again and again and fails at the first round that leaves more behind
// than the first one did; a round that cleans up after itself passes every time.
TEST_F(AutopilotTest, TheSoakFailsAtTheFirstRoundThatLeavesSomethingBehind) {
    struct Case {
        const char* name;
        std::function<void(int)> onTap;  // what the round's tap does, by round
        int failedRound;
        const char* grown;
    };
    struct Listener : plat::Node {
        void heard(plat::Ref*) {}
    };
    // It stays in the scene for all cases, so it is part of every round's node count and is no
    // growth.
    auto* listener = plat::createNode<Listener>();
    m_stage.running()->addChild(listener);  // made before the first round's figures
    plat::Node* target = plat::Node::create();  // where the rounds leave their nodes
    m_stage.running()->addChild(target);
    const Case cases[] = {
        {"clean", [target](int) {
             // The node is made and taken away within the round, so nothing is left when the
             // figures are read.
             plat::Node* shown = plat::Node::create();
             target->addChild(shown);
             shown->removeFromParent();
         }, 0, ""},
        {"a node left from round 3", [target](int round) {
             // Rounds 1 and 2 leave nothing, so round 3 is the first to stand above the first
             // round.
             if (round >= 3) target->addChild(plat::Node::create());
         }, 3, "nodes"},
        {"an observer left", [listener](int round) {
             // Round 1 adds an observer too, but that one is part of the figures the others are
             // held against; round 2 has one more and fails. A name for each round keeps the
             // registrations distinct.
             plat::NotificationCenter::getInstance()->addObserver(listener, plat::notifySel(&Listener::heard),
                                                                  "soak-test-" + std::to_string(round));
         }, 2, "observers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int round = 0;
        const std::vector<Step> steps = {tap("tap ok", "name:panel > name:ok", 1), waitShown("wait", "name:panel", 1)};
        std::vector<Step> counted = steps;
        // Copied before poll is replaced, because the wrapper has to call the original and would
        // otherwise call itself.
        const auto tapStep = counted[0].poll;
        counted[0].poll = [&, tapStep](AutopilotDriver& d) {
            const Outcome outcome = tapStep(d);
            // A poll may report Waiting many times in a round, but Done once, so the count goes up
            // by one per round. The case's action runs here, inside the walk, and so before the
            // round's figures are taken.
            if (outcome.progress == Progress::Done) c.onTap(++round);
            return outcome;
        };
        std::FILE* log = std::fopen("/dev/null", "w");
        const SoakResult result = soak(counted, 5, driver, log);
        std::fclose(log);
        EXPECT_EQ(c.failedRound == 0, result.succeeded) << result.reason;
        EXPECT_EQ(c.failedRound, result.failedRound);
        // The clean case has an empty grown, which is found in any text, so this line tests only
        // the failing cases.
        EXPECT_NE(std::string::npos, result.reason.find(c.grown)) << result.reason;
        // One entry for each round walked, the failing one included: 5 for the clean case, then 3
        // and 2.
        EXPECT_EQ(static_cast<size_t>(c.failedRound == 0 ? 5 : c.failedRound), result.figures.size());
        // Clears what the case left behind, so the next one starts without its observers and
        // nodes.
        plat::NotificationCenter::getInstance()->removeAllObservers(listener);
        target->removeAllChildren();
    }
}

TEST(SoakGrowth, NamesTheFirstFigureAboveTheFirstRound) {
    const EngineFigures first{100, 5, 10, 1};
    EXPECT_EQ("", growth(first, first));
    EXPECT_EQ("", growth(first, EngineFigures{90, 5, 10, 1})) << "fewer is no growth";
    EXPECT_EQ("nodes 101 > 100", growth(first, EngineFigures{101, 5, 10, 1}));
    // Three of the four figures are higher here, yet only the scenes are named: a scene left on
    // the stack would bring its nodes along, so it tells more than they do.
    EXPECT_EQ("scenes 2 > 1", growth(first, EngineFigures{101, 6, 10, 2})) << "the stack first";
}

// The soak walks the same steps again and again: each walk taps and types afresh.
TEST_F(AutopilotTest, AStepWalkedAgainTypesAgain) {
    // One const road serves both walks, so whatever a step keeps between polls has to start over
    // when it is walked again.
    const std::vector<Step> road = {typeInto("type the account", "name:panel > name:account", "demo01", 1)};
    ASSERT_TRUE(walkLogged(road).succeeded) << logged;
    EXPECT_EQ("demo01", box->getText());
    // Emptied so that the text can only come from the second walk; a step that still thought
    // itself done would leave the box blank.
    box->setText("");
    ASSERT_TRUE(walkLogged(road).succeeded) << logged;
    EXPECT_EQ("demo01", box->getText());
    // One tap into the box for each walk.
    EXPECT_EQ(2u, driver.taps.size());
}

// Words before the number are skipped, commas between digits dropped and a minus sign kept. Text
// without digits or with a second point gives no amount, rather than the part that could be read.
TEST(Amounts, TheNumberALabelShows) {
    const struct {
        const char* text;
        bool found;
        double amount;
    } cases[] = {{"4995.00", true, 4995}, {"1,234,567.50", true, 1234567.5}, {"金币: 12", true, 12},
                 {"-3.25", true, -3.25}, {"", false, 0}, {"金币", false, 0}, {"1.2.3", false, 0}};
    for (const auto& c : cases) {
        double amount = 0;
        EXPECT_EQ(c.found, amountOf(c.text, amount)) << c.text;
        if (c.found) {
            EXPECT_DOUBLE_EQ(c.amount, amount) << c.text;
        }
    }
}

// The bank steps of the road: an amount remembered, then awaited as it changes on the label.
TEST_F(AutopilotTest, AnAmountIsRememberedAndAwaitedAsItChanges) {
    plat::LabelTTF* score = plat::LabelTTF::create("5000.00", "Arial", 30);
    score->setName("score");
    score->setPosition(plat::Vec2(300, 300));
    m_stage.running()->addChild(score);
    // Shared by the steps because they are built before any of them runs: the first writes the
    // amount during the walk and the last reads it then.
    auto amounts = std::make_shared<Amounts>();
    Step change = waitShown("change", "name:score", 1);
    // Keeps the title and limit of an ordinary step but swaps its poll for one that changes the
    // label, which places the change between remembering and expecting.
    change.poll = [score](AutopilotDriver&) {
        score->setString("4990.00");
        return Outcome{Progress::Done, ""};
    };
    const RoadResult result = walkLogged({rememberAmount("remember", "name:score", amounts, "score", 1), change,
                                          expectAmount("less by 10", "name:score", amounts, "score", -10, 1)});
    EXPECT_TRUE(result.succeeded) << logged;
    // Awaiting the change leaves the remembered amount as it was, so a later step still counts
    // from 5000.
    EXPECT_DOUBLE_EQ(5000, (*amounts)["score"]);

    // 5000 + 10 = 5010 is awaited while the label shows 4990, so the step runs into its limit of
    // 0.2 seconds.
    const RoadResult wrong = walkLogged({expectAmount("more by 10", "name:score", amounts, "score", 10, 0.2)});
    EXPECT_FALSE(wrong.succeeded);
    EXPECT_NE(std::string::npos, wrong.reason.find("name:score to show the amount remembered as score +10")) << wrong.reason;
    // Nothing was remembered under this name, and that fails even with a difference of 0.
    EXPECT_FALSE(walkLogged({expectAmount("unknown", "name:score", amounts, "other", 0, 1)}).succeeded);
}

TEST(NodeQueries, MalformedQueriesFindNothing) {
    plat::test::Stage stage = plat::test::Stage::boot();
    plat::Scene* scene = plat::Scene::create();
    plat::Node* node = plat::Node::create();
    node->setTag(3);
    scene->addChild(node);
    plat::Director::getInstance()->runWithScene(scene);
    stage.frame();
    // Shows first that the node can be found, so the nulls below come from the queries themselves.
    EXPECT_EQ(plat::findShownNode("tag:3"), node);
    // "tag:3x" and "tag:3 > " both begin with a query that matches the node, so a parser that
    // stopped at the first good part would return it.
    for (const char* query : {"", "tag:", "tag:3x", "colour:red", "tag:3 > ", "name"})
        EXPECT_EQ(plat::findShownNode(query), nullptr) << query;
}

}  // namespace
