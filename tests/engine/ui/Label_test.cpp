/*
 * Checks the sizes that text labels and image number labels report, at creation and after each
 * change of text, font size or dimensions. Text sizes depend on the font, so they are compared
 * with one measured line of "abcd" or held between bounds. Number labels have fixed cells, so
 * their sizes are exact products of cell width and character count. Problems with number labels
 * show up as log lines, which a LogCapture collects.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"

namespace plat::uitest {
namespace {

using LabelTest = UiFixture;

// Dimensions of zero, the default, leave that side to be measured from the text.
Size sizeOf(const std::string& text, float fontSize, const Size& dimensions = Size()) {
    return LabelTTF::create(text, "Arial", fontSize, dimensions, TextHAlignment::Left, TextVAlignment::Center)
        ->getContentSize();
}

// Sizes are the text as the font lays it out; these pin the relations layout code relies on.
TEST_F(LabelTest, TextLabelSizesAreTheTextAsLaidOut) {
    // The yardstick for the checks below, which expect multiples or fractions of this width and
    // height.
    const Size line = sizeOf("abcd", 20);
    EXPECT_GT(line.width, 30);
    EXPECT_LT(line.width, 60);
    EXPECT_GT(line.height, 20);  // a line is taller than the font size (ascent + descent)
    EXPECT_LT(line.height, 32);

    EXPECT_EQ(sizeOf("", 20), Size(0, line.height)) << "an empty text is one empty line";
    EXPECT_NEAR(sizeOf("abcdabcd", 20).width, 2 * line.width, 1) << "widths add up";
    EXPECT_NEAR(sizeOf("abcd", 10).width, line.width / 2, 1) << "sizes scale with the font";
    // The six bytes are two characters of three bytes each in UTF-8, so 2 x 20 = 40.
    EXPECT_NEAR(sizeOf("\xE4\xBD\xA0\xE5\xA5\xBD", 20).width, 40, 1) << "a CJK point is one em wide";

    const Size three = sizeOf("ab\nabcdabcd\nabc", 20);
    EXPECT_NEAR(three.width, 2 * line.width, 1) << "the widest line";
    EXPECT_NEAR(three.height, 3 * line.height, 2);
    EXPECT_NEAR(sizeOf("abcd\n", 20).height, 2 * line.height, 2) << "a trailing newline is a line";
    // Neither byte can occur in valid UTF-8; the label must still show something and not come out
    // empty.
    EXPECT_GT(sizeOf("\xFF\xFE", 20).width, 0) << "invalid bytes show as replacement characters";

    EXPECT_EQ(sizeOf("abcd", 20, Size(220, 40)), Size(220, 40)) << "dimensions win";
    EXPECT_EQ(sizeOf("abcd", 20, Size(220, 0)), Size(220, line.height)) << "a zero height is measured";
    // Each word is between 30 and 60 wide, so two never fit into 60. Four words make four lines,
    // more than the three asked for.
    EXPECT_GT(sizeOf("abcd abcd abcd abcd", 20, Size(60, 0)).height, 3 * line.height)
        << "a dimension width wraps the text";
}

TEST_F(LabelTest, TextLabelsKeepTheirSettingsAndResizeWithTheirText) {
    LabelTTF* label = LabelTTF::create("abc", "", 20, Size(), TextHAlignment::Right, TextVAlignment::Bottom);
    EXPECT_EQ(label->fontName(), "");
    EXPECT_EQ(label->horizontalAlignment(), TextHAlignment::Right);
    EXPECT_EQ(label->verticalAlignment(), TextVAlignment::Bottom);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Size three = label->getContentSize();
    label->setString("abcabc");
    EXPECT_EQ(label->getString(), "abcabc");
    EXPECT_NEAR(label->getContentSize().width, 2 * three.width, 1);
    label->setFontSize(10);
    EXPECT_NEAR(label->getContentSize().width, three.width, 1);
    label->setDimensions(Size(500, 80));
    EXPECT_EQ(label->getContentSize(), Size(500, 80));
    // With both dimensions fixed a new text no longer changes the size; setting them back to zero
    // makes the label measure again.
    label->setString("x");
    EXPECT_EQ(label->getContentSize(), Size(500, 80));
    label->setDimensions(Size());
    // The font size is 10 by now, so half of the old width is "abc" at this size, and a lone "x"
    // is narrower.
    EXPECT_LT(label->getContentSize().width, three.width / 2);
    label->setFontFillColor(Color3B(255, 0, 0));
    EXPECT_EQ(label->getColor(), Color3B(255, 0, 0));
}

TEST_F(LabelTest, NumberLabelsAreGlyphWidthPerCharacterAndLogUnknownCharacters) {
    // 10 glyphs of 30 x 34 from '0'.
    TextureCache::getInstance()->registerVirtual("vm_altas_font/match_info_num.png", 300, 34);
    LogCapture capture;
    LabelAtlas* label = LabelAtlas::create("123", "vm_altas_font/match_info_num.png", 30, 34, '0');
    // The count comes from the image: 300 / 30 = 10 cells, for '0' to '9'.
    EXPECT_EQ(label->glyphCount(), 10);
    EXPECT_EQ(label->getContentSize(), Size(90, 34));
    EXPECT_TRUE(capture.lines().empty());

    label->setString("98765");
    EXPECT_EQ(label->getString(), "98765");
    EXPECT_EQ(label->getContentSize(), Size(150, 34));

    label->setString("1:5");  // ':' is the glyph after '9', which this image lacks
    EXPECT_EQ(capture.count("no glyph"), 1u);
    // The unknown character still takes up its cell: 3 x 30 = 90.
    EXPECT_EQ(label->getContentSize(), Size(90, 34));
    label->setString("");
    // No characters means no width, but the height of a glyph stays.
    EXPECT_EQ(label->getContentSize(), Size(0, 34));

    // Glyphs from '/' (sign first): 12 glyphs cover '/' .. ':'.
    TextureCache::getInstance()->registerVirtual("vm_altas_font/ttf_playerWinScore.png", 204, 25);
    LabelAtlas* score = LabelAtlas::create("/12:5", "vm_altas_font/ttf_playerWinScore.png", 17, 25, '/');
    // Five characters of 17 make 85. The image has 204 / 17 = 12 cells, so ':' is the last one,
    // while '.' comes just before the first.
    EXPECT_EQ(score->getContentSize(), Size(85, 25));
    EXPECT_TRUE(score->hasGlyph(':'));
    EXPECT_FALSE(score->hasGlyph('.'));
    EXPECT_EQ(capture.count("no glyph"), 1u);

    LabelAtlas* noImage = LabelAtlas::create("42", "vm_altas_font/none.png", 15, 15, '+');
    // Without an image the size still follows from the cell size passed in: 2 x 15 = 30.
    EXPECT_EQ(noImage->getContentSize(), Size(30, 15));
    EXPECT_TRUE(capture.contains("vm_altas_font/none.png"));
}

}  // namespace
}  // namespace plat::uitest
