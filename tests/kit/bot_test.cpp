// The bot in an arena of our own: left alone it clears the level; with its aim off
// the enemies win. Same seed, same run.
#include "kit/bot.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "kit/grenade.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {

class ArenaWorld : public World {
 public:
  // 40 x 40 m with walls around, a few crates for cover, two soldiers and two zombies.
  void build(bool aim, std::uint32_t seed = 7) {
    floor(40);
    box("WallN", {0, 1.5f, -20}, {40, 3, 1});
    box("WallS", {0, 1.5f, 20}, {40, 3, 1});
    box("WallE", {20, 1.5f, 0}, {1, 3, 40});
    box("WallW", {-20, 1.5f, 0}, {1, 3, 40});
    box("Crate1", {-6, 0.75f, 2}, {3, 1.5f, 3});
    box("Crate2", {7, 1, -4}, {2, 2, 4});
    box("Block", {0, 1.5f, -8}, {8, 3, 1});
    spawnPlayer({0, 0, 15}, 0);
    spawnEnemy({-12, 0, -14});
    spawnEnemy({12, 0, -12});
    spawnEnemy({-14, 0, 0}, zombieSettings());
    spawnEnemy({2, 0, -16}, zombieSettings());
    bakeNavMesh();
    bot = &playerRef->add<Bot>();
    bot->seed = seed;
    bot->aimEnabled = aim;
  }
  int living() {
    int n = 0;
    for (Enemy* e : engine.findObjectsOfType<Enemy>()) n += !e->dead();
    return n;
  }
  std::vector<double> killTimes() const {
    std::vector<double> out;
    for (const auto& c : level->calls)
      if (c.what == "enemy dead") out.push_back(c.time);
    return out;
  }
  Bot* bot = nullptr;
};

class Arena : public ::testing::Test, public ArenaWorld {};

TEST_F(Arena, TheBotKillsEveryEnemy) {
  build(true);
  EXPECT_TRUE(runUntil([&] { return living() == 0 || player().dead(); }, 120));
  EXPECT_EQ(living(), 0);
  EXPECT_FALSE(player().dead());
  EXPECT_EQ(level->count("enemy dead"), 4);
  EXPECT_EQ(level->count("player dead: Player Died!"), 0);
  seconds(1);
  EXPECT_EQ(bot->activity(), Bot::Activity::Waiting);
}

TEST_F(Arena, WithItsAimOffTheEnemiesKillThePlayer) {
  build(false);
  EXPECT_TRUE(runUntil([&] { return level->count("player dead: Player Died!") > 0; }, 120));
  EXPECT_TRUE(player().dead());
  EXPECT_EQ(level->count("enemy dead"), 0);
  ASSERT_FALSE(level->calls.empty());
  EXPECT_EQ(level->calls.back().what, "player dead: Player Died!");
  EXPECT_EQ(bot->activity(), Bot::Activity::Dead);
}

TEST_F(Arena, ABotOnAChildDrivesThePlayerAndHandsItBackWhenRemoved) {
  floor(40);
  spawnPlayer();
  Object& holder = playerRef->createChild("Bot");
  holder.add<Bot>();
  frames(2);
  EXPECT_TRUE(player().externalControls);
  holder.destroy();
  frames(1);
  EXPECT_FALSE(player().externalControls);
  engine.input().setKey(KeyCode::W, true);
  seconds(0.5);
  EXPECT_LT(playerRef->transform().position().z, -2.0f);
}

TEST_F(Arena, TheSameSeedPlaysTheSameRun) {
  build(true, 11);
  runUntil([&] { return living() == 0 || player().dead(); }, 120);
  const std::vector<double> first = killTimes();
  const Vec3 firstEnd = playerRef->transform().position();

  ArenaWorld again;
  again.build(true, 11);
  again.runUntil([&] { return again.living() == 0 || again.player().dead(); }, 120);
  EXPECT_EQ(again.killTimes(), first);
  EXPECT_EQ(again.playerRef->transform().position(), firstEnd);
}

// Stands in for the level's bomb: defused when the player, inside its volume, looks
// at its target.
class BombStandIn : public Component {
 public:
  bool defused = false;

 protected:
  void onTriggerStay(Collider& other) override {
    if (defused || !other.object().compareTag("Player")) return;
    const Camera* cam = Camera::main(engine());
    if (!cam) return;
    const auto hit = engine().physics().raycast(cam->position(), cam->forward(), 5000.0f);
    if (!hit || !hit->object() || !hit->object()->compareTag("Enemy")) return;
    hit->object()->setTag("Untagged");
    defused = true;
  }
};

TEST_F(Arena, OnceTheEnemiesAreDeadTheBotGoesToTheBombAndLooksAtIt) {
  floor(40);
  box("Block", {0, 1.5f, 0}, {10, 3, 1});
  spawnPlayer({0, 0, 10}, 0);
  Object& bomb = scene().createObject("Bomb");
  bomb.transform().setPosition({3, 0, -8});
  auto& volume = bomb.add<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {3, 2, 3};
  volume.center = {0, 1, 0};
  auto& standIn = bomb.add<BombStandIn>();
  Object& target = bomb.createChild("Target");
  target.setTag("Enemy");
  target.transform().localPosition = {0, 0.3f, 0};
  target.add<BoxCollider>().size = {0.5f, 0.3f, 0.4f};
  bakeNavMesh();
  bot = &playerRef->add<Bot>();
  EXPECT_TRUE(runUntil([&] { return standIn.defused; }, 30));
  seconds(1);
  EXPECT_EQ(bot->activity(), Bot::Activity::Waiting);  // nothing tagged "Enemy" is left
}

// The pitch the bot works out for a throw, against the grenade's own flight.
struct ThrowCase {
  const char* name;
  float distance;
};

class GrenadeThrows : public KitWorld, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(GrenadeThrows, LandWhereTheBotAims) {
  const ThrowCase& c = GetParam();
  floor(80);
  spawnPlayer();
  frames(1);
  auto& weapons = *playerRef->get<PlayerWeapons>();
  weapons.setGrenadeCount(1);
  const auto pitch = Bot::grenadePitch(weapons.grenade()->stats, c.distance, 1.6f);
  ASSERT_TRUE(pitch);
  playerRef->get<PlayerMovement>()->setLook(0, *pitch);
  ASSERT_TRUE(weapons.throwGrenade());
  Ref<Object> grenade(engine.findByPath("Grenade"));
  Vec3 last{0};
  for (int frame = 0; grenade && frame < 300; ++frame) {
    last = grenade->transform().position();
    frames(1);
  }
  EXPECT_FALSE(grenade);
  EXPECT_NEAR(-last.z, c.distance, 0.6f);
  EXPECT_NEAR(last.x, 0.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Kit, GrenadeThrows,
                         ::testing::Values(ThrowCase{"Low", 8.5f}, ThrowCase{"Flat", 12}, ThrowCase{"Lobbed", 16}),
                         caseName<ThrowCase>);

TEST(GrenadePitch, NoneBeyondReachOrInsideTheFirstBounce) {
  const GrenadeStats stats = defaultGrenade();
  EXPECT_FALSE(Bot::grenadePitch(stats, 40, 1.6f));
  EXPECT_FALSE(Bot::grenadePitch(stats, 1, 1.6f));
  EXPECT_LT(*Bot::grenadePitch(stats, 10, 1.6f), *Bot::grenadePitch(stats, 14, 1.6f));
}

}  // namespace
}  // namespace sp::kit::test
