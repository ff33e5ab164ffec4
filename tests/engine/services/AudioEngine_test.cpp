/*
 * Drives locally built audio engines through music, effect and volume calls and checks the state
 * they report. Music moves between stopped, playing and paused, and each effect gets an id that
 * later stops it. The engine also keeps a log of the calls it received, which the tests read back
 * by operation name. Every test starts from a fresh engine, so no state passes between them.
 */
#include "engine/services/AudioEngine.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

using State = AudioEngine::MusicState;

TEST(AudioEngineTest, MusicIsPlayingOnlyWhileStartedAndNeitherPausedNorStopped) {
    AudioEngine audio;
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();  // nothing to resume
    EXPECT_EQ(audio.musicState(), State::Stopped);

    audio.playBackgroundMusic("sounds/landlord/bgm_1.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.musicPath(), "sounds/landlord/bgm_1.mp3");
    EXPECT_TRUE(audio.musicLoop());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.musicState(), State::Paused);
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();  // a stopped track does not come back
    EXPECT_EQ(audio.musicState(), State::Stopped);
}

TEST(AudioEngineTest, EffectsGetFreshIdsAndStopByIdOrAll) {
    AudioEngine audio;
    audio.setEffectsVolume(0.25f);
    const unsigned once = audio.playEffect("sounds/_send_card.mp3");
    const unsigned loop = audio.playEffect("sounds/_time_warning.mp3", true);
    const unsigned third = audio.playEffect("sounds/_send_card.mp3");
    EXPECT_NE(once, 0u);
    EXPECT_NE(once, loop);
    EXPECT_NE(loop, third);
    audio.stopEffect(loop);
    ASSERT_EQ(audio.activeEffects().size(), 2u);
    EXPECT_EQ(audio.activeEffects()[0].id, once);
    audio.stopEffect(9999);  // unknown id: recorded, nothing else
    audio.stopAllEffects();
    EXPECT_TRUE(audio.activeEffects().empty());

    // The log is separate from the list of active effects, so all three plays are still there
    // after everything was stopped, each with the values in force when it was made.
    const auto plays = audio.callsOf("playEffect");
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].path, "sounds/_time_warning.mp3");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].id, loop);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
    // One entry for the looping effect and one for the unknown id 9999; stopAllEffects adds none
    // under this name.
    EXPECT_EQ(audio.callsOf("stopEffect").size(), 2u);
}

TEST(AudioEngineTest, VolumesAreClampedAndEndResetsTheEngineForLaterUse) {
    AudioEngine audio;
    const float cases[][2] = {{1.5f, 1}, {-0.5f, 0}, {0.4f, 0.4f}};
    for (const auto& c : cases) {
        audio.setBackgroundMusicVolume(c[0]);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c[1]) << c[0];
        audio.setEffectsVolume(c[0]);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c[1]) << c[0];
    }
    audio.playBackgroundMusic("sounds/two_mj/twomj_bgm_0.mp3", true);
    audio.playEffect("sounds/_game_start.mp3");
    audio.end();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.activeEffects().empty());
    // The last loop case left the volume at 0.4, so reading 1 here shows that end() restored the
    // default.
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1);

    audio.playBackgroundMusic("sounds/two_mj/twomj_bgm_1.mp3", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    ASSERT_FALSE(audio.calls().empty());
    EXPECT_EQ(audio.calls().back().op, "playMusic");
    // The log outlives end(): it still holds that call, with the later play appended after it.
    EXPECT_EQ(audio.callsOf("end").size(), 1u);
}

}  // namespace
}  // namespace plat
