#pragma once
// The headless runner's host: the real game behind the scenario language, with the
// commands that reach into a level (aim, kill, bot) and into the ads stand-ins.
#include <functional>
#include <memory>
#include <string>

#include "app/scenario.h"
#include "game/game.h"

namespace sp::sim {

class CampaignDriver;
class Tape;

class GameHost : public Host {
 public:
  explicit GameHost(GameOptions options);
  Engine& engine() override { return game_->engine(); }
  // The pause keys, then the engine's frame.
  void frame(double step) override;
  void restart() override;
  void describe(nlohmann::json& state) override;
  Game& game() { return *game_; }

  // Adds the game's commands and expectations to a runner.
  void install(ScenarioRunner& runner);

  // Nobody is there to close a full-screen ad (the bot plays alone): each closes itself.
  void letAdsCloseThemselves();

  // The bot drives the player of the current level and of every later one.
  void setBot(bool on);
  bool botOn() const { return botOn_; }
  // The bot's skill by name (kit::botProfile); false for a name it does not know.
  bool setBotProfile(const std::string& name);
  const std::string& botProfile() const { return profile_; }

  // The bot's campaign through the menus, as the runner plays it: ads close themselves,
  // the bot is on, and a driver that knows the weapons' prices presses the buttons.
  CampaignDriver& startCampaign();

  // Records or replays the input of every frame; a replay that departs from its
  // recording calls `departed` after the frame.
  Tape* tape = nullptr;
  std::function<void()> departed;

 protected:
  // Escape (a phone's back key) and the pause binding, read before the frame: an open interstitial
  // closes, a level pauses or resumes. The menus read Escape themselves.
  void pauseKeys();

 private:
  std::uint32_t seed_;
  std::unique_ptr<Game> game_;
  bool botOn_ = false;
  std::string profile_ = "average";
};

}  // namespace sp::sim
