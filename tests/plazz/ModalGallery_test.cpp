// Pictures of the message box in its three looks, a dialog with a long text and the loading
// overlay, for a person to look at, written into gallery/modal beside the generated art of the
// build tree. Each picture also pins, at a few pixels, the rules a player would see broken.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ModalStage.h"
#include "engine/core/Layer.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "game_base/StringData.h"
#include "plazz/Loading2Layer.h"
#include "plazz/Popup.h"
#include "plazz/PromotLooks.h"
#include "render/Picture.h"
#include "render/SceneRenderer.h"

using plat::render::Picture;

namespace {

// A colour without its alpha. Flat areas are compared exactly with ==, text with near, where white
// matches anything from 239 up in all three channels.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    // Within a few steps in every channel: the inside of an anti-aliased stroke.
    bool near(const Rgb& o) const { return std::abs(r - o.r) <= 16 && std::abs(g - o.g) <= 16 && std::abs(b - o.b) <= 16; }
};

Rgb pixelAt(const Picture& picture, int x, int worldY) {
    // In a picture 900 high, world y 2 is row 897. Both coordinates must lie inside the picture,
    // as they index straight into its bytes, four to a pixel.
    const int row = picture.height - 1 - worldY;  // rows top first, world y up
    const uint8_t* p = &picture.rgba[(static_cast<size_t>(row) * picture.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The bits of a look are joined with the button bits to make the style given to popup; the keys
// name the texts for its two pictures.
struct Look {
    const char* name;
    int bits;
    const char* twoButtonKey;
    const char* threeButtonKey;
};
const Look kLooks[] = {
    {"plaza", 0, "back_to_login_content", "exit_game_content"},
    {"game", kPopupGameLook, "back_to_room_content", "msg_coin_no_enough2"},
    {"payment", kPopupPaymentLook, "payment_paying", "payment_product_none"},
};
const char* const kLanguages[] = {"zh", "en"};

// The texts of a long announcement, one paragraph per key.
const char* const kLongTextKeys[] = {
    "update_notify_title", "login_failed",        "no_entry_room",       "none_quick_mode_room",
    "none_room_list",      "msg_coin_no_enough2", "payment_product_none", "register_err_text_input",
    "register_err_account_len", "register_err_password_len", "back_to_room_content", "exit_game_content",
};

class ModalGallery : public ModalStage {
protected:
    void SetUp() override {
        ModalStage::SetUp();
        // A mid-grey hall behind the boxes, so a button outside its box and the dimming show.
        scene()->addChild(plat::LayerColor::create(plat::Color4B(90, 110, 130, 255)), -10);
    }
    void TearDown() override {
        // The language is set through static calls and would outlast the test, so it goes back to
        // Chinese for whatever runs next in the same program.
        useLanguage("zh");
        ModalStage::TearDown();
    }
    static void useLanguage(const std::string& language) {
        StringData::setLanguage(language == "zh" ? "" : language);
        // The purge comes after the language is set, so that the next shared() is made under the
        // new one.
        StringData::purge();
    }
    static std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }
    static std::string longText() {
        std::string joined;
        for (const char* key : kLongTextKeys) joined += (joined.empty() ? "" : "\n") + text(key);
        return joined;
    }
    static std::string picturePath(const std::string& name) {
        // The folder stands beside the art folder, not in it: the parent of PLAZA_ART_DIR, then
        // gallery/modal.
        const std::filesystem::path folder = std::filesystem::path(PLAZA_ART_DIR).parent_path() / "gallery" / "modal";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }
    Picture shoot(const std::string& name) {
        stage().frame();
        Picture picture = plat::render::renderRunningScene();
        // A picture that cannot be written fails the test but is still returned, so the pixel
        // checks go on.
        EXPECT_TRUE(plat::render::writePng(picture, picturePath(name))) << name;
        return picture;
    }
    Dialog* open(const std::string& message, int style) {
        popup("", message, style, 0, &recorder, plat::callNodeSel(&PressRecorder::onButton));
        stage().advance(0.3);  // past the opening animation
        // Null when no dialog stands under the tag, so callers assert the result before using it.
        return dynamic_cast<Dialog*>(scene()->getChildByTag(kPopupTag));
    }
    void close(Dialog* box) {
        stage().tapNode(box->buttonMenu()->getChildren().front());
        // The frame lets the closed box leave the scene; the next open looks its box up under the
        // same tag.
        stage().frame();
    }
    static std::vector<plat::Node*> rowButtons(Dialog* box) {
        std::vector<plat::Node*> row;
        for (plat::Node* item : box->buttonMenu()->getChildren())
            if (item != box->closeItem()) row.push_back(item);
        return row;
    }

    // Every button of the row stands inside the box: on the row's middle line the pixels left
    // and right of the box are the backdrop's (the corner's), and the buttons keep clear of the
    // text's view.
    static void expectButtonsInsideTheBox(const Picture& picture, Dialog* box) {
        const plat::Rect panel = box->background()->worldBoundingBox();
        const plat::Rect view = box->contentView()->worldBoundingBox();
        // The corner is read from the same picture, so the comparison also holds for the payment
        // look, which dims the hall around the box.
        const Rgb backdrop = pixelAt(picture, 2, 2);
        for (plat::Node* button : rowButtons(box)) {
            const plat::Rect area = button->worldBoundingBox();
            EXPECT_GE(area.minX(), panel.minX() + 8) << "tag " << button->getTag();
            EXPECT_LE(area.maxX(), panel.maxX() - 8) << "tag " << button->getTag();
            // World y grows upwards, so the top edge of a button may at most touch the lower edge
            // of the text's view.
            EXPECT_LE(area.maxY(), view.minY()) << "tag " << button->getTag() << " reaches into the text";
        }
        const int rowY = static_cast<int>(rowButtons(box).front()->worldBoundingBox().midY());
        // The pixels next to the box's edges are skipped, as an edge may fall between two pixels.
        // With a box from 400 to 1040 the scans cover 0 to 398 and then 1041 to the picture's end.
        for (int x = 0; x < static_cast<int>(panel.minX()) - 1; ++x)
            ASSERT_EQ(pixelAt(picture, x, rowY), backdrop) << "left of the box at x " << x;
        for (int x = static_cast<int>(panel.maxX()) + 1; x < picture.width; ++x)
            ASSERT_EQ(pixelAt(picture, x, rowY), backdrop) << "right of the box at x " << x;
    }

    // Pixels of the text's colour in the band of rows [top - depth, top) across the view.
    static int textPixelsBelow(const Picture& picture, Dialog* box, float top, int depth, const Rgb& ink) {
        const plat::Rect view = box->contentView()->worldBoundingBox();
        int count = 0;
        // For a top of 600 and a depth of 40 this walks y from 560 to 599, so the row at top
        // itself is not counted.
        for (int y = static_cast<int>(top) - depth; y < static_cast<int>(top); ++y)
            for (int x = static_cast<int>(view.minX()); x < static_cast<int>(view.maxX()); ++x)
                if (pixelAt(picture, x, y).near(ink)) ++count;
        return count;
    }
};

TEST_F(ModalGallery, EveryLookWithTwoAndThreeButtonsInBothLanguages) {
    for (const char* language : kLanguages) {
        useLanguage(language);
        for (const Look& look : kLooks) {
            const struct {
                const char* count;
                const char* key;
                // The three-button box also asks for the close item, which rowButtons leaves out.
                int buttons;
            } boxes[] = {{"two", look.twoButtonKey, kPopupOk | kPopupCancel},
                         {"three", look.threeButtonKey, kPopupOk | kPopupOkSecond | kPopupCancel | kPopupClose}};
            for (const auto& each : boxes) {
                const std::string name = std::string("popup_") + look.name + "_" + each.count + "_" + language + ".png";
                SCOPED_TRACE(name);
                Dialog* box = open(text(each.key), look.bits | each.buttons);
                ASSERT_NE(box, nullptr);
                const Picture picture = shoot(name);
                expectButtonsInsideTheBox(picture, box);
                close(box);
            }
        }
    }
}

TEST_F(ModalGallery, FourButtonsFitEveryLook) {
    for (const Look& look : kLooks) {
        const std::string name = std::string("popup_") + look.name + "_four_zh.png";
        SCOPED_TRACE(name);
        Dialog* box = open(text(look.twoButtonKey), look.bits | 0x0F);
        // 0x0F sets the four lowest style bits together, and the assert below confirms that they
        // give four buttons in the row.
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(rowButtons(box).size(), 4u);
        expectButtonsInsideTheBox(shoot(name), box);
        close(box);
    }
}

TEST_F(ModalGallery, ThePaymentLookDimsTheHallBehindIt) {
    // The undimmed hall has to be shot before the box opens, as the measure for the dimmed corner.
    const Rgb hall = pixelAt(shoot("hall_only.png"), 2, 2);
    Dialog* box = open(text("payment_paying"), kPopupPaymentLook | kPopupOk);
    ASSERT_NE(box, nullptr);
    const plat::Sprite* dimming = stage().spriteWithFrame("bg_mark.png", box);
    ASSERT_NE(dimming, nullptr);
    EXPECT_FALSE(dimming->isPlaceholder()) << "the dimming frame comes with the box's own sheet";
    const Rgb dimmed = pixelAt(shoot("popup_payment_dimmed_zh.png"), 2, 2);
    // The hall's 90, 110 and 130 add up to 330, so the dimmed corner must stay below 165.
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, (hall.r + hall.g + hall.b) / 2) << "the corner is dimmed";
}

TEST_F(ModalGallery, ALongDialogTextStartsAtTheTopOfItsViewAndEndsInsideItsScroll) {
    for (const char* language : kLanguages) {
        useLanguage(language);
        const std::string name = std::string("dialog_long_text_") + language + ".png";
        SCOPED_TRACE(name);
        Dialog* box = open(longText(), kPopupOk | kPopupCancel);
        ASSERT_NE(box, nullptr);
        plat::ScrollView* view = box->contentView();
        const plat::Rect viewArea = view->worldBoundingBox();
        const float contentHeight = view->contentSize().height;
        // The view is 150 high and the offset places the content's lower edge. Content 400 high
        // needs 150 - 400 = -250 for its top to meet the top of the view.
        EXPECT_EQ(view->contentOffset(), plat::Vec2(0, 150 - contentHeight)) << "scrolled to the top";
        const plat::Size drawn = box->contentLabel()->textSize();
        EXPECT_GT(drawn.height, 150) << "the text is longer than its view";
        EXPECT_LE(drawn.height, contentHeight) << "the last line can be scrolled to";

        const Rgb white{255, 255, 255};
        const Picture top = shoot(name);
        EXPECT_GT(textPixelsBelow(top, box, viewArea.maxY(), 40, white), 100)
            << "the first line stands at the top of the view";
        // No ink in the uppermost three rows means that the first line has a gap above it; a line
        // cut by the edge would leave ink there.
        EXPECT_EQ(textPixelsBelow(top, box, viewArea.maxY(), 3, white), 0) << "and is not cut by the view's edge";
        view->setContentOffset(plat::Vec2(0, 0));  // the end of the text
        const Picture end = shoot(std::string("dialog_long_text_end_") + language + ".png");
        // The band starts 45 above the view's lower edge and is 45 deep, so it ends exactly on
        // that edge.
        EXPECT_GT(textPixelsBelow(end, box, viewArea.minY() + 45, 45, white), 100)
            << "the last line stands at the bottom of the view";
        close(box);
    }
}

TEST_F(ModalGallery, TheLoadingOverlayOverTheHall) {
    pfShowLoading(0, 30);
    const Picture picture = shoot("loading.png");
    const Rgb hall{90, 110, 130};
    const Rgb corner = pixelAt(picture, 2, 2);
    // Three quarters of 330 is 247 in whole numbers, so the corner's sum must be below that, a
    // weaker dimming than the payment look has to show.
    EXPECT_LT(corner.r + corner.g + corner.b, (hall.r + hall.g + hall.b) * 3 / 4) << "the shadow dims the hall";
    // The point is 80 above the centre. It only has to differ from the shadowed corner, which
    // shows that something is drawn there over the shadow.
    const Rgb centre = pixelAt(picture, 720, 450 + 80);
    EXPECT_FALSE(centre == corner) << "the overlay's panel stands at the window centre";
    pfHideLoading();
}

}  // namespace
