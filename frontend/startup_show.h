#pragma once
// What the start-up overlay shows while its bar runs: the title typed in and then
// breathing, the bar's percentage with a glow riding its front, a turning sight, and
// the game's tips one after another. It only draws; LoadingBeforeMenu keeps the time.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/widgets.h"

namespace sp {

class StartupShow : public Component {
 public:
  Ref<Text> title;
  std::string titleText;
  float titleRevealSeconds = 1.2f;
  Color titleColor = Color::rgba8(240, 170, 30);
  Color titleFlash = Color::rgba8(255, 226, 150);
  Ref<Image> progressBar;  // read: its fill is the overlay's progress
  Ref<Image> barGlow;      // a child of the bar, moved to the front of its fill
  Ref<Text> percentText;
  Ref<Image> spinner;
  float spinnerDegreesPerSecond = 90.0f;
  Ref<Text> tipText;
  std::vector<std::string> tips;
  float tipSeconds = 2.0f;
  float tipFadeSeconds = 0.3f;

  // The tip showing now, -1 with none.
  int tipIndex() const;

 protected:
  void start() override { apply(); }
  void update() override;

 private:
  void apply();

  double elapsed_ = 0;
};

}  // namespace sp
