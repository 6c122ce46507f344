// MusicOn: the sound players it collected follow the sound settings every frame.
#include "frontend/music_on.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/saved_state.h"
#include "scene_kit.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::kStep;

// Runs MusicOn against real sound players in the engine's active scene and checks which ones it
// collects and what it does to them. The constructor places two active players and an inactive
// one, then runs a frame in which MusicOn starts and gathers its list. Each test changes the
// stored sound state and volume, runs one or more frames and reads the players back. The
// collection is made once, so the order of creation, first frame and later changes decides who is
// affected.
class MusicOnTest : public ::testing::Test {
 protected:
  MusicOnTest() {
    Scene& s = engine.activeScene();
    music = s.createObject("MusicOn").add<MusicOn>();
    first = s.createObject("Music").add<AudioSource>();
    Object& holder = s.createObject("Effects");
    // Placed on a child object, so the collection has to look below the scene's top-level objects.
    second = holder.createChild("Shot").add<AudioSource>();
    Object& off = s.createObject("Inactive");
    off.setActive(false);
    asleep = off.add<AudioSource>();
    // A value that no row stores or expects, so any write to the uncollected player is visible.
    asleep->volume = 0.9f;
    engine.frame(kStep);  // MusicOn starts and collects
  }

  void settings(int soundState, float volume) {
    engine.prefs().setInt(keys::SoundState, soundState);
    engine.prefs().setFloat(keys::Volume, volume);
  }

  Engine engine;
  Ref<MusicOn> music;
  Ref<AudioSource> first, second, asleep;
};

TEST_F(MusicOnTest, CollectsTheActiveSoundPlayersOnce) {
  ASSERT_EQ(music->audioSources.size(), 2u);
  EXPECT_EQ(music->audioSources[0], first);
  EXPECT_EQ(music->audioSources[1], second);
}

// One pair of stored settings and the state each collected player must have a frame later.
struct SoundCase {
  int soundState;
  float storedVolume;
  float volume;  // what every collected player has after one frame
  bool mute;
};

class SoundStateTest : public MusicOnTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundStateTest, AppliedWithinOneFrame) {
  const SoundCase& c = GetParam();
  first->volume = 0.6f;
  second->volume = 0.6f;
  // Starting muted at 0.6 makes both outcomes visible: state 1 has to clear the mute and set the
  // volume, while state 7 must leave 0.6 and the mute as they are.
  first->mute = second->mute = true;
  settings(c.soundState, c.storedVolume);
  engine.frame(kStep);
  for (const auto& source : {first, second}) {
    EXPECT_FLOAT_EQ(source->volume, c.volume);
    EXPECT_EQ(source->mute, c.mute);
  }
  EXPECT_FLOAT_EQ(asleep->volume, 0.9f);  // not collected: it was inactive at start
}

INSTANTIATE_TEST_SUITE_P(States, SoundStateTest,
                         ::testing::Values(SoundCase{1, 0.4f, 0.4f, false}, SoundCase{1, 1.0f, 1.0f, false},
                                           SoundCase{0, 0.4f, 0.0f, true}, SoundCase{7, 0.4f, 0.6f, true}),
                         [](const auto& row) {
                           return testing_support::rowName("State", row.param.soundState, "Volume",
                                                           row.param.storedVolume);
                         });  // neither 0 nor 1: untouched

struct DamagedVolumeCase {
  const char* name;
  float stored;
  float played;
};

class DamagedVolumeTest : public MusicOnTest, public ::testing::WithParamInterface<DamagedVolumeCase> {};

TEST_P(DamagedVolumeTest, IsClampedToTheSlidersRangeAndLoggedOnce) {
  settings(1, GetParam().stored);
  // Three frames read the same damaged value three times, so the single log entry expected below
  // proves that the error is not repeated.
  engine.runFrames(3, kStep);
  for (const auto& source : {first, second}) EXPECT_FLOAT_EQ(source->volume, GetParam().played);
  EXPECT_FLOAT_EQ(music->volume, GetParam().played);
  ASSERT_EQ(engine.log().entries().size(), 1u) << "once, not every frame";
  EXPECT_TRUE(engine.log().contains("MusicOn: Volume", LogLevel::Error));
}

// The infinities go to the nearer end of the range, while NaN has no nearer end and plays at full
// volume.
INSTANTIATE_TEST_SUITE_P(Stored, DamagedVolumeTest,
                         ::testing::Values(DamagedVolumeCase{"AboveOne", 4.0f, 1.0f},
                                           DamagedVolumeCase{"BelowZero", -0.5f, 0.0f},
                                           DamagedVolumeCase{"Infinite", INFINITY, 1.0f},
                                           DamagedVolumeCase{"MinusInfinite", -INFINITY, 0.0f},
                                           DamagedVolumeCase{"NotANumber", NAN, 1.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MusicOnTest, SoundOffThenOnRestoresTheStoredVolume) {
  settings(0, 0.8f);
  engine.frame(kStep);
  EXPECT_TRUE(first->mute);
  EXPECT_FLOAT_EQ(first->volume, 0.0f);
  // Switching off has set the player's own volume to 0, so the 0.8 expected next can only come
  // from the store.
  settings(1, 0.8f);
  engine.frame(kStep);
  EXPECT_FALSE(first->mute);
  EXPECT_FLOAT_EQ(first->volume, 0.8f);
  EXPECT_FLOAT_EQ(music->volume, 0.8f);
}

TEST_F(MusicOnTest, PlayersMadeLaterOrDestroyedAreLeftAlone) {
  // Created after the constructor's frame, and so after the list was made; it keeps 0.5 and stays
  // audible although the sound is switched off.
  AudioSource& late = engine.activeScene().createObject("Late").add<AudioSource>();
  late.volume = 0.5f;
  // The list was made while this player was alive. The frames that follow must cope with its loss
  // and still mute the first one.
  second->object().destroy();
  settings(0, 1.0f);
  engine.frame(kStep);
  engine.frame(kStep);  // the destroyed one is gone by now
  EXPECT_FALSE(second);
  EXPECT_FLOAT_EQ(late.volume, 0.5f);
  EXPECT_FALSE(late.mute);
  EXPECT_TRUE(first->mute);
}

}  // namespace
}  // namespace sp
