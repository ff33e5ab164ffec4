// The settings panel opened from the mode screen, as a player uses it: the two volume sliders
// show the stored volumes (at most their end), a slider moved by the finger changes the volume
// at once, and the volumes are stored when the panel closes, for the next start to read.
#include <gtest/gtest.h>

#include <string>

#include "ModeStage.h"
#include "engine/services/AudioEngine.h"
#include "engine/ui/ControlSlider.h"
#include "game_base/ShieldLayer.h"
#include "game_base/SoundManager.h"
#include "plazz/UIShezhi.h"
#include "util/UserDefault.h"

namespace {

class SettingsPanelTest : public ModeStage {
protected:
    void open() {
        stage().tapNode(node(ModeLayer::kSettingButtonName));
        ASSERT_NE(panel(), nullptr);
    }
    UIShezhi* panel() { return stage().findOf<UIShezhi>(); }
    plat::ControlSlider* slider(const char* name) { return dynamic_cast<plat::ControlSlider*>(node(name)); }
    // A tap on the slider's track at a fraction of its length.
    void tapAt(const char* name, float fraction) {
        const plat::Rect box = slider(name)->worldBoundingBox();
        stage().tap(plat::Vec2(box.minX() + box.size.width * fraction, box.origin.y + box.size.height / 2));
    }
    void close() {
        stage().tapNode(node(UIShezhi::kCloseButtonName));
        stage().frame();
        ASSERT_EQ(panel(), nullptr);
    }
    static std::string stored(const char* name) { return UserDefault::getInstance()->getStringForKey("audio", name, ""); }
};

TEST_F(SettingsPanelTest, StoredVolumesShowAtMostTheSlidersEndAndClosingUntouchedWritesNothing) {
    startHall();
    open();
    // The kept music volume is a tenth of the chosen one: the stored default of 1 reads as 10.
    EXPECT_FLOAT_EQ(SoundManager::shared()->getMusicVolume(), 10);
    EXPECT_FLOAT_EQ(slider(UIShezhi::kMusicSliderName)->getValue(), 100);
    EXPECT_FLOAT_EQ(slider(UIShezhi::kEffectSliderName)->getValue(), 100);
    EXPECT_FALSE(UIShezhi::settingsChanged());
    stage().advance(0.5);
    EXPECT_TRUE(picture("settings_panel.png"));

    // The shield keeps the screen below from the finger while the panel is open.
    stage().tapNode(node(ModeLayer::iconName(2).c_str()));
    EXPECT_FALSE(loading());
    close();
    EXPECT_EQ(stage().findOf<ShieldLayer>(), nullptr);
    EXPECT_EQ(stored("music"), "");
    EXPECT_EQ(stored("sound"), "");
    EXPECT_FLOAT_EQ(SoundManager::shared()->getMusicVolume(), 10);
}

TEST_F(SettingsPanelTest, MovedSlidersChangeTheVolumesAtOnceAndTheNextStartShowsThem) {
    startHall();
    open();
    tapAt(UIShezhi::kMusicSliderName, 0.3f);
    tapAt(UIShezhi::kEffectSliderName, 0.5f);
    const float music = slider(UIShezhi::kMusicSliderName)->getValue();
    const float effect = slider(UIShezhi::kEffectSliderName)->getValue();
    EXPECT_NEAR(music, 30, 1.5);
    EXPECT_NEAR(effect, 50, 1.5);
    EXPECT_TRUE(UIShezhi::settingsChanged());
    EXPECT_FLOAT_EQ(plat::AudioEngine::getInstance()->getBackgroundMusicVolume(), music / 100);
    EXPECT_FLOAT_EQ(plat::AudioEngine::getInstance()->getEffectsVolume(), effect / 100);
    EXPECT_EQ(stored("sound"), "") << "written when the panel goes";
    close();
    EXPECT_NEAR(UserDefault::getInstance()->getFloatForKey("audio", "sound", -1), effect / 100, 1e-4);
    EXPECT_NEAR(UserDefault::getInstance()->getFloatForKey("audio", "music", -1), music / 1000, 1e-4);

    bootToModeScreen();  // the program again, on the same settings file
    open();
    EXPECT_NEAR(slider(UIShezhi::kMusicSliderName)->getValue(), music, 0.05);
    EXPECT_NEAR(slider(UIShezhi::kEffectSliderName)->getValue(), effect, 0.05);
    EXPECT_NEAR(plat::AudioEngine::getInstance()->getEffectsVolume(), effect / 100, 1e-4);
    EXPECT_FALSE(UIShezhi::settingsChanged()) << "showing the stored values is no change";
}

}  // namespace
