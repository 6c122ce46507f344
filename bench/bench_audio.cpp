// The sound device's buffer: what one mix of a busy fight costs, and what the master
// bus's limiter adds to it (one SDL buffer is 1024 frames, about 21 ms at 48 kHz).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/host/mixer.h"

namespace {

constexpr int kFrames = 1024;

void BM_LimiterBuffer(benchmark::State& state) {
  sp::host::Limiter lim(sp::host::kSampleRate);
  std::vector<float> buf(2 * kFrames);
  float phase = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < buf.size(); ++i, phase += 0.01f) buf[i] = (i / 2 % 300 < 20 ? 3.0f : 0.4f) * phase;
    lim.process(buf.data(), kFrames);
    benchmark::DoNotOptimize(buf.data());
    phase = phase > 1 ? -1 : phase;
  }
}
BENCHMARK(BM_LimiterBuffer);

// `voices` voices, all sounding: shots and blasts over the music, panned about.
void BM_MixBuffer(benchmark::State& state) {
  sp::host::Mixer m;
  const auto voices = static_cast<std::uint64_t>(state.range(0));
  std::vector<float> buf(2 * kFrames);
  m.startVoice(1, sp::AudioClip{"menu_music", 16}, 1, 0, true);
  for (std::uint64_t v = 2; v <= voices; ++v)
    m.startVoice(v, sp::AudioClip{v % 4 ? "enemy_shot" : "grenade_explosion", 16}, 1, static_cast<float>(v % 5) / 2 - 1,
                 true);
  for (auto _ : state) {
    m.mix(buf.data(), kFrames);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(24)->Arg(48);

}  // namespace
