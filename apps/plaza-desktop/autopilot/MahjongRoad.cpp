/*
 * Plays Mahjong hands by polling the names of the shown nodes. Each poll that is due takes the
 * first case that fits: the hand's end, a pending ready discard, a claim, the ready offer, giving
 * up, then a discard on the player's own turn. HandPlay carries the pace and the half-finished
 * moves from one poll to the next.
 */
#include "MahjongRoad.h"

#include <algorithm>
#include <memory>
#include <string>

namespace autopilot {

namespace {

// The names the table view gives what a player taps.
const char* const kAgain = "name:mj_continue";
const char* const kWin = "name:mj_op_hu";
const char* const kKong = "name:mj_op_gang";
const char* const kPung = "name:mj_op_peng";
const char* const kReady = "name:mj_op_ting";
const char* const kGiveUp = "name:mj_op_cancel";
const char* const kMyClock = "name:mj_clock_self";
const char* const kReturn = "tag:4351";
const char* const kDice = "name:mj_dice_roll";
// Tile places are searched from 0 to 13.
constexpr int kMaxHand = 14;

std::string tileQuery(int index) { return "name:mj_tile_" + std::to_string(index); }

struct HandPlay {
    double nextAt = 0;       // no tap before this time: a person's pace, and room for replies
    int raised = -1;         // the tile tapped once
    bool readyPending = false;
    bool claimPictured = false;
    bool readyPictured = false;
};

bool tapIfShown(AutopilotDriver& driver, const std::string& query) {
    SurfaceRect rect;
    if (!driver.find(query, rect)) return false;
    driver.tap(rect.midX(), rect.midY());
    return true;
}

}  // namespace

Step playMahjongHand(std::string title, double limitSeconds) {
    Step step{std::move(title), limitSeconds, std::string(kAgain) + " to be shown after the hand", nullptr};
    // Shared, so that copies of the step's poll function keep working on one state.
    auto play = std::make_shared<HandPlay>();
    step.poll = [play](AutopilotDriver& driver) -> Outcome {
        SurfaceRect rect;
        if (driver.find(kAgain, rect)) {
            *play = HandPlay{};
            return {Progress::Done, ""};
        }
        const double now = driver.now();
        if (now < play->nextAt) return {};
        // The usual gap between decisions is 0.4 s; branches that wait for an answer from the
        // table raise it to 1.0 s below.
        play->nextAt = now + 0.4;
        if (play->readyPending) {
            // The ready discards stand raised: touch the highest standing one.
            int best = -1;
            float top = 0, lowest = 0;
            for (int i = 0; i < kMaxHand; ++i) {
                if (!driver.find(tileQuery(i), rect)) continue;
                // y grows downwards, so the smallest y is the highest tile; on a tie the lower
                // index stays.
                if (best < 0 || rect.y < top) top = rect.y, best = i;
                lowest = std::max(lowest, rect.y);
            }
            play->readyPending = false;
            // A raised tile must stand out by more than 2 pixels: with tiles at y 600, 600 and 580
            // the third is tapped, with all at 600 none is.
            if (best >= 0 && lowest - top > 2) {
                // Looked up again because the loop left rect at the last tile it found, not the
                // best one.
                driver.find(tileQuery(best), rect);
                driver.tap(rect.midX(), rect.midY());
                play->nextAt = now + 1.0;
            }
            return {};
        }
        // The order is the preference: when a win and a pung are both offered, the win is taken.
        for (const char* claim : {kWin, kKong, kPung}) {
            if (!driver.find(claim, rect)) continue;
            if (!play->claimPictured) {
                driver.picture("a claim offered");
                play->claimPictured = true;
            }
            driver.tap(rect.midX(), rect.midY());
            play->nextAt = now + 1.0;
            return {};
        }
        if (driver.find(kReady, rect)) {
            if (!play->readyPictured) {
                driver.picture("ready offered");
                play->readyPictured = true;
            }
            driver.tap(rect.midX(), rect.midY());
            // The discard is chosen at the next due poll, which gives the tiles time to rise.
            play->readyPending = true;
            return {};
        }
        // Comes after the claims and the ready offer, so it gives up just what none of them took.
        if (tapIfShown(driver, kGiveUp)) return {};
        // Without the own clock it is not our turn, and a tile tapped earlier no longer counts as
        // raised.
        if (!driver.find(kMyClock, rect)) {
            play->raised = -1;
            return {};
        }
        int last = -1;
        for (int i = 0; i < kMaxHand; ++i) {
            if (driver.find(tileQuery(i), rect)) last = i;
        }
        if (last < 0) return {};
        driver.find(tileQuery(last), rect);
        driver.tap(rect.midX(), rect.midY());
        // The same tile must be last in two due polls: place 13 tapped at 10.0 is noted as raised,
        // and the tap from 10.4 on discards it. If another place is last by then, that tap counts
        // as a new first one.
        if (play->raised == last) {
            play->raised = -1;
            play->nextAt = now + 1.0;  // the discard goes out; wait for the table
        } else {
            play->raised = last;
        }
        return {};
    };
    return step;
}

// Tile index 12 is the thirteenth place, so the deal counts as done once the hand reaches it.
// Waiting for the dice after the again button keeps the second hand from ending at once on a
// button still shown.
std::vector<Step> mahjongTable() {
    return {
        withPicture(waitShown("wait for the table", "name:mj_status_self", 30)),
        withPicture(waitShown("wait for the dice", kDice, 60)),
        withPicture(waitShown("wait for the deal", tileQuery(12), 10)),
        withPicture(playMahjongHand("play the first hand", 600)),
        tap("tap the again button for a second hand", kAgain, 10),
        withPicture(waitShown("wait for the dice of the second hand", kDice, 60)),
        withPicture(playMahjongHand("play the second hand", 600)),
        tap("leave through the return button", kReturn, 10),
        withPicture(waitScene("wait for the room list", "RoomScene", 20)),
    };
}

}  // namespace autopilot
