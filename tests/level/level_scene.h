#pragma once
// A small level scene for the level tests: a controller with its screens, a pool of
// plain enemies, and optionally the real ad manager with the stand-in SDKs, in a
// build list of "MainMenu" (0), "Level" (1) and "Loading" (2). Tests drive it frame by
// frame with a step that divides every wait of the game exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/sdk/ads_platform.h"
#include "core/saved_state.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui/widgets.h"
#include "kit/player_weapons.h"
#include "level/enemies_pooling.h"
#include "level/game_manager.h"

namespace sp::test {

inline constexpr double kStep = 0.01;  // exact in ticks: waits end on whole frames

// A small player rig: the kit's weapons with these slots and a main camera at eye height.
inline Template playerRig(std::vector<const char*> slots) {
  return Template{"Player", [slots](Object& root) {
                    root.setTag("Player");
                    root.setLayer(kLayerIgnoreRaycast);
                    auto& body = root.add<CapsuleCollider>();
                    body.movable = true;
                    body.center = {0, 0.9f, 0};
                    body.height = 1.8f;
                    body.radius = 0.4f;
                    auto& weapons = root.add<kit::PlayerWeapons>();
                    for (const char* name : slots) weapons.weaponSlots.emplace_back(root.createChild(name));
                    Object& cam = root.createChild("MainCamera");
                    cam.setTag(kMainCameraTag);
                    cam.transform().localPosition = {0, 1.6f, 0};
                    cam.add<Camera>();
                  }};
}

struct LevelOptions {
  std::vector<int> enemies = std::vector<int>(50, 3);  // per level index
  int spawnPoints = 50;                                // playerSpawnPosition entries
  int bombs = 0;                                       // Bomb entries (plain objects)
  bool isBombDiffuse = false;
  int winButtons = 3;
  int deadButtons = 2;
  bool ads = false;  // the real ad manager, started and loaded before the level
  std::string statement = "Reward: ";
  Template enemy = Template{"Enemy", [](Object& root) { root.setTag("Enemy"); }};
  // Extra objects of the level scene, built after the controller.
  std::function<void(Scene&, GameManager&)> extra;
};

class LevelScene {
 public:
  Engine engine;
  std::unique_ptr<sdk::AdsPlatform> adsPlatform;
  LevelOptions options;
  int levelBuilds = 0;

  explicit LevelScene(LevelOptions o = {}) : options(std::move(o)) {
    engine.scenes().setBuildList({{"MainMenu", [](Scene& s) { s.createObject("MainMenuRoot"); }},
                                  {"Level", [this](Scene& s) { buildLevel(s); }},
                                  {"Loading", [](Scene& s) { s.createObject("LoadingRoot"); }}});
  }
  ~LevelScene() {
    // The SDKs go before the engine, as in the game.
    adsPlatform.reset();
  }

  Prefs& store() { return engine.prefs(); }
  void setKey(std::string_view key, int value) { engine.prefs().setInt(key, value); }
  int key(std::string_view key) { return engine.prefs().getInt(key); }

  // Loads the level; when it returns, every start step has run (one frame after load).
  void load() {
    if (options.ads && !adsPlatform) startAds();
    ASSERT_TRUE(engine.scenes().load("Level"));
    engine.frame(kStep);  // switches in: wakes
    engine.frame(kStep);  // start steps
  }
  void advance(double seconds) { engine.run(seconds, kStep); }
  void frames(int n) { engine.runFrames(n, kStep); }

  GameManager& gm() {
    GameManager* g = GameManager::gameManager(engine);
    EXPECT_NE(g, nullptr);
    return *g;
  }
  Object& obj(std::string_view path) {
    Object* o = engine.findByPath(path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return o ? *o : *engine.findByPath("GameManager");
  }
  Text& text(std::string_view path) { return *obj(path).get<Text>(); }
  bool open(std::string_view path) { return obj(path).activeSelf(); }
  int activeEnemies() { return static_cast<int>(engine.findAllWithTag("Enemy").size()); }

  // What the kit reports for a kill: the death to the registered controller, the dead
  // body (no tag) in place of the enemy, and its removal countdown starting.
  void kill() {
    if (EnemiesPooling* pool = EnemiesPooling::instance(engine))
      for (const Ref<Object>& e : pool->pooledObjects)
        if (e && e->activeInHierarchy() && e->compareTag("Enemy")) {
          e->setTag("Untagged");
          break;
        }
    kit::LevelEvents* events = kit::levelEvents(engine);
    ASSERT_NE(events, nullptr) << "the controller registers itself with the kit";
    events->onEnemyDead();
    events->onBodyRemovalStarted();
  }

  // Frames (of kStep) until `done` holds, at most `limit`; -1 when it never does.
  int framesUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i <= limit; ++i) {
      if (done()) return i;
      engine.frame(kStep);
    }
    return -1;
  }
  // The successive values a text shows over `seconds`, one entry per change.
  std::vector<std::string> watch(std::string_view path, double seconds) {
    std::vector<std::string> seen;
    Ref<Text> t(&text(path));
    const int n = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < n; ++i) {
      if (t && (seen.empty() || seen.back() != t->text)) seen.push_back(t->text);
      engine.frame(kStep);
    }
    return seen;
  }

  std::vector<std::string> buttonsShown() {
    std::vector<std::string> shown;
    for (int i = 0; i < options.winButtons; ++i)
      if (open("Canvas/WinCanvas/Buttons" + std::to_string(i))) shown.push_back("Buttons" + std::to_string(i));
    return shown;
  }

  // Ads: what the stand-in SDK shows.
  sdk::BannerAds& banners() { return adsPlatform->banners(); }
  const sdk::BannerView* smallBanner() {
    const AdManager* ads = AdManager::instance(engine);
    return ads ? ads->bannerView.get() : nullptr;
  }
  const sdk::BannerView* successBanner() {
    const AdManager* ads = AdManager::instance(engine);
    return ads ? ads->SuccessBannerView.get() : nullptr;
  }
  bool interstitialOpen() { return banners().openInterstitial().has_value(); }

 private:
  void startAds() {
    adsPlatform = std::make_unique<sdk::AdsPlatform>(engine);
    engine.activeScene().createObject("AdManager").add<AdManager>();
    engine.frame(kStep);  // the manager starts: initialisation requested
    engine.run(0.6, kStep);
    ASSERT_TRUE(banners().awaitInitCallbacks(std::chrono::seconds(5)));
    engine.run(1.5, kStep);  // the four requests, then their loads
    ASSERT_TRUE(smallBanner() && smallBanner()->isLoaded());
    ASSERT_TRUE(successBanner() && successBanner()->isLoaded());
    AdManager::instance(engine)->ShowSmallBanner();
  }

  void buildLevel(Scene& s) {
    ++levelBuilds;
    Object& host = s.createObject("GameManager");
    auto& gm = host.add<GameManager>();
    auto& audio = host.add<AudioSource>();
    gm.audioSource = &audio;
    gm.isBombDiffuse = options.isBombDiffuse;
    gm.winAudioClip = makeClip("win", 1.0);
    gm.sceneStartClip = makeClip("start", 0.5);
    gm.LooseAudioClip = makeClip("loose", 1.0);
    gm.Statement = options.statement;
    gm.enemeisToSpawn = options.enemies;
    gm.player = Template{"Player", [](Object& root) { root.setTag("Player"); }};

    Object& canvas = s.createObject("Canvas");
    auto screen = [&](const std::string& name) -> Object& {
      Object& o = canvas.createChild(name);
      o.setActive(false);
      return o;
    };
    auto label = [](Object& parent, const std::string& name) -> Text& { return parent.createChild(name).add<Text>(); };
    Object& death = screen("DeathCanvas");
    gm.DeathCanvas = &death;
    gm.messageBox = &label(death, "messageBox");
    for (int i = 0; i < options.deadButtons; ++i) {
      Object& b = death.createChild("DeadButtons" + std::to_string(i));
      b.setActive(false);
      gm.DeadButtons.emplace_back(b);
    }
    Object& win = screen("WinCanvas");
    gm.WinCanvas = &win;
    gm.rewardText = &label(win, "rewardText");
    gm.headshotsText = &label(win, "headshotsText");
    gm.coinsColl = &label(win, "coinsColl");
    for (int i = 0; i < options.winButtons; ++i) {
      Object& b = win.createChild("Buttons" + std::to_string(i));
      b.setActive(false);
      gm.Buttons.emplace_back(b);
    }
    gm.lastLevelCanvas = &screen("lastLevelCanvas");
    Object& pause = screen("PauseMenu");
    gm.PauseMenu = &pause;
    gm.autoShootToggle = &pause.createChild("autoShootToggle").add<Toggle>();
    gm.soundToggle = &pause.createChild("soundToggle").add<Toggle>();
    gm.enemiesLeftText = &label(canvas, "enemiesLeftText");
    gm.CFCanvas = &screen("CFCanvas").add<Canvas>();

    Object& explosives = s.createObject("explosives");
    explosives.setActive(false);
    gm.explosives = &explosives;
    for (int i = 0; i < options.spawnPoints; ++i) {
      Object& p = s.createObject("playerSpawnPosition" + std::to_string(i));
      p.transform().setPositionAndRotation({static_cast<float>(i), 0, 5}, yawPitch(static_cast<float>(i)));
      gm.playerSpawnPosition.emplace_back(p);
    }
    for (int i = 0; i < options.bombs; ++i) {
      Object& b = s.createObject("Bomb" + std::to_string(i));
      b.setActive(false);
      gm.Bomb.emplace_back(b);
    }
    Object& objective = s.createObject("BombsObjectiveText");
    objective.setActive(false);
    gm.BombsObjectiveText = &objective;

    Object& poolHost = s.createObject("EnemiesPooling");
    auto& pool = poolHost.add<EnemiesPooling>();
    pool.enemy = options.enemy;
    for (int i = 0; i < 4; ++i) {
      Object& p = s.createObject("spawnLocation" + std::to_string(i));
      p.transform().setPosition({20.0f + static_cast<float>(i), 0, -20});
      pool.spawnLocation.emplace_back(p);
    }
    if (options.extra) options.extra(s, gm);
  }
};

}  // namespace sp::test
