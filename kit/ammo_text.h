#pragma once
// The weapon in hand's rounds on the HUD: the Text on its own object shows
// "magazine / reserve" (the magazine alone for a reserve without limit, nothing when
// unarmed), from the frame after they change; while a reload runs it takes its
// reloading colour and shows the reloading label.
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/widgets.h"

namespace sp::kit {

class PlayerWeapons;

class AmmoText : public Component {
 public:
  Ref<Object> reloadingLabel;  // shown while a reload runs
  Color color = kWhite;
  Color reloadingColor = kWhite;
  Color emptyColor = kWhite;  // nothing left in the magazine or the reserve

  // "12 / 48"; "12" without a limit.
  static std::string format(int magazine, int reserve);

 protected:
  void update() override;

 private:
  struct Shown {
    int slot = -2, magazine = 0, reserve = 0;
    bool reloading = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Ref<PlayerWeapons> weapons_;
  Shown shown_;
};

}  // namespace sp::kit
