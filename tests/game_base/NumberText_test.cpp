/*
 * Checks how amounts become texts for picture number fonts, in which ':' takes the place of the
 * decimal point and '/' that of the sign, and how the labels for such fonts divide their image.
 * The number of decimals is a setting of the shared CParameterGlobal object, so the amount tests
 * set it before they convert.
 */
#include "game_base/NumberText.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ToolboxFixture.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelAtlas.h"

namespace plaza::test {
namespace {

using NumberTextTest = ToolboxTest;

TEST_F(NumberTextTest, AmountsBecomeGlyphTextsOfTheNumberFonts) {
    struct Case {
        unsigned char radix;
        long amount;
        std::string dot;
        std::string sign;
    };
    // With a radix of 2 the last two digits go behind the point: 12345 becomes 123:45, and -5 is
    // filled up with zeros to 0:05. The sign glyph leads positive and negative amounts alike, so
    // 1250 and -1250 give the same signed text.
    const Case cases[] = {
        {0, 1250, "1250", "/1250"},
        {0, -1250, "-1250", "/1250"},  // the sign glyph stands for the '-'
        {0, 0, "0", "/0"},
        {2, 12345, "123:45", "/123:45"},
        {2, -5, "-0:05", "/0:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        CParameterGlobal::shared()->SetRadixPoint(c.radix);
        EXPECT_EQ(pfL2CAndChangeDot(c.amount), c.dot);
        EXPECT_EQ(pfL2CAndChangeDotSign(c.amount), c.sign);
        // Mode 1 must agree with the plain conversion and mode 2 with the signed one.
        EXPECT_EQ(pfTtfToAtlas(c.amount, 1), c.dot);
        EXPECT_EQ(pfTtfToAtlas(c.amount, 2), c.sign);
    }
    CParameterGlobal::shared()->SetRadixPoint(2);
    // Mode 0 keeps the ordinary point, and a mode outside 0 to 2 gives an empty text.
    EXPECT_EQ(pfTtfToAtlas(12345L, 0), "123.45");
    EXPECT_EQ(pfTtfToAtlas(12345L, 3), "");
}

TEST_F(NumberTextTest, LongAmountsStayWithinTwentyCharacters) {
    CParameterGlobal::shared()->SetRadixPoint(0);
    // This number has 19 digits, so a sign in front brings it to exactly the 20 characters
    // allowed.
    const long big = 9000000000000000000L;
    EXPECT_LE(pfL2CAndChangeDot(big).size(), 20u);
    EXPECT_LE(pfL2CAndChangeDotSign(-big).size(), 20u);
    EXPECT_EQ(pfL2CAndChangeDotSign(-big)[0], '/');
}

TEST_F(NumberTextTest, TextFormsReplaceDotsOnlyWhereAsked) {
    char text[] = "1.5.0";
    // This form changes the text in place, so it needs a writable array; the string forms below
    // return their result.
    pfTtfToAtlas(text);
    EXPECT_STREQ(text, "1:5:0");
    pfTtfToAtlas(static_cast<char*>(nullptr));  // nothing to do, no crash
    EXPECT_EQ(pfTtfToAtlas(std::string("2.5"), 1), "2:5");
    EXPECT_EQ(pfTtfToAtlas(std::string("2.5"), 0), "2.5");
}

TEST_F(NumberTextTest, NumberLabelsShareTheImageWidthAmongTheirGlyphs) {
    plat::TextureCache::getInstance()->registerVirtual("digits.png", 240, 30);
    struct Case {
        int type;
        int glyphWidth;
        unsigned first;
    };
    // The width of 240 is shared among 10, 11 or 12 glyphs: 24, then 21 (240 / 11 rounded down),
    // then 20.
    for (const Case& c : {Case{0, 24, '0'}, Case{1, 21, '0'}, Case{2, 20, '/'}}) {
        SCOPED_TRACE(c.type);
        plat::LabelAtlas* label = pfCreateLabelAtlas("digits.png", c.type);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "");
        label->setString("12");
        EXPECT_FLOAT_EQ(label->getContentSize().width, 2.0f * c.glyphWidth);
        EXPECT_FLOAT_EQ(label->getContentSize().height, 30);
    }
    EXPECT_EQ(pfCreateLabelAtlas("digits.png", 3), nullptr);
}

TEST(NumberChecks, DigitsSexAndShortTexts) {
    EXPECT_TRUE(pfCheckNum("12345", 5));
    // Only the first 3 characters are checked, so the letters behind them do not matter.
    EXPECT_TRUE(pfCheckNum("123ab", 3));
    EXPECT_FALSE(pfCheckNum("12a45", 5));
    EXPECT_FALSE(pfCheckNum("12", 5));  // the terminator is not a digit
    EXPECT_TRUE(pfCheckNum("", 0));     // an empty text passes
    EXPECT_FALSE(pfCheckNum(nullptr, 1));
    EXPECT_EQ(pfDefineSex(1), 1);
    EXPECT_EQ(pfDefineSex(2), 2);
    // In these samples even numbers, zero included, give 2 and odd ones, negative included, give
    // 1.
    EXPECT_EQ(pfDefineSex(0), 2);
    EXPECT_EQ(pfDefineSex(-3), 1);
}

}  // namespace
}  // namespace plaza::test
