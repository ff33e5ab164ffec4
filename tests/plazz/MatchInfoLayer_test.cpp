/*
 * Drives the ranking panel of a match from the tap that opens it to the tap that closes it,
 * against a web server whose answers the tests set. SetUp puts the current room and the player's
 * IDs into the global parameters and the client kernel; the panel's request carries the room and
 * user IDs, and rows with the player's game ID come out red. A ranking test serves its document
 * first, then taps the match button, then draws frames in real time until the answer shows. Other
 * tests cover touches, closing during the fetch and the button form that only calls a selector.
 */
#include "plazz/MatchInfoLayer.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HallWebStage.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "net/TextConvert.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/Loading2Layer.h"
#include "plazz/MatchNode.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"

namespace {

// The user ID goes out in the request as userid, while the game ID is what userNumber in the
// ranking is matched with. The two values differ, so mixing them up would fail the tests.
constexpr uint32_t kMyUserID = 4321;
constexpr uint32_t kMyGameID = 880017;
constexpr int kRoomID = 7;
const char* const kRankingPath = "/Client/Json/RankInfoResult.aspx";

// Ten ranks; the player's game ID is the one at `ownRank` among them (none when it is above
// ten), and the player's own entry follows when ownRank is given.
std::string rankingDocument(int ownRank) {
    std::string doc = "[";
    for (int rank = 1; rank <= 10; ++rank) {
        // The other players run from 100001 to 100010 and cannot meet the player's 880017, so with
        // ownRank 7 only the seventh of the ten carries it.
        const uint32_t number = rank == ownRank ? kMyGameID : 100000 + rank;
        // Rank 1 gets the amount 4750.5 and rank 10 gets 2500.5. The id is a number and userNumber
        // a text; the list of bad documents further down checks that other types give no rows.
        doc += "{\"id\":" + std::to_string(rank) + ",\"userNumber\":\"" + std::to_string(number) +
               "\",\"Amount\":" + std::to_string(5000 - rank * 250) + ".5,\"BatchID\":3}";
        if (rank < 10) doc += ",";
    }
    // With ownRank 7 this makes eleven entries, two of them for rank 7; with 15 the eleventh entry
    // is the player's only one.
    if (ownRank > 0)
        doc += ",{\"id\":" + std::to_string(ownRank) + ",\"userNumber\":\"" + std::to_string(kMyGameID) +
               "\",\"Amount\":12.25,\"BatchID\":3}";
    return doc + "]";
}

// A label standing in a row: its text, row (0 at the top) and colour.
struct Cell {
    std::string text;
    int row;
    bool red;
};

class MatchInfoLayerTest : public HallWebStage {
protected:
    MatchInfoLayerTest() : HallWebStage(plat::Size(960, 640)) {}

    void SetUp() override {
        HallWebStage::SetUp();
        CParameterGlobal::shared()->SetCurrentServerID(kRoomID);
        // The player's game ID reaches the client only through m_me. The kernel is told the
        // player's user ID first, then m_me enters under the same ID, and the assert confirms that
        // the kernel has an own user item.
        IClientKernel* kernel = IClientKernel::create();
        tagUserAttribute user = {};
        user.dwUserID = kMyUserID;
        tagServerAttribute room = {};
        kernel->OnGFConfigServer(user, room);
        tagUserInfo* info = m_me.GetUserInfo();
        info->dwUserID = kMyUserID;
        info->dwGameID = kMyGameID;
        info->wTableID = 0;
        info->wChairID = 1;
        info->cbUserStatus = US_SIT;
        kernel->OnGFUserEnter(&m_me);
        ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    }

    // Taps the match button and waits (in real time) for the panel to have taken its text.
    MatchInfoLayer* openFromButton() {
        MatchNode* match = pfShowMatchBtn(scene(), plat::Vec2(880, 560), 5);
        EXPECT_NE(match, nullptr);
        if (!match) return nullptr;
        stage().frame();
        stage().tapNode(match->button());
        // The layer is handed back as soon as the tap is through, when the fetch may still be
        // running, so a caller that needs rows waits for them with frameUntil.
        return stage().findOf<MatchInfoLayer>();
    }
    bool frameUntil(const std::function<bool()>& predicate, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The predicate is asked before the clock, so a condition that already holds draws no
        // frame. The frames let the scene take an answer, and the sleep gives the fetch real time
        // to finish.
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > end) return false;
            stage().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static std::vector<plat::LabelTTF*> rowLabels(MatchInfoLayer* layer) {
        std::vector<plat::LabelTTF*> labels;
        for (plat::Node* child : layer->rows()->container()->getChildren())
            if (auto* label = dynamic_cast<plat::LabelTTF*>(child)) labels.push_back(label);
        return labels;
    }
    static std::vector<Cell> cells(MatchInfoLayer* layer) {
        std::vector<Cell> found;
        for (plat::LabelTTF* label : rowLabels(layer)) {
            // Rows are 25 units high and y grows upwards, so the count is turned round: a label at
            // y 30 lies in the second band from the bottom, 30 / 25 = 1, and gets row kRowCount -
            // 2.
            const int row = MatchInfoLayer::kRowCount - 1 - static_cast<int>(label->getPositionY() / 25);
            found.push_back({label->getString(), row, label->getColor() == plat::Color3B(255, 0, 0)});
        }
        return found;
    }
    bool loadingShown() const { return scene()->getChildByTag(kLoadingTag) != nullptr; }

    // The kernel is given the address of this item, hence a member that lasts as long as the test
    // and not a local of SetUp.
    CClientUserItem m_me;
};

TEST_F(MatchInfoLayerTest, TheButtonOpensTheRankingOfTheRoomAndThePlayersRowsAreRed) {
    struct Case {
        int ownRank;
        int rows;
        std::vector<int> redRows;
    };
    // Seventh among the ten: the own entry repeats that row and is left out. Fifteenth: the
    // own entry is the eleventh row, at the bottom.
    const std::vector<Case> cases = {{7, 10, {6}}, {15, 11, {10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownRank);
        server.serve(kRankingPath, rankingDocument(c.ownRank));
        MatchInfoLayer* layer = openFromButton();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getParent(), scene());
        EXPECT_EQ(layer->getZOrder(), MatchNode::kInfoZOrder);
        EXPECT_EQ(layer->roomServerId(), kRoomID);
        EXPECT_TRUE(loadingShown());
        ASSERT_TRUE(frameUntil([&] { return !rowLabels(layer).empty(); }, 10));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(server.requests().back(),
                  std::string(kRankingPath) + "?iServerId=7&userid=" + std::to_string(kMyUserID));
        EXPECT_EQ(layer->matchNumber()->getString(), "3");

        const std::vector<Cell> shown = cells(layer);
        ASSERT_EQ(shown.size(), static_cast<size_t>(3 * c.rows));
        // A row has three labels, so 30 or 33 cells are expected. Red cells of one row follow each
        // other and are entered once: for ownRank 7 the list becomes {6}, counted from 0.
        std::vector<int> red;
        for (const Cell& cell : shown)
            if (cell.red && (red.empty() || red.back() != cell.row)) red.push_back(cell.row);
        EXPECT_EQ(red, c.redRows);
        // The first row: rank, player number, amount with two decimals, at their columns.
        EXPECT_EQ(shown[0].text, "1");
        EXPECT_EQ(shown[0].row, 0);
        EXPECT_EQ(shown[1].text, "100001");
        EXPECT_EQ(shown[2].text, "4750.50");
        EXPECT_EQ(rowLabels(layer)[0]->getPositionX(), 60);
        EXPECT_EQ(rowLabels(layer)[1]->getPositionX(), 185);
        EXPECT_EQ(rowLabels(layer)[2]->getPositionX(), 340);
        // The amount 12.25 stands only in the entry added for the player, so it shows that this
        // entry closes the list.
        if (c.rows == 11) {
            EXPECT_EQ(shown.back().text, "12.25");
        }

        stage().tapNode(layer->menu()->getChildren().front());
        stage().frame();
        EXPECT_EQ(stage().findOf<MatchInfoLayer>(), nullptr);
        // Both cases run on one scene. Clearing it takes away the old match button too, so the
        // next pass taps a fresh one.
        scene()->removeAllChildren();
    }
}

TEST_F(MatchInfoLayerTest, ADocumentThatIsNoRankingLeavesThePanelEmptyUntilTheOverlayEnds) {
    const std::vector<std::string> documents = {
        "",                                                      // a failed fetch
        "<html>busy</html>",                                     // not JSON
        "{\"id\":1,\"userNumber\":\"5\",\"Amount\":1,\"BatchID\":2}",  // an object, not an array
        "[1, 2, 3]",
        "[{\"id\":\"1\",\"userNumber\":\"5\",\"Amount\":1,\"BatchID\":2}]",  // id is a text
        "[{\"id\":1,\"userNumber\":5,\"Amount\":1,\"BatchID\":2}]",          // number not a text
        "[{\"id\":1,\"userNumber\":\"5\",\"BatchID\":2}]",                   // no amount
        "[{\"id\":1,\"userNumber\":\"5\",\"Amount\":1,\"BatchID\":2}",       // cut short
        std::string(200000, '[') + std::string(200000, ']'),              // deep nesting
    };
    for (const std::string& doc : documents) {
        // The last document is 400000 characters long, so the trace shows just the start of each.
        SCOPED_TRACE(doc.substr(0, 60));
        if (doc.empty()) {
            server.serve(kRankingPath, "", 500);
        } else {
            server.serve(kRankingPath, doc);
        }
        // The server's list of requests grows over the whole loop, so the wait is for one more
        // than before and not for a fixed number.
        const size_t before = server.requests().size();
        MatchInfoLayer* layer = openFromButton();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(server.waitForRequests(before + 1, 10));
        // The request having arrived does not mean the answer was taken. As the checks are that
        // nothing appears, there is no condition to wait for, so frames and a short real pause
        // give the answer its chance first.
        stage().advanceFrames(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stage().advanceFrames(3);
        EXPECT_TRUE(rowLabels(layer).empty());
        EXPECT_EQ(layer->matchNumber()->getString(), "0");
        EXPECT_TRUE(loadingShown());
        stage().advance(10.1);
        EXPECT_FALSE(loadingShown()) << "the overlay's alive time ends the wait";
        EXPECT_EQ(stage().findOf<MatchInfoLayer>(), layer) << "the empty panel stays until closed";
        scene()->removeAllChildren();
    }
}

TEST_F(MatchInfoLayerTest, ClosingWhileTheFetchRunsDropsItsText) {
    server.hold(kRankingPath);
    server.serve(kRankingPath, rankingDocument(3));
    MatchInfoLayer* layer = openFromButton();
    ASSERT_NE(layer, nullptr);
    // The panel is closed only once the request has reached the server; closing earlier might test
    // a fetch that never started.
    ASSERT_TRUE(server.waitForRequests(1, 10));
    stage().tapNode(layer->menu()->getChildren().front());
    stage().frame();
    EXPECT_EQ(stage().findOf<MatchInfoLayer>(), nullptr);
    EXPECT_FALSE(loadingShown());
    server.release(kRankingPath);
    // The late answer gets time to arrive and frames in which to be taken, now that its panel is
    // gone; it must not bring the panel back.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stage().advanceFrames(5);
    EXPECT_EQ(stage().findOf<MatchInfoLayer>(), nullptr);
}

TEST_F(MatchInfoLayerTest, ThePanelTakesEveryTouchButItsOwnButton) {
    server.serve(kRankingPath, rankingDocument(2));
    int pressed = 0;
    plat::MenuItem* under = plat::MenuItem::create([&pressed](plat::Ref*) { ++pressed; });
    under->setContentSize(plat::Size(100, 100));
    // Positions in the menu count from the window's centre, so the item stands at 480 - 400 = 80
    // and 320 - 250 = 70.
    under->setPosition(-400, -250);  // the bottom-left corner, outside the ranking's picture
    scene()->addChild(plat::Menu::create(under, nullptr));
    MatchInfoLayer* layer = openFromButton();
    ASSERT_NE(layer, nullptr);
    stage().advance(10.1);  // the overlay has gone by itself: only the panel is in the way
    stage().tapNode(under);
    EXPECT_EQ(pressed, 0);
    stage().tapNode(layer->menu()->getChildren().front());
    stage().frame();
    EXPECT_EQ(stage().findOf<MatchInfoLayer>(), nullptr);
    // The same tap that did nothing before now counts, which proves that the item can be reached
    // and that the open panel was what kept the touch from it.
    stage().tapNode(under);
    EXPECT_EQ(pressed, 1);
}

// A view that counts the taps on its match button.
class MatchView : public plat::Node {
public:
    void onMatch(plat::Ref*, unsigned) { ++taps; }
    int taps = 0;
};

TEST_F(MatchInfoLayerTest, TheSecondFormCallsTheViewsSelectorUnderATurningGong) {
    auto* view = new MatchView;
    view->autorelease();
    scene()->addChild(view);
    plat::ControlButton* button =
        pfShowMatchBtn(view, plat::controlSel(&MatchView::onMatch), plat::Vec2(100, 500), 4);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), view);
    EXPECT_EQ(button->getZOrder(), 4);
    // The frame name must begin with match_gong, whichever picture of the turn is up, and the
    // search stays below the view.
    auto* gong = stage().findOf<plat::Sprite>(
        [](const plat::Sprite* s) { return s->spriteFrameName().rfind("match_gong", 0) == 0; }, view);
    ASSERT_NE(gong, nullptr);
    EXPECT_EQ(gong->getPosition(), plat::Vec2(100, 500));
    const std::string first = gong->spriteFrameName();
    stage().advance(0.15);
    EXPECT_NE(gong->spriteFrameName(), first) << "the gong turns";

    stage().tapNode(button);
    EXPECT_EQ(view->taps, 1);
    EXPECT_EQ(stage().findOf<MatchInfoLayer>(), nullptr) << "this form opens nothing itself";
    EXPECT_EQ(pfShowMatchBtn(nullptr, plat::controlSel(&MatchView::onMatch), plat::Vec2(), 0), nullptr);
}

TEST_F(MatchInfoLayerTest, AMatchNodeWithoutAParentOpensNothing) {
    MatchNode* match = MatchNode::create();
    // The handler is called directly, since a node outside the scene cannot be tapped. Without a
    // parent there must be no panel, no overlay and no request.
    match->showMatchInfo(match->button(), plat::kControlEventTouchUpInside);
    stage().frame();
    EXPECT_EQ(stage().findOf<MatchInfoLayer>(), nullptr);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace

namespace {

// A picture for a person to look at: a game table with its announcement bar, the match
// button, and the ranking panel open over them.
TEST_F(MatchInfoLayerTest, PictureOfTheRankingPanelOverATable) {
    if (plat::Sprite* background = plat::Sprite::create("bg_loading.jpg")) {
        background->setPosition(480, 320);
        // The f keeps this a float division giving about 0.67; with whole numbers 960 / 1440 would
        // be 0 and the background would vanish.
        background->setScale(960.0f / 1440);
        scene()->addChild(background);
    }
    AnnouncementNode* bar = AnnouncementNode::sharedAnnouncement();
    bar->resetAnnouncement(scene(), 2001, 2);
    bar->onGPAnnouncementNormal(utf8_gbk("比赛进行中，前十名瓜分奖池\n").c_str(), 0);
    stage().advance(3);
    // Rank 15 puts the player's red row at the bottom, below the ten.
    server.serve(kRankingPath, rankingDocument(15));
    MatchInfoLayer* layer = openFromButton();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(frameUntil([&] { return !rowLabels(layer).empty(); }, 10));
    stage().advance(0.5);
    EXPECT_TRUE(stage().snapshot(galleryPicture("match-ranking.png")));
}

}  // namespace
