#pragma once
// The audio device: float32 stereo at 48 kHz through SDL, pulling from the mixer on
// SDL's audio thread. Without a device the game runs silent.
#include <cstdint>
#include <optional>
#include <string>

namespace sp::host {

class Mixer;

class SdlAudio {
 public:
  explicit SdlAudio(Mixer& mixer) : mixer_(mixer) {}
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default device and starts it; the reason when there is none.
  std::optional<std::string> open();
  bool isOpen() const { return device_ != 0; }
  // Stops the device pulling (a hidden page) or lets it go on.
  void setPaused(bool paused);
  const std::string& driver() const { return driver_; }

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);

  Mixer& mixer_;
  std::uint32_t device_ = 0;
  bool started_ = false;
  std::string driver_;
};

}  // namespace sp::host
