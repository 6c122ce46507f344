/*
 * Keeps one bot as a child of the player. While the last one seated is alive, an update ends at
 * once; otherwise it finds the player and adopts a bot already there or creates one.
 */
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
  if (const kit::Bot* seated = bot_.get(); seated && !seated->object().destroyPending()) return;
  Object* player = kit::findPlayer(engine());
  if (!player) return;
  if (auto* existing = player->getInChildren<kit::Bot>(true)) {
    bot_ = existing;
    return;
  }
  auto& bot = player->createChild("Bot").add<kit::Bot>();
  // With seed 7 the first bot created gets 7 and the second 8; an adopted bot uses up no number.
  bot.seed = seed + levelsDriven_++;
  bot.skill = skill;
  bot_ = &bot;
}

void Autopilot::setSkill(const kit::BotSkill& s) {
  skill = s;
  if (kit::Bot* seated = bot_.get()) seated->skill = s;
}

void Autopilot::onDisable() {
  for (kit::Bot* bot : engine().findObjectsOfType<kit::Bot>()) bot->object().destroy();
}

}  // namespace sp::sim
