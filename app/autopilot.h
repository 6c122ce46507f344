#pragma once
// The bot's seat: a surviving component that puts the shooter kit's bot on the player
// of every level scene while it is enabled, and takes it off when it is not.
#include <cstdint>

#include "engine/component.h"
#include "engine/handle.h"
#include "kit/bot.h"

namespace sp {
class Engine;
}

namespace sp::sim {

class Autopilot : public Component {
 public:
  std::uint32_t seed = 1;
  // How well the bots it seats play; a change reaches the one seated now too.
  kit::BotSkill skill;
  void setSkill(const kit::BotSkill& s);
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
