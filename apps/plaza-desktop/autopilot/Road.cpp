#include "Road.h"

#include <memory>
#include <utility>

#include "LandlordRoad.h"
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
const char* const kUserScore = "name:userinfo_score";
const char* const kUserInsure = "name:userinfo_insure";
const char* const kUserRefresh = "name:userinfo_refresh";
const char* const kModeBank = "name:mode_bank";
const char* const kModeSetting = "name:mode_setting";
const char* const kModeReturn = "name:mode_return";
const char* const kBankDeposit = "name:bank_deposit_amount";
const char* const kBankWithdraw = "name:bank_withdraw_amount";
const char* const kBankPassword = "name:bank_password";
const char* const kBankWithdrawTab = "name:bank_tab_withdraw";
const char* const kBankOk = "name:bank_ok";
const char* const kBankClose = "name:bank_close";
const char* const kMusicSlider = "name:setting_music";
const char* const kEffectSlider = "name:setting_effect";
const char* const kSettingClose = "name:setting_close";
}  // namespace node

// The games whose tables the road plays.
constexpr unsigned kLandlordKind = 2000;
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
    const std::string key = std::to_string(o.gameKey);
    const std::string amount = std::to_string(o.bankAmount);
    auto amounts = std::make_shared<Amounts>();
    std::vector<Step> road = {
        // The user panel: its amounts refreshed from the hall (a hand in the last round may have
        // changed them), then read.
        tap("refresh the user panel's amounts", node::kUserRefresh, 10),
        pause("wait for the hall's amounts", 1.5),
        rememberAmount("read the score on the user panel", node::kUserScore, amounts, "score", 10),
        rememberAmount("read the bank score on the user panel", node::kUserInsure, amounts, "insure", 10),
        // The bank: a deposit, then a withdrawal of the same amount; the user panel shows the
        // hall's answer after each.
        tap("open the bank", node::kModeBank, 10),
        withPicture(waitShown("wait for the deposit page", node::kBankDeposit, 10)),
        typeInto("type the amount to deposit: " + amount, node::kBankDeposit, amount, 5),
        tap("confirm the deposit", node::kBankOk, 5),
        withPicture(waitShown("wait for the deposit's message", node::kMessageBoxOk, 20)),
        tap("close the deposit's message", node::kMessageBoxOk, 5),
        expectAmount("the score is less by the deposit", node::kUserScore, amounts, "score", -o.bankAmount, 10),
        expectAmount("the bank score is more by it", node::kUserInsure, amounts, "insure", o.bankAmount, 10),
        tap("open the withdraw page", node::kBankWithdrawTab, 5),
        typeInto("type the amount to withdraw: " + amount, node::kBankWithdraw, amount, 5),
        withPicture(typeInto("type the bank password", node::kBankPassword, o.bankPassword, 5)),
        tap("confirm the withdrawal", node::kBankOk, 5),
        withPicture(waitShown("wait for the withdrawal's message", node::kMessageBoxOk, 20)),
        tap("close the withdrawal's message", node::kMessageBoxOk, 5),
        expectAmount("the score is back", node::kUserScore, amounts, "score", 0, 10),
        expectAmount("the bank score is back", node::kUserInsure, amounts, "insure", 0, 10),
        tap("close the bank", node::kBankClose, 5),
        waitGone("wait for the bank to close", node::kBankOk, 5),
        // The settings: both volumes moved (a quarter and three quarters along their tracks).
        tap("open the settings", node::kModeSetting, 10),
        tapAt("set the music volume", node::kMusicSlider, 0.25f, 0.5f, 10),
        withPicture(tapAt("set the effect volume", node::kEffectSlider, 0.75f, 0.5f, 5)),
        tap("close the settings", node::kSettingClose, 5),
        waitGone("wait for the settings to close", node::kMusicSlider, 5),
        // The room list of the game, a room entered by its card, a seat, and back.
        o.gameKey < 0 ? failing("find kind " + kind + " in the carousel", "kind " + kind + " is not in the game list")
                      : tap("scroll the carousel to game " + key, "name:mode_index_" + key, 10),
        tap("tap the icon of game " + key, "name:mode_icon_" + key, 10),
        withPicture(waitScene("wait for the room list", "RoomScene", 20)),
        withPicture(tapRoomCard("tap the card of the room of kind " + kind, o.kind, 20)),
        waitScene("wait for the server scene", "ServerScene", 20),
    };
    if (o.kind == kLandlordKind) {
        // The game's table comes over the server scene: whole hands, then out from its result.
        for (Step& step : landlordRoad()) road.push_back(std::move(step));
    } else if (o.kind == kMahjongKind) {
        // Two hands against the hall's bot, then out through the system panel.
        for (Step& step : mahjongTable()) road.push_back(std::move(step));
    } else {
        road.push_back(withPicture(waitShown("wait to be seated", node::kSeated, 30)));
        road.push_back(tap("leave through the back button", node::kBackButton, 10));
    }
    road.push_back(waitScene("wait for the room list again", "RoomScene", 20));
    road.push_back(tap("back to the mode screen", node::kRoomListBack, 10));
    road.push_back(withPicture(waitScene("wait for the mode scene again", "ModeScene", 20)));
    return road;
}

std::vector<Step> logoutRoad(const RoadOptions&) {
    return {
        tap("log out with the return button", node::kModeReturn, 10),
        withPicture(waitShown("wait for the logon panel after logging out", node::kLogonAccount, 20)),
    };
}

std::vector<Step> mainRoad(const RoadOptions& o) {
    std::vector<Step> road = logonRoad(o);
    for (auto& part : {hallRound(o), logoutRoad(o)}) road.insert(road.end(), part.begin(), part.end());
    return road;
}

}  // namespace autopilot
