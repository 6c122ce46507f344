#pragma once
// The HUD's feedback in a fight, both ways. What the player hits: a marker round the
// crosshair (a body hit, a headshot, a kill), spread ticks that open with the weapon's
// cone, movement and firing, and a kill notice with the coins the kill paid. What hits
// the player: a marker round the crosshair towards where each hit came from (turning
// as the player turns), a hurt flash, and the low-health state (the health in red, a
// pulsing vignette, a heartbeat). The scene builds the widgets and hands them over;
// once the player is found nothing here searches the scene.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui/widgets.h"
#include "kit/damage.h"
#include "level/game_manager.h"

namespace sp::kit {
class Player;
class PlayerMovement;
class PlayerWeapons;
class WeaponBehaviour;
}  // namespace sp::kit

namespace sp {

class Camera;

class CombatHud : public Component, public kit::PlayerHitListener {
 public:
  enum class Marker { None, Body, Headshot, Kill };
  static constexpr double kMarkerSeconds = 0.25;
  static constexpr double kKillMarkerSeconds = 0.5;
  static constexpr double kNoticeSeconds = 2.0;
  static constexpr double kDirectionSeconds = 1.6;
  static constexpr double kFlashSeconds = 0.35;
  static constexpr float kLowHealthFraction = 0.3f;
  static constexpr std::size_t kDirectionMarkers = 4;
  // Degrees the crosshair opens by, over the weapon's own cone.
  static constexpr float kMovingBloom = 2.0f;  // at walking pace
  static constexpr float kAirborneBloom = 1.5f;
  static constexpr float kShotBloom = 0.8f;  // each shot, fading
  static constexpr float kMaxShotBloom = 4.0f;
  static constexpr float kDirectionRadius = 150.0f;  // canvas units from the crosshair

  // Marker groups by kind: Body, Headshot, Kill; each lit alone.
  std::array<Ref<Object>, 3> hitMarkers;
  // Up, right, down, left of the crosshair's centre, which is `centre` on their parent.
  std::array<Ref<Object>, 4> spreadTicks;
  Vec2 centre{0, 0};
  Ref<Object> killNotice;
  Ref<Text> killTitle;
  Ref<Text> killCoins;
  std::array<Ref<Image>, kDirectionMarkers> directionMarkers;  // centred on `directionCentre`
  Vec2 directionCentre{0, 0};
  Ref<Image> hurtFlash;
  Ref<Image> lowHealthVignette;
  Ref<Text> healthText;
  Color healthColor = kWhite;
  Color lowHealthColor = kWhite;
  Clip heartbeatSound;
  Clip markerSound;
  std::string enemyDownText = "ENEMY DOWN";
  std::string headshotText = "HEADSHOT";
  std::string coinsText = "coins";

  void onPlayerHitLanded(const kit::LandedHit& hit) override;

  // What is showing, for tests and the runner.
  Marker marker() const { return shown_; }
  float spreadPixels() const { return spreadShown_; }
  // The weapon's own cone alone: where the ticks close to when the player is still.
  float spreadAtRest() const { return spreadAtRest_; }
  bool hurtFlashing() const;
  bool lowHealth() const { return lowHealth_; }
  int noticeKills() const { return noticeKills_; }
  int noticeCoins() const { return noticeCoins_; }
  // The bearing (degrees clockwise from straight ahead) of each live direction marker.
  struct Direction {
    bool live = false;
    float bearing = 0;
  };
  std::array<Direction, kDirectionMarkers> directions() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  struct Incoming {
    Vec3 from{0};
    double time = -1;
    bool live = false;
  };
  void onKillNews(KillNews news, int coins);
  void findPlayer();
  void updateMarker(double now);
  void updateSpread(float dt);
  void updateNotice(double now);
  void updateDirections(double now);
  void updateHealth(double now);
  float bearingTo(Vec3 from) const;

  Ref<kit::Player> player_;
  Ref<kit::PlayerMovement> movement_;
  Ref<kit::PlayerWeapons> weapons_;
  Ref<Camera> camera_;
  // Looked up once: a component lookup by kind is a walk with casts.
  std::array<Ref<RectTransform>, 4> tickRects_;
  std::array<Ref<RectTransform>, kDirectionMarkers> directionRects_;
  Ref<kit::WeaponBehaviour> weapon_;
  int weaponSlot_ = -1;
  double nextLookForPlayer_ = 0;
  Marker shown_ = Marker::None;
  std::int64_t markerFrame_ = -1;
  double markerUntil_ = 0;
  float shotBloom_ = 0;
  float spreadShown_ = 0;
  float spreadAtRest_ = 0;
  int lastShots_ = -1;
  bool noticeOpen_ = false;
  double noticeUntil_ = 0;
  int noticeKills_ = 0;
  int noticeHeadshots_ = 0;
  int noticeCoins_ = 0;
  std::uint32_t hurtsSeen_ = 0;
  std::array<Incoming, kDirectionMarkers> incoming_{};
  std::size_t nextIncoming_ = 0;
  bool lowHealth_ = false;
  bool healthShownLow_ = false;
  double nextBeat_ = 0;
  double lastBeat_ = -1;
};

}  // namespace sp
