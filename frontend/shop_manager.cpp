/*
 * Writes the stored coin count once at start and switches tab panels by index.
 */
#include "frontend/shop_manager.h"

#include <string>

#include "core/saved_state.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

void ShopManager::start() {
  if (coinsText) coinsText->text = std::to_string(prefs().getInt(keys::PlayerCoins));
}

void ShopManager::MainButton(std::int32_t order) {
  // A refused index returns before anything is hidden, so the open panel stays open.
  if (order < 0 || static_cast<std::size_t>(order) >= panel.size()) {
    log().error("ShopManager: tab " + std::to_string(order) + " refused: panel holds " + std::to_string(panel.size()) +
                " panels");
    return;
  }
  // Hiding them all first means the previously open tab need not be remembered.
  for (const auto& p : panel)
    if (p) p->setActive(false);
  if (const auto& chosen = panel[static_cast<std::size_t>(order)]) chosen->setActive(true);
}

}  // namespace sp
