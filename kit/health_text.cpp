#include "kit/health_text.h"

#include <cmath>
#include <string>

#include "engine/object.h"
#include "kit/damage.h"
#include "kit/player.h"

namespace sp::kit {

void HealthText::update() {
  if (!player_)
    if (Object* o = findPlayer(engine())) player_ = Ref<Player>(o->get<Player>());
  Player* p = player_.get();
  Text* text = object().get<Text>();
  if (!p || !text) return;
  // Clamped as a float (heals past the maximum have no upper bound): converting one
  // beyond an int's range would be undefined.
  const float rounded = std::ceil(p->hitPoints);
  const int hp = rounded >= 1e9f ? 1'000'000'000 : rounded > 0.0f ? static_cast<int>(rounded) : 0;
  if (hp == shown_) return;
  shown_ = hp;
  text->text = std::to_string(hp);
}

}  // namespace sp::kit
