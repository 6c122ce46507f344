#pragma once
// The bot's seat: a surviving component that puts the shooter kit's bot on the player
// of every level scene while it is enabled, and takes it off when it is not.
#include <cstdint>

#include "engine/component.h"
#include "engine/handle.h"

namespace sp {
class Engine;
}
namespace sp::kit {
class Bot;
}

namespace sp::sim {

class Autopilot : public Component {
 public:
  std::uint32_t seed = 1;
  // The engine's autopilot, made on first use (disabled).
  static Autopilot& install(Engine& engine, std::uint32_t seed);

 protected:
  void update() override;
  void onDisable() override;

 private:
  std::uint32_t levelsDriven_ = 0;
  // The bot seated last: while it is there, nothing needs looking up each frame.
  Ref<kit::Bot> bot_;
};

}  // namespace sp::sim
