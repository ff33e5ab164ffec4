// One 1440 x 900 scene of every widget on the generated art, drawn to
// <build>/pictures/widget-gallery.png for a person to look at, and checked at the points that
// show the rules: nine-slice corners, clipped scroll content, CJK text, password dots.
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixture.h"  // pixel, near, Rgba
#include "engine/core/Layer.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TableView.h"

namespace plat::rendertest {
namespace {

// Builds one scene of widgets through the engine's own calls, lets the stage run a frame, and
// judges the drawn picture by single pixels and pixel counts. The fixture rebuilds the scene for
// each test and keeps pointers to the widgets; a test draws the running scene afresh and asks
// those widgets for their world boxes to know where to sample. Expected colours and sizes come
// from the same constants and builders that made the scene, so moving or recolouring a widget can
// change what a test measures. Coordinates count upwards from the bottom left, for the widgets and
// for the sampled pixels.
const Color4B kBackdrop(40, 44, 60, 255);
// The inner part starts at 24, 24, and its 82 x 8 leaves 130 - 24 - 82 = 24 and 56 - 24 - 8 = 24
// on the far sides, so the four caps are equal. The corner test samples up to 18 pixels in and
// depends on that.
const Rect kOkInsets(24, 24, 82, 8);  // of the 130 x 56 "btn_pub_ok_1.png": 24-pixel caps
// Each size exceeds 48 in both directions, so two 24-pixel caps fit with a stretched part between
// them. The tallest, 150, placed at y 730 ends at 880, inside the 900 of the window.
const std::vector<Size> kPanelSizes = {{200, 70}, {300, 110}, {440, 150}};
const char* const kSecret = "secret88";

// Rows of Chinese text (a room list).
class RoomRows : public TableViewDataSource {
public:
    // Twenty rows of 50 make 1000 of content for a view 300 high, so the table must scroll and can
    // have rows cut at both edges.
    Size cellSize(TableView*) override { return Size(400, 50); }
    TableViewCell* cellAtIndex(TableView* table, unsigned idx) override {
        // A cell that left the view may be handed out again, so the label is made once per cell
        // and the text is set on every call. Setting the text just at creation would leave a
        // reused cell showing its former row.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            LabelTTF* label = LabelTTF::create("", "", 26);
            // Anchored at half its height and placed at 25, half of the 50-pixel row, the label is
            // centred vertically whatever height the font gives it.
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(16, 25);
            label->setColor(Color3B(255, 230, 140));
            cell->addChild(label, 0, 1);
        }
        // Tag 1 is the one given to the label when the cell was made; the table test finds the
        // label by it too, so the two must change together. The index starts at 0 and the text at
        // 1: index 1 reads as room 2.
        static_cast<LabelTTF*>(cell->getChildByTag(1))
            ->setString("\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB\xE6\x88\xBF\xE9\x97\xB4 " + std::to_string(idx + 1));  // 斗地主房间
        return cell;
    }
    unsigned numberOfCells(TableView*) override { return 20; }
};

class WidgetGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<test::Stage>(test::Stage::boot(options));
        // A sheet that fails to load ends SetUp here, with no scene made. GoogleTest then skips
        // the test body but still calls TearDown.
        for (const char* plist : {"vm_public/pub_plaza.plist", "vm_public/pub_game.plist", "vm_plaza/plist/setting.plist",
                                  "vm_plaza/plist/logonscene.plist"})
            ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist)) << plist;
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
        build();
        m_stage->frame();
    }
    // The stage goes here, before the fixture's members are destroyed. Left to the destructor it
    // would outlive m_rows, which is declared later and so destroyed earlier, while the table was
    // given a pointer to it.
    void TearDown() override { m_stage.reset(); }

    void build() {
        // Added first, so that the widgets lie over it. The scroll test compares the bare places
        // with this colour exactly.
        m_scene->addChild(LayerColor::create(kBackdrop));
        buildPanels();
        buildButtons();
        buildEditBoxes();
        buildScrollers();
        buildOthers();
    }

    // The frame drawn as it is, then three nine-slice panels of it.
    void buildPanels() {
        m_reference = Sprite::createWithSpriteFrameName("btn_pub_ok_1.png");
        // Both the reference and the panels are anchored at their lower left corner and stand on
        // whole coordinates, so an offset from a corner means the same pixel of the art in each.
        m_reference->setAnchorPoint(Vec2(0, 0));
        m_reference->setPosition(20, 730);
        m_scene->addChild(m_reference);
        // The panels start at 240, 240 + 200 + 20 = 460 and 460 + 300 + 20 = 780, and the last
        // ends at 1220. The reference ends at 150, so none overlap.
        float x = 240;
        for (const Size& size : kPanelSizes) {
            Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName("btn_pub_ok_1.png", kOkInsets);
            panel->setPreferredSize(size);
            panel->setAnchorPoint(Vec2(0, 0));
            panel->setPosition(x, 730);
            m_scene->addChild(panel);
            m_panels.push_back(panel);
            x += size.width + 20;
        }
    }

    // The four looks of one button: normal, highlighted, disabled, selected.
    void buildButtons() {
        const char* const titles[] = {"\xE7\x99\xBB\xE5\xBD\x95", "\xE6\x8C\x89\xE4\xB8\x8B",  // 登录 按下
                                      "\xE7\xA6\x81\xE7\x94\xA8", "\xE9\x80\x89\xE4\xB8\xAD"};  // 禁用 选中
        // A plain panel tinted per state, so that the titles read.
        auto panel = [](const Color3B& tint) {
            // Each call makes a new sprite, because a button takes four backgrounds, one at
            // creation and three for its states, and a node can't stand in several places at once.
            Scale9Sprite* background = Scale9Sprite::createWithSpriteFrameName("tip_window.png", Rect(20, 20, 380, 90));
            background->setColor(tint);
            return background;
        };
        for (int look = 0; look < 4; ++look) {
            ControlButton* button =
                ControlButton::create(LabelTTF::create(titles[look], "", 32), panel(Color3B(255, 255, 255)));
            button->setBackgroundForState(panel(Color3B(140, 160, 255)), ControlState::Highlighted);
            button->setBackgroundForState(panel(Color3B(90, 90, 90)), ControlState::Disabled);
            button->setBackgroundForState(panel(Color3B(255, 190, 80)), ControlState::Selected);
            button->setTitleColorForState(Color3B(140, 140, 140), ControlState::Disabled);
            button->setPreferredSize(Size(300, 96));
            button->setZoomOnTouchDown(false);  // as the screens use it
            // The step of 330 is the width of 300 plus a gap of 30, so the buttons never overlap
            // and a sample taken in one belongs to that one.
            button->setPosition(170 + look * 330, 620);
            m_scene->addChild(button);
            m_buttons.push_back(button);
            // All four buttons are configured alike and differ just in the state set here, after
            // the looks are in place. Look 0 is left normal, which gives m_buttons its order.
            if (look == 1) button->setHighlighted(true);
            if (look == 2) button->setEnabled(false);
            if (look == 3) button->setSelected(true);
        }
    }

    EditBox* addEditBox(float x, float y) {
        // The four boxes share size, background, font and colour, and differ in place and content.
        // The tests compare two boxes pixel by pixel, so a difference introduced here for one box
        // would be counted as text.
        auto* background = Scale9Sprite::createWithSpriteFrameName("tip_window.png", Rect(20, 20, 380, 90));
        EditBox* box = EditBox::create(Size(320, 64), background);
        box->setFont("", 28);
        box->setFontColor(Color3B(255, 255, 255));
        box->setPosition(x, y);
        m_scene->addChild(box);
        return box;
    }

    // Placeholder, typed text (the box keeps the focus: caret), a password and the same text plainly.
    void buildEditBoxes() {
        m_placeholderBox = addEditBox(180, 480);
        m_placeholderBox->setPlaceHolder("\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE5\xB8\x90\xE5\x8F\xB7");  // 请输入帐号
        m_typedBox = addEditBox(520, 480);
        m_plainBox = addEditBox(860, 480);
        // The same string goes into the plain box and the password box, so a difference between
        // their pictures comes from how the text is shown and not from what it is.
        m_plainBox->setText(kSecret);
        m_passwordBox = addEditBox(1200, 480);
        m_passwordBox->setInputFlag(EditBoxInputFlag::Password);
        m_passwordBox->setText(kSecret);
        // The literal is split because a hex escape takes all hex digits that follow: unsplit,
        // \xB6abc would be read as one escape. A failed assertion leaves just this function; build
        // goes on, but the fatal failure still keeps the test body from running.
        ASSERT_TRUE(m_stage->type(m_typedBox, "\xE7\x8E\xA9\xE5\xAE\xB6" "abc"));  // 玩家abc
    }

    // A scroll view of a long column of stripes and labels; a table of room rows.
    void buildScrollers() {
        Node* column = Node::create();
        for (int i = 0; i < 16; ++i) {
            // Even bars have blue 220 and odd bars red 220, so a pixel of either stripe has red or
            // blue above 200. The scroll test recognises content by that.
            const Color4B stripe = i % 2 ? Color4B(220, 40, 40, 255) : Color4B(40, 160, 220, 255);
            LayerColor* bar = LayerColor::create(stripe, 400, 50);
            bar->setPosition(0, i * 50);
            column->addChild(bar);
            LabelTTF* label = LabelTTF::create("\xE7\xAC\xAC " + std::to_string(i + 1) + " \xE8\xA1\x8C", "", 24);  // 第 n 行
            label->setPosition(200, i * 50 + 25);
            column->addChild(label);
        }
        m_scroll = ScrollView::create(Size(400, 300), column);
        m_scroll->setDirection(ScrollViewDirection::Vertical);
        // Sixteen bars of 50 make the 800. The height is stated here and not taken from the
        // column, so a change in the number of bars needs a change here.
        m_scroll->setContentSize(Size(400, 800));
        // The view then shows content from 275 to 575: the upper half of bar 5 (250 to 300) at the
        // bottom edge and the lower half of bar 11 (550 to 600) at the top.
        m_scroll->setContentOffset(Vec2(0, -275));  // half rows cut at both edges
        m_scroll->setPosition(20, 40);
        m_scene->addChild(m_scroll);

        m_table = TableView::create(&m_rows, Size(400, 300));
        m_table->setPosition(460, 40);
        m_table->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
        m_table->reloadData();
        // Moved 25 down from the top of the list, the 300-pixel view shows the lower half of row
        // 0, rows 1 to 5 whole and the upper half of row 6.
        m_table->setContentOffset(m_table->minContainerOffset() + Vec2(0, 25));  // the first row half hidden
        m_scene->addChild(m_table);
    }

    void buildOthers() {
        ControlSlider* slider = ControlSlider::create("slider_bg.png", "slider_volume.png", "btn_slider.png");
        slider->setValue(40);
        slider->setPosition(1100, 380);
        m_scene->addChild(slider);

        // The digits are cut from a strip of 30 x 34 cells whose first cell is '0', so '1' takes
        // the cell at index 1.
        m_number = LabelAtlas::create("1234567", "vm_altas_font/match_info_num.png", 30, 34, '0');
        m_number->setPosition(900, 300);
        m_scene->addChild(m_number);

        LabelTTF* start = LabelTTF::create("\xE5\xBC\x80\xE5\xA7\x8B\xE6\xB8\xB8\xE6\x88\x8F", "", 32);  // 开始游戏
        LabelTTF* quit = LabelTTF::create("\xE9\x80\x80\xE5\x87\xBA", "", 32);                            // 退出
        Menu* menu = Menu::create(MenuItemLabel::create(start), MenuItemLabel::create(quit), nullptr);
        menu->alignItemsVerticallyWithPadding(20);
        menu->setPosition(1150, 160);
        m_scene->addChild(menu);
    }

    // Pixels of the picture inside the node's world box that differ from the colour behind.
    static std::vector<Rgba> pixelsIn(const render::Picture& picture, const Rect& r) {
        // No pixel is filtered out: the whole box is returned row by row from its lowest y. Two
        // boxes of equal size therefore have matching offsets at equal indices, which the edit box
        // tests use; a 320 x 64 box gives 20480 entries.
        std::vector<Rgba> out;
        for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); ++y)
            for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); ++x) out.push_back(pixel(picture, x, y));
        return out;
    }

    std::unique_ptr<test::Stage> m_stage;
    // The node pointers from here on are borrowed from the scene and are not deleted by the
    // fixture. They must not be used once the stage is gone.
    Scene* m_scene = nullptr;
    Sprite* m_reference = nullptr;
    std::vector<Scale9Sprite*> m_panels;
    std::vector<ControlButton*> m_buttons;  // normal, highlighted, disabled, selected
    EditBox *m_placeholderBox = nullptr, *m_typedBox = nullptr, *m_plainBox = nullptr, *m_passwordBox = nullptr;
    ScrollView* m_scroll = nullptr;
    TableView* m_table = nullptr;
    RoomRows m_rows;
    LabelAtlas* m_number = nullptr;
};

TEST_F(WidgetGalleryTest, IsWrittenAsAPictureOfTheWindowSize) {
    const std::filesystem::path dir = PLAZA_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "widget-gallery.png").string();
    // The assertion comes before the size is read, because file_size throws when the file does not
    // exist.
    ASSERT_TRUE(m_stage->snapshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    // The width and height are taken from a second drawing of the scene, not read back from the
    // file.
    const render::Picture picture = render::renderRunningScene();
    EXPECT_EQ(picture.width, 1440);
    EXPECT_EQ(picture.height, 900);
}

TEST_F(WidgetGalleryTest, NineSliceCornersEqualTheFrameCornersAtEverySize) {
    const render::Picture picture = render::renderRunningScene();
    const Rect ref = m_reference->worldBoundingBox();
    // Points inside the 24-pixel caps, measured from each corner of the box.
    const std::vector<Vec2> fromCorner = {{10, 10}, {18, 6}, {6, 18}};
    for (Scale9Sprite* panel : m_panels) {
        const Rect box = panel->worldBoundingBox();
        for (const Vec2& d : fromCorner) {
            struct Corner {
                float x, y;  // 0 = from the left/bottom edge, 1 = from the right/top edge
            };
            for (const Corner c : {Corner{0, 0}, Corner{1, 0}, Corner{0, 1}, Corner{1, 1}}) {
                auto at = [&](const Rect& r) {
                    // On the far side the offset is mirrored, and the extra 1 makes the last pixel
                    // offset 0. For offset 10 in the 200-wide panel at 240 that is 240 + 200 - 1 -
                    // 10 = 429, compared with 20 + 130 - 1 - 10 = 139 in the reference.
                    const int x = int(c.x ? r.origin.x + r.size.width - 1 - d.x : r.origin.x + d.x);
                    const int y = int(c.y ? r.origin.y + r.size.height - 1 - d.y : r.origin.y + d.y);
                    return pixel(picture, x, y);
                };
                EXPECT_PRED3(near, at(box), at(ref), 2)
                    << "panel " << box.size.width << "x" << box.size.height << " corner " << c.x << "," << c.y
                    << " offset " << d.x << "," << d.y << ": " << at(box) << " vs " << at(ref);
            }
        }
    }
}

TEST_F(WidgetGalleryTest, TheFourButtonLooksDifferAndKeepOneSize) {
    const render::Picture picture = render::renderRunningScene();
    std::vector<Rgba> looks;
    for (ControlButton* button : m_buttons) {
        const Rect box = button->worldBoundingBox();
        EXPECT_EQ(box.size, Size(300, 96));
        // Forty pixels in at half height is past the 20-pixel cap and well left of the short
        // centred title, so the sample is the tinted background.
        looks.push_back(pixel(picture, int(box.origin.x + 40), int(box.origin.y + box.size.height / 2)));
    }
    // The inner loop starts after the outer index, so four looks give six pairs and none is
    // compared with itself.
    for (size_t a = 0; a < looks.size(); ++a)
        for (size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_FALSE(near(looks[a], looks[b], 10)) << a << " vs " << b << ": " << looks[a] << " " << looks[b];
}

TEST_F(WidgetGalleryTest, ScrollContentIsDrawnOnlyInsideTheView) {
    const render::Picture picture = render::renderRunningScene();
    const Rgba backdrop{kBackdrop.r, kBackdrop.g, kBackdrop.b, 255};
    // Both views have rows cut in half at their top and bottom edges, so a leak would show.
    for (ScrollView* scroller : {m_scroll, static_cast<ScrollView*>(m_table)}) {
        const Rect view = scroller->worldBoundingBox();
        ASSERT_EQ(view.size.height, 300);
        // Every seventh column is enough to catch a leaking row, as a bar spans the full width.
        // The strips below and above the views must stay free of other widgets, since a tolerance
        // of 0 accepts nothing but the backdrop.
        for (int x = int(view.origin.x); x < int(view.origin.x + view.size.width); x += 7) {
            for (int y = 0; y < int(view.origin.y); ++y)
                ASSERT_PRED3(near, pixel(picture, x, y), backdrop, 0) << x << "," << y;
            for (int y = int(view.origin.y + view.size.height); y < 440; ++y)  // up to the edit boxes
                ASSERT_PRED3(near, pixel(picture, x, y), backdrop, 0) << x << "," << y;
        }
    }
    int stripesInside = 0;
    const Rect view = m_scroll->worldBoundingBox();
    for (int x = int(view.origin.x); x < int(view.origin.x + view.size.width); x += 7) {
        // Two pixels above the lower edge is content height 277, in the red bar 5. A 400-pixel
        // view has 58 sampled columns, of which more than 50 must show a stripe; without this an
        // empty view would pass the checks above.
        const Rgba nearEdge = pixel(picture, x, int(view.origin.y + 2));
        stripesInside += nearEdge.r > 200 || nearEdge.b > 200;
    }
    EXPECT_GT(stripesInside, 50) << "the content reaches the edge inside";
}

TEST_F(WidgetGalleryTest, TableRowsShowTheirChineseText) {
    const render::Picture picture = render::renderRunningScene();
    // Row 1 is used because row 0 is half cut. With the view's top at 340 and the list moved by
    // 25, row 1 lies from 265 to 315, entirely inside.
    TableViewCell* second = m_table->cellAtIndex(1);
    ASSERT_NE(second, nullptr);
    auto* label = static_cast<LabelTTF*>(second->getChildByTag(1));
    const Rect box = label->worldBoundingBox();
    const Rect view = m_table->worldBoundingBox();
    ASSERT_TRUE(view.containsPoint(Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2))) << "the second row is in view";
    int text = 0;
    for (const Rgba& p : pixelsIn(picture, box)) text += p.r > 150 && p.g > 120 && p.b < 120;
    EXPECT_GT(text, 100) << "yellow glyph pixels inside the label's box";
}

TEST_F(WidgetGalleryTest, APasswordBoxShowsDotsAndNotItsText) {
    const render::Picture picture = render::renderRunningScene();
    // The flag changes the drawing and not the value: the box still returns the text that was set.
    EXPECT_EQ(m_passwordBox->getText(), kSecret);
    const std::vector<Rgba> plain = pixelsIn(picture, m_plainBox->worldBoundingBox());
    const std::vector<Rgba> hidden = pixelsIn(picture, m_passwordBox->worldBoundingBox());
    // The loop below pairs pixels by index, so unequal boxes must stop the test before it reads
    // past the end of one.
    ASSERT_EQ(plain.size(), hidden.size());
    int differing = 0, lightHidden = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        differing += !near(plain[i], hidden[i], 8);
        // Counted separately because an empty box would also differ from the plain one; bright
        // pixels show that something is drawn in place of the text.
        lightHidden += hidden[i].r > 200 && hidden[i].g > 200 && hidden[i].b > 200;
    }
    EXPECT_GT(differing, 150) << "the hidden box does not draw the text";
    EXPECT_GT(lightHidden, 60) << "white dots in the hidden box";
}

TEST_F(WidgetGalleryTest, APlaceholderAndTypedTextAreDrawn) {
    const render::Picture picture = render::renderRunningScene();
    EXPECT_EQ(m_typedBox->getText(), "\xE7\x8E\xA9\xE5\xAE\xB6" "abc");
    const std::vector<Rgba> placeholder = pixelsIn(picture, m_placeholderBox->worldBoundingBox());
    const std::vector<Rgba> typed = pixelsIn(picture, m_typedBox->worldBoundingBox());
    int differing = 0;
    // The placeholder's count is used to index both vectors, which holds because addEditBox gives
    // both boxes the same size.
    for (size_t i = 0; i < placeholder.size(); ++i) differing += !near(placeholder[i], typed[i], 8);
    EXPECT_GT(differing, 150);
}

TEST_F(WidgetGalleryTest, TheCaretStandsClearOfTheLastGlyph) {
    const render::Picture picture = render::renderRunningScene();
    const Rect caret = m_typedBox->caretRect();
    // The caret's rectangle is in the box's own coordinates, while pixels are read in those of the
    // scene.
    const Vec2 caretAt = m_typedBox->convertToWorldSpace(caret.origin);
    const auto white = [](const Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    int caretPixels = 0, touching = 0;
    for (int y = int(caretAt.y); y < int(caretAt.y + caret.size.height); ++y) {
        caretPixels += white(pixel(picture, int(caretAt.x), y));
        // The limit of 140 is lower than the 200 that counts as white, so the soft edge of a glyph
        // is counted as well. The two columns before the caret must have none.
        for (int dx : {1, 2}) touching += pixel(picture, int(caretAt.x) - dx, y).r > 140;  // ink just before it
    }
    // At most one row of the caret's height may miss being white, which leaves room for rounding
    // at an end.
    EXPECT_GT(caretPixels, int(caret.size.height) - 2) << "the caret is drawn";
    EXPECT_EQ(touching, 0) << "a gap between text and caret";
}

}  // namespace
}  // namespace plat::rendertest
