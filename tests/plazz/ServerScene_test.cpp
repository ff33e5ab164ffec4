// The server scene through the stage: its screen, the back button, the room's notices, the
// closing room and the game client made by the kind.
#include "plazz/ServerScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/ServerSceneStage.h"
#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Sprite.h"
#include "game_base/IBaseClientDlg.h"
#include "game_base/StringData.h"
#include "plaza_services/GameKinds.h"
#include "plazz/PromotLooks.h"

namespace {

using serverscene_test::ServerSceneStage;

// The room that SetUp lists and most tests enter.
constexpr uint16_t kRoomID = 8;
// Nothing listens there: the connect is refused at once and the scene keeps waiting.
constexpr int kRefusedPort = 1;


// SetUp only lists the room. Each test enters the scene itself, so it can list another room or use
// its own scene class first.
class ServerSceneTest : public ::testing::Test {
protected:
    void SetUp() override { room = hall.listRoom(kRoomID, KIND_FIGHT_LL, kRefusedPort); }

    // Searches the stage's recorded notifications by name; it doesn't tell how often or when one
    // was posted.
    bool noted(const char* name) {
        const std::vector<std::string> notes = hall.stage().notes();
        return std::find(notes.begin(), notes.end(), name) != notes.end();
    }

    ServerSceneStage hall;
    // The list entry for kRoomID. The scene must hold this same item and not a copy, as the
    // pointer comparison in the first test checks.
    CGameServerItem* room = nullptr;
};

TEST_F(ServerSceneTest, TheWaitingScreenStandsAtItsPlacesAndBackReturnsToTheRoomList) {
    ServerScene* scene = hall.enter(kRoomID);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->room(), room);
    EXPECT_NE(scene->serverItem(), nullptr);  // connected once, after the fade
    plat::Sprite* back = hall.stage().spriteWithFrame("btn_back1.png");
    ASSERT_NE(back, nullptr);
    // The sprite is only the button's picture; its parent is the node that is placed on the
    // screen.
    const plat::Vec2 at = plat::test::Stage::worldPos(back->getParent());
    EXPECT_NEAR(at.x, 0.93f * 1440, 1);
    EXPECT_NEAR(at.y, 0.95f * 900, 1);
    plat::Sprite* dots = hall.stage().spriteWithFrame("room_waiting_dot01.png");
    // The waiting dots are animated and may already show another frame, so the search falls back
    // on the z-order.
    if (!dots) dots = hall.stage().findOf<plat::Sprite>([](const plat::Sprite* s) { return s->getZOrder() == 1; });
    ASSERT_NE(dots, nullptr);
    EXPECT_NEAR(dots->getPositionX(), 910, 0.5);
    hall.stage().advance(0.5);  // the animations turn
    hall.stage().snapshot("/tmp/serverscene-shots/server-scene.png");

    hall.stage().tapNode(back);
    EXPECT_TRUE(noted(ROOM_COMPLETE));
    // Back hides the scene and posts its note at once, while the room list is running only after
    // the change of scenes.
    EXPECT_FALSE(scene->isVisible());
    hall.stage().advance(0.7);
    EXPECT_EQ(hall.runningClass(), "RoomScene");
    EXPECT_EQ(ServerSceneStage::designSize().width, 1440);
}

TEST_F(ServerSceneTest, AClosedRoomWithAnEmptyTextReturnsToTheRoomListWithoutAMessage) {
    ServerScene* scene = hall.enter(kRoomID);
    ASSERT_NE(scene, nullptr);
    scene->OnGFServerClose("");
    // Just short of the 2 s wait. The next 0.8 s brings the total to 2.7 s, enough for the rest of
    // the wait and the change of scenes.
    hall.stage().advance(1.9);
    EXPECT_EQ(hall.runningClass(), "ServerScene");  // 2 s later, not before
    hall.stage().advance(0.8);
    EXPECT_EQ(hall.runningClass(), "RoomScene");
    // An empty text must not bring up an empty box.
    EXPECT_TRUE(hall.boxes().empty());
}

TEST_F(ServerSceneTest, AClosedRoomWithATextSaysSoOnTheRoomList) {
    ServerScene* scene = hall.enter(kRoomID);
    ASSERT_NE(scene, nullptr);
    scene->OnGFServerClose("房间维护中");
    hall.stage().advance(2.7);
    EXPECT_EQ(hall.runningClass(), "RoomScene");
    // The message has to outlive the server scene: the box is looked for after the room list has
    // taken over.
    ASSERT_EQ(hall.boxes().size(), 1u);
    EXPECT_NE(hall.stage().label("房间维护中"), nullptr);
    hall.stage().snapshot("/tmp/serverscene-shots/room-closed-message.png");
    // The box was made for the room list before it ran: it still answers its button.
    plat::Node* ok = hall.stage().byTag(kPopupOk, hall.boxes().front());
    ASSERT_NE(ok, nullptr);
    hall.stage().tapNode(ok);
    hall.stage().advance(0.3);
    EXPECT_TRUE(hall.boxes().empty());
}

TEST_F(ServerSceneTest, NoticesOfTheRoomShowTheirBoxesWithTheirButtons) {
    ServerScene* scene = hall.enter(kRoomID);
    ASSERT_NE(scene, nullptr);
    // One notice of the room, the call that raises it and whether its box offers a choice.
    struct Case {
        const char* what;
        std::function<void()> call;
        bool cancel;  // an OK and a cancel button, else OK only
    };
    // The first argument of OnGRUpdateNotify decides the buttons: 1 makes the update a must with
    // OK only, 0 is advice that can be declined.
    const Case cases[] = {
        {"request failure", [scene] { scene->onGRRequestFailure("请求失败了"); }, false},
        {"logon failure", [scene] { scene->OnGRLogonFailure(3, "请求失败了"); }, false},
        {"must update", [scene] { scene->OnGRUpdateNotify(1, "请求失败了"); }, false},
        {"advised update", [scene] { scene->OnGRUpdateNotify(0, "请求失败了"); }, true},
        {"invite", [scene] { scene->OnGFUserInvite("请求失败了"); }, false},
        {"invite failure", [scene] { scene->OnGFUserInviteFailure("请求失败了"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        hall.stage().advance(0.3);
        // Each round closes its box, so exactly one here means that the notice made one box and
        // none was left over.
        ASSERT_EQ(hall.boxes().size(), 1u);
        Dialog* box = hall.boxes().front();
        // The label is searched for inside the box, so the same text elsewhere on the screen would
        // not count.
        EXPECT_NE(hall.stage().label("请求失败了", box), nullptr);
        plat::Node* ok = hall.stage().byTag(kPopupOk, box);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(hall.stage().byTag(kPopupCancel, box) != nullptr, c.cancel);
        hall.stage().tapNode(ok);
        hall.stage().advance(0.3);
        EXPECT_TRUE(hall.boxes().empty());
    }
    // None of the OK buttons left the room.
    EXPECT_EQ(hall.runningClass(), "ServerScene");
}

TEST_F(ServerSceneTest, AKindWithoutAGameClientKeepsTheWaitingScreenAndTheHallFrame) {
    constexpr uint16_t kNiuNiuRoomID = 17;  // a kind without a game client
    hall.listRoom(kNiuNiuRoomID, KIND_COWCOW, kRefusedPort);
    ServerScene* scene = hall.enter(kNiuNiuRoomID);
    ASSERT_NE(scene, nullptr);
    // Having no client for the kind is not a failure: the kernel is made and the call succeeds,
    // only clientDlg() stays null.
    EXPECT_TRUE(scene->CreateKernel());
    EXPECT_NE(IClientKernel::get(), nullptr);
    EXPECT_EQ(scene->clientDlg(), nullptr);
    EXPECT_TRUE(scene->isVisible());
    EXPECT_EQ(ServerSceneStage::designSize().width, 1440);
}

TEST_F(ServerSceneTest, FightTheLandlordGetsItsTableClientAndTheGameFrame) {
    ServerScene* scene = hall.enter(kRoomID);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->CreateKernel());
    EXPECT_NE(dynamic_cast<CClientDlg_FightLL*>(scene->clientDlg()), nullptr);
    // With a client the waiting screen gives way to the table, and the design frame changes from
    // the hall's 1440 wide to the game's 960.
    EXPECT_FALSE(scene->isVisible());
    EXPECT_EQ(ServerSceneStage::designSize().width, 960);
}

// A controller that records what the kernel asks of it.
class RecordingDlg : public IBaseClientDlg {
public:
    static RecordingDlg* create() { return plat::createNode<RecordingDlg>(); }
    // Counts in a static, because the test reads the number after the object is gone.
    ~RecordingDlg() override { ++destroyed; }
    // Counts the call and reports success in one step, since the raised count is above zero.
    bool SetupGameClient() override { return ++setups > 0; }
    void ResetGameClient() override {}
    void CloseGameClient() override { ++closes; }
    bool OnEventLookonMode(void*, int) override { return true; }
    bool OnEventSceneMessage(unsigned char, bool, void*, int) override { return true; }
    bool OnEventGameMessage(int, void*, int) override { return true; }
    int setups = 0;
    int closes = 0;
    // Shared by all instances and carried from test to test, so a test sets it to 0 before it
    // counts.
    static int destroyed;
};
int RecordingDlg::destroyed = 0;

// The scene with a game client for Fight the Landlord.
class SceneWithClient : public ServerScene {
public:
    // Kept in its own type so that the test can read the counters. The scene owns the controller,
    // so this pointer is dead once the scene has gone.
    RecordingDlg* made = nullptr;

protected:
    // Takes the place of the scene's own choice of client. Null for other kinds is the same answer
    // as for a kind without a client.
    IBaseClientDlg* createGameClient(uint16_t kind) override {
        if (kind != KIND_FIGHT_LL) return nullptr;
        made = RecordingDlg::create();
        return made;
    }
};

TEST_F(ServerSceneTest, AKindWithAGameClientHidesTheWaitingScreenAndHandsOverToTheController) {
    // Built by hand because hall.enter() makes a plain ServerScene. init() needs the listed room
    // and comes before the scene is handed to the director.
    auto* scene = new SceneWithClient;
    ASSERT_TRUE(scene->init(room));
    scene->autorelease();
    plat::Director::getInstance()->replaceScene(scene);
    // Lets the director take the new scene before the kernel is made.
    hall.stage().advance(0.2);
    RecordingDlg::destroyed = 0;

    ASSERT_TRUE(scene->CreateKernel());
    ASSERT_NE(scene->made, nullptr);
    EXPECT_EQ(scene->clientDlg(), scene->made);
    EXPECT_EQ(scene->made->setups, 1);  // the kernel's first configuration finish reached it
    EXPECT_FALSE(scene->isVisible());
    EXPECT_EQ(ServerSceneStage::designSize().width, 960);
    EXPECT_EQ(ServerSceneStage::designSize().height, 640);

    // Leaving the scene destroys the controller it owns.
    plat::NotificationCenter::getInstance()->postNotification(ROOM_COMPLETE);
    // From here on neither scene nor scene->made may be used; only the static count is still good.
    hall.stage().advance(1);
    EXPECT_EQ(hall.runningClass(), "RoomScene");
    EXPECT_EQ(RecordingDlg::destroyed, 1);
}

}  // namespace

namespace {

TEST_F(ServerSceneTest, TheColourCycleFadesFromEachFrameToTheNext) {
    ServerScene* scene = hall.enter(kRoomID);
    ASSERT_NE(scene, nullptr);
    const char* names[] = {"room_waiting_dot01.png", "room_waiting_dot02.png", "room_waiting_dot03.png",
                           "room_waiting_dot04.png", "btn_back1.png"};
    // Five sprites are stacked on one spot and take turns of 1 s, each fading into the next.
    scene->ChangeSpriteColor(names[0], names[1], names[2], names[3], names[4], 1.0f);
    // Finds the i-th sprite by parent, place and frame together. The frame alone is not enough, as
    // btn_back1.png is also the picture of the back button.
    auto at = [&](int i) {
        return hall.stage().findOf<plat::Sprite>([&](const plat::Sprite* s) {
            return s->getParent() == scene && s->getPosition() == plat::Vec2(720, 500) &&
                   s->getSpriteFrame() == plat::SpriteFrameCache::getInstance()->spriteFrameByName(names[i]);
        });
    };
    for (int i = 0; i < 5; ++i) ASSERT_NE(at(i), nullptr) << names[i];
    // At the start only the first sprite is opaque; the others wait at 0.
    EXPECT_EQ(at(0)->getOpacity(), 255);
    EXPECT_EQ(at(1)->getOpacity(), 0);
    hall.stage().advance(1.0 + 0.9 + 0.1);  // the first turn and its 0.9 s fade
    EXPECT_EQ(at(0)->getOpacity(), 0);
    EXPECT_EQ(at(1)->getOpacity(), 255);
    // 6 s in all. The turns start at 1, 2, 3, 4 and 5 s, and the fifth fades from the last sprite
    // back to the first, done by 5.9 s.
    hall.stage().advance(4.0);  // round the five
    EXPECT_EQ(at(0)->getOpacity(), 255);
}

}  // namespace
