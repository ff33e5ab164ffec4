#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"

namespace plat::uitest {
namespace {

using LabelTest = UiFixture;

TEST_F(LabelTest, TextLabelSizesFollowTheFixedMetrics) {
    struct Case {
        const char* text;
        float fontSize;
        Size dimensions;
        Size expected;
    };
    const std::vector<Case> cases = {
        {"", 20, {}, {0, 24}},
        {"abcd", 20, {}, {40, 24}},
        {"12.45", 30, {}, {75, 36}},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", 20, {}, {40, 24}},       // two CJK points
        {"a\xE4\xBD\xA0", 10, {}, {15, 12}},                  // mixed
        {"ab\nabcdef\nabc", 10, {}, {30, 36}},                // widest line, three lines
        {"line\n", 10, {}, {20, 24}},                         // a trailing newline is a line
        {"\xFF\xFE", 10, {}, {20, 12}},                       // invalid bytes count as wide points
        {"abcd", 20, {220, 40}, {220, 40}},                   // dimensions win
        {"abcd", 20, {220, 0}, {220, 24}},                    // a zero height is measured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelTTF* label = LabelTTF::create(c.text, "Arial", c.fontSize, c.dimensions, TextHAlignment::Left,
                                           TextVAlignment::Center);
        EXPECT_FLOAT_EQ(label->getContentSize().width, c.expected.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, c.expected.height);
    }
}

TEST_F(LabelTest, TextLabelsKeepTheirSettingsAndResizeWithTheirText) {
    LabelTTF* label = LabelTTF::create("abc", "", 20, Size(), TextHAlignment::Right, TextVAlignment::Bottom);
    EXPECT_EQ(label->fontName(), "");
    EXPECT_EQ(label->horizontalAlignment(), TextHAlignment::Right);
    EXPECT_EQ(label->verticalAlignment(), TextVAlignment::Bottom);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    label->setString("abcdef");
    EXPECT_EQ(label->getString(), "abcdef");
    EXPECT_EQ(label->getContentSize(), Size(60, 24));
    label->setFontSize(10);
    EXPECT_EQ(label->getContentSize(), Size(30, 12));
    label->setDimensions(Size(500, 80));
    EXPECT_EQ(label->getContentSize(), Size(500, 80));
    label->setString("x");
    EXPECT_EQ(label->getContentSize(), Size(500, 80));
    label->setDimensions(Size());
    EXPECT_EQ(label->getContentSize(), Size(5, 12));
    label->setFontFillColor(Color3B(255, 0, 0));
    EXPECT_EQ(label->getColor(), Color3B(255, 0, 0));
}

TEST_F(LabelTest, NumberLabelsAreGlyphWidthPerCharacterAndLogUnknownCharacters) {
    // 10 glyphs of 30 x 34 from '0'.
    TextureCache::getInstance()->registerVirtual("vm_altas_font/match_info_num.png", 300, 34);
    LogCapture capture;
    LabelAtlas* label = LabelAtlas::create("123", "vm_altas_font/match_info_num.png", 30, 34, '0');
    EXPECT_EQ(label->glyphCount(), 10);
    EXPECT_EQ(label->getContentSize(), Size(90, 34));
    EXPECT_TRUE(capture.lines().empty());

    label->setString("98765");
    EXPECT_EQ(label->getString(), "98765");
    EXPECT_EQ(label->getContentSize(), Size(150, 34));

    label->setString("1:5");  // ':' is the glyph after '9', which this image lacks
    EXPECT_EQ(capture.count("no glyph"), 1u);
    EXPECT_EQ(label->getContentSize(), Size(90, 34));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 34));

    // Glyphs from '/' (sign first): 12 glyphs cover '/' .. ':'.
    TextureCache::getInstance()->registerVirtual("vm_altas_font/ttf_playerWinScore.png", 204, 25);
    LabelAtlas* score = LabelAtlas::create("/12:5", "vm_altas_font/ttf_playerWinScore.png", 17, 25, '/');
    EXPECT_EQ(score->getContentSize(), Size(85, 25));
    EXPECT_TRUE(score->hasGlyph(':'));
    EXPECT_FALSE(score->hasGlyph('.'));
    EXPECT_EQ(capture.count("no glyph"), 1u);

    LabelAtlas* noImage = LabelAtlas::create("42", "vm_altas_font/none.png", 15, 15, '+');
    EXPECT_EQ(noImage->getContentSize(), Size(30, 15));
    EXPECT_TRUE(capture.contains("vm_altas_font/none.png"));
}

}  // namespace
}  // namespace plat::uitest
