// The synthesised sounds: every clip of the game gets a recipe of its kind, as long as
// its clip says, audible, within -1..1 and the same every time.
#include "app/host/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/sounds.h"

namespace sp::host {
namespace {

// Root mean square of the samples in [from, to), so {0.5, -0.5} gives 0.5. An end past the data is
// clamped to its size, which is how rms(s) covers the whole clip, and an empty range gives 0
// instead of dividing by zero.
double rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Several names contain the word of another kind and must not be caught by it: "headshot" is no
// Shot, and "shotgun_reload" is a Reload although "shotgun_shot" is a Shot. A name that fits
// nothing falls back to Blip.
TEST(Synth, EveryClipNameGetsItsKind) {
  const struct {
    const char* name;
    SoundKind kind;
  } cases[] = {
      {"pistol_shot", SoundKind::Shot},
      {"enemy_shot", SoundKind::Shot},
      {"headshot", SoundKind::Headshot},
      {"player_hurt", SoundKind::Hit},
      {"player_death", SoundKind::Death},
      {"zombie_death", SoundKind::Death},
      {"grenade_explosion", SoundKind::Explosion},
      {"barrel_explosion", SoundKind::Explosion},
      {"enemy_strike", SoundKind::Strike},
      {"zombie_strike", SoundKind::Strike},
      {"smg_reload", SoundKind::Reload},
      {"shotgun_reload", SoundKind::Reload},
      {"shotgun_shot", SoundKind::Shot},
      {"grenade_throw", SoundKind::Throw},
      {"tick", SoundKind::Tick},
      {"typing", SoundKind::Typing},
      {"win", SoundKind::Win},
      {"loss", SoundKind::Loss},
      {"level_start", SoundKind::LevelStart},
      {"pickup", SoundKind::Pickup},
      {"menu_music", SoundKind::Music},
      {"heartbeat", SoundKind::Heartbeat},
      {"enemy_alert", SoundKind::Alert},
      {"zombie_alert", SoundKind::Alert},
      {"button_click", SoundKind::Click},
      {"player_footstep", SoundKind::Footstep},
      {"zombie_footstep", SoundKind::Footstep},
      {"something_new", SoundKind::Blip},
  };
  for (const auto& c : cases)
    EXPECT_EQ(soundKindOf(c.name), c.kind) << c.name << " is " << toString(soundKindOf(c.name));
}

TEST(Synth, LengthFollowsTheClipAndEveryKindIsAudible) {
  const std::vector<Clip> clips{makeClip("pistol_shot", 0.3),
                                sounds::headshot(),
                                makeClip("player_hurt", 0.3),
                                makeClip("player_death", 1.0),
                                makeClip("grenade_explosion", 1.2),
                                makeClip("enemy_strike", 0.3),
                                makeClip("smg_reload", 1.7),
                                makeClip("grenade_throw", 0.3),
                                sounds::tick(),
                                sounds::typing(),
                                sounds::win(),
                                sounds::loss(),
                                sounds::levelStart(),
                                sounds::pickup(),
                                sounds::menuMusic(),
                                sounds::heartbeat(),
                                sounds::hitConfirm(),
                                makeClip("enemy_alert", 0.5),
                                makeClip("zombie_alert", 0.7),
                                sounds::click(),
                                makeClip("player_footstep", 0.2),
                                makeClip("enemy_footstep", 0.25),
                                makeClip("zombie_footstep", 0.25),
                                makeClip("mystery", 0.2)};
  for (const Clip& c : clips) {
    SCOPED_TRACE(c->name);
    const std::vector<float> s = synthesize(*c, 48000);
    // 0.3 s at 48000 samples a second makes 14400 samples. Rounding keeps a product that lands a
    // hair under a whole number from losing one.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::llround(c->lengthSeconds * 48000)));
    // Dereferencing lo and hi needs at least one sample, which synthesize gives even for a clip of
    // no length, as the odd lengths test checks.
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_GT(rms(s), 0.01) << "too quiet to hear";
    // A NaN compares false with everything, so the minimum and maximum above can miss one in the
    // middle of the clip.
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); }));
    // No click at either end.
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
    // Every sample is compared exactly, so noise that carried its state over from one call to the
    // next would fail here.
    EXPECT_EQ(s, synthesize(*c, 48000)) << "not the same every time";
  }
}

// All three clips last 0.3 s and have equally many samples, so the differences must lie in the
// sample values.
TEST(Synth, DifferentClipsSoundDifferent) {
  const auto a = synthesize(AudioClip{"pistol_shot", 0.3}), b = synthesize(AudioClip{"rifle_shot", 0.3}),
             c = synthesize(AudioClip{"headshot", 0.3});
  EXPECT_NE(a, b);  // the same recipe, its own noise
  EXPECT_NE(a, c);
}

// The loudness check measures samples 4800 to 14400, the last two thirds of a 0.3 s clip, so the
// opening of the shot does not count.
TEST(Synth, AWeaponsShotHasItsOwnVoice) {
  // The same name, so the same noise: only the pitch tells them apart.
  const auto plain = synthesize(AudioClip{"gun_shot", 0.3, 1}), low = synthesize(AudioClip{"gun_shot", 0.3, 0.6f});
  EXPECT_NE(plain, low);
  // A low voice carries its boom longer.
  EXPECT_GT(rms(low, 4800, 14400), rms(plain, 4800, 14400));
  // The NaN must be replaced before it reaches a sample: NaN is not even equal to itself, so one
  // in the output would fail the comparison.
  EXPECT_EQ(synthesize(AudioClip{"gun_shot", 0.3, std::nanf("")}), plain) << "an unusable pitch is the plain one";
}

TEST(Synth, TheMusicPlaysThroughout) {
  // The rate is passed explicitly because the loop below cuts the clip into blocks of 48000
  // samples. For a track of 8 s it measures seconds 0 to 6, leaving out the last whole second.
  const auto s = synthesize(*sounds::menuMusic(), 48000);
  // Every second of the loop has something in it: it is a tune, not a jingle.
  for (std::size_t second = 0; second + 1 < s.size() / 48000; ++second)
    EXPECT_GT(rms(s, second * 48000, (second + 1) * 48000), 0.02) << "second " << second;
}

TEST(Synth, OddLengthsStayInBounds) {
  // Zero and negative lengths still give one sample, a NaN length gives half a second at 48000,
  // and a huge length is cut to 60 s before memory is asked for it.
  EXPECT_EQ(synthesize(AudioClip{"tick", 0}).size(), 1u);
  EXPECT_EQ(synthesize(AudioClip{"tick", -3}).size(), 1u);
  EXPECT_EQ(synthesize(AudioClip{"tick", std::nan("")}).size(), 24000u);
  EXPECT_EQ(synthesize(AudioClip{"menu_music", 1e9}).size(), 60u * 48000u);
}

}  // namespace
}  // namespace sp::host
