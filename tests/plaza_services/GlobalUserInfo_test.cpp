/*
 * Checks three small stores of the plaza services: the user record, the sound and theme units, and
 * the device and game facts with their digest helper. The user record and the units are exercised
 * on local objects, next to a check of the process-wide one. Most cases first put values in that
 * differ from the expected result, then call the method, so that a call which does nothing would
 * show.
 */
#include "plaza_services/GlobalUserInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plaza_services/DF.h"
#include "plaza_services/GlobalUnits.h"

namespace {

TEST(GlobalUserInfoTest, TheLibraryInstanceIsTheGlobalOne) {
    CGlobalUserInfo* global = CGlobalUserInfo::GetInstance();
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(global, CGlobalUserInfo::m_pGlobalUserInfo);
    {
        CGlobalUserInfo another;  // a later instance never takes over, nor clears on its way out
        EXPECT_EQ(global, CGlobalUserInfo::m_pGlobalUserInfo);
    }
    EXPECT_EQ(global, CGlobalUserInfo::m_pGlobalUserInfo);
}

TEST(GlobalUserInfoTest, ResetClearsTheRecordButKeepsBothScores) {
    CGlobalUserInfo info;
    tagGlobalUserData* data = info.GetGlobalUserData();
    // Each byte is made non-zero first, so a byte that the reset misses is counted below. The
    // scores are set after this fill, or it would overwrite them.
    std::memset(data, 0x5A, sizeof(*data));
    data->lUserScore = -12345678901LL;
    data->lUserInsure = 98765432109LL;

    info.ResetUserInfoData();

    // The unary plus makes a copy of the value. The record is packed, and a packed field cannot be
    // bound to the reference that EXPECT_EQ takes.
    EXPECT_EQ(0u, +data->dwUserID);
    EXPECT_STREQ("", data->szAccounts);
    EXPECT_STREQ("", data->szPassword);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    const size_t cleared = offsetof(tagGlobalUserData, lUserScore);
    size_t nonZero = 0;
    for (size_t i = 0; i < cleared; ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(0u, nonZero);
    EXPECT_EQ(-12345678901LL, +data->lUserScore);
    EXPECT_EQ(98765432109LL, +data->lUserInsure);
}

TEST(GlobalUserInfoTest, RecordLayoutFollowsTheFieldTable) {
    EXPECT_EQ(12u, offsetof(tagGlobalUserData, szAccounts));
    EXPECT_EQ(76u, offsetof(tagGlobalUserData, szPassword));
    EXPECT_EQ(109u, offsetof(tagGlobalUserData, cbGender));
    // An odd offset for a word field shows that no padding is allowed; with default alignment the
    // later offsets would move.
    EXPECT_EQ(143u, offsetof(tagGlobalUserData, wFaceID));
    EXPECT_EQ(149u, offsetof(tagGlobalUserData, CustomFaceInfo));
    EXPECT_EQ(9369u, offsetof(tagGlobalUserData, szUserNote));
}

TEST(GlobalUnitsTest, DefaultsAreSoundOnAndBlue) {
    CGlobalUnits units;
    EXPECT_TRUE(units.m_bIsPlaySound);
    EXPECT_EQ(4100u, units.m_dwThemeCode);
    // Both values leave their defaults here, so DefaultParameter below has something to restore.
    units.m_bIsPlaySound = false;
    units.m_dwThemeCode = THEME_RED;
    EXPECT_TRUE(units.InitGlobalUnits());
    EXPECT_TRUE(units.UnInitGlobalUnits());
    EXPECT_FALSE(units.m_bIsPlaySound);  // nothing is loaded or saved
    units.DefaultParameter();
    EXPECT_TRUE(units.m_bIsPlaySound);
    EXPECT_EQ(THEME_BLUE, units.m_dwThemeCode);
    EXPECT_EQ(4100u, gGlobalUnits.m_dwThemeCode);
}

TEST(DFTest, DigestTextsAreLowerCaseHexAndShared) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.digest, DF::MD5Encrypt(c.text)) << c.text;

    // Both calls return the same buffer, so the second digest replaces the text behind the first
    // pointer. A caller that needs a digest later must copy it.
    const char* first = DF::MD5Encrypt("abc");
    const char* second = DF::MD5Encrypt("");
    EXPECT_EQ(first, second);
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", first);
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", DF::MD5Encrypt(nullptr));
}

TEST(DFTest, FactsAreEmptyUntilInitAndTheNameIsCut) {
    DF facts;
    EXPECT_EQ(0, DF::GetDeviceType());
    EXPECT_EQ(0x06060003u, DF::GetPlazaVersion());
    EXPECT_EQ(0x06060003u, DF::GetFrameVersion());
    EXPECT_STREQ("", DF::GetMachineID());
    EXPECT_STREQ("", DF::GetMobilePhone());
    EXPECT_EQ(0, facts.GetGameKindID());
    EXPECT_EQ(0u, facts.GetGamePlayer());

    facts.init(2005, 2, 7, "0123456789012345678901234567890123456789", 9);
    EXPECT_EQ(2005, facts.GetGameKindID());
    EXPECT_EQ(2005, facts.GetPlazzKindID());
    EXPECT_EQ(2u, facts.GetGamePlayer());
    EXPECT_EQ(7u, facts.GetGameVersion());
    EXPECT_EQ(9, facts.GetPlatformID());
    char name[40];
    // The fill leaves no stray zero byte, so the comparison also proves that GetGameName writes a
    // terminator after the 31 kept characters.
    std::memset(name, 'x', sizeof(name));
    facts.GetGameName(name);
    EXPECT_EQ(std::string("0123456789012345678901234567890"), name);
    EXPECT_EQ(DF::shared(), DF::shared());
}

}  // namespace
