#pragma once
// A mode's level scene as data: its map, the enemy pool's spawn points and limit,
// the optional countdown, and one entry per level (data/modes/<mode>.toml).
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/visual.h"
#include "game/content/load_result.h"

namespace sp::content {

// Detail is drawn only: kerbs, markings, frames and signs that nothing stands on or
// bumps into, so it leaves the navigation mesh as it is.
enum class BoxKind { Floor, Wall, Building, Cover, Crate, Roof, Detail };
std::string_view boxKindName(BoxKind kind);
// What a box of a kind is made of when its entry does not say.
Material defaultMaterial(BoxKind kind);

// A box of level geometry; yaw turns it about +Y (degrees, right-handed).
struct Box {
  BoxKind kind = BoxKind::Floor;
  Vec3 center{0.0f};
  Vec3 size{1.0f};
  float yawDegrees = 0.0f;
  Color color;
  Material material = Material::Concrete;
  bool solid() const { return kind != BoxKind::Detail; }
};

struct MapData {
  std::string name;
  Color sky{0.55f, 0.65f, 0.75f, 1.0f};
  std::vector<Box> boxes;
};

// A position and a facing; yaw 0 looks along -Z, 90 along -X (sp::yawPitch).
struct Placement {
  Vec3 position{0.0f};
  float yawDegrees = 0.0f;
};

enum class PickupKind { Health, Grenade, Weapon };

struct Pickup {
  PickupKind kind = PickupKind::Health;
  Vec3 position{0.0f};
  std::string weapon;  // the weapon's key, for PickupKind::Weapon only
};

struct DroneRoute {
  Vec3 start{0.0f};
  Vec3 destination{0.0f};
};

// A prop jolted between position ± offset every 3 s.
struct Shaker {
  Vec3 position{0.0f};
  Vec3 offset{0.0f};
};

struct LevelEntry {
  Placement player;         // playerSpawnPosition
  int enemies = 1;          // enemeisToSpawn
  std::vector<Vec3> bombs;  // Bomb mode: the defusable bombs of the level's bomb object
  std::vector<Pickup> pickups;
  std::vector<Vec3> barrels;  // explosive barrels
  std::optional<DroneRoute> drone;
  std::optional<Shaker> shaker;
};

struct ModeContent {
  int mode = 0;  // 1 Shooting, 2 Zombies, 3 Bomb
  MapData map;
  std::vector<Placement> spawnLocation;
  int maxEnemiesAllowedInScene = 3;
  std::optional<float> totalTime;  // the countdown's start, when the scene carries one
  std::vector<LevelEntry> levels;  // indexed by level index
};

// "shooting.toml", "zombies.toml", "bomb.toml"; empty for any other mode number.
std::string_view modeFileName(int mode);

// `weaponKeys`, when given, are the keys that weapon pickups may name.
Loaded<ModeContent> loadMode(const std::filesystem::path& file, int mode, std::span<const std::string> weaponKeys = {});
// The same for text already in memory; `sourceName` stands for the file in errors.
Loaded<ModeContent> parseMode(std::string_view text, const std::string& sourceName, int mode,
                              std::span<const std::string> weaponKeys = {});

}  // namespace sp::content
