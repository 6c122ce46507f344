#include "app/autopilot.h"

#include "engine/engine.h"
#include "kit/bot.h"
#include "kit/damage.h"

namespace sp::sim {

Autopilot& Autopilot::install(Engine& engine, std::uint32_t seed) {
  if (auto* existing = engine.scenes().persistent().findByPath("Autopilot"))
    if (auto* a = existing->get<Autopilot>()) return *a;
  Object& o = engine.scenes().persistent().createObject("Autopilot");
  auto& a = o.add<Autopilot>();
  a.seed = seed;
  a.setEnabled(false);
  return a;
}

void Autopilot::update() {
  Object* player = kit::findPlayer(engine());
  if (!player || player->getInChildren<kit::Bot>(true)) return;
  auto& bot = player->createChild("Bot").add<kit::Bot>();
  bot.seed = seed + levelsDriven_++;
}

void Autopilot::onDisable() {
  for (kit::Bot* bot : engine().findObjectsOfType<kit::Bot>()) bot->object().destroy();
}

}  // namespace sp::sim
