#pragma once
// The weapon panel: step through the weapons, buy a locked one with coins, and start
// the chosen level with the chosen weapon (stored under `SelectedWeapon`).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class WeaponSelectionManager : public Component {
 public:
  static constexpr const char* kOwnedLabel = "Equip";

  // Parallel arrays by weapon index.
  std::vector<std::string> weaponLockState;  // ownership key per weapon; 1 = owned
  std::string loadingScene;
  std::vector<std::int32_t> Prices;
  std::vector<Ref<Text>> priceText;
  Ref<Button> playButton;  // visible while the selected weapon is owned
  Ref<Button> buyButton;   // visible while it is locked
  Ref<Object> noCoinPanel;
  Ref<Object> gunSelectionPanel;
  Ref<Object> levelselectionPanel;
  std::vector<Ref<Object>> WeaponModel;
  std::vector<Ref<Object>> weaponStats;
  Ref<Text> coinsText;
  // How each weapon's button reads, parallel to the arrays: while locked a lock and a
  // coin beside its price; owned, its label in `ownedColor`; the selected one framed.
  std::vector<Ref<Object>> lockMark;
  std::vector<Ref<Object>> selectedMark;
  Color ownedColor = Color::rgba8(70, 170, 90);
  Color priceColor = Color::rgba8(240, 170, 30);

  // The weapon `SelectedWeapon` names; whether a weapon is owned (no: outside the arrays).
  std::int32_t selectedWeapon() const;
  bool isOwned(std::size_t weapon) const;

  void gunSelection(std::int32_t n);
  void BuyButton();
  void PlayButton();
  void closeDialogueButton();
  void backButton();

 protected:
  void start() override;

 private:
  void UpdateCoinText();
  void setWeaponPrices();
  bool owned(std::size_t weapon) const;
  void showMarks();
};

}  // namespace sp
