// A mode's level scene: the map, the level controller with its per-level arrays, the
// enemy pool, the player template, the screens of win, loss and pause, the on-screen
// controls, the counters, and the props of the level about to be played (read from
// SelectedLevel while the scene is built; the controller reads it again at start).
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/camera.h"
#include "engine/nav_agent.h"
#include "engine/ui/touch_control.h"
#include "engine/visual.h"
#include "frontend/music_on.h"
#include "game/game.h"
#include "game/scenes/hud_ammo.h"
#include "game/scenes/hud_combat.h"
#include "game/scenes/hud_minimap.h"
#include "game/scenes/prop_models.h"
#include "game/scenes/scene_builders.h"
#include "game/sounds.h"
#include "game/ui_builder.h"
#include "kit/barrel.h"
#include "kit/enemy.h"
#include "kit/health_text.h"
#include "kit/pickup.h"
#include "kit/player_rig.h"
#include "level/cam_shake.h"
#include "level/diffusable_bomb.h"
#include "level/drone.h"
#include "level/enemies_pooling.h"
#include "level/game_manager.h"
#include "level/grenades_left.h"
#include "level/last_level_script.h"
#include "level/minimap_marker.h"
#include "level/pickup_gun.h"
#include "level/pickup_on_trigger_enter.h"
#include "level/settings_in_play.h"
#include "level/time_limit.h"

namespace sp {

namespace {

// Weapons of the data files as the kit takes them.
std::vector<kit::WeaponStats> kitWeapons(const ContentSet& content) {
  std::vector<kit::WeaponStats> list;
  for (const auto& w : content.weapons) list.push_back(content::kitStats(w));
  return list;
}

// Zombies in Zombies mode, soldiers elsewhere, as hard as the level calls for.
std::optional<kit::EnemySettings> enemySettings(const ContentSet& content, int mode, int level) {
  // Without enemy data the caller gets an empty optional, logs the error and still builds the rest
  // of the scene.
  if (!content.enemies) return std::nullopt;
  // Bomb mode falls into the second case, so it uses soldiers as well.
  const content::EnemyData& enemy = mode == kModeZombies ? content.enemies->zombie : content.enemies->soldier;
  return enemy.atLevel(level, levelCount(mode));
}

Object& buildMap(Scene& scene, const content::MapData& map) {
  Object& root = scene.createObject("LevelGeometry");
  int i = 0;
  for (const auto& box : map.boxes) {
    Object& o = root.createChild(std::string(content::boxKindName(box.kind)) + std::to_string(i++));
    o.transform().localPosition = box.center;
    o.transform().localRotation = yawPitch(box.yawDegrees);
    if (box.solid()) o.add<BoxCollider>().size = box.size;
    auto& v = o.add<Visual>();
    v.size = box.size;
    v.color = box.color;
    v.stationary = true;
    v.material = box.material;
  }
  return root;
}

// A bare object with only a position and a heading in degrees. The arrays of the controller and of
// the pool hold references to such objects instead of coordinates.
Object& marker(Object& parent, const std::string& name, Vec3 position, float yaw) {
  Object& o = parent.createChild(name);
  o.transform().localPosition = position;
  o.transform().localRotation = yawPitch(yaw);
  return o;
}

// Gives the object a collider but no look and no behaviour; the caller adds both.
Object& trigger(Object& parent, const std::string& name, Vec3 position, float radius) {
  Object& o = parent.createChild(name);
  o.transform().localPosition = position;
  auto& c = o.add<SphereCollider>();
  c.radius = radius;
  c.isTrigger = true;
  return o;
}

// Adds one more Visual on each call, so a prop made of two shapes puts the second on a child
// object, as the health pickup does with its Cross. The offset shifts only the visual, not the
// object or its collider.
Visual& look(Object& o, Shape shape, Vec3 size, Color color, Vec3 offset = Vec3{0}) {
  auto& v = o.add<Visual>();
  v.shape = shape;
  v.size = size;
  v.color = color;
  v.offset = offset;
  return v;
}

// A defusable bomb: the trigger volume around it, the part the player aims at (tagged
// "Enemy" while armed), the close-up camera, the pliers, the timer display, the live
// light, and the minimap marker.
void buildBomb(Object& parent, const std::string& name, Vec3 at) {
  Object& bomb = parent.createChild(name);
  bomb.transform().localPosition = at;
  auto& volume = bomb.add<BoxCollider>();
  volume.isTrigger = true;
  volume.size = {5, 3, 5};
  volume.center = {0, 1.5f, 0};
  auto& defuse = bomb.add<DiffusableBomb>();
  bomb.add<MinimapMarker>();
  Object& body = bomb.createChild("Body");
  body.transform().localPosition = {0, 0.35f, 0};
  body.setTag("Enemy");
  body.add<SphereCollider>().radius = 0.45f;
  look(body, Shape::Box, {0.9f, 0.5f, 0.6f}, Color::rgba8(66, 72, 58)).material = Material::Metal;
  bombModel(body);
  Object& timer = body.createChild("timerText");
  timer.transform().localPosition = {0, 0.3f, 0.31f};
  auto& text = timer.add<Text3D>();
  text.color = Color::rgba8(255, 60, 40);
  text.characterSize = 0.12f;
  Object& light = body.createChild("ParticleSystem");
  light.transform().localPosition = {-0.3f, 0.3f, 0};
  look(light, Shape::Sphere, Vec3{0.08f}, Color::rgba8(255, 40, 30)).emissive = true;
  Object& pliers = bomb.createChild("pliers");
  pliers.transform().localPosition = {0.3f, 0.75f, 0.3f};
  pliersModel(pliers);
  pliers.setActive(false);
  Object& cam = bomb.createChild("myCam");
  cam.transform().localPosition = {0, 1.4f, 1.3f};
  cam.transform().localRotation = yawPitch(0, -40);
  cam.add<Camera>().depth = 10;
  cam.setActive(false);
  auto& animator = bomb.add<Animator>();
  defuse.myCam = Ref<Object>(cam);
  defuse.timerText = Ref<Text3D>(text);
  defuse.animator = Ref<Animator>(animator);
  defuse.DetonatedString = "Detonated";
  defuse.pliers = Ref<Object>(pliers);
  defuse.ParticleSystem = Ref<Object>(light);
  addBombBeacon(bomb);
}

// A canvas over the level, its shade out to the screen's edges; what it holds is
// pinned to the middle.
Object& screen(Scene& scene, const std::string& name, int order, Color shade) {
  // Returned inactive, so a screen stays hidden until the controller, which is given a reference
  // to it, turns it on.
  Object& c = ui::canvas(scene, name, order);
  ui::fill(ui::panel(c, "Shade", {0, 0, 1280, 720}, shade));
  c.setActive(false);
  return c;
}

// Pins only the direct children present at the time of the call, so it has to run after the last
// element has been added to a screen. The shade is left out because it is already stretched to the
// edges, and pinning it to the middle would undo that.
void centreContents(Object& screen) {
  for (const auto& child : screen.children())
    if (child->name() != "Shade") ui::pin(*child, anchors::kCentre);
}

// The two later stages of the build.
void buildProps(Scene& scene, const ContentSet& content, const content::ModeContent& data, int mode, int level,
                GameManager& gm);
// Defined in the second unnamed namespace below, which within one source file is the same
// namespace as this one.
void buildNavigation(Scene& scene, NavMeshCache& meshes, int mode);

}  // namespace

void buildLevelScene(Scene& scene, const ContentSet& content, NavMeshCache& meshes, int mode) {
  auto T = [&](const char* key) { return content.text(key); };
  const content::ModeContent* data = content.mode(mode);
  Engine& engine = scene.engine();
  if (!data) {
    engine.log().error("The level scene of mode " + std::to_string(mode) +
                       " has no content: its data file could not be read");
    return;
  }
  const int levels = static_cast<int>(data->levels.size());
  const int stored = engine.prefs().getInt(keys::SelectedLevel);
  const int level = std::clamp(stored, 0, std::max(0, levels - 1));

  Object& cameraOverview = scene.createObject("Sky");
  cameraOverview.add<Camera>().background = data->map.sky;
  cameraOverview.get<Camera>()->depth = -10;  // seen only before the player exists
  cameraOverview.transform().localPosition = {0, 40, 40};
  cameraOverview.transform().localRotation = yawPitch(0, -45);

  Object& geometry = buildMap(scene, data->map);

  // Player starts and enemy spawn points: scene objects whose transforms the arrays hold.
  Object& starts = scene.createObject("PlayerSpawns");
  Object& spawns = scene.createObject("SpawnPoints");

  Object& controllerObject = scene.createObject("GameManager");
  auto& gm = controllerObject.add<GameManager>();
  gm.isBombDiffuse = mode == kModeBomb;
  gm.Statement = T("win.reward");
  gm.headshotsLabel = T("win.headshots");
  gm.audioSource = Ref<AudioSource>(controllerObject.add<AudioSource>());
  gm.winAudioClip = sounds::win();
  gm.LooseAudioClip = sounds::loss();
  gm.sceneStartClip = sounds::levelStart();
  kit::PlayerSettings player;
  player.weapons = kitWeapons(content);
  player.onlyOwnedWeapons = true;  // weapons are bought in the weapon panel
  player.deathMessage = T("loss.player_died");
  gm.player = kit::playerTemplate(player);
  for (int i = 0; i < levels; ++i) {
    const auto& entry = data->levels[static_cast<std::size_t>(i)];
    gm.playerSpawnPosition.push_back(Ref<Object>(
        marker(starts, "playerSpawnPosition" + std::to_string(i), entry.player.position, entry.player.yawDegrees)));
    gm.enemeisToSpawn.push_back(entry.enemies);
  }

  auto& pool = scene.createObject("EnemiesPooling").add<EnemiesPooling>();
  if (const auto enemy = enemySettings(content, mode, level))
    pool.enemy = kit::enemyTemplate(*enemy);
  else
    engine.log().error("The level scene of mode " + std::to_string(mode) +
                       " has no enemies: their data file could not be read");
  pool.maxEnemiesAllowedInScene = data->maxEnemiesAllowedInScene;
  for (std::size_t i = 0; i < data->spawnLocation.size(); ++i) {
    const auto& p = data->spawnLocation[i];
    pool.spawnLocation.push_back(
        Ref<Object>(marker(spawns, "spawnLocation" + std::to_string(i), p.position, p.yawDegrees)));
  }

  // The counters in the top-left corner, the countdown (where the mode has one) top right.
  Object& hud = ui::canvas(scene, "HUD", 0);
  // The crosshair marks the middle of the 3D view, which is the whole window's, notch or not.
  ui::pin(ui::image(hud, "Crosshair", {628, 348, 24, 24}, kWhite, "crosshair"), anchors::kCentre)
      .object()
      .get<RectTransform>()
      ->safeArea = false;
  Object& enemiesPanel = ui::pin(ui::panel(hud, "EnemiesPanel", {20, 20, 220, 60}, ui::kPanel), anchors::kTopLeft);
  ui::text(enemiesPanel, "Label", {10, 0, 120, 60}, T("hud.enemies"), 22, ui::kDim, TextAlign::Left);
  gm.enemiesLeftText =
      Ref<Text>(ui::text(enemiesPanel, "enemiesLeftText", {130, 0, 80, 60}, "0", 34, ui::kAccent, TextAlign::Right));
  Object& grenadePanel = ui::pin(ui::panel(hud, "GrenadePanel", {20, 90, 220, 60}, ui::kPanel), anchors::kTopLeft);
  ui::text(grenadePanel, "Label", {10, 0, 120, 60}, T("hud.grenades"), 22, ui::kDim, TextAlign::Left);
  Text& grenades = ui::text(grenadePanel, "GrenadesLeft", {130, 0, 80, 60}, "0", 34, kWhite, TextAlign::Right);
  grenades.object().add<GrenadesLeft>();
  Object& healthPanel = ui::pin(ui::panel(hud, "HealthPanel", {20, 160, 220, 60}, ui::kPanel), anchors::kTopLeft);
  ui::text(healthPanel, "Label", {10, 0, 120, 60}, T("hud.health"), 22, ui::kDim, TextAlign::Left);
  ui::text(healthPanel, "HealthText", {130, 0, 80, 60}, "", 34, ui::kGood, TextAlign::Right)
      .object()
      .add<kit::HealthText>();
  buildAmmoHud(hud, content);
  buildCombatFeedback(scene, content);
  if (data->totalTime) {
    Object& countdown = scene.createObject("TimeLimit");
    auto& limit = countdown.add<TimeLimit>();
    countdown.add<AudioSource>();
    limit.totalTime = *data->totalTime;
    limit.timeOutMessage = T("loss.time_out");
    limit.ticklingSound = sounds::tick();
    Object& timer = ui::pin(ui::panel(hud, "timer", {1040, 90, 220, 60}, ui::kPanel), anchors::kTopRight);
    // The countdown takes the first text it finds: its value comes before the label.
    ui::text(timer, "TimerText", {100, 0, 110, 60}, "0", 34, ui::kAccent, TextAlign::Right);
    ui::text(timer, "Label", {10, 0, 100, 60}, T("hud.time"), 22, ui::kDim, TextAlign::Left);
    timer.setActive(false);
    limit.timer = Ref<Object>(timer);
  }
  buildMinimapHud(hud, geometry, content, mode);
  if (mode == kModeBomb) {
    Object& objective = ui::pin(ui::panel(hud, "BombsObjectiveText", {340, 140, 600, 70}, ui::kPanel), anchors::kTop);
    ui::text(objective, "Text", {10, 0, 580, 70}, T("bomb.objective"), 30, ui::kAccent);
    objective.setActive(false);
    gm.BombsObjectiveText = Ref<Object>(objective);
  }

  // The on-screen touch controls under the thumbs: the stick bottom left, the keys bottom
  // right, the pause button top right. They show once the player touches the screen;
  // with the mouse and keyboard only the pause key's button is there instead.
  Object& controls = ui::canvas(scene, "CFCanvas", 1);
  auto& shown = controls.add<TouchControlsShown>();
  // The look pad is an invisible area; the stick and the keys are round, see-through pads.
  auto touch = [&](const std::string& name, Rect r, const Anchors& at, TouchControl::Kind kind, KeyCode key,
                   const std::string& label) {
    const bool pad = kind == TouchControl::Kind::LookPad;
    Object& o = ui::pin(
        ui::panel(controls, name, r, pad ? kClear : Color::rgba8(255, 255, 255, 60), pad ? "" : "circle_touch_" + name),
        at);
    auto& t = o.add<TouchControl>();
    t.kind = kind;
    t.key = key;
    if (!label.empty()) ui::text(o, "Label", {0, 0, r.w, r.h}, label, 22);
    shown.forTouch.emplace_back(&o);
  };
  // The look pad takes the right half of the screen, growing with it.
  constexpr Anchors kRightHalf{{0.5f, 0}, {1, 1}};
  using Kind = TouchControl::Kind;
  touch("MoveStick", {40, 420, 260, 260}, anchors::kBottomLeft, Kind::MoveStick, KeyCode::None, "");
  touch("LookPad", {660, 160, 600, 360}, kRightHalf, Kind::LookPad, KeyCode::None, "");
  touch("Fire", {1100, 540, 140, 140}, anchors::kBottomRight, Kind::Key, KeyCode::Mouse0, T("touch.fire"));
  touch("Jump", {960, 600, 110, 90}, anchors::kBottomRight, Kind::Key, KeyCode::Space, T("touch.jump"));
  touch("Grenade", {960, 500, 110, 90}, anchors::kBottomRight, Kind::Key, KeyCode::G, T("touch.grenade"));
  touch("Reload", {1140, 430, 100, 90}, anchors::kBottomRight, Kind::Key, KeyCode::R, T("touch.reload"));
  shown.forTouch.emplace_back(&ui::pin(ui::button(controls, "PauseButton", {1180, 20, 80, 60}, T("hud.pause"), gm,
                                                  &GameManager::PauseButton, ui::kPanelLight),
                                       anchors::kTopRight)
                                   .object());
  // Escape or P pauses too: with the mouse and keyboard the label says so.
  shown.forKeys.emplace_back(&ui::pin(ui::button(controls, "PauseKeyHint", {1100, 20, 160, 60}, T("input.pause_key"),
                                                 gm, &GameManager::PauseButton, ui::kPanelLight),
                                      anchors::kTopRight)
                                  .object());
  controls.setActive(false);  // the controller shows it when the level starts
  gm.CFCanvas = Ref<Canvas>(controls.get<Canvas>());
  scene.createObject("SettingsInPlay").add<SettingsInPlay>().touchControls = shown.forTouch;

  // The win screen: its buttons appear one after another; Next comes third.
  Object& win = screen(scene, "WinCanvas", 10, Color::rgba8(8, 20, 12, 200));
  ui::text(win, "Title", {240, 60, 800, 90}, T("win.title"), 64, ui::kGood);
  gm.rewardText = Ref<Text>(ui::text(win, "rewardText", {340, 190, 400, 60}, "", 40, kWhite, TextAlign::Left));
  gm.coinsColl = Ref<Text>(ui::text(win, "coinsColl", {740, 190, 200, 60}, "", 40, ui::kAccent, TextAlign::Left));
  gm.headshotsText = Ref<Text>(ui::text(win, "headshotsText", {340, 270, 600, 50}, "", 32));
  const std::pair<const char*, void (GameManager::*)()> winButtons[] = {{"win.main_menu", &GameManager::MainMenuButton},
                                                                        {"win.restart", &GameManager::RestartButton},
                                                                        {"win.next", &GameManager::NextLevelButton}};
  const char* winNames[] = {"MainMenuButton", "RestartButton", "NextLevelButton"};
  for (int i = 0; i < 3; ++i) {
    auto& b = ui::button(win, winNames[i], {160.0f + 340.0f * static_cast<float>(i), 560, 300, 80},
                         T(winButtons[i].first), gm, winButtons[i].second, i == 2 ? ui::kGood : ui::kPanelLight);
    b.object().setActive(false);
    gm.Buttons.push_back(Ref<Object>(b.object()));
  }
  Object& lastLevel = ui::panel(win, "lastLevelCanvas", {240, 350, 800, 160}, ui::kPanelLight);
  auto& closing = lastLevel.add<LastLevelScript>();
  closing.Statement = T("last_level.statement");
  closing.textBox = Ref<Text>(ui::text(lastLevel, "textBox", {20, 10, 760, 140}, "", 30, ui::kAccent));
  lastLevel.setActive(false);
  gm.lastLevelCanvas = Ref<Object>(lastLevel);
  gm.WinCanvas = Ref<Object>(win);
  centreContents(win);

  // The loss screen.
  Object& loss = screen(scene, "DeathCanvas", 10, Color::rgba8(30, 6, 6, 210));
  ui::text(loss, "Title", {240, 100, 800, 90}, T("loss.title"), 64, ui::kBad);
  gm.messageBox = Ref<Text>(ui::text(loss, "messageBox", {240, 220, 800, 70}, "", 40));
  const char* lossNames[] = {"RestartButton", "MainMenuButton"};
  const char* lossCaptions[] = {"loss.restart", "loss.main_menu"};
  void (GameManager::*lossOps[])() = {&GameManager::RestartButton, &GameManager::MainMenuButton};
  for (int i = 0; i < 2; ++i) {
    auto& b = ui::button(loss, lossNames[i], {330.0f + 340.0f * static_cast<float>(i), 520, 300, 80},
                         T(lossCaptions[i]), gm, lossOps[i], i == 0 ? ui::kGood : ui::kPanelLight);
    b.object().setActive(false);
    gm.DeadButtons.push_back(Ref<Object>(b.object()));
  }
  gm.DeathCanvas = Ref<Object>(loss);
  centreContents(loss);

  // The pause menu: sound and auto-shoot on the left over the look, view and graphics
  // settings, the sliders on the right (the touch controls' only while they show), the
  // ways on along the bottom.
  Object& pause = screen(scene, "PauseMenu", 12, Color::rgba8(0, 0, 0, 170));
  ui::text(pause, "Title", {340, 48, 600, 80}, T("pause.title"), 56, ui::kAccent);
  gm.autoShootToggle = Ref<Toggle>(ui::toggle(pause, "autoShootToggle", {160, 140, 440, 50}, T("pause.auto_shoot"), gm,
                                              &GameManager::toggleAutoshoot));
  gm.soundToggle = Ref<Toggle>(
      ui::toggle(pause, "soundToggle", {160, 205, 440, 50}, T("pause.sound"), gm, &GameManager::toggleSound));
  buildPlayerSettings(pause, content, {{160, 270}, {720, 140}, true});
  ui::button(pause, "ClosePauseMenu", {170, 590, 300, 72}, T("pause.resume"), gm, &GameManager::ClosePauseMenu,
             ui::kGood);
  ui::button(pause, "RestartButton", {490, 590, 300, 72}, T("pause.restart"), gm, &GameManager::RestartButton,
             ui::kPanelLight);
  ui::button(pause, "MainMenuButton", {810, 590, 300, 72}, T("pause.main_menu"), gm, &GameManager::MainMenuButton,
             ui::kPanelLight);
  gm.PauseMenu = Ref<Object>(pause);
  centreContents(pause);

  scene.createObject("MusicOn").add<MusicOn>();

  // Its navigation and its props are stages of their own, so that a background load
  // shows how far it has got.
  scene.addBuildStage([&meshes, mode](Scene& s) { buildNavigation(s, meshes, mode); });
  scene.addBuildStage([&content, data, mode, level, g = Ref<GameManager>(gm)](Scene& s) {
    if (GameManager* m = g.get()) buildProps(s, content, *data, mode, level, *m);
  });
}

namespace {

// The props of the level about to be played: barrels, pickups, drone, shaker, bombs.
void buildProps(Scene& scene, const ContentSet& content, const content::ModeContent& data, int mode, int level,
                GameManager& gm) {
  const content::LevelEntry& entry =
      data.levels.empty() ? content::LevelEntry{} : data.levels[static_cast<std::size_t>(level)];

  // The explosive barrels of this level, shown once the player exists.
  Object& explosives = scene.createObject("explosives");
  const Template barrel = kit::barrelTemplate();
  for (std::size_t i = 0; i < entry.barrels.size(); ++i) {
    Object& b = scene.instantiate(barrel, entry.barrels[i], kIdentityRotation, &explosives);
    b.setName("Barrel" + std::to_string(i));
  }
  explosives.setActive(false);
  gm.explosives = Ref<Object>(explosives);

  // Pickups of this level.
  Object& props = scene.createObject("Props");
  for (std::size_t i = 0; i < entry.pickups.size(); ++i) {
    const auto& p = entry.pickups[i];
    const std::string index = std::to_string(i);
    if (p.kind == content::PickupKind::Health) {
      Object& o = trigger(props, "HealthPickup" + index, p.position, 0.8f);
      auto& heal = o.add<PickupOnTriggerEnter>();
      heal.healthPickupSound = sounds::pickup();
      healthKitModel(o);
    } else {
      Object& o = trigger(props, (p.kind == content::PickupKind::Grenade ? "GrenadePickup" : "AmmoPickup") + index,
                          p.position, 0.8f);
      o.add<PickupGun>();
      auto& item = o.add<kit::ItemPickup>();
      item.pickupSound = sounds::pickup();
      if (p.kind == content::PickupKind::Grenade) {
        item.kind = kit::ItemPickup::Kind::Grenades;
        item.amount = 2;
        grenadeBoxModel(o);
      } else {
        item.kind = kit::ItemPickup::Kind::Ammo;
        // A full reserve: it restores what the fights have used up.
        kit::WeaponModel gun;
        for (std::size_t w = 0; w < content.weapons.size(); ++w)
          if (content.weapons[w].key == p.weapon) {
            item.weaponIndex = static_cast<int>(w);
            item.amount = content.weapons[w].reserve;
            gun = content::kitStats(content.weapons[w]).model;
          }
        weaponPickupModel(o, gun);
      }
    }
  }
  if (entry.drone) {
    Object& drone = props.createChild("Drone");
    drone.transform().localPosition = entry.drone->start;
    drone.add<NavAgent>().speed = 2.5f;
    auto& d = drone.add<Drone>();
    droneModel(drone);
    d.destination = Ref<Object>(marker(props, "destination", entry.drone->destination, 0));
  }
  if (entry.shaker) {
    Object& shaker = props.createChild("CamShake");
    shaker.transform().localPosition = entry.shaker->position;
    shaker.add<CamShake>().targetPositionOffset = entry.shaker->offset;
    look(shaker, Shape::Box, {1.2f, 0.3f, 1.2f}, Color::rgba8(150, 150, 160)).material = Material::Metal;
  }

  // Bomb mode: one bomb object per level, each holding its bombs.
  if (mode == kModeBomb) {
    Object& bombs = scene.createObject("Bombs");
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
      Object& levelBomb = bombs.createChild("Bomb" + std::to_string(i));
      const auto& positions = data.levels[i].bombs;
      for (std::size_t k = 0; k < positions.size(); ++k)
        buildBomb(levelBomb, "DiffusableBomb" + std::to_string(k), positions[k]);
      levelBomb.setActive(false);
      gm.Bomb.push_back(Ref<Object>(levelBomb));
    }
  }
}

// The enemies and the drone walk on the mesh of this mode's map.
void buildNavigation(Scene& scene, NavMeshCache& meshes, int mode) {
  const NavMeshCache::Built& mesh = meshes.get(mode, scene.engine().log());
  // The mesh is assigned even when it is null. In that case the reason is logged and the scene is
  // still built, but without navigation.
  scene.navMesh = mesh.mesh;
  if (!mesh.mesh)
    scene.engine().log().error("The level scene of mode " + std::to_string(mode) +
                               " has no navigation mesh: " + mesh.error);
}

}  // namespace

}  // namespace sp
