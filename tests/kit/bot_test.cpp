// The bot in arenas of our own: left alone it clears the level; with its aim off the
// enemies win; same seed, same run. And the parts of its play: grenades that land where
// it aims, the weapon it draws, cover from a crowd of gunmen, ground given to a biter,
// and the packs it fetches.
#include "kit/bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/camera.h"
#include "kit/grenade.h"
#include "kit/pickup.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"
#include "kit_fixture.h"

namespace sp::kit::test {
namespace {

// Kept apart from the test fixture so that a test can also create one as a local variable and play
// a second, separate world.
class ArenaWorld : public World {
 public:
  // 40 x 40 m with walls around, a few crates for cover, two soldiers and two zombies.
  void build(bool aim, std::uint32_t seed = 7) {
    floor(40);
    // Each box is placed by its centre, so a height of 3 goes with y = 1.5 to stand on the floor.
    // All of them are placed before bakeNavMesh, which has to find them there.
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
    spawnEnemy({-14, 0, 0}, zombie());
    spawnEnemy({2, 0, -16}, zombie());
    bakeNavMesh();
    // Seed and aim are set before any frame is stepped, so the bot plays its whole run with them.
    bot = &playerRef->add<Bot>();
    bot->seed = seed;
    bot->aimEnabled = aim;
  }
  // Goes by dead() and not by presence in the scene, so a body that is still lying there is not
  // counted.
  int living() {
    int n = 0;
    for (Enemy* e : engine.findObjectsOfType<Enemy>()) n += !e->dead();
    return n;
  }
  // The times stay in the order of the level's calls, so comparing two of these lists compares the
  // number of kills as well as their moments.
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
  // A death of the player also ends the wait, so a lost fight fails at once on the checks below
  // and does not run out the 120 s.
  EXPECT_TRUE(runUntil([&] { return living() == 0 || player().dead(); }, 120));
  EXPECT_EQ(living(), 0);
  EXPECT_FALSE(player().dead());
  // Four is the number of enemies build places; an enemy that reported its death twice would make
  // it five.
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
  // back() on an empty list is undefined, hence the assertion first. The player's death must be
  // the last thing the level was told by then.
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
  // The hand-back is checked one frame after destroy(), not straight after the call.
  frames(1);
  EXPECT_FALSE(player().externalControls);
  // The flag alone would not prove the hand-back: the key W has to walk the player towards -Z
  // again.
  engine.input().setKey(KeyCode::W, true);
  seconds(0.5);
  EXPECT_LT(playerRef->transform().position().z, -2.0f);
}

TEST_F(Arena, TheSameSeedPlaysTheSameRun) {
  build(true, 11);
  runUntil([&] { return living() == 0 || player().dead(); }, 120);
  const std::vector<double> first = killTimes();
  const Vec3 firstEnd = playerRef->transform().position();

  // Built while the first world still exists, so state leaking between the two would show as a
  // difference. Neither run's outcome is checked, only that they match exactly, without a
  // tolerance.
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
    // Called for as long as something is in the volume, so the flag makes the defusing happen
    // once, and the tag keeps other bodies from setting it off.
    if (defused || !other.object().compareTag("Player")) return;
    const Camera* cam = Camera::main(engine());
    if (!cam) return;
    const auto hit = engine().physics().raycast(cam->position(), cam->forward(), 5000.0f);
    // Being inside the volume is not enough: the view ray must end on the tagged target, so a look
    // at the floor or a wall does nothing.
    if (!hit || !hit->object() || !hit->object()->compareTag("Enemy")) return;
    hit->object()->setTag("Untagged");
    defused = true;
  }
};

// No enemy is spawned, so the bomb's target is the one thing tagged "Enemy" from the start. The
// block lies across the straight way from z = 10 to z = -8, so the bot has to walk round it.
TEST_F(Arena, OnceTheEnemiesAreDeadTheBotGoesToTheBombAndLooksAtIt) {
  floor(40);
  box("Block", {0, 1.5f, 0}, {10, 3, 1});
  spawnPlayer({0, 0, 10}, 0);
  Object& bomb = scene().createObject("Bomb");
  bomb.transform().setPosition({3, 0, -8});
  auto& volume = bomb.add<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {3, 2, 3};
  // Raising the centre by 1 makes the 2 m high volume reach from the floor to y = 2, where the
  // player walks through it.
  volume.center = {0, 1, 0};
  auto& standIn = bomb.add<BombStandIn>();
  Object& target = bomb.createChild("Target");
  target.setTag("Enemy");
  // The target spans only y = 0.15 to 0.45, so the bot has to look down at it; a level view passes
  // over it.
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
  // With a yaw of 0 the throw goes along -Z, so the distance reached is -z and x should stay near
  // 0.
  playerRef->get<PlayerMovement>()->setLook(0, *pitch);
  ASSERT_TRUE(weapons.throwGrenade());
  Ref<Object> grenade(engine.findByPath("Grenade"));
  // Sampled before each frame, so once the grenade is gone this holds its position from the frame
  // before. The limit of 300 frames makes one that never goes off fail the check after the loop.
  Vec3 last{0};
  for (int frame = 0; grenade && frame < 300; ++frame) {
    last = grenade->transform().position();
    frames(1);
  }
  EXPECT_FALSE(grenade);
  // For the 12 m throw the last position must lie between 11.4 and 12.6 m out.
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
  // A longer throw needs a higher pitch. Both results are dereferenced unchecked, which relies on
  // 10 and 14 m being within reach; they lie between the 8.5 and 16 m thrown above.
  EXPECT_LT(*Bot::grenadePitch(stats, 10, 1.6f), *Bot::grenadePitch(stats, 14, 1.6f));
}

// Enemies that stand and take it: the bot's own choices are what is tested.
EnemySettings dummy(EnemySettings s = soldier()) {
  // A million hit points outlast the test, zero damage leaves the player unhurt, and zero walking
  // speed keeps the enemy at the distance the test chose.
  s.hitPoints = 1e6f;
  s.damage = 0;
  s.walkSpeed = 0;
  return s;
}

struct GrenadeCase {
  const char* name;
  std::vector<Vec3> soldiers;
  int thrown;
};

class BotGrenades : public KitWorld, public ::testing::WithParamInterface<GrenadeCase> {};

TEST_P(BotGrenades, GoToAGroupAndAreKeptFromALoneSoldier) {
  const GrenadeCase& c = GetParam();
  floor(60);
  spawnPlayer({0, 0, 0});
  for (Vec3 at : c.soldiers) spawnEnemy(at, dummy());
  bakeNavMesh();
  playerRef->add<Bot>();
  auto& weapons = *playerRef->get<PlayerWeapons>();
  weapons.setGrenadeCount(1);
  // Looked for after every frame, as the effect may be gone by the end of the run; only the first
  // place seen is kept.
  std::optional<Vec3> blast;
  for (int frame = 0; frame < 6 * 60; ++frame) {
    frames(1);
    if (const Object* fx = engine.findByPath("Explosion"); fx && !blast) blast = fx->transform().position();
  }
  EXPECT_EQ(weapons.grenade()->thrown(), c.thrown);
  if (c.thrown) {
    ASSERT_TRUE(blast);
    // Measured on the ground from (0, -13), between the two soldiers in front. A blast at (0.5,
    // -14) is about 1.1 m off and passes.
    EXPECT_LT(glm::length(Vec2{blast->x, blast->z + 13}), 2.5f) << "went off at " << blast->x << ", " << blast->z;
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, BotGrenades,
                         ::testing::Values(GrenadeCase{"AGroup", {{-1, 0, -13}, {1, 0, -13}, {0, 0, -14.5f}}, 1},
                                           GrenadeCase{"ALoneSoldier", {{0, 0, -13}}, 0}),
                         caseName<GrenadeCase>);

struct WeaponCase {
  const char* name;
  const char* owned;  // the one weapon bought besides the first, if any
  int slot;
};

class BotWeapons : public KitWorld, public ::testing::WithParamInterface<WeaponCase> {};

// The enemy stands 12 m away and does not walk. Owning a weapon is not enough to have it drawn:
// with the shotgun bought, the answer is still slot 1.
TEST_P(BotWeapons, DrawsTheBestOneItOwnsForTheDistance) {
  const WeaponCase& c = GetParam();
  if (c.owned) engine.prefs().setInt(c.owned, 1);
  floor(60);
  spawnPlayer({0, 0, 0});
  spawnEnemy({0, 0, -12}, dummy());
  bakeNavMesh();
  playerRef->add<Bot>();
  seconds(3);
  EXPECT_EQ(playerRef->get<PlayerWeapons>()->targetWeapon(), c.slot);
}

// Slots: 1 pistol, 2 submachine gun, 3 shotgun, 4 assault rifle, 5 sniper rifle, 6 machine gun.
INSTANTIATE_TEST_SUITE_P(Kit, BotWeapons,
                         ::testing::Values(WeaponCase{"NothingBought", nullptr, 1},
                                           WeaponCase{"ARifleBought", "rifle", 4},
                                           WeaponCase{"AShotgunIsNoUseAt12m", "shotgun", 1}),
                         caseName<WeaponCase>);

TEST_F(Arena, WithThreeGunmenOnItTheBotStepsWhereFewerSeeIt) {
  floor(60);
  // The wall covers z = -3 to 3 at x = 4. The line from the gunman at (20, 0) to the player at (0,
  // -6) crosses x = 4 at z = -4.8 and just misses it, so all three see the player at first, but a
  // few metres towards z = 0 hide it from that one.
  box("Wall", {4, 1.5f, 0}, {1, 3, 6});
  spawnPlayer({0, 0, -6});
  const std::vector<Enemy*> gunmen{&spawnEnemy({20, 0, 0}, dummy()), &spawnEnemy({-20, 0, -6}, dummy()),
                                   &spawnEnemy({-14, 0, -20}, dummy())};
  bakeNavMesh();
  bot = &playerRef->add<Bot>();
  auto allSee = [&] { return std::all_of(gunmen.begin(), gunmen.end(), [](Enemy* e) { return e->seesPlayer(); }); };
  seconds(0.3);
  // Without this the count below could come out low merely because a gunman never saw the player
  // at all.
  EXPECT_TRUE(allSee());
  // Standing its ground, all three would see it all along.
  constexpr int kFrames = 8 * 60;
  int seenByAll = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    frames(1);
    seenByAll += allSee();
  }
  // The limit is 320 of the 480 frames, so for more than a third of the time at least one gunman
  // must have lost sight of the player.
  EXPECT_LT(seenByAll, kFrames * 2 / 3);
}

TEST_F(Arena, TheBotGivesGroundToABiter) {
  floor(40);
  spawnPlayer({0, 0, 0});
  // Unlike a dummy it keeps its speed and its bite, so it does come for the player; only the hit
  // points are raised, so that shooting it cannot end the test early.
  EnemySettings biter = zombie();
  biter.hitPoints = 1e6f;
  // From here on the name zombie means this enemy and hides the settings function, which is why
  // the settings were fetched above.
  Enemy& zombie = spawnEnemy({0, 0, -8}, biter);
  bakeNavMesh();
  bot = &playerRef->add<Bot>();
  seconds(15);
  EXPECT_LE(zombie.attacks(), 2);
}

struct FetchCase {
  const char* name;
  float health;
  bool grenades;  // a box of grenades rather than a health pack
  bool fetched;
};

class BotFetches : public KitWorld, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(BotFetches, HealthWhenHurtAndGrenadesNearBy) {
  const FetchCase& c = GetParam();
  floor(60);
  // The screen hides the enemy behind it, and with a shooting range of 0 that enemy does not draw
  // the bot into a gunfight.
  box("Screen", {0, 1.5f, -10}, {20, 3, 1});
  spawnPlayer({0, 0, 10});
  player().hitPoints = c.health;
  EnemySettings far = dummy();
  far.shootingRange = 0;
  spawnEnemy({0, 0, -25}, far);
  // Off to the side of its way to the enemy.
  Object& pack = scene().createObject(c.grenades ? "GrenadeBox" : "HealthPickup0");
  // The straight way from the player to the screen's end at (10, -10) passes more than 10 m from
  // here, so coming within 3 m means the bot turned aside for the pack.
  pack.transform().setPosition({12, 0, 10});
  auto& volume = pack.add<SphereCollider>();
  volume.isTrigger = true;
  volume.radius = 0.8f;
  // The health pack gets no pickup component: its name and its trigger volume have to be enough
  // for the bot to go there.
  if (c.grenades) pack.add<ItemPickup>();
  bakeNavMesh();
  playerRef->add<Bot>();
  // The smallest distance of the whole run, since the bot may have moved on by the end. To count
  // as fetched it must come within 0.8 m, the radius of the volume.
  float nearest = 1e9f;
  for (int frame = 0; frame < 6 * 60; ++frame) {
    frames(1);
    nearest = std::min(nearest, glm::distance(playerRef->transform().position(), pack.transform().position()));
  }
  if (c.fetched)
    EXPECT_LT(nearest, 0.8f);
  else
    EXPECT_GT(nearest, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Kit, BotFetches,
                         ::testing::Values(FetchCase{"HealthWhenHurt", 40, false, true},
                                           FetchCase{"NoHealthWhenWell", 100, false, false},
                                           FetchCase{"Grenades", 100, true, true}),
                         caseName<FetchCase>);

// What a bot knows of an enemy half a second in: a newcomer only what it has seen or
// heard close by; the other profiles every enemy there is.
struct KnowledgeCase {
  const char* name;
  const char* profile;
  Vec3 enemy;  // the player stands at the origin facing -Z
  bool known;
};

class BotKnows : public KitWorld, public ::testing::WithParamInterface<KnowledgeCase> {};

TEST_P(BotKnows, OnlyWhatItsProfileLetsItKnow) {
  const KnowledgeCase& c = GetParam();
  floor(60);
  spawnPlayer({0, 0, 0}, 0);
  Enemy& enemy = spawnEnemy(c.enemy, dummy());
  bakeNavMesh();
  Bot& bot = playerRef->add<Bot>();
  const auto skill = botProfile(c.profile);
  ASSERT_TRUE(skill);
  bot.skill = *skill;
  seconds(0.5);
  EXPECT_EQ(bot.target() == &enemy.object(), c.known);
  // A bot that knows of no enemy while one is alive must go looking for it, not stand Waiting as
  // it does when none is left.
  if (!c.known) {
    EXPECT_EQ(bot.activity(), Bot::Activity::Roaming);
  }
}

// The enemy off to the side, at (20, -5), is about 76 degrees from the view direction and over 20
// m away, so a newcomer neither sees nor hears it. Straight behind, 5 m is close enough to hear
// and 20 m is not.
INSTANTIATE_TEST_SUITE_P(Kit, BotKnows,
                         ::testing::Values(KnowledgeCase{"NewcomerSeesOneAhead", "newcomer", {0, 0, -20}, true},
                                           KnowledgeCase{"NewcomerMissesOneBehind", "newcomer", {0, 0, 20}, false},
                                           KnowledgeCase{
                                               "NewcomerMissesOneOffToTheSide", "newcomer", {20, 0, -5}, false},
                                           KnowledgeCase{"NewcomerHearsOneCloseBehind", "newcomer", {0, 0, 5}, true},
                                           KnowledgeCase{"AverageKnowsOneBehind", "average", {0, 0, 20}, true},
                                           KnowledgeCase{"ExpertKnowsOneBehind", "expert", {0, 0, 20}, true}),
                         caseName<KnowledgeCase>);

TEST_F(Arena, ANewcomerShotFromBehindTurnsOnTheShooter) {
  floor(60);
  spawnPlayer({0, 0, 0}, 0);
  EnemySettings gunman = dummy();
  // A dummy's zero damage would not hurt the player, and the hurt is what tells the bot about the
  // shooter.
  gunman.damage = 1;
  Enemy& enemy = spawnEnemy({0, 0, 20}, gunman);
  bakeNavMesh();
  bot = &playerRef->add<Bot>();
  bot->skill = *botProfile("newcomer");
  bot->aimEnabled = false;  // it stays where it is shot from behind
  // lastHurtTime is negative until the first hit. Asserting it makes the 0.3 s below count from
  // that hit, a short time for the bot to react in.
  ASSERT_TRUE(runUntil([&] { return player().lastHurtTime() >= 0; }, 10));
  seconds(0.3);
  EXPECT_EQ(bot->target(), &enemy.object());
}

// The campaign's and the tests' results rest on the default being the average player.
TEST(BotProfiles, TheDefaultSkillIsTheAverageProfile) {
  // An unknown name gives an empty result and not some default skill, so callers have to check
  // before they dereference it.
  EXPECT_FALSE(botProfile("nobody"));
  const BotSkill average = *botProfile("average"), fresh;
  // The fields are compared one by one, so a field added to BotSkill is covered only once it gets
  // a line of its own here.
  EXPECT_EQ(average.aimErrorDegrees, fresh.aimErrorDegrees);
  EXPECT_EQ(average.reactionTime, fresh.reactionTime);
  EXPECT_EQ(average.turnSpeed, fresh.turnSpeed);
  EXPECT_EQ(average.grenadesPerMinute, fresh.grenadesPerMinute);
  EXPECT_EQ(average.knowsEveryEnemy, fresh.knowsEveryEnemy);
}

}  // namespace
}  // namespace sp::kit::test
