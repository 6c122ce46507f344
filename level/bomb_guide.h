#pragma once
// Bomb mode's guidance once the area is clear: a beacon over each armed bomb that bobs
// to catch the eye from afar, and a hint typed out letter by letter of how to defuse:
// walk up to a bomb, then look at it once inside its volume, then that it is being
// defused. A bomb whose defusal has started loses its beacon with its minimap marker.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/ui/widgets.h"

namespace sp {

class DiffusableBomb;
class MinimapMarker;

class BombGuide : public Component {
 public:
  enum class Hint { None, WalkUp, Aim, Defusing };

  Ref<Object> hintPanel;  // shown while there is a hint
  Ref<Text> hint;
  std::string walkUpText, aimText, defusingText;
  double lettersPerSecond = 45;
  static constexpr const char* kBeaconName = "Beacon";

  Hint current() const { return hint_; }
  // The letters typed so far of the current hint.
  std::size_t typed() const { return typed_; }

 protected:
  void start() override;
  void update() override;

 private:
  struct Watched {
    Ref<DiffusableBomb> bomb;
    Ref<MinimapMarker> marker;
    Ref<Object> beacon;
    Ref<Collider> volume;
    float beaconHeight = 0;
  };
  const std::string& textOf(Hint h) const;

  std::vector<Watched> bombs_;
  Ref<Object> player_;
  double nextPlayerLook_ = 0;
  Hint hint_ = Hint::None;
  double typingSince_ = 0;
  std::size_t typed_ = 0;
};

}  // namespace sp
