/*
 * Checks the lookups of StringData and StaticData against the project's own resources, on the
 * engine that ToolboxTest boots. One key list drives a pass over the default Chinese table and
 * another over the English one, and the other language tests look at which table answers when a
 * translation is partial, absent or refused. A test picks its language before it asks shared() for
 * text. The fixture clears the language and purges both singletons after each test, so no test
 * inherits a table from the one before.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolboxFixture.h"
#include "engine/services/FileUtils.h"
#include "game_base/StaticData.h"
#include "game_base/StringData.h"

namespace plaza::test {
namespace {

// Every key the screens and the tables look up.
const std::vector<std::string> kKeys = {
    "back_to_login", "back_to_login_content", "back_to_room_content", "bank_cash_gold", "bank_cash_success",
    "bank_save_success", "error_less_bank", "error_less_me", "error_no_password", "error_num", "exchange_info",
    "exit_game", "exit_game_content", "gr_exit_room", "gr_request_failure", "gr_update_notify", "gr_user_invite",
    "gr_user_invite_failed", "login_failed", "logon_account_null", "logon_account_placeholder",
    "logon_password_null", "logon_password_placeholder", "msg_all_in", "msg_blind_big", "msg_blind_small",
    "msg_call", "msg_check", "msg_coin_no_enough2", "msg_dealer", "msg_discard", "msg_raise", "no_entry_room",
    "none_quick_mode_room", "none_rate_mode_room", "none_room_list", "payment_disable", "payment_pay_finish",
    "payment_paying", "payment_product_none", "register_account_placeholder", "register_err_account_len",
    "register_err_password_len", "register_err_qq", "register_err_text_input", "register_password_placeholder",
    "register_qq_placeholder", "register_success", "strengten_result_gold_nenough", "system_tips_title",
    "tip_discard", "tip_showhand", "update_notify_title"};

// UTF-8 of the CJK block U+4E00..U+9FFF starts with a byte from 0xE4 to 0xE9.
bool hasChinese(const std::string& text) {
    // The bytes are read as unsigned char because plain char may be signed: 0xE4 would then be -28
    // and never fall in the range. For example 系 is E7 B3 BB and matches on its first byte.
    // Continuation bytes end at 0xBF, so they can't match by accident.
    for (unsigned char c : text)
        if (c >= 0xE4 && c <= 0xE9) return true;
    return false;
}

// An empty string passes, so a caller that needs a real text has to test for emptiness as well.
bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

using StringTablesTest = ToolboxTest;

TEST_F(StringTablesTest, EveryKeyHasAChineseText) {
    for (const std::string& key : kKeys) {
        // The trace puts the key into a failure message. The expectations don't stop the loop, so
        // one run reports every key that lacks its text.
        SCOPED_TRACE(key);
        EXPECT_TRUE(hasChinese(StringData::shared()->stringFromKey(key)));
    }
    EXPECT_EQ(StringData::shared()->stringFromKey("system_tips_title"), "系统提示");
    // An unknown key gives an empty string, not the key itself.
    EXPECT_EQ(StringData::shared()->stringFromKey("no_such_key"), "");
}

TEST_F(StringTablesTest, EnglishTableTranslatesEveryKey) {
    StringData::setLanguage("en");
    for (const std::string& key : kKeys) {
        SCOPED_TRACE(key);
        const std::string text = StringData::shared()->stringFromKey(key);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(isAscii(text));
    }
    EXPECT_EQ(StringData::shared()->stringFromKey("system_tips_title"), "Notice");
}

TEST_F(StringTablesTest, KeyMissingFromTheChosenLanguageKeepsTheChineseText) {
    // The virtual file has to be in place before the table for "xx" is loaded. It covers three
    // situations: msg_call has a text, msg_check is absent, and msg_raise is present with an
    // integer where a string is needed.
    plat::FileUtils::getInstance()->addVirtualFile(
        "strings_xx.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>msg_call</key><string>Call</string><key>msg_raise</key><integer>3</integer>"
        "</dict></plist>");
    StringData::setLanguage("xx");
    StringData* strings = StringData::shared();
    EXPECT_EQ(strings->stringFromKey("msg_call"), "Call");
    EXPECT_EQ(strings->stringFromKey("msg_check"), "让牌");
    EXPECT_EQ(strings->stringFromKey("msg_raise"), "加注");  // not a text: the Chinese one stays
}

// Choosing a language without a table is no error: lookups go on answering from the Chinese table.
TEST_F(StringTablesTest, MissingLanguageTableLeavesTheChineseTable) {
    StringData::setLanguage("fr");
    EXPECT_EQ(StringData::shared()->stringFromKey("msg_call"), "跟注");
}

TEST_F(StringTablesTest, LanguageCodesThatCouldNameOtherFilesAreRefused) {
    // Starting from "en" makes a refusal visible: the language must stay "en", neither taking the
    // new code nor falling back to empty.
    StringData::setLanguage("en");
    // The codes hold a slash, a dot or a space, except "abcdefghi", which has letters only and is
    // refused with its nine characters.
    for (const char* code : {"../en", "en/x", "en.plist", "abcdefghi", "e n"}) {
        StringData::setLanguage(code);
        EXPECT_EQ(StringData::language(), "en") << code;
    }
}

TEST_F(StringTablesTest, StaticDataGivesEveryTypedValue) {
    StaticData* data = StaticData::shared();
    EXPECT_EQ(data->sizeFromKey("hall_design_size"), plat::Size(1440, 900));
    EXPECT_EQ(data->sizeFromKey("game_design_size"), plat::Size(960, 640));
    EXPECT_EQ(data->pointFromKey("hall_window_centre"), plat::Vec2(720, 450));
    EXPECT_EQ(data->rectFromKey("game_table_rect"), plat::Rect(0, 0, 960, 640));
    EXPECT_EQ(data->intFromKey("jetton_batch_capacity"), 29);
    // 0.4 has no exact binary form, so this one is compared with the tolerance for floats.
    EXPECT_FLOAT_EQ(data->floatFromKey("jetton_move_seconds"), 0.4f);
    EXPECT_EQ(data->stringFromKey("jetton_batch_texture"), "vm_public/pub_game.pvr.ccz");
    EXPECT_EQ(data->colorFromKey("mask_layer_color"), 0u);
    EXPECT_EQ(data->colorFromKey("chip_text_color"), 0xffcc00u);
    EXPECT_TRUE(data->booleanFromKey("sound_on_by_default"));
    // An assert, because the next line reads index 3 and would run past the end of a shorter
    // array.
    ASSERT_EQ(data->arrayFromKey("table_theme_codes").size(), 4u);
    EXPECT_EQ(data->arrayFromKey("table_theme_codes")[3].asInt(), 4100);
    // Missing keys give the empty values.
    EXPECT_EQ(data->intFromKey("none"), 0);
    EXPECT_FALSE(data->booleanFromKey("none"));
    EXPECT_TRUE(data->arrayFromKey("none").empty());
}

}  // namespace
}  // namespace plaza::test
