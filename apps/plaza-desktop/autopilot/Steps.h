#pragma once
// The autopilot's steps and the loop that walks a road of them. A step is polled once per
// frame until it is done, fails, or runs over its time limit; every step writes one log line.
//
//   const std::vector<Step> road = {
//       waitShown("wait for the logon panel", "name:logon_account", 30),
//       typeInto("type the account", "name:logon_account", "demo01", 5),
//       tap("tap the logon button", "frame:btn_login_quick01.png", 5),
//   };
//   const RoadResult result = walk(road, driver, stderr);
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AutopilotDriver.h"

namespace autopilot {

enum class Progress { Waiting, Done, Failed };

struct Outcome {
    Progress progress = Progress::Waiting;
    std::string detail;  // why it failed
};

struct Step {
    std::string title;
    double limitSeconds = 10;
    // What the step waits for, as the time-out message names it ("name:x to be shown").
    std::string waitsFor;
    // Called once per frame until it is not Waiting.
    std::function<Outcome(AutopilotDriver&)> poll;
    // A picture once the step is done.
    bool picture = false;
};

// Done when a node matching the query is shown.
Step waitShown(std::string title, std::string query, double limitSeconds);
// Done when no node matching the query is shown any more.
Step waitGone(std::string title, std::string query, double limitSeconds);
// Done when the shown scene (after any transition) is of the class.
Step waitScene(std::string title, std::string sceneClass, double limitSeconds);
// Waits for the node, then taps the centre of its rectangle.
Step tap(std::string title, std::string query, double limitSeconds);
// Waits for the node, then taps the point at the fractions (fx, fy) of its rectangle from
// its left and top edges (a slider's track at a quarter of its length: 0.25, 0.5).
Step tapAt(std::string title, std::string query, float fx, float fy, double limitSeconds);
// Waits for the edit box, taps it, clears what it holds with backspaces, types the text and
// presses return, as a person fills a field.
Step typeInto(std::string title, std::string query, std::string text, double limitSeconds);
// The device's back key.
Step pressBack(std::string title);
// Waits for a room of the kind in the game list, then asks to enter it as the host does.
Step enterRoomOfKind(std::string title, unsigned kind, double limitSeconds);
// Waits for the room list's card of the first room of the kind in the game list
// ("name:room_card_<serverID>"), then taps it.
Step tapRoomCard(std::string title, unsigned kind, double limitSeconds);
// Amounts a road remembers from the screen and checks later (by the names it gives them).
using Amounts = std::map<std::string, double>;
// The amount a label shows ("4,995.00" -> 4995); false when the text holds no number.
bool amountOf(const std::string& text, double& amount);
// Waits for the label, then remembers the amount it shows under the key.
Step rememberAmount(std::string title, std::string query, std::shared_ptr<Amounts> amounts, std::string key,
                    double limitSeconds);
// Done when the label shows the remembered amount plus delta (within half a cent).
Step expectAmount(std::string title, std::string query, std::shared_ptr<Amounts> amounts, std::string key,
                  double delta, double limitSeconds);
// Done after the seconds have passed (what a person waits for an answer that shows no sign).
Step pause(std::string title, double seconds);
// A step that fails at once with the reason (a road that cannot go on).
Step failing(std::string title, std::string reason);
// The same step with a picture once it is done.
Step withPicture(Step step);

struct RoadResult {
    bool succeeded = false;
    size_t failedStep = 0;  // 1-based; 0 when the road succeeded
    std::string failedTitle;
    std::string reason;
};

// Walks the steps in order, one frame between polls; stops at the first failed step.
RoadResult walk(const std::vector<Step>& road, AutopilotDriver& driver, std::FILE* log);

}  // namespace autopilot
