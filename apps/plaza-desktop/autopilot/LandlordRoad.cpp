/*
 * Plays card hands by looking at which buttons are shown and tapping one of them. Nothing here
 * waits: each poll looks at the table afresh, makes at most one move and returns, and what must be
 * remembered between polls lives in a shared HandState. The order of the checks decides which
 * phase a poll takes the table to be in.
 */
#include "LandlordRoad.h"

#include <memory>
#include <set>
#include <utility>

namespace autopilot {

namespace {

// The table's nodes by the names the view gives them.
namespace ll {
const char* const kTable = "name:ll_table";
const char* const kLastDealtCard = "name:ll_card_16";
const char* const kCallPass = "name:ll_call_pass";
const char* const kDouble = "name:ll_double";
const char* const kNoDouble = "name:ll_no_double";
const char* const kHint = "name:ll_hint";
const char* const kPlay = "name:ll_play";
const char* const kNoBigger = "name:ll_no_bigger";
const char* const kContinue = "name:ll_continue";
const char* const kExit = "name:ll_exit";
const char* const kBomb = "frame:cp_bomb.png";
const char* const kRocket = "frame:cp_bomb_king.png";
}  // namespace ll

// Seconds between two taps of the same kind, so that a button the table has not hidden yet is
// not pressed twice for one turn.
constexpr double kTapPause = 0.6;
// After the hint, the raised cards are there from the next frame on.
constexpr double kHintToPlay = 0.2;

// A score of 2 gives "name:ll_call_2"; anything outside 1..3 falls back to the pass button.
std::string callButton(int score) {
    return score >= 1 && score <= 3 ? "name:ll_call_" + std::to_string(score) : ll::kCallPass;
}

struct HandState {
    std::set<std::string> pictured;
    // Far in the past, so that the first tap of a hand is not held back by the pause.
    double lastTap = -1e9;
    // When the hint was tapped; negative while no hint is waiting for its play.
    double hintAt = -1;
};

bool shown(AutopilotDriver& driver, const std::string& query, SurfaceRect* at = nullptr) {
    SurfaceRect rect;
    const bool found = driver.find(query, rect);
    if (found && at) *at = rect;
    return found;
}

}  // namespace

Step playLandlordHand(std::string title, LandlordHandPlan plan, double limitSeconds) {
    Step step{title, limitSeconds, "the game end's continue button", nullptr};
    // Held by shared_ptr because the Step, with its poll function, is copied into the road's
    // vector; the copies then go on with the same hand.
    auto state = std::make_shared<HandState>();
    step.poll = [plan, state, title](AutopilotDriver& driver) -> Outcome {
        auto pictureOnce = [&](const std::string& phase) {
            // insert() reports true the first time a phase is seen, which limits each phase to one
            // picture per hand.
            if (state->pictured.insert(phase).second) driver.picture(title + " - " + phase);
        };
        auto tapNow = [&](const SurfaceRect& rect) {
            driver.tap(rect.midX(), rect.midY());
            state->lastTap = driver.now();
        };
        const bool paused = driver.now() - state->lastTap < kTapPause;
        SurfaceRect rect;
        // Looked for before anything else, since the result ends the hand whatever else is shown.
        // The button is left for the next step to tap.
        if (shown(driver, ll::kContinue)) {
            pictureOnce("game end");
            return {Progress::Done, ""};
        }
        if (!shown(driver, ll::kTable)) return {};
        if (shown(driver, ll::kLastDealtCard)) pictureOnce("deal");
        if (shown(driver, ll::kBomb) || shown(driver, ll::kRocket)) pictureOnce("bomb");
        if (shown(driver, ll::kCallPass)) {
            pictureOnce("calling");
            // When the planned button is not shown, nothing is tapped and a later poll looks
            // again.
            if (!paused && shown(driver, callButton(plan.call), &rect)) tapNow(rect);
            return {};
        }
        if (shown(driver, ll::kDouble)) {
            pictureOnce("doubling");
            if (!paused && shown(driver, plan.doubles ? ll::kDouble : ll::kNoDouble, &rect)) tapNow(rect);
            return {};
        }
        if (shown(driver, ll::kNoBigger, &rect)) {
            if (!paused) tapNow(rect);
            return {};
        }
        if (shown(driver, ll::kHint, &rect)) {
            pictureOnce("first play");
            // A turn takes two polls or more: with the hint tapped at 10.0, the first poll from
            // 10.2 on taps play. The 0.6 pause is left out there on purpose of the shorter wait,
            // but the play tap renews it, so the next hint waits until 10.8.
            if (state->hintAt < 0) {
                if (!paused) {
                    tapNow(rect);
                    state->hintAt = driver.now();
                }
            } else if (driver.now() - state->hintAt >= kHintToPlay) {
                // The hint raised a play (or passed, and the buttons went away).
                if (shown(driver, ll::kPlay, &rect)) tapNow(rect);
                // Cleared even when no play button was found, so that the hint is tapped afresh if
                // it is still shown.
                state->hintAt = -1;
            }
            return {};
        }
        // No button of ours is shown: a hint left over from this turn must not count in the next
        // one.
        state->hintAt = -1;
        return {};
    };
    return step;
}

// The wait for the continue button to go matters: the second hand's first poll would otherwise
// find it still shown and report the hand as done.
std::vector<Step> landlordRoad() {
    return {
        waitShown("wait for the Landlord table", ll::kTable, 30),
        playLandlordHand("the first hand", LandlordHandPlan{3, true}, 240),
        tap("continue to the next hand", ll::kContinue, 10),
        waitGone("wait for the result to close", ll::kContinue, 10),
        playLandlordHand("the second hand", LandlordHandPlan{0, false}, 240),
        tap("leave the table", ll::kExit, 10),
    };
}

}  // namespace autopilot
