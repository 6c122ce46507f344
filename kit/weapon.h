#pragma once
// A hitscan weapon of the player rig: fires from the main camera at its fire rate,
// empties its magazine and refills it from its reserve, and with its auto-shoot flag
// set fires by itself whenever the camera looks at flesh. Each shot kicks the view up
// by its recoil, which settles back; its model (the slot object) kicks with the shot
// and dips while it reloads.
#include <deque>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/particles.h"
#include "kit/weapon_stats.h"

namespace sp::kit {

class Player;

struct Impact {
  Vec3 point{0};
  Vec3 normal{0};
  double time = 0;
  bool flesh = false;
};

class WeaponBehaviour : public Component {
 public:
  static constexpr float kAutoShootRange = 5000.0f;
  static constexpr double kMuzzleFlashSeconds = 0.05;
  static constexpr std::size_t kKeptImpacts = 16;

  // The weapon behaviour of `engine` that woke most recently (the pause menu's
  // auto-shoot toggle), or nullptr.
  static WeaponBehaviour* lastWoken(Engine& engine);

  WeaponStats stats;
  bool autoShoot = false;  // taken from the rig's autoShootAtStart when it starts
  int ammoInMagazine = 0;
  int reserveAmmo = -1;  // -1: no limit
  Clip fireSound;
  Clip reloadSound;
  float muzzleFlashSize = 0.04f;  // metres across the flame's tongues

  // Pulls the trigger once: true when a shot left the barrel.
  bool fire();
  void reload();
  bool reloading() const { return reloading_; }
  // Drawn and not reloading.
  bool ready() const;
  // The weapon is being put away or drawn until `time` (game seconds).
  void holdUntil(double time);
  // Adds to a limited reserve, up to its full count from the stats (a reserve with
  // no full count stops at the largest int); the rounds it took.
  int addAmmo(int rounds);
  // Rounds in the magazine or the reserve.
  bool hasAmmo() const { return ammoInMagazine > 0 || reserveAmmo != 0; }
  // 0 to 1 through a reload under way, else 0.
  float reloadProgress() const;
  // Degrees the view is still kicked up by.
  float recoil() const { return recoil_; }

  // For a renderer and for tests.
  bool muzzleFlash() const;
  double lastShotTime() const { return lastShotTime_; }
  int shotsFired() const { return shotsFired_; }
  const std::deque<Impact>& impacts() const { return impacts_; }

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  bool autoShootSeesFlesh();
  void finishReload();
  void settleRecoil(float dt);
  void pose();
  void showShot(const Vec3* ends, std::size_t count);
  Player* player() const;

  Ref<Player> player_;
  Ref<ParticleSystem> flash_;  // the MuzzleFlash child's
  bool lastTrigger_ = false;
  bool reloading_ = false;
  double reloadDoneAt_ = 0;
  float recoil_ = 0;
  float viewKicked_ = 0;  // of recoil_, what the camera has been turned by
  Vec3 restPosition_{0};
  Quat restRotation_ = kIdentityRotation;
  bool restingPose_ = true;
  Ticks nextShotAt_ = 0;
  double heldUntil_ = 0;
  double lastShotTime_ = -1;
  int shotsFired_ = 0;
  std::deque<Impact> impacts_;
};

// A unit direction within `spreadDegrees` of `forward`, spread evenly over the cone's
// disc; u and v are uniform in [0, 1).
Vec3 spreadDirection(Vec3 forward, float spreadDegrees, float u, float v);

}  // namespace sp::kit
