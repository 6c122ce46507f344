// The shipped weapons against the shipped soldier: damage per second at the ranges a
// fight happens at, held on the torso through whole magazines and reloads. The table
// is kept as test properties (--gtest_output=json shows it).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/camera.h"
#include "engine/engine.h"
#include "kit/enemy.h"
#include "kit/player.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "tests/content/shipped.h"

namespace sp::content::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kSeconds = 12;  // several magazines of every weapon but the machine gun

// Damage a second from the weapon at `distance` metres; recoil left out (the aim is
// held on the torso, as a player pulls it down).
float damageRate(const WeaponData& weapon, float distance) {
  Engine engine;
  Scene& scene = engine.activeScene();
  Object& floor = scene.createObject("Floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.add<BoxCollider>().size = {200, 1, 200};
  kit::PlayerSettings rig;
  kit::WeaponStats stats = kitStats(weapon);
  stats.reserveAmmo = -1;
  rig.weapons = {stats};
  Object& player = kit::instantiatePlayer(scene, kit::playerTemplate(rig), {.slot = 1}, Vec3{0}, kIdentityRotation);
  kit::EnemySettings soldier = shipped().enemies.soldier.atLevel(0, levelCount(kModeShooting));
  soldier.hitPoints = 1e6f;  // small enough for a float to count single hits
  soldier.shootingRange = 0;
  soldier.sightRange = 0;
  soldier.walkSpeed = 0;
  auto& enemy = *scene.instantiate(kit::enemyTemplate(soldier), {0, 0, -distance}, kIdentityRotation).get<kit::Enemy>();
  engine.runFrames(2, kFrame);
  auto& p = *player.get<kit::Player>();
  p.externalControls = true;
  Camera* camera = Camera::main(engine);
  const kit::WeaponBehaviour* held = player.get<kit::PlayerWeapons>()->currentBehaviour();
  if (!camera || !held) return -1;
  engine.run(0.5, kFrame);  // drawn
  const float pitch = glm::degrees(std::atan2(1.22f - camera->position().y, distance));
  const float before = enemy.hitPoints;
  const double end = engine.time().time() + kSeconds;
  for (int frame = 0; engine.time().time() < end; ++frame) {
    camera->transform().localRotation = yawPitch(0, pitch);
    p.controls.fire = stats.automatic || frame % 2 == 0;  // a quick finger on the others
    engine.frame(kFrame);
  }
  return (before - enemy.hitPoints) / static_cast<float>(kSeconds);
}

TEST(ShippedWeapons, TheShotgunIsWorthItsPriceUpClose) {
  ASSERT_EQ(shipped().errors, "");
  const auto& weapons = shipped().weapons;
  std::map<std::string, std::map<int, float>> rate;  // key -> metres -> damage a second
  for (const WeaponData& w : weapons)
    for (int metres : {2, 5, 10, 20}) {
      rate[w.key][metres] = damageRate(w, static_cast<float>(metres));
      ::testing::Test::RecordProperty(w.key + "_" + std::to_string(metres) + "m",
                                      std::to_string(std::lround(rate[w.key][metres])));
    }
  // Up close it clearly beats the cheaper automatic; it still falls off with range.
  for (int metres : {2, 5}) EXPECT_GT(rate["shotgun"][metres], 1.4f * rate["smg"][metres]) << metres << " m";
  EXPECT_GT(rate["shotgun"][10], rate["smg"][10]);
  EXPECT_LT(rate["shotgun"][20], rate["shotgun"][5]);
  // Every weapon bought outdoes the starting one at the range it is made for.
  EXPECT_GT(rate["smg"][10], rate["pistol"][10]);
  EXPECT_GT(rate["rifle"][20], rate["smg"][20]);
  EXPECT_GT(rate["lmg"][20], rate["rifle"][20]);
}

}  // namespace
}  // namespace sp::content::test
