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
  const int hp = std::max(0, static_cast<int>(std::ceil(p->hitPoints)));
  if (hp == shown_) return;
  shown_ = hp;
  text->text = std::to_string(hp);
}

}  // namespace sp::kit
