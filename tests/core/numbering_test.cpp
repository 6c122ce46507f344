// Weapon slots for stored weapon indices, whatever the store holds.
#include "core/numbering.h"

#include <gtest/gtest.h>

#include <limits>

namespace sp {
namespace {

// Adding one to the largest int would overflow, so that index has no slot, and the one below it is
// the last that does. Slot 1 alone is ambiguous: index 0 owns it, while -1 merely falls back to
// it, and hasWeaponSlot tells them apart.
TEST(WeaponSlot, IsTheIndexPlusOneAndWeaponZerosSlotForAnythingElse) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int stored, slot;
    bool hasSlot;
  };
  const Case cases[] = {
      {0, 1, true},   {4, 5, true},   {5, 6, true},     {kMax - 1, kMax, true},
      {-1, 1, false}, {-5, 1, false}, {kMin, 1, false}, {kMax, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weaponSlot(c.stored), c.slot) << c.stored;
    EXPECT_EQ(hasWeaponSlot(c.stored), c.hasSlot) << c.stored;
  }
}

}  // namespace
}  // namespace sp
