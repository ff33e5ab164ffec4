/*
 * Checks that one global switch governs effects and music, and that volumes pass from one sound
 * manager to the next. The helper functions and the shared manager both work on the stage's audio
 * engine, which logs its calls, and the tests read that log and the engine's state. Purging the
 * manager saves its volumes, and the next call of shared() reads them back.
 */
#include <string>

#include <gtest/gtest.h>

#include "ToolboxFixture.h"
#include "engine/services/AudioEngine.h"
#include "game_base/SoundHelpers.h"
#include "game_base/SoundManager.h"
#include "util/UserDefault.h"

namespace plaza::test {
namespace {

using MusicState = plat::AudioEngine::MusicState;

class SoundTest : public ToolboxTest {
protected:
    plat::AudioEngine& audio() { return stage->audio(); }
};

TEST_F(SoundTest, EffectsAreSilentWhileTheSwitchIsOff) {
    pfPlayEffect("sounds/_send_card.mp3");
    EXPECT_EQ(audio().callsOf("playEffect").size(), 1u);
    pfSwitchSounds();
    EXPECT_FALSE(gGlobalUnits.m_bIsPlaySound);
    pfPlayEffect("sounds/_send_card.mp3");
    // The log still holds one call, so while the switch is off the engine is not even asked to
    // play.
    EXPECT_EQ(audio().callsOf("playEffect").size(), 1u);
    pfSwitchSounds();
    // Another file than before, so the second entry can be told from an effect held back while the
    // switch was off.
    pfPlayEffect("sounds/_time_warning.mp3");
    ASSERT_EQ(audio().callsOf("playEffect").size(), 2u);
    EXPECT_EQ(audio().callsOf("playEffect")[1].path, "sounds/_time_warning.mp3");
    EXPECT_FALSE(audio().callsOf("playEffect")[1].loop);
}

TEST_F(SoundTest, SwitchingStopsEffectsAndPausesOrResumesTheMusic) {
    pfPreloadAndPlayBackgroundMusic("sounds/baccarat/bg.mp3", true);
    // Started on the engine itself and looped, so it is still active when the switch goes off.
    audio().playEffect("sounds/_send_card.mp3", true);
    EXPECT_EQ(audio().musicState(), MusicState::Playing);
    pfSwitchSounds();
    // Effects are stopped for good, while the music is only paused and can go on later.
    EXPECT_TRUE(audio().activeEffects().empty());
    EXPECT_EQ(audio().musicState(), MusicState::Paused);
    pfSwitchSounds();
    EXPECT_EQ(audio().musicState(), MusicState::Playing);
    EXPECT_TRUE(gGlobalUnits.m_bIsPlaySound);
}

TEST_F(SoundTest, MusicStartedWhileOffStaysPausedUntilTheSwitchGoesOn) {
    pfSwitchSounds();
    // Even while off, the music is loaded and started with its loop flag but held paused, so the
    // switch has something to resume.
    pfPreloadAndPlayBackgroundMusic("sounds/cowcow/bg.mp3", true);
    EXPECT_EQ(audio().callsOf("preloadMusic").size(), 1u);
    EXPECT_EQ(audio().musicPath(), "sounds/cowcow/bg.mp3");
    EXPECT_TRUE(audio().musicLoop());
    EXPECT_EQ(audio().musicState(), MusicState::Paused);
    // Time alone must not bring the music back.
    stage->advance(1);
    EXPECT_EQ(audio().musicState(), MusicState::Paused);
    pfSwitchSounds();
    EXPECT_EQ(audio().musicState(), MusicState::Playing);
}

TEST_F(SoundTest, VolumesStartAtOneWithoutStoredSettings) {
    SoundManager* sounds = SoundManager::shared();
    EXPECT_FLOAT_EQ(sounds->getSoundVolume(), 1);
    EXPECT_FLOAT_EQ(sounds->getMusicVolume(), 10);  // the kept 1 times ten
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 1);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 1);
}

TEST_F(SoundTest, StoredVolumesAreReadBackByTheNextManager) {
    SoundManager* sounds = SoundManager::shared();
    sounds->setMusicVolume(0.4f);
    sounds->setSoundVolume(0.7f);
    EXPECT_FLOAT_EQ(sounds->getMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.7f);
    sounds->saveSettings();
    // The music volume is stored as a tenth, 0.4 as 0.04, and multiplied by ten when read; the
    // sound volume is stored as it is. The default of -1 makes a missing key fail the check.
    EXPECT_NEAR(UserDefault::getInstance()->getFloatForKey("audio", "music", -1), 0.04f, 1e-6);
    EXPECT_NEAR(UserDefault::getInstance()->getFloatForKey("audio", "sound", -1), 0.7f, 1e-6);

    // With the old manager gone and the engine reset, the values below can only come from the
    // stored settings.
    SoundManager::purge();
    audio().reset();
    sounds = SoundManager::shared();
    EXPECT_NEAR(sounds->getMusicVolume(), 0.4f, 1e-5);
    EXPECT_NEAR(sounds->getSoundVolume(), 0.7f, 1e-6);
    // The engine plays at the chosen loudness again, not at the kept tenth.
    EXPECT_NEAR(audio().getBackgroundMusicVolume(), 0.4f, 1e-5);
    EXPECT_NEAR(audio().getEffectsVolume(), 0.7f, 1e-6);
}

TEST_F(SoundTest, DestructionStopsEverythingEndsTheEngineAndSaves) {
    // Finding 0.25 in the settings at the end proves that destruction saves without a call to
    // saveSettings().
    SoundManager::shared()->setSoundVolume(0.25f);  // not saved yet
    pfPreloadAndPlayBackgroundMusic("sounds/baccarat/bg.mp3", true);
    audio().playEffect("sounds/_send_card.mp3", true);
    // Leaves only the calls made by the destruction in the log.
    audio().clearLog();
    SoundManager::purge();
    std::vector<std::string> ops;
    for (const plat::AudioEngine::Call& call : audio().calls()) ops.push_back(call.op);
    // The order matters too: music and effects are stopped before the engine is ended.
    EXPECT_EQ(ops, (std::vector<std::string>{"stopMusic", "stopAllEffects", "end"}));
    EXPECT_EQ(audio().musicState(), MusicState::Stopped);
    EXPECT_NEAR(UserDefault::getInstance()->getFloatForKey("audio", "sound", -1), 0.25f, 1e-6);
}

TEST_F(SoundTest, KeyOperationsWithoutASoundTableDoNothing) {
    SoundManager* sounds = SoundManager::shared();
    // Creating the manager may already have called the engine, so the log is emptied before the
    // key operations.
    audio().clearLog();
    sounds->playMusic("bg");
    sounds->preloadEffect("deal");
    sounds->playSound("deal", true);
    sounds->stopSound("deal");
    // Without a table no key leads to a file, so nothing reaches the engine and the lookup gives
    // an empty text.
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(sounds->stringFromKey("deal"), "");
}

}  // namespace
}  // namespace plaza::test
