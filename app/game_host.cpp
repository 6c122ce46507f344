/*
 * Wraps a running Game so that scripts, a bot or a recording can drive it and read it back.
 * Control enters through frame(), which puts the tape and the pause keys around the engine's step,
 * and through the script commands that install() registers. State leaves through describe(), which
 * gathers one JSON dump; the numeric expectations are judged against that same dump. The bot's
 * switch and profile name are kept in the host, so that restart() can set the bot up again.
 */
#include "app/game_host.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <nlohmann/json.hpp>

#include "ads/sdk/ads_platform.h"
#include "app/autopilot.h"
#include "app/campaign.h"
#include "app/combat_dump.h"
#include "app/enemy_state.h"
#include "app/guidance.h"
#include "app/menu_dump.h"
#include "app/numbers.h"
#include "app/play_state.h"
#include "app/replay.h"
#include "core/game_settings.h"
#include "engine/camera.h"
#include "engine/ui/touch_control.h"
#include "engine/ui/widgets.h"
#include "game/content/texts.h"
#include "game/language.h"
#include "kit/bot.h"
#include "kit/damage.h"
#include "kit/enemy.h"
#include "kit/player.h"
#include "kit/player_movement.h"
#include "kit/player_weapons.h"
#include "kit/weapon.h"
#include "level/game_manager.h"

namespace sp::sim {

using nlohmann::json;

namespace {
// Scripts write these names in `expect banner` and the dump prints them, so changing one breaks
// existing scenarios. With no default label, a compiler can warn when a new position is not
// handled.
const char* positionName(sdk::AdPosition p) {
  switch (p) {
    case sdk::AdPosition::TopCentre: return "top-centre";
    case sdk::AdPosition::TopLeft: return "top-left";
    case sdk::AdPosition::TopRight: return "top-right";
  }
  return "?";
}

// Kills through the kit's own damage path, so deaths, bodies and coins follow its rules.
void killEnemy(kit::Enemy& enemy, Object* player) {
  kit::Hit hit;
  // Outweighs both the present and the configured hit points: an enemy with 40 left of a
  // configured 100 is hit for 1140.
  hit.damage = enemy.hitPoints + enemy.settings.hitPoints + 1000;
  hit.point = enemy.eyePosition();
  // Without a player the hit still lands, only with no attacker named.
  if (player) {
    hit.attacker = Ref<Object>(player);
    hit.attackerPosition = player->transform().position();
  }
  enemy.takeHit(hit);
}
}  // namespace

// `seed_` is kept for the autopilot that setBot() installs. `options` is moved into the Game, so
// code added to the constructor's body must not read it.
GameHost::GameHost(GameOptions options)
    : seed_(static_cast<std::uint32_t>(options.seed)), game_(std::make_unique<Game>(std::move(options))) {}

namespace {

// The player's settings as the game takes them (a damaged value as its default), and
// what they are applied to: the player's look and its camera's field of view.
void describeView(Engine& e, json& state) {
  const GameSettings s = peekSettings(e.prefs());
  json view = {{"lookSensitivity", s.lookSensitivity},   {"invertY", s.invertY},     {"fieldOfView", s.fieldOfView},
               {"quality", static_cast<int>(s.quality)}, {"touchSize", s.touchSize}, {"touchOpacity", s.touchAlpha}};
  // Each lookup from here on may find nothing, and its keys are then left out. `expect view
  // cameraFieldOfView ...` without a viewing camera therefore fails with "has no number" and does
  // not compare against a made-up 0.
  if (const Camera* camera = Camera::viewing(e)) view["cameraFieldOfView"] = camera->fieldOfView;
  if (Object* o = kit::findPlayer(e))
    if (const auto* p = o->get<kit::Player>()) {
      view["playerLookSensitivity"] = p->lookSensitivity;
      view["playerInvertY"] = p->invertY;
    }
  // The fire pad stands for every touch control: they scale and fade together.
  if (GameManager* gm = GameManager::gameManager(e); gm && gm->CFCanvas)
    if (Object* fire = gm->CFCanvas->object().find("Fire")) {
      if (const auto* rect = fire->get<RectTransform>()) view["fireWidth"] = rect->rect.w;
      if (const auto* group = fire->get<CanvasGroup>()) view["fireOpacity"] = group->alpha;
    }
  state["view"] = std::move(view);
}

}  // namespace

// Adds its keys to whatever `state` already holds. "level" and "combat" appear only while there is
// a player, and `expect level` relies on that to tell that no level is being played.
void GameHost::describe(json& state) {
  state["language"] = game_->content().language;
  sdk::AdsPlatform& ads = game_->ads();
  json banners = json::array();
  for (const auto& b : ads.banners().banners())
    banners.push_back({{"unit", b.unitId},
                       {"size", json::array({b.size.width, b.size.height})},
                       {"position", positionName(b.position)},
                       {"loaded", b.loaded},
                       {"visible", b.visible}});
  json interstitials = json::array();
  // openInterstitial() gives an optional, so it is tested before its id is compared with the
  // entry's.
  for (const auto& i : ads.banners().interstitials())
    interstitials.push_back(
        {{"unit", i.unitId},
         {"loaded", i.loaded},
         {"open", ads.banners().openInterstitial() && ads.banners().openInterstitial()->id == i.id}});
  state["ads"] = {{"banners", banners},
                  {"interstitials", interstitials},
                  {"videoInitialized", ads.videos().isInitialized()},
                  {"videoReady", ads.videos().isReady()}};
  state["bot"] = botOn_;
  state["botProfile"] = profile_;
  // The level being played, as the kit sees it.
  Engine& e = engine();
  if (Object* player = kit::findPlayer(e)) {
    json level;
    if (auto* p = player->get<kit::Player>()) level["playerHitPoints"] = p->hitPoints;
    if (auto* m = player->get<kit::PlayerMovement>()) level["grounded"] = m->grounded();
    // The weapons and the bot are searched for in the player's children, while the hit points and
    // the movement are read from the player object itself.
    if (auto* w = player->getInChildren<kit::PlayerWeapons>()) {
      level["weaponSlot"] = w->targetWeapon();
      level["grenades"] = w->grenadeCount();
      if (const kit::WeaponBehaviour* b = w->currentBehaviour()) level["shotsFired"] = b->shotsFired();
    }
    if (auto* bot = player->getInChildren<kit::Bot>()) {
      // Stored as a number because `expect level` compares only numbers and booleans. "botSkill"
      // below is an object, so it can be read in the dump but not tested that way.
      level["botActivity"] = static_cast<int>(bot->activity());
      level["botSkill"] = {{"aimErrorDegrees", bot->skill.aimErrorDegrees},
                           {"reactionTime", bot->skill.reactionTime},
                           {"turnSpeed", bot->skill.turnSpeed},
                           {"knowsEveryEnemy", bot->skill.knowsEveryEnemy}};
    }
    // Counts the living only, whereas the "enemies" list has an entry for dead ones too. The two
    // can differ in the same dump.
    int alive = 0;
    for (kit::Enemy* enemy : e.findObjectsOfType<kit::Enemy>()) alive += enemy->dead() ? 0 : 1;
    level["enemiesInPlay"] = alive;
    state["level"] = std::move(level);
    state["combat"] = describeCombat(e);
  }
  describeGuidance(e, state);
  describeEnemies(e, state);
  describeView(e, state);
  // Without a menu the key is left out, not written as null.
  if (json menu = describeMenu(e); !menu.is_null()) state["menu"] = std::move(menu);
}

// The order matters: the tape goes first, so any change it makes to the input is in place when
// pauseKeys() reads it, and pauseKeys() runs before the engine's step so that the same frame sees
// its effect.
void GameHost::frame(double step) {
  if (tape) tape->beforeFrame(engine(), game_->ads(), step);
  pauseKeys();
  engine().frame(step);
  // A false answer from the tape's afterFrame() is passed on through `departed`. Both the tape and
  // the callback are optional.
  if (tape && !tape->afterFrame(engine()) && departed) departed();
}

// At most one thing happens for a press: it closes an ad, is ignored, or goes to the level. The
// tests run from the outermost layer inwards, so an open ad gets the press before the game does.
void GameHost::pauseKeys() {
  Engine& e = engine();
  Input& in = e.input();
  // Escape is fixed as the back key, while the pause action follows the player's bindings. Only
  // Escape may close an ad below.
  const bool back = in.getKeyDown(KeyCode::Escape);
  if (!back && !actionDown(in, e.bindings(), Action::Pause)) return;
  // A full-screen ad is closed by the back key, as on a phone; the game does not see it.
  if (back && game_->ads().banners().openInterstitial() && !game_->ads().videos().playing()) {
    game_->ads().banners().closeInterstitial();
    // The engine's step comes right after this in frame() and would otherwise see the same press
    // and act on it as well.
    in.swallow(KeyCode::Escape);
    return;
  }
  if (e.app().suspended()) return;      // under a video nothing of the game hears it
  if (e.bindings().awaiting()) return;  // the key being bound is the rebinding screen's
  host::levelBackKey(e);
}

void GameHost::letAdsCloseThemselves() {
  // Times are in seconds and are set on the live options. With them an unattended run gets past an
  // ad without a script line to close it.
  game_->ads().banners().options().interstitialCloseAfterSeconds = 2;
  game_->ads().videos().options().videoSeconds = 3;
}

// The pilot is installed even when switching off, so there is one to disable. Its skill is set
// before it is enabled, so it does not begin to play with another one.
void GameHost::setBot(bool on) {
  botOn_ = on;
  Autopilot& pilot = Autopilot::install(engine(), seed_);
  if (const auto skill = kit::botProfile(profile_)) pilot.setSkill(*skill);
  pilot.setEnabled(on);
}

// The name is looked up before it is stored, so a failed call keeps the old profile and `profile_`
// is not replaced by a name that botProfile() does not know.
bool GameHost::setBotProfile(const std::string& name) {
  const auto skill = kit::botProfile(name);
  if (!skill) return false;
  profile_ = name;
  // Only a pilot that already exists is changed here. If none is found, the stored name waits
  // until setBot() next runs.
  if (auto* existing = engine().scenes().persistent().findByPath("Autopilot"))
    if (auto* pilot = existing->get<Autopilot>()) pilot->setSkill(*skill);
  return true;
}

// Ads are told to close themselves and the bot is switched on before the driver is created, so
// both are ready when it starts. Every call creates another driver object, so call this once for a
// run. The scene holds the component; the caller gets a reference and must not delete it.
CampaignDriver& GameHost::startCampaign() {
  letAdsCloseThemselves();
  setBot(true);
  auto& driver = engine().scenes().persistent().createObject("CampaignDriver").add<CampaignDriver>();
  for (const auto& w : game_->content().weapons) driver.weaponPrices.emplace_back(w.key, w.price);
  return driver;
}

// The bot has to be set up after the game's restart, from the flag and the profile name that the
// host has kept. With the bot off, nothing is installed.
void GameHost::restart() {
  game_->restart();
  if (botOn_) setBot(true);
}

// The handlers capture `this`, so the host must outlive the runner's use of them. A command finds
// its own name in a[0] and its first parameter in a[1]; an expectation has "expect" in front,
// which moves its first parameter to a[2].
void GameHost::install(ScenarioRunner& runner) {
  // A finger's tap, as the router would take it: the touch controls show, a key pad
  // holds its key for a frame, a button is pressed. The window's own tap replaces it.
  runner.addCommand("tap", [this, &runner](const Args& a) -> std::string {
    if (a.size() != 2) return "usage: tap OBJECT";
    Engine& e = engine();
    if (e.app().suspended()) return "the game is suspended under a full-screen ad: a tap does not reach it";
    // Comes before the lookup: a touch control that is still hidden would fail the
    // activeInHierarchy() test below.
    useTouchControls(e, true);
    std::string error;
    Object* o = resolveObject(e, a[1], &error);
    if (!o) return error;
    if (!o->activeInHierarchy()) return "'" + o->path() + "' is not shown";
    if (auto* t = o->get<TouchControl>()) {
      // Outside play a tap on a key pad presses nothing and is no error; the frame below still
      // runs.
      if (t->kind == TouchControl::Kind::Key && t->key != KeyCode::None && host::inPlay(e)) {
        // The pad carries a key of its own, and rebound() turns it into the one the player has
        // bound, so the tap also works after a rebinding.
        const KeyCode k = e.bindings().rebound(t->key);
        // Press and release are both set before the frame runs, so no later line has to let the
        // key go.
        e.input().setKey(k, true);
        e.input().setKey(k, false);
      }
    } else if (auto* b = o->get<Button>()) {
      if (!b->press()) return "button '" + o->path() + "' is not pressable";
    } else if (auto* g = o->get<Toggle>()) {
      if (!g->press()) return "toggle '" + o->path() + "' is not usable";
    } else {
      return "'" + o->path() + "' has no button or touch control";
    }
    // Runs one frame through the host, tape and pause keys included, so that the script's next
    // line already sees what the tap did.
    frame(runner.step());
    return "";
  });
  installCombatCommands(runner, [this]() -> Engine& { return engine(); });
  installMenuExpectations(runner, [this]() -> Engine& { return engine(); });
  addGuidanceExpectations(runner, *this);
  installEnemyScenario(runner, [this]() -> Engine& { return engine(); });
  runner.addCommand("aim", [this](const Args& a) -> std::string {
    if (a.size() != 2) return "usage: aim OBJECT";
    std::string error;
    Object* target = resolveObject(engine(), a[1], &error);
    if (!target) return error;
    Camera* camera = Camera::main(engine());
    Object* player = kit::findPlayer(engine());
    if (!camera || !player) return "there is no player to aim";
    // Point the body's yaw and the camera's pitch at the target's centre.
    Vec3 aimAt = target->transform().position();
    // An object's position may be at its feet, so the centre of a collider's bounds is used when
    // it has one.
    if (auto* c = target->get<Collider>()) aimAt = c->worldBounds().center();
    const Vec3 d = aimAt - camera->position();
    // Zero yaw looks along -z, hence the two minus signs. An offset of (0, 0, -5) gives 0 degrees
    // and (-5, 0, 0) gives 90; for the pitch, (0, 5, -5) gives 45.
    const float yaw = glm::degrees(std::atan2(-d.x, -d.z));
    const float pitch = glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    player->transform().setRotation(yawPitch(yaw));
    // The camera gets the pitch alone, with a yaw of 0, because the body has already been turned
    // to the heading.
    camera->transform().localRotation = yawPitch(0, pitch);
    return "";
  });
  runner.addCommand("kill", [this](const Args& a) -> std::string {
    if (a.size() != 2) return "usage: kill enemies|enemy|all|player";
    Engine& e = engine();
    // May be null. Only `kill player` needs a player; enemies can be killed without one.
    Object* player = kit::findPlayer(e);
    if (a[1] == "player") {
      auto* p = player ? player->get<kit::Player>() : nullptr;
      if (!p) return "there is no player";
      kit::Hit hit;
      // Sized as in killEnemy(), current plus maximum plus a margin, but with no attacker named.
      hit.damage = p->hitPoints + p->maximumHitPoints + 1000;
      p->takeHit(hit);
      return "";
    }
    if (a[1] == "all") {
      // Every enemy of the level, as the pool brings them in, a frame apart.
      for (int frame = 0; frame < 2000; ++frame) {
        bool any = false;
        for (kit::Enemy* enemy : e.findObjectsOfType<kit::Enemy>())
          if (!enemy->dead()) {
            // The player is looked up afresh because frames run between the passes, and a pointer
            // from before them may no longer hold.
            killEnemy(*enemy, kit::findPlayer(e));
            any = true;
          }
        // One frame has to pass before an empty level counts as done, so that enemies brought in
        // by that first step are met too.
        if (!any && frame > 0) return "";
        // Steps the engine directly by 1/60 s, whatever the runner's own step is, without the tape
        // and pause keys of GameHost::frame(). The limit of 2000 passes comes to about 33 s of
        // game time.
        e.frame(1.0 / 60.0);
      }
      return "enemies kept coming";
    }
    if (a[1] != "enemies" && a[1] != "enemy") return "usage: kill enemies|enemy|all|player";
    int killed = 0;
    for (kit::Enemy* enemy : e.findObjectsOfType<kit::Enemy>()) {
      if (enemy->dead()) continue;
      killEnemy(*enemy, player);
      ++killed;
      // "enemy" stops at the first living one found, while "enemies" takes all that are in play
      // now, without waiting for more.
      if (a[1] == "enemy") break;
    }
    return killed ? "" : "there is no living enemy";
  });
  runner.addCommand("bot", [this](const Args& a) -> std::string {
    if (a.size() == 3 && a[1] == "profile")
      return setBotProfile(a[2]) ? "" : "no bot profile '" + a[2] + "' (" + std::string(kit::kBotProfiles) + ")";
    if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return "usage: bot on|off | bot profile NAME";
    setBot(a[1] == "on");
    return "";
  });
  runner.addCommand("ads", [this](const Args& a) -> std::string {
    sdk::BannerAds& banners = game_->ads().banners();
    if (a.size() == 2 && a[1] == "init") {
      // The completion arrives on the SDK's thread; its follow-up runs at the end of the next frame.
      banners.completeInitializationNow();
      // Waits for at most ten seconds of real time, so an SDK that stays silent fails the line and
      // does not hang the script.
      if (!banners.awaitInitCallbacks(std::chrono::seconds(10))) return "the ads SDK did not answer";
      return "";
    }
    if (a.size() == 3 && a[1] == "load" && (a[2] == "ok" || a[2] == "fail")) {
      // Only sets how loads turn out; nothing is loaded by this line.
      banners.options().loadsFail = a[2] == "fail";
      return "";
    }
    if (a.size() == 2 && a[1] == "close") return banners.closeInterstitial() ? "" : "no interstitial is open";
    return "usage: ads init | ads load ok|fail | ads close";
  });
  runner.addCommand("video", [this](const Args& a) -> std::string {
    sdk::VideoAds& videos = game_->ads().videos();
    if (a.size() != 2) return "usage: video ready|finish|skip|fail";
    if (a[1] == "ready") {
      // Both the rewarded offer's placement and the default one the ad manager falls back to.
      videos.makeReady("rewardedVideo");
      videos.makeReady(std::string(sdk::VideoAds::kDefaultPlacement));
      return "";
    }
    // Any word but finish and skip comes out as Failed here. The test that follows turns unknown
    // words away, so finishShown() gets Failed only for "fail".
    const sdk::VideoResult result = a[1] == "finish" ? sdk::VideoResult::Finished
                                    : a[1] == "skip" ? sdk::VideoResult::Skipped
                                                     : sdk::VideoResult::Failed;
    if (a[1] != "finish" && a[1] != "skip" && a[1] != "fail") return "usage: video ready|finish|skip|fail";
    return videos.finishShown(result) ? "" : "no video is playing";
  });
  runner.addCommand("language", [this](const Args& a) -> std::string {
    if (a.size() != 2) return "usage: language CODE|system";
    // The code is checked against the game's own list before it is stored, so a mistyped one does
    // not reach the preferences.
    const bool shipped = std::any_of(std::begin(content::kLanguages), std::end(content::kLanguages),
                                     [&](const content::Language& l) { return l.code == a[1]; });
    if (!shipped && a[1] != "system") return "'" + a[1] + "' is no language of the game";
    chooseLanguage(game_->engine().prefs(), a[1] == "system" ? "" : a[1]);
    return "";
  });
  runner.addExpectation("language", [this](const Args& a) -> std::string {
    if (a.size() != 3) return "usage: expect language CODE";
    // Compares the language of the loaded content, not the stored choice, so it tells what is
    // really on the screens.
    const std::string& now = game_->content().language;
    return now == a[2] ? "" : "the screens show '" + now + "', not '" + a[2] + "'";
  });
  runner.addExpectation("banner", [this](const Args& a) -> std::string {
    // expect banner small|success shown|hidden [top-left|top-right|top-centre]
    if (a.size() < 4) return "usage: expect banner small|success shown|hidden [POSITION]";
    const sdk::AdSize size = a[2] == "small" ? sdk::kBannerSize : sdk::kMediumRectangleSize;
    // The first banner of the wanted size decides the answer; those of other sizes are passed
    // over.
    for (const auto& b : game_->ads().banners().banners()) {
      if (b.size != size) continue;
      const bool shown = b.visible;
      if (shown != (a[3] == "shown")) return "the " + a[2] + " banner is " + (shown ? "shown" : "hidden");
      if (a.size() == 5 && a[4] != positionName(b.position))
        return "the " + a[2] + " banner is at " + positionName(b.position);
      return "";
    }
    // A banner that does not exist counts as hidden, so a script need not know whether it was ever
    // created.
    return a[3] == "hidden" ? "" : "there is no " + a[2] + " banner";
  });
  runner.addExpectation("interstitial", [this](const Args& a) -> std::string {
    if (a.size() != 3) return "usage: expect interstitial shown|closed";
    const bool open = game_->ads().banners().openInterstitial().has_value();
    return open == (a[2] == "shown") ? "" : std::string("an interstitial is ") + (open ? "open" : "not open");
  });
  runner.addExpectation("weaponslot", [this](const Args& a) -> std::string {
    if (a.size() != 3) return "usage: expect weaponslot SLOT";
    Object* player = kit::findPlayer(engine());
    // Tells a missing player or missing weapons apart from a wrong slot, which is reported by its
    // number.
    auto* weapons = player ? player->getInChildren<kit::PlayerWeapons>() : nullptr;
    if (!weapons) return "there is no player with weapons";
    const std::string have = std::to_string(weapons->targetWeapon());
    return have == a[2] ? "" : "the player's weapon slot is " + have;
  });
  runner.addExpectation("level", [this](const Args& a) -> std::string {
    // expect level FIELD OP VALUE: a number of the dump's "level" (shotsFired, grenades, ...)
    if (a.size() != 5) return "usage: expect level FIELD OP VALUE (OP: == != < <= > >=)";
    // Builds a fresh dump for each line, so any number that describe() puts under "level" can be
    // tested without a list of names here.
    json state;
    describe(state);
    const auto level = state.find("level");
    if (level == state.end()) return "there is no level being played";
    const auto field = level->find(a[2]);
    if (field == level->end() || !(field->is_number() || field->is_boolean()))
      return "the level has no number '" + a[2] + "'";
    const auto want = finiteNumber(a[4]);
    if (!want) return "'" + a[4] + "' is not a number";
    // Booleans compare as 1 and 0, so `expect level grounded == 1` holds while the player stands
    // on the ground.
    const double have = field->is_boolean() ? (field->get<bool>() ? 1 : 0) : field->get<double>();
    if (!compareNumbers(have, a[3], *want))
      return "level " + a[2] + " is " + field->dump() + ", expected " + a[3] + " " + a[4];
    return "";
  });
  runner.addExpectation("view", [this](const Args& a) -> std::string {
    // expect view FIELD OP VALUE: a number of the dump's "view" (the settings and where they apply)
    if (a.size() != 5) return "usage: expect view FIELD OP VALUE (OP: == != < <= > >=)";
    json state;
    describe(state);
    // describe() writes "view" on every call, so unlike "level" its presence need not be tested.
    const json& view = state["view"];
    const auto field = view.find(a[2]);
    if (field == view.end() || !(field->is_number() || field->is_boolean()))
      return "the view has no number '" + a[2] + "'";
    const auto want = finiteNumber(a[4]);
    if (!want) return "'" + a[4] + "' is not a number";
    const double have = field->is_boolean() ? (field->get<bool>() ? 1 : 0) : field->get<double>();
    if (!compareNumbers(have, a[3], *want))
      return "view " + a[2] + " is " + field->dump() + ", expected " + a[3] + " " + a[4];
    return "";
  });
  runner.addExpectation("bot", [this](const Args& a) -> std::string {
    if (a.size() == 4 && a[2] == "profile") {
      // The profile chosen, and the skill of the bot seated now (when there is one).
      const auto want = kit::botProfile(a[3]);
      // An unknown name is reported as such, before it could be mistaken for a profile that is
      // merely not the chosen one.
      if (!want) return "no bot profile '" + a[3] + "' (" + std::string(kit::kBotProfiles) + ")";
      if (profile_ != a[3]) return "the bot's profile is " + profile_;
      Object* player = kit::findPlayer(engine());
      const kit::Bot* bot = player ? player->getInChildren<kit::Bot>() : nullptr;
      // With no bot seated there is only the chosen name to check, and that has already matched.
      if (!bot) return "";
      const kit::BotSkill& s = bot->skill;
      // The values are compared exactly, so a bot seated with an earlier profile is caught even
      // when `profile_` already has the new name.
      const bool same = s.aimErrorDegrees == want->aimErrorDegrees && s.reactionTime == want->reactionTime &&
                        s.turnSpeed == want->turnSpeed && s.grenadesPerMinute == want->grenadesPerMinute &&
                        s.knowsEveryEnemy == want->knowsEveryEnemy;
      return same ? "" : "the seated bot does not play as the " + a[3] + " profile";
    }
    if (a.size() != 3) return "usage: expect bot on|off | expect bot profile NAME";
    return botOn_ == (a[2] == "on") ? "" : std::string("the bot is ") + (botOn_ ? "on" : "off");
  });
}

}  // namespace sp::sim
