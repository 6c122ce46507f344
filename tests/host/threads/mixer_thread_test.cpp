// The mixer as it runs in the game: the audio device's thread mixing without pause
// while the main thread starts, changes and stops voices. Run under the thread
// sanitizer in CI; here it checks that every voice ends and nothing is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "app/host/mixer.h"

namespace sp::host {
namespace {

TEST(MixerThreads, TheAudioThreadMixesWhileTheMainThreadPlays) {
  Mixer m(48000);
  std::atomic<bool> stop{false};
  std::atomic<long> mixed{0};
  std::atomic<bool> outOfRange{false};
  std::thread audio([&] {
    std::vector<float> buffer(std::size_t{512});  // 256 stereo frames
    while (!stop.load()) {
      m.mix(buffer.data(), 256);
      for (float v : buffer)
        if (!(std::fabs(v) <= 1.0f)) outOfRange = true;
      mixed += 256;
      std::this_thread::yield();  // a device asks between buffers; a spinning loop would starve the main thread
    }
  });
  const char* names[] = {"pistol_shot", "headshot", "grenade_explosion", "tick", "menu_music"};
  for (std::uint64_t v = 1; v <= 2000; ++v) {
    m.startVoice(v, AudioClip{names[v % 5], v % 5 == 4 ? 16.0 : 0.3}, 0.5f, 0, v % 5 == 4);
    m.setVoiceVolume(v - 1, 0.25f, 0);
    if (v % 3 == 0) m.stopVoice(v - 2);
  }
  m.stopAll();
  // The fades end within the next few buffers the audio thread mixes.
  const long after = mixed.load();
  while (m.voiceCount() > 0 && mixed.load() - after < 48000) std::this_thread::yield();
  stop = true;
  audio.join();
  EXPECT_EQ(m.voiceCount(), 0u);
  EXPECT_FALSE(outOfRange.load());
  EXPECT_GT(mixed.load(), 0);
}

}  // namespace
}  // namespace sp::host
