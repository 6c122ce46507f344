// The mixer as the engine drives it: voices start, change volume, stop, loop and end,
// and what comes out follows.
#include "app/host/mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/engine.h"

namespace sp::host {
namespace {

constexpr int kRate = 48000;

// `seconds` of output; the peak of its left channel.
float peak(Mixer& m, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
  m.mix(out.data(), static_cast<int>(out.size() / 2));
  float p = 0;
  for (std::size_t i = 0; i < out.size(); i += 2) {
    EXPECT_EQ(out[i], out[i + 1]);
    p = std::max(p, std::fabs(out[i]));
  }
  return p;
}

TEST(Mixer, AVoiceSoundsForItsLengthThenEnds) {
  Mixer m(kRate);
  m.startVoice(1, AudioClip{"pistol_shot", 0.3}, 1.0f, false);
  EXPECT_GT(peak(m, 0.1), 0.05f);
  EXPECT_EQ(m.voiceCount(), 1u);
  peak(m, 0.25);
  EXPECT_EQ(m.voiceCount(), 0u);
  EXPECT_EQ(peak(m, 0.1), 0.0f);
}

TEST(Mixer, VolumeScalesAndMuteSilences) {
  // Three mixers in step, on the same music: full, a quarter, muted.
  Mixer full(kRate), quarter(kRate), muted(kRate);
  full.startVoice(1, AudioClip{"menu_music", 16}, 1.0f, true);
  quarter.startVoice(1, AudioClip{"menu_music", 16}, 0.25f, true);
  muted.startVoice(1, AudioClip{"menu_music", 16}, 0.0f, true);
  auto all = [&](double seconds) {
    return std::array<float, 3>{peak(full, seconds), peak(quarter, seconds), peak(muted, seconds)};
  };
  auto p = all(1);
  EXPECT_GT(p[0], 0.05f);
  EXPECT_NEAR(p[1], p[0] * 0.25f, p[0] * 0.01f);
  EXPECT_EQ(p[2], 0.0f);
  // The settings change while it plays: within a few milliseconds it follows.
  muted.setVoiceVolume(1, 1.0f);
  quarter.setVoiceVolume(1, 0.0f);
  all(0.01);
  p = all(1);
  EXPECT_NEAR(p[2], p[0], p[0] * 0.01f);
  EXPECT_EQ(p[1], 0.0f);
  EXPECT_EQ(quarter.voiceCount(), 1u);  // a muted voice keeps its place
}

TEST(Mixer, StoppedVoicesFadeOutAndGo) {
  Mixer m(kRate);
  m.startVoice(7, AudioClip{"menu_music", 16}, 1.0f, true);
  m.startVoice(8, AudioClip{"menu_music", 16}, 1.0f, true);
  peak(m, 0.1);
  m.stopVoice(7);
  m.stopVoice(99);  // unknown: nothing happens
  peak(m, 0.02);
  EXPECT_EQ(m.voiceCount(), 1u);
  m.stopAll();
  peak(m, 0.02);
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(Mixer, PausedItIsSilentAndEveryVoiceGoesOnWhereItWas) {
  // Two mixers on the same music; one is paused for a while in the middle.
  Mixer paused(kRate), ref(kRate);
  for (Mixer* m : {&paused, &ref}) m->startVoice(1, AudioClip{"menu_music", 0.6}, 1.0f, false);
  peak(paused, 0.2);
  peak(ref, 0.2);
  paused.setPaused(true);
  EXPECT_EQ(peak(paused, 1.0), 0.0f);
  EXPECT_EQ(paused.voiceCount(), 1u);
  paused.setPaused(false);
  const float p = peak(paused, 0.2);
  EXPECT_GT(p, 0.05f);
  EXPECT_FLOAT_EQ(p, peak(ref, 0.2));
  peak(paused, 0.25);
  peak(ref, 0.25);
  EXPECT_EQ(paused.voiceCount(), 0u);
  EXPECT_EQ(ref.voiceCount(), 0u);
}

TEST(Mixer, ALoopGoesRoundAndAOneShotDoesNot) {
  Mixer m(kRate);
  m.startVoice(1, AudioClip{"tick", 0.15}, 1.0f, true);
  m.startVoice(2, AudioClip{"tick", 0.15}, 1.0f, false);
  peak(m, 1.0);
  EXPECT_EQ(m.voiceCount(), 1u);
  EXPECT_GT(peak(m, 0.15), 0.01f);  // still ticking after six rounds
}

TEST(Mixer, ClipsAreMadeOncePerNameAndLength) {
  Mixer m(kRate);
  for (std::uint64_t v = 1; v <= 5; ++v) m.startVoice(v, AudioClip{"enemy_shot", 0.3}, 1, false);
  m.startVoice(6, AudioClip{"enemy_shot", 0.5}, 1, false);
  m.startVoice(7, AudioClip{"headshot", 0.5}, 1, false);
  EXPECT_EQ(m.cachedClips(), 3u);
}

TEST(Mixer, ManyVoicesMakeRoomButKeepTheMusic) {
  Mixer m(kRate);
  m.startVoice(1, AudioClip{"menu_music", 16}, 1.0f, true);
  for (std::uint64_t v = 2; v < 2 + 2 * Mixer::kMaxVoices; ++v)
    m.startVoice(v, AudioClip{"enemy_shot", 0.3}, 0.1f, false);
  EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
  peak(m, 0.35);
  EXPECT_EQ(m.voiceCount(), 1u);  // the shots have ended, the loop plays on
  const float p = peak(m, 0.1);
  EXPECT_GT(p, 0.0f);
  EXPECT_LE(p, 1.0f);  // many loud voices at once are clipped, never beyond full scale
}

// The engine's own audio, with the mixer as its output: a sound player's volume and
// mute reach the voice, and stopping the player stops it.
TEST(Mixer, TheEngineDrivesIt) {
  Engine engine;
  Mixer m(kRate);
  engine.audio().setOutput(&m);
  engine.scenes().setBuildList({{"S", [](Scene& s) {
                                   auto& src = s.createObject("Music").add<AudioSource>();
                                   src.clip = makeClip("menu_music", 16);
                                   src.loop = true;
                                   src.playOnAwake = true;
                                 }}});
  engine.scenes().load(0);
  engine.frame(1.0 / 60);
  EXPECT_EQ(m.voiceCount(), 1u);
  // The same music straight into a mixer of its own, mixed in step, is the yardstick.
  Mixer ref(kRate);
  ref.startVoice(1, AudioClip{"menu_music", 16}, 1.0f, true);
  auto both = [&](double seconds) { return std::array<float, 2>{peak(m, seconds), peak(ref, seconds)}; };
  auto p = both(0.5);
  EXPECT_GT(p[0], 0.05f);
  EXPECT_FLOAT_EQ(p[0], p[1]);
  auto* src = engine.findByPath("Music")->get<AudioSource>();
  src->volume = 0.5f;
  engine.frame(1.0 / 60);
  both(0.01);
  p = both(0.5);
  EXPECT_NEAR(p[0], p[1] * 0.5f, p[1] * 0.01f);
  src->mute = true;
  engine.frame(1.0 / 60);
  both(0.01);
  EXPECT_EQ(both(0.5)[0], 0.0f);
  src->stop();
  peak(m, 0.01);
  EXPECT_EQ(m.voiceCount(), 0u);
  engine.audio().setOutput(nullptr);
}

}  // namespace
}  // namespace sp::host
