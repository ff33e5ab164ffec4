#include "Road.h"

#include "MahjongRoad.h"

namespace autopilot {

// What the road finds on the screens: edit boxes and buttons by the names the panels give them,
// the back button by the frame it shows; a message box by its tag (999) and its OK button by tag 1.
namespace node {
const char* const kLogonAccount = "name:logon_account";
const char* const kLogonPassword = "name:logon_password";
const char* const kLogonButton = "name:logon_button";
const char* const kSignUpButton = "name:logon_register";
const char* const kRegisterAccount = "name:register_account";
const char* const kRegisterPassword = "name:register_password";
const char* const kRegisterOk = "name:register_ok";
const char* const kMessageBoxOk = "tag:999 > tag:1";
const char* const kSeated = "name:seated";  // the server scene while the player sits at a table
const char* const kBackButton = "frame:btn_back1.png";
const char* const kRoomListBack = "name:room_back";
}  // namespace node

// The two-player Mahjong table plays its hands before it leaves.
constexpr unsigned kMahjongKind = 2005;

std::string newAccountName(unsigned long seed) { return "auto" + std::to_string(seed % 100000000UL); }

std::vector<Step> logonRoad(const RoadOptions& o) {
    return {
        withPicture(waitShown("wait for the logon panel", node::kLogonAccount, 30)),
        // A new account, once per run.
        tap("open the registration panel", node::kSignUpButton, 10),
        typeInto("type the new account " + o.newAccount, node::kRegisterAccount, o.newAccount, 10),
        typeInto("type its password", node::kRegisterPassword, o.newPassword, 5),
        withPicture(tap("confirm the registration", node::kRegisterOk, 5)),
        withPicture(waitShown("wait for the registration success message", node::kMessageBoxOk, 20)),
        tap("close the message", node::kMessageBoxOk, 5),
        waitShown("wait for the logon panel again", node::kLogonAccount, 10),
        // The logon with a demo account.
        typeInto("type the demo account " + o.account, node::kLogonAccount, o.account, 5),
        withPicture(typeInto("type the password", node::kLogonPassword, o.password, 5)),
        tap("tap the logon button", node::kLogonButton, 5),
        withPicture(waitScene("wait for the mode scene", "ModeScene", 30)),
    };
}

std::vector<Step> hallRound(const RoadOptions& o) {
    const std::string kind = std::to_string(o.kind);
    if (o.kind == kMahjongKind) {
        std::vector<Step> road = {
            enterRoomOfKind("enter a room of kind " + kind, o.kind, 30),
            waitScene("wait for the server scene", "ServerScene", 20),
        };
        const std::vector<Step> table = mahjongTable();  // ends on the room list
        road.insert(road.end(), table.begin(), table.end());
        road.push_back(tap("back to the mode screen", node::kRoomListBack, 10));
        road.push_back(withPicture(waitScene("wait for the mode scene again", "ModeScene", 20)));
        return road;
    }
    return {
        // Into a room of the kind, as the host asks for it.
        enterRoomOfKind("enter a room of kind " + kind, o.kind, 30),
        waitScene("wait for the server scene", "ServerScene", 20),
        withPicture(waitShown("wait to be seated", node::kSeated, 30)),
        tap("leave through the back button", node::kBackButton, 10),
        withPicture(waitScene("wait for the room list", "RoomScene", 20)),
        // Into the room again by its card on the room list, as a player would.
        withPicture(tapRoomCard("tap the card of the room of kind " + kind, o.kind, 20)),
        waitScene("wait for the server scene again", "ServerScene", 20),
        withPicture(waitShown("wait to be seated again", node::kSeated, 30)),
        tap("leave through the back button again", node::kBackButton, 10),
        waitScene("wait for the room list again", "RoomScene", 20),
        tap("back to the mode screen", node::kRoomListBack, 10),
        withPicture(waitScene("wait for the mode scene again", "ModeScene", 20)),
    };
}

std::vector<Step> logoutRoad(const RoadOptions&) { return {}; }

std::vector<Step> mainRoad(const RoadOptions& o) {
    std::vector<Step> road = logonRoad(o);
    for (auto& part : {hallRound(o), logoutRoad(o)}) road.insert(road.end(), part.begin(), part.end());
    return road;
}

}  // namespace autopilot
