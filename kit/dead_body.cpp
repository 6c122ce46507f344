#include "kit/dead_body.h"

#include "core/economy.h"
#include "core/saved_state.h"
#include "engine/engine.h"

namespace sp::kit {

void DeadBody::beginRemoval() {
  if (stays || counting_) return;
  counting_ = true;
  Prefs& store = prefs();
  // Read afresh each time: the level and the shop write these too.
  store.setInt(keys::PlayerCoins, addSaturated(store.getInt(keys::PlayerCoins), kCoinsPerKill));
  store.setInt(keys::Reward, addSaturated(store.getInt(keys::Reward), kCoinsPerKill));
  object().destroy(removeAfter);
}

}  // namespace sp::kit
