#pragma once
// A row of tabbed panels with a coin counter: one panel visible at a time.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

class ShopManager : public Component {
 public:
  std::vector<Ref<Object>> panel;  // one per tab
  Ref<Text> coinsText;

  void MainButton(std::int32_t order);

 protected:
  void start() override;
};

}  // namespace sp
