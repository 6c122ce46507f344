// The grenade counters: the stock carried through the saved state, and the display.
#include <gtest/gtest.h>

#include <string>

#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/grenade.h"
#include "kit/pickup.h"
#include "kit/player_weapons.h"
#include "level/grenades_left.h"
#include "level/grenades_text.h"

namespace sp {
namespace {

constexpr double kStep = 0.01;

// The kit's weapons with two grenade weapons, the first one current.
kit::PlayerWeapons& addRig(Scene& s) {
  Object& player = s.createObject("Player");
  player.setTag("Player");
  auto& weapons = player.add<kit::PlayerWeapons>();
  weapons.weaponSlots.emplace_back(player.createChild("Unarmed"));
  weapons.weaponSlots.emplace_back(player.createChild("Pistol"));
  weapons.grenadeWeapons.emplace_back(&player.createChild("Frag").add<kit::GrenadeWeapon>());
  weapons.grenadeWeapons.emplace_back(&player.createChild("Smoke").add<kit::GrenadeWeapon>());
  return weapons;
}

// The Text is added before the counter, so it is already on the object when the counter is
// created. The reference returned is what the tests read the display from.
template <class Counter>
Text& addCounter(Scene& s, const std::string& name) {
  Object& o = s.createObject(name);
  Text& t = o.add<Text>();
  o.add<Counter>();
  return t;
}

// The build function captures this object and fills in both pointers each time the scene is built.
// The object must therefore stay where it was created, and pointers read before a load() must not
// be used after it.
struct GrenadeScene {
  Engine engine;
  kit::PlayerWeapons* weapons = nullptr;
  Text* left = nullptr;

  explicit GrenadeScene(int stock) {
    // The stock has to be stored before the scene is loaded, because the counter takes it over
    // when it starts.
    engine.prefs().setInt(keys::PlayerGrenades, stock);
    engine.scenes().setBuildList({{"Level", [this](Scene& s) {
                                     weapons = &addRig(s);
                                     left = &addCounter<GrenadesLeft>(s, "GrenadesLeft");
                                   }}});
    load();
  }
  void load() {
    engine.scenes().load("Level");
    engine.runFrames(2, kStep);
  }
  int stock() { return engine.prefs().getInt(keys::PlayerGrenades); }
  // Gives a reference, so tests can set the count directly, as a throw or a pickup would change
  // it.
  int& ammo(int i) { return weapons->grenadeWeapons[static_cast<std::size_t>(i)]->ammo; }
};

TEST(GrenadesLeft, LoadsTheStockIntoTheKitAndSavesEveryChangeWithinAFrame) {
  GrenadeScene s(10);
  EXPECT_EQ(s.weapons->grenadeCount(), 10);
  EXPECT_EQ(s.left->text, "10");
  struct Change {
    const char* what;
    int newCount;  // of the current grenade weapon after the change
  };
  // The counts go down, up and down again, so saving must follow a change in either direction and
  // not just a throw.
  for (auto [what, count] : {Change{"a throw", 9}, Change{"a pickup", 12}, Change{"another throw", 11}}) {
    s.ammo(0) = count;
    s.engine.frame(kStep);
    EXPECT_EQ(s.stock(), count) << what;
    EXPECT_EQ(s.left->text, std::to_string(count)) << what;
  }
  // The stock follows the current grenade weapon and is not a sum: after the switch the stored 11
  // becomes 4.
  s.ammo(1) = 4;
  s.weapons->currentGrenade = 1;  // switching to a grenade weapon holding another count
  s.engine.frame(kStep);
  EXPECT_EQ(s.stock(), 4);
  EXPECT_EQ(s.left->text, "4");
}

// The second load builds a new rig, so the 8 can reach it through the saved stock alone.
TEST(GrenadesLeft, TheStockGoesFromLevelToLevel) {
  GrenadeScene s(10);
  s.ammo(0) = 8;
  s.engine.frame(kStep);
  s.load();  // the next level scene
  EXPECT_EQ(s.weapons->grenadeCount(), 8);
  EXPECT_EQ(s.left->text, "8");
}

// A missing key counts as 0 and replaces the 5 the rig came with, so a player without a stored
// stock starts with no grenades.
TEST(GrenadesLeft, AMissingKeySetsTheKitToZero) {
  Engine engine;
  kit::PlayerWeapons& weapons = addRig(engine.activeScene());
  weapons.grenadeWeapons[0]->ammo = 5;  // whatever the rig came with
  Text& left = addCounter<GrenadesLeft>(engine.activeScene(), "GrenadesLeft");
  engine.runFrames(2, kStep);
  EXPECT_EQ(weapons.grenadeCount(), 0);
  EXPECT_EQ(left.text, "0");
  EXPECT_FALSE(engine.prefs().hasKey(keys::PlayerGrenades)) << "nothing changed, nothing written";
}

// The stored 6 has to survive the missing rig: with no count to read, the counter logs the error
// and must not save a 0 in its place.
TEST(GrenadesLeft, WithoutTheKitsWeaponsItOnlyShowsTheStock) {
  Engine engine;
  engine.prefs().setInt(keys::PlayerGrenades, 6);
  Text& left = addCounter<GrenadesLeft>(engine.activeScene(), "GrenadesLeft");
  engine.runFrames(3, kStep);
  EXPECT_EQ(left.text, "6");
  EXPECT_EQ(engine.prefs().getInt(keys::PlayerGrenades), 6);
  EXPECT_TRUE(engine.log().contains("no player weapons", LogLevel::Error));
}

TEST(GrenadesLeft, APickupAtTheTopOfTheStockKeepsIt) {
  GrenadeScene s(2147483647);
  Object& box = s.engine.activeScene().createObject("GrenadeBox");
  box.add<kit::ItemPickup>().amount = 3;
  // The pickup is triggered by its message, and the assert makes sure something received it.
  // Adding 3 to the largest int would overflow, so the count has to stay where it is.
  ASSERT_TRUE(box.sendMessage(kit::ItemPickup::kMessage));
  s.engine.frame(kStep);
  EXPECT_EQ(s.weapons->grenadeCount(), 2147483647);
  EXPECT_EQ(s.stock(), 2147483647);
}

class BothCounters : public testing::TestWithParam<bool> {};

// The rig starts with 2 and the store with 7. GrenadesLeft puts the 7 into the kit when it starts,
// before either counter updates, so both show 7 in the same frame whichever was added first.
TEST_P(BothCounters, ShowTheStockFromTheFirstFrameAfterBothStartedWhicheverIsFirst) {
  const bool displayFirst = GetParam();
  Engine engine;
  engine.prefs().setInt(keys::PlayerGrenades, 7);
  Scene& s = engine.activeScene();
  kit::PlayerWeapons& weapons = addRig(s);
  weapons.grenadeWeapons[0]->ammo = 2;
  Text* display = nullptr;
  Text* left = nullptr;
  if (displayFirst) display = &addCounter<GrenadesText>(s, "GrenadesText");
  left = &addCounter<GrenadesLeft>(s, "GrenadesLeft");
  if (!displayFirst) display = &addCounter<GrenadesText>(s, "GrenadesText");
  engine.frame(kStep);  // both start, then both update
  EXPECT_EQ(left->text, "7");
  EXPECT_EQ(display->text, "7");
  weapons.grenadeWeapons[0]->ammo = 3;
  engine.frame(kStep);
  EXPECT_EQ(display->text, "3");
  EXPECT_EQ(engine.prefs().getInt(keys::PlayerGrenades), 3);
}

INSTANTIATE_TEST_SUITE_P(Orders, BothCounters, testing::Bool(),
                         [](const auto& row) { return row.param ? "DisplayFirst" : "LeftFirst"; });

// The stored 7 and the kit's 2 differ, so the text shows which one is read. Without GrenadesLeft
// in the scene nothing carries a change to the store, and the 7 remains even when the kit reaches
// 0.
TEST(GrenadesText, ShowsTheKitsCountAndNeverWritesTheStock) {
  Engine engine;
  engine.prefs().setInt(keys::PlayerGrenades, 7);
  kit::PlayerWeapons& weapons = addRig(engine.activeScene());
  weapons.grenadeWeapons[0]->ammo = 2;
  Text& display = addCounter<GrenadesText>(engine.activeScene(), "GrenadesText");
  engine.frame(kStep);
  EXPECT_EQ(display.text, "2");
  weapons.grenadeWeapons[0]->ammo = 0;
  engine.frame(kStep);
  EXPECT_EQ(display.text, "0");
  EXPECT_EQ(engine.prefs().getInt(keys::PlayerGrenades), 7);
}

}  // namespace
}  // namespace sp
