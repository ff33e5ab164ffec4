// The host's game exit and the logon server's update notice, as the logon scene answers them.
#include <gtest/gtest.h>

#include "LogonStage.h"
#include "engine/core/Director.h"
#include "engine/services/NotificationCenter.h"
#include "game_base/StringData.h"
#include "plazz/MTData.h"
#include "plazz/NotificationNames.h"

namespace {

// Reads the expected wording from the string table by key, so a change of the text does not break
// the tests.
std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }

class LogonSceneExitTest : public LogonStage {
protected:
    void SetUp() override { boot({"", "", "", ""}); }
    bool ended() const { return plat::Director::getInstance()->hasEnded(); }
};

TEST_F(LogonSceneExitTest, AnExitCodeOtherThanZeroOrNoObjectEndsTheApplicationAfterAMoment) {
    for (bool withObject : {false, true}) {
        // Boots again in each round, since the round before has left the application ended.
        boot({"", "", "", ""});
        stage().notifications().postNotification(PLATFORM_GAME_EXIT, withObject ? MTData::create(1) : nullptr);
        stage().advance(0.2);
        EXPECT_FALSE(ended());
        stage().advance(0.2);
        EXPECT_TRUE(ended());
    }
}

// Code 0 opens a question instead of ending. Button 1 confirms and ends the application, button 2
// closes the box and leaves it running.
TEST_F(LogonSceneExitTest, ExitCodeZeroAsksAndOnlyOkEnds) {
    struct Case {
        int button;
        bool ends;
    };
    for (const Case& c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.button);
        boot({"", "", "", ""});
        stage().notifications().postNotification(PLATFORM_GAME_EXIT, MTData::create(0));
        EXPECT_EQ(messageText(), text("exit_game_content"));
        closeMessage(c.button);
        EXPECT_EQ(ended(), c.ends);
    }
}

// The flag decides on the way out: with 1 the box has no button tagged 2, with 0 it has one.
TEST_F(LogonSceneExitTest, TheServersUpdateNoticeShowsItsTextAndAnswersYes) {
    struct Case {
        unsigned char mustUpdate;
        bool cancel;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        boot({"", "", "", ""});
        // The server's text arrives as GBK, two bytes for each of the three characters, and must
        // be converted before it is shown.
        EXPECT_TRUE(scene()->onGPUpdateNotify(c.mustUpdate, "\xc7\xeb\xb8\xfc\xd0\xc2"));  // GBK "请更新"
        EXPECT_EQ(messageText(), "请更新");
        EXPECT_EQ(messageBox()->buttonMenu()->getChildByTag(2) != nullptr, c.cancel);
    }
}

}  // namespace
