// The mixer as the engine drives it: voices start, change volume, stop, loop and end,
// and what comes out follows.
#include "app/host/mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"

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
  m.startVoice(1, AudioClip{"pistol_shot", 0.3}, 1.0f, 0, false);
  EXPECT_GT(peak(m, 0.1), 0.05f);
  EXPECT_EQ(m.voiceCount(), 1u);
  peak(m, 0.25);
  EXPECT_EQ(m.voiceCount(), 0u);
  peak(m, 0.01);  // the limiter's look-ahead lets out the last 2 ms
  EXPECT_EQ(peak(m, 0.1), 0.0f);
}

TEST(Mixer, VolumeScalesAndMuteSilences) {
  // Three mixers in step, on the same music: full, a quarter, muted.
  Mixer full(kRate), quarter(kRate), muted(kRate);
  full.startVoice(1, AudioClip{"menu_music", 16}, 1.0f, 0, true);
  quarter.startVoice(1, AudioClip{"menu_music", 16}, 0.25f, 0, true);
  muted.startVoice(1, AudioClip{"menu_music", 16}, 0.0f, 0, true);
  auto all = [&](double seconds) {
    return std::array<float, 3>{peak(full, seconds), peak(quarter, seconds), peak(muted, seconds)};
  };
  auto p = all(1);
  EXPECT_GT(p[0], 0.05f);
  EXPECT_NEAR(p[1], p[0] * 0.25f, p[0] * 0.01f);
  EXPECT_EQ(p[2], 0.0f);
  // The settings change while it plays: within a few milliseconds it follows.
  muted.setVoiceVolume(1, 1.0f, 0);
  quarter.setVoiceVolume(1, 0.0f, 0);
  all(0.01);
  p = all(1);
  EXPECT_NEAR(p[2], p[0], p[0] * 0.01f);
  EXPECT_EQ(p[1], 0.0f);
  EXPECT_EQ(quarter.voiceCount(), 1u);  // a muted voice keeps its place
}

TEST(Mixer, StoppedVoicesFadeOutAndGo) {
  Mixer m(kRate);
  m.startVoice(7, AudioClip{"menu_music", 16}, 1.0f, 0, true);
  m.startVoice(8, AudioClip{"menu_music", 16}, 1.0f, 0, true);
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
  for (Mixer* m : {&paused, &ref}) m->startVoice(1, AudioClip{"menu_music", 0.6}, 1.0f, 0, false);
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
  m.startVoice(1, AudioClip{"tick", 0.15}, 1.0f, 0, true);
  m.startVoice(2, AudioClip{"tick", 0.15}, 1.0f, 0, false);
  peak(m, 1.0);
  EXPECT_EQ(m.voiceCount(), 1u);
  EXPECT_GT(peak(m, 0.15), 0.01f);  // still ticking after six rounds
}

TEST(Mixer, ClipsAreMadeOncePerNameAndLength) {
  Mixer m(kRate);
  for (std::uint64_t v = 1; v <= 5; ++v) m.startVoice(v, AudioClip{"enemy_shot", 0.3}, 1, 0, false);
  m.startVoice(6, AudioClip{"enemy_shot", 0.5}, 1, 0, false);
  m.startVoice(7, AudioClip{"headshot", 0.5}, 1, 0, false);
  EXPECT_EQ(m.cachedClips(), 3u);
}

TEST(Mixer, ManyVoicesMakeRoomButKeepTheMusic) {
  Mixer m(kRate);
  m.startVoice(1, AudioClip{"menu_music", 16}, 1.0f, 0, true);
  for (std::uint64_t v = 2; v < 2 + 2 * Mixer::kMaxVoices; ++v)
    m.startVoice(v, AudioClip{"enemy_shot", 0.3}, 0.1f, 0, false);
  EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
  // A full mixer gives up a quiet sound for a loud one, not the other way round.
  Mixer quiet(kRate);
  for (std::uint64_t v = 1; v <= Mixer::kMaxVoices; ++v)
    quiet.startVoice(v, AudioClip{"enemy_footstep", 0.25}, v == 1 ? 1.0f : 0.0f, 0, false);
  quiet.startVoice(99, AudioClip{"enemy_shot", 0.3}, 1.0f, 0, false);
  Mixer shotAlone(kRate);
  shotAlone.startVoice(99, AudioClip{"enemy_shot", 0.3}, 1.0f, 0, false);
  EXPECT_NE(peak(quiet, 0.2), peak(shotAlone, 0.2)) << "the loud step plays on beside the shot";
  peak(m, 0.35);
  EXPECT_EQ(m.voiceCount(), 1u);  // the shots have ended, the loop plays on
  const float p = peak(m, 0.1);
  EXPECT_GT(p, 0.0f);
  EXPECT_LE(p, 1.0f);
}

// `seconds` of output, both channels.
std::vector<float> run(Mixer& m, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
  m.mix(out.data(), static_cast<int>(out.size() / 2));
  return out;
}
float loudest(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}
// The power of one channel (0 left, 1 right).
double power(const std::vector<float>& s, std::size_t channel) {
  double sum = 0;
  for (std::size_t i = channel; i < s.size(); i += 2) sum += double(s[i]) * s[i];
  return sum;
}

TEST(Mixer, AFightAtItsLoudestIsTurnedDownNeverClippedAndComesBack) {
  // Twenty shots and three blasts in one moment, over the music: the bus goes far
  // past full scale, and what leaves stays under the ceiling.
  Mixer m(kRate), ref(kRate);
  for (Mixer* x : {&m, &ref}) x->startVoice(1, AudioClip{"menu_music", 16}, 1.0f, 0, true);
  run(m, 0.5);
  std::uint64_t id = 2;
  for (int i = 0; i < 20; ++i)
    m.startVoice(id++, AudioClip{i % 2 ? "enemy_shot" : "rifle_shot", 0.3}, 1.0f, i % 3 - 1.0f, false);
  for (int i = 0; i < 3; ++i) m.startVoice(id++, AudioClip{"grenade_explosion", 1.2}, 1.0f, 0, false);
  const std::vector<float> fight = run(m, 1.3);
  EXPECT_LE(loudest(fight), Limiter::kCeiling);
  EXPECT_GT(m.limitedFrames(), 0u);
  EXPECT_LT(m.limiterGain(), 1.0f);
  // Once the fight is over the music is as loud as the music alone.
  run(m, 1.0);
  EXPECT_GT(m.limiterGain(), 0.99f);
  run(ref, 2.8);
  const float alone = loudest(run(ref, 0.5));
  EXPECT_NEAR(loudest(run(m, 0.5)), alone, 0.01f * alone);
}

TEST(Limiter, TurnsDownBeforeTheBurstAndNeverInASingleStep) {
  // Steady signal, then a burst of each size: the gain (what leaves over what came in,
  // the look-ahead later) never jumps, and nothing leaves above the ceiling.
  for (const float burst : {0.9f, 1.5f, 4.0f, 40.0f}) {
    SCOPED_TRACE(burst);
    Limiter lim(kRate);
    std::vector<float> in(2 * 4800);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = i < in.size() / 2 ? 0.5f : burst;
    std::vector<float> out = in;
    lim.process(out.data(), in.size() / 2);
    const std::size_t lag = lim.latency();
    float last = 1, biggestStep = 0;
    for (std::size_t f = lag; f < in.size() / 2; ++f) {
      EXPECT_LE(std::fabs(out[2 * f]), Limiter::kCeiling);
      const float g = out[2 * f] / in[2 * (f - lag)];
      biggestStep = std::max(biggestStep, std::fabs(g - last));
      last = g;
    }
    EXPECT_LT(biggestStep, 1.5f / static_cast<float>(lag)) << "the gain moves over the look-ahead";
    if (burst <= Limiter::kCeiling) {
      EXPECT_EQ(lim.limitedFrames(), 0u) << "a signal under the ceiling passes";
    }
  }
}

TEST(Mixer, PanKeepsTheLoudnessAndMovesTheSound) {
  const struct {
    float pan;
    double leftShare;  // of the power
  } cases[] = {{-1, 1.0}, {-0.5, 0.854}, {0, 0.5}, {0.5, 0.146}, {1, 0.0}};
  Mixer centre(kRate);
  centre.startVoice(1, AudioClip{"pistol_shot", 0.3}, 0.5f, 0, false);
  const std::vector<float> c = run(centre, 0.3);
  const double total = power(c, 0) + power(c, 1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.pan);
    Mixer m(kRate);
    m.startVoice(1, AudioClip{"pistol_shot", 0.3}, 0.5f, k.pan, false);
    const std::vector<float> s = run(m, 0.3);
    EXPECT_NEAR(power(s, 0) + power(s, 1), total, 1e-3 * total);
    EXPECT_NEAR(power(s, 0) / total, k.leftShare, 0.01);
  }
}

TEST(Audio, AWorldSoundIsPlacedByTheListener) {
  // The listener at the origin facing -Z, its right +X; fading from 2 m to silence at 60.
  const Listener ears{{0, 0, 0}, {1, 0, 0}};
  const struct {
    Vec3 at;
    float gain, pan;
  } cases[] = {
      {{0, 0, -1}, 1.0f, 0.0f},      // close by, ahead: full and in the middle
      {{0, 0, 0}, 1.0f, 0.0f},       // on the listener
      {{-10, 0, 0}, 0.2f, -0.8f},    // to the left
      {{10, 0, 0}, 0.2f, 0.8f},      // to the right
      {{0, 0, 20}, 0.1f, 0.0f},      // behind
      {{0, 0, -52.75f}, 0.019f, 0},  // half-way into the fade
      {{0, 0, -60}, 0.0f, 0.0f},     // at the end of its reach
      {{0, 0, -500}, 0.0f, 0.0f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.at.x + k.at.z);
    const Placement p = placementOf(k.at, ears, 2, 60);
    EXPECT_NEAR(p.gain, k.gain, 0.002f);
    EXPECT_NEAR(p.pan, k.pan, 0.001f);
  }
  EXPECT_EQ(placementOf({std::nanf(""), 0, 0}, ears, 2, 60).gain, 1.0f) << "a place that is no place plays plainly";
}

// An enemy's shot on the camera's left comes out on the left; the same shot from a
// sound player that is not placed in the world (the player's own) stays in the middle.
TEST(Mixer, AShotOnTheLeftIsHeardOnTheLeft) {
  for (const bool spatial : {true, false}) {
    SCOPED_TRACE(spatial);
    Engine engine;
    Mixer m(kRate);
    engine.audio().setOutput(&m);
    Object& eye = engine.activeScene().createObject("Eye");
    eye.setTag(kMainCameraTag);
    eye.add<Camera>();
    Object& enemy = engine.activeScene().createObject("Enemy");
    enemy.transform().setPosition({-6, 0, -2});
    auto& source = enemy.add<AudioSource>();
    source.spatial = spatial;
    engine.frame(1.0 / 60);
    source.playOneShot(makeClip("enemy_shot", 0.3));
    const std::vector<float> s = run(m, 0.3);
    if (spatial) {
      EXPECT_GT(power(s, 0), 4 * power(s, 1));
      EXPECT_FLOAT_EQ(engine.audio().history().back().pan, placementOf({-6, 0, -2}, {}, 2, 60).pan);
    } else {
      EXPECT_DOUBLE_EQ(power(s, 0), power(s, 1));
    }
    engine.audio().setOutput(nullptr);
  }
}

// Every press of a button or toggle clicks, once, in the middle, at the sound setting;
// a press refused (not usable, or under a full-screen ad) makes no sound.
TEST(Mixer, APressClicksAndARefusedOneDoesNot) {
  Engine engine;
  Mixer m(kRate);
  engine.audio().setOutput(&m);
  engine.audio().click = makeClip("button_click", 0.05);
  auto& button = engine.activeScene().createObject("Button").add<Button>();
  auto& toggle = engine.activeScene().createObject("Toggle").add<Toggle>();
  engine.frame(1.0 / 60);
  auto clicks = [&] { return engine.audio().playCount("button_click"); };
  EXPECT_TRUE(button.press());
  EXPECT_TRUE(toggle.press());
  EXPECT_EQ(clicks(), 2u);
  const std::vector<float> s = run(m, 0.06);
  EXPECT_GT(loudest(s), 0.05f);
  EXPECT_DOUBLE_EQ(power(s, 0), power(s, 1));
  engine.audio().interfaceVolume = 0;  // sound off
  EXPECT_TRUE(button.press());
  EXPECT_EQ(loudest(run(m, 0.06)), 0.0f);
  engine.audio().interfaceVolume = 1;
  button.interactable = false;
  EXPECT_FALSE(button.press());
  button.interactable = true;
  {
    App::Suspension ad = engine.app().suspend();
    engine.frame(1.0 / 60);
    EXPECT_FALSE(button.press());
  }
  EXPECT_EQ(clicks(), 3u);
  engine.audio().setOutput(nullptr);
}

// A full-screen ad over a level: the level's sound stops at once, the music too, and
// both go on from where they were once it has gone.
TEST(Mixer, NothingSoundsUnderAFullScreenAd) {
  Engine engine;
  Mixer m(kRate);
  engine.audio().setOutput(&m);
  auto& level = engine.activeScene().createObject("Level").add<AudioSource>();
  auto& music = engine.activeScene().createObject("Music").add<AudioSource>();
  music.clip = makeClip("menu_music", 16);
  music.loop = true;
  music.play();
  level.playOneShot(makeClip("grenade_explosion", 1.2));
  engine.frame(1.0 / 60);
  EXPECT_GT(loudest(run(m, 0.2)), 0.05f);
  {
    App::Suspension ad = engine.app().suspend();
    for (int i = 0; i < 60; ++i) {
      engine.frame(1.0 / 60);
      EXPECT_EQ(loudest(run(m, 1.0 / 60)), 0.0f);
    }
    EXPECT_EQ(m.voiceCount(), 2u);
  }
  engine.frame(1.0 / 60);
  EXPECT_GT(loudest(run(m, 0.2)), 0.05f);
  engine.audio().setOutput(nullptr);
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
  ref.startVoice(1, AudioClip{"menu_music", 16}, 1.0f, 0, true);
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
