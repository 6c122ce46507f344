/*
 * Turns a mode's TOML document into a ModeContent, checking ranges, names and positions on the
 * way. loadMode and parseMode check the mode number, parse, and pass the document to finish, which
 * runs a ModeReader and collects the errors. One Reader is shared throughout and gathers the
 * problems, so reading carries on past a bad entry and one run can report several. Order matters:
 * the palette comes before the colours that name its entries, and the map before the spawn points,
 * starts and props tested against its boxes. An error anywhere leaves the caller without data.
 */
#include "game/content/mode_content.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/numbering.h"
#include "game/content/toml_reader.h"

namespace sp::content {
namespace {

using detail::element;
using detail::member;
using detail::Palette;
using detail::Reader;

constexpr double kMaxCoordinate = 1000;  // metres from the origin
constexpr double kMinBoxSide = 0.01, kMaxBoxSide = 1000;
constexpr std::size_t kMaxBoxes = 1500;
constexpr std::size_t kMaxSpawnPoints = 64;
constexpr int kMaxEnemiesPerLevel = 200;
constexpr int kMaxEnemiesInScene = 50;
constexpr double kMaxTotalTime = 3600;
constexpr std::size_t kMaxBombs = 3;
constexpr std::size_t kMaxPropsOfAKind = 16;

// Used both ways: readKind goes from text to kind and boxKindName from kind to text. A new BoxKind
// needs a row here, or no file can name it and boxKindName returns an empty string.
constexpr std::array<std::pair<std::string_view, BoxKind>, 7> kBoxKinds{{{"floor", BoxKind::Floor},
                                                                         {"wall", BoxKind::Wall},
                                                                         {"building", BoxKind::Building},
                                                                         {"cover", BoxKind::Cover},
                                                                         {"crate", BoxKind::Crate},
                                                                         {"roof", BoxKind::Roof},
                                                                         {"detail", BoxKind::Detail}}};
constexpr std::array<std::pair<std::string_view, PickupKind>, 3> kPickupKinds{
    {{"health", PickupKind::Health}, {"grenade", PickupKind::Grenade}, {"weapon", PickupKind::Weapon}}};

std::string_view modeName(int mode) {
  switch (mode) {
    case kModeShooting: return "Shooting";
    case kModeZombies: return "Zombies";
    case kModeBomb: return "Bomb";
    default: return "";
  }
}

// Matches the text exactly, case included: "crate" gives BoxKind::Crate, while "Crate" ends in the
// error. A node that is not a string gets the same error, which lists the accepted names in table
// order.
template <class Kind, std::size_t N>
std::optional<Kind> readKind(Reader& r, const toml::node& n, const std::string& name,
                             const std::array<std::pair<std::string_view, Kind>, N>& kinds) {
  if (const auto* s = n.as_string()) {
    for (const auto& [text, kind] : kinds)
      if (s->get() == text) return kind;
  }
  std::string list;
  for (const auto& [text, kind] : kinds) list += (list.empty() ? "" : ", ") + std::string(text);
  r.fail(n, "'" + name + "' must be one of " + list);
  return std::nullopt;
}

// The map's extent on x and z, every box's footprint included.
struct Bounds {
  // Height plays no part in contains, so a point far above the boxes still counts as on the map,
  // as does one exactly on the edge.
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  bool contains(Vec3 p) const { return p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ; }
};

// Widens the rectangle around each turned footprint. A box 10 by 2 (x by z) at yaw 90 has |cos| 0
// and |sin| 1, so hx = 0.5 * (0 + 2) = 1 and hz = 0.5 * (10 + 0) = 5. Detail boxes and roofs count
// too and can push the edge outwards.
Bounds boundsOf(const std::vector<Box>& boxes) {
  // Starts inside out so that the first box replaces all four edges; with no boxes, contains would
  // refuse every point.
  Bounds b{1e9f, -1e9f, 1e9f, -1e9f};
  for (const Box& box : boxes) {
    const float yaw = glm::radians(box.yawDegrees), c = std::abs(std::cos(yaw)), s = std::abs(std::sin(yaw));
    const float hx = 0.5f * (box.size.x * c + box.size.z * s), hz = 0.5f * (box.size.x * s + box.size.z * c);
    b.minX = std::min(b.minX, box.center.x - hx);
    b.maxX = std::max(b.maxX, box.center.x + hx);
    b.minZ = std::min(b.minZ, box.center.z - hz);
    b.maxZ = std::max(b.maxZ, box.center.z + hz);
  }
  return b;
}

// Whether a body standing at p (up to head height) would be inside the box.
bool blocks(const Box& box, Vec3 p) {
  // The slack lets a point rest on a top or touch a side without counting as inside. p is at the
  // feet: for p.y = 0, a box with its top at 0 or its bottom at 1.8 does not block, while one from
  // 1.5 to 3 goes on to the footprint test.
  constexpr float kSlack = 0.01f, kHeadHeight = 1.8f;
  const float bottom = box.center.y - 0.5f * box.size.y, top = box.center.y + 0.5f * box.size.y;
  if (top <= p.y + kSlack || bottom >= p.y + kHeadHeight) return false;
  const float yaw = glm::radians(box.yawDegrees);
  // At yaw 90 the turn below gives lx = -d.z and lz = d.x, so a point 1 m from the centre towards
  // -Z is measured along the box's own +x.
  const Vec3 d = p - box.center;
  // Into the box's frame: the inverse of a turn by yaw about +Y.
  const float lx = d.x * std::cos(yaw) - d.z * std::sin(yaw);
  const float lz = d.x * std::sin(yaw) + d.z * std::cos(yaw);
  return std::abs(lx) < 0.5f * box.size.x - kSlack && std::abs(lz) < 0.5f * box.size.z - kSlack;
}

// Holds the state that later steps need from earlier ones (palette_, bounds_, solids_), so an
// object serves for a single read. The weapon keys are borrowed and must outlive it.
class ModeReader {
 public:
  ModeReader(Reader& r, int mode, std::span<const std::string> weaponKeys)
      : r_(r), mode_(mode), weaponKeys_(weaponKeys) {}

  // Goes through all sections even after a failure, with defaults standing in for what could not
  // be read. The half-filled result is dropped at the end if any error was noted.
  std::optional<ModeContent> read(const toml::table& root) {
    ModeContent out;
    out.mode = mode_;
    r_.onlyKeys(root, "", {"total_time", "palette", "map", "pool", "level"});
    readPalette(root);
    readMap(root, out.map);
    readPool(root, out);
    // Required in Bomb mode, optional elsewhere; when left out, totalTime stays empty, which is
    // not the same as a time of zero.
    if (const toml::node* n = r_.get(root, "", "total_time", mode_ == kModeBomb)) {
      if (auto t = r_.number(*n, "total_time", 1, kMaxTotalTime)) out.totalTime = static_cast<float>(*t);
    }
    readLevels(root, out.levels);
    if (!r_.ok()) return std::nullopt;
    return out;
  }

 private:
  void readPalette(const toml::table& root) {
    const toml::node* n = r_.get(root, "", "palette", false);
    const toml::table* t = n ? r_.table(*n, "palette") : nullptr;
    if (!t) return;
    for (auto&& [key, value] : *t) {
      const std::string name = member("palette", key.str());
      if (!detail::isIdentifier(key.str())) {
        r_.fail(key.source(), "colour name '" + name + "' must be 1 to 24 of a-z, 0-9 and _, starting with a letter");
        continue;
      }
      if (auto c = r_.color(value, name, nullptr)) palette_.emplace(std::string(key.str()), *c);
    }
  }

  void readMap(const toml::table& root, MapData& map) {
    const toml::node* n = r_.get(root, "", "map", true);
    const toml::table* t = n ? r_.table(*n, "map") : nullptr;
    if (!t) return;
    r_.onlyKeys(*t, "map", {"name", "sky", "boxes"});
    if (const toml::node* name = r_.get(*t, "map", "name", false)) {
      if (auto s = r_.text(*name, "map.name", 40)) map.name = *s;
    }
    if (const toml::node* sky = r_.get(*t, "map", "sky", false)) {
      if (auto c = r_.color(*sky, "map.sky", &palette_)) map.sky = *c;
    }
    const toml::node* boxesNode = r_.get(*t, "map", "boxes", true);
    const toml::array* boxes = boxesNode ? r_.array(*boxesNode, "map.boxes", 1, kMaxBoxes) : nullptr;
    if (!boxes) return;
    for (std::size_t i = 0; i < boxes->size(); ++i) {
      const std::string name = element("map.boxes", i);
      const toml::table* bt = r_.table(*boxes->get(i), name);
      if (!bt) continue;
      if (auto box = readBox(*bt, name)) map.boxes.push_back(*box);
    }
    // The counts match when every box read well. Otherwise the floor, edge and inside-a-box checks
    // stay off, because a skipped floor or wall would raise further errors about points that are
    // fine.
    if (map.boxes.size() == boxes->size()) {
      const bool hasFloor =
          std::any_of(map.boxes.begin(), map.boxes.end(), [](const Box& b) { return b.kind == BoxKind::Floor; });
      if (!hasFloor) r_.fail(*boxesNode, "'map.boxes' has no box of kind \"floor\" to stand on");
      bounds_ = boundsOf(map.boxes);
      // Points into the ModeContent that read is filling, so map.boxes must neither grow nor move
      // while the pool and levels are read.
      solids_ = &map.boxes;
    }
  }

  // Tries all fields even after one has failed, so that several mistakes in a box are reported
  // together; good remembers the failure, and the box is dropped at the end.
  std::optional<Box> readBox(const toml::table& t, const std::string& name) {
    r_.onlyKeys(t, name, {"kind", "center", "size", "yaw", "color", "material"});
    Box box;
    bool good = true;
    auto need = [&](std::string_view key) { return r_.get(t, name, key, true); };
    if (const toml::node* n = need("kind")) {
      auto k = readKind(r_, *n, member(name, "kind"), kBoxKinds);
      good = good && k;
      if (k) box.kind = *k;
      // Set before the material key is read, so that an explicit material replaces the default and
      // not the other way round.
      if (k) box.material = defaultMaterial(*k);
    } else {
      good = false;
    }
    if (const toml::node* n = need("center")) {
      auto v = r_.vec3(*n, member(name, "center"), -kMaxCoordinate, kMaxCoordinate);
      good = good && v;
      if (v) box.center = *v;
    } else {
      good = false;
    }
    if (const toml::node* n = need("size")) {
      auto v = r_.vec3(*n, member(name, "size"), kMinBoxSide, kMaxBoxSide);
      good = good && v;
      if (v) box.size = *v;
    } else {
      good = false;
    }
    if (const toml::node* n = r_.get(t, name, "yaw", false)) {
      auto y = r_.number(*n, member(name, "yaw"), -360, 360);
      good = good && y;
      if (y) box.yawDegrees = static_cast<float>(*y);
    }
    if (const toml::node* n = need("color")) {
      auto c = r_.color(*n, member(name, "color"), &palette_);
      good = good && c;
      if (c) box.color = *c;
    } else {
      good = false;
    }
    if (const toml::node* n = r_.get(t, name, "material", false)) {
      auto m = readMaterial(*n, member(name, "material"));
      good = good && m;
      if (m) box.material = *m;
    }
    if (!good) return std::nullopt;
    return box;
  }

  std::optional<Material> readMaterial(const toml::node& n, const std::string& name) {
    if (const auto* s = n.as_string()) {
      if (auto m = materialFromName(s->get())) return m;
    }
    std::string list;
    for (std::string_view text : kMaterialNames) list += (list.empty() ? "" : ", ") + std::string(text);
    r_.fail(n, "'" + name + "' must be one of " + list);
    return std::nullopt;
  }

  // A point where something stands: on the map and not inside a solid box.
  std::optional<Vec3> groundPoint(const toml::node& n, const std::string& name) {
    auto p = r_.vec3(n, name, -kMaxCoordinate, kMaxCoordinate);
    // Without solids_ the map could not be read in full, so the point is held to the coordinate
    // range alone.
    if (!p || !solids_) return p;
    if (!bounds_.contains(*p)) {
      r_.fail(n, "'" + name + "' lies outside the map");
      return std::nullopt;
    }
    for (std::size_t i = 0; i < solids_->size(); ++i) {
      const Box& box = (*solids_)[i];
      // Floors are skipped because points stand on them, so one sunk slightly into a floor passes;
      // Detail is skipped through solid(). The first blocking box ends the search, so a point
      // inside two boxes gives one error.
      if (box.kind != BoxKind::Floor && box.solid() && blocks(box, *p)) {
        // Index i matches the entry in the file, because solids_ is set only when no box was
        // skipped.
        r_.fail(n, "'" + name + "' lies inside " + element("map.boxes", i) + " (a " +
                       std::string(boxKindName(box.kind)) + ")");
        return std::nullopt;
      }
    }
    return p;
  }

  // posKey names the key holding the point: "at" for a spawn point, "start" for a level. A missing
  // yaw leaves 0, but a bad one makes the whole placement fail.
  std::optional<Placement> readPlacement(const toml::table& t, const std::string& name, std::string_view posKey) {
    Placement out;
    const toml::node* at = r_.get(t, name, posKey, true);
    auto p = at ? groundPoint(*at, member(name, posKey)) : std::nullopt;
    bool good = p.has_value();
    if (p) out.position = *p;
    if (const toml::node* n = r_.get(t, name, "yaw", false)) {
      auto y = r_.number(*n, member(name, "yaw"), -360, 360);
      good = good && y;
      if (y) out.yawDegrees = static_cast<float>(*y);
    }
    if (!good) return std::nullopt;
    return out;
  }

  void readPool(const toml::table& root, ModeContent& out) {
    const toml::node* n = r_.get(root, "", "pool", true);
    const toml::table* t = n ? r_.table(*n, "pool") : nullptr;
    if (!t) return;
    r_.onlyKeys(*t, "pool", {"max_in_scene", "spawn_points"});
    if (const toml::node* m = r_.get(*t, "pool", "max_in_scene", false)) {
      if (auto v = r_.integer(*m, "pool.max_in_scene", 1, kMaxEnemiesInScene)) out.maxEnemiesAllowedInScene = *v;
    }
    const toml::node* sp = r_.get(*t, "pool", "spawn_points", true);
    const toml::array* points = sp ? r_.array(*sp, "pool.spawn_points", 1, kMaxSpawnPoints) : nullptr;
    if (!points) return;
    for (std::size_t i = 0; i < points->size(); ++i) {
      const std::string name = element("pool.spawn_points", i);
      const toml::table* pt = r_.table(*points->get(i), name);
      if (!pt) continue;
      r_.onlyKeys(*pt, name, {"at", "yaw"});
      if (auto p = readPlacement(*pt, name, "at")) out.spawnLocation.push_back(*p);
    }
  }

  void readLevels(const toml::table& root, std::vector<LevelEntry>& levels) {
    const toml::node* n = r_.get(root, "", "level", true);
    // Accepts up to 1000 entries so that a wrong count reaches the message below, which names the
    // mode and both numbers.
    const toml::array* a = n ? r_.array(*n, "level", 0, 1000) : nullptr;
    if (!a) return;
    const auto count = static_cast<std::size_t>(levelCount(mode_));
    // Levels are looked up by index, so the count must be exact. On a mismatch no entry is read,
    // and mistakes inside the entries show up once the count is right.
    if (a->size() != count) {
      r_.fail(*n, "'level' must have exactly " + std::to_string(count) + " entries in " + std::string(modeName(mode_)) +
                      " mode, one per level (found " + std::to_string(a->size()) + ")");
      return;
    }
    for (std::size_t i = 0; i < a->size(); ++i) {
      const std::string name = element("level", i);
      const toml::table* t = r_.table(*a->get(i), name);
      if (!t) continue;
      levels.push_back(readLevel(*t, name));
    }
  }

  // Returns an entry even when parts of it failed; those keep their defaults, and the noted errors
  // make read discard the whole content.
  LevelEntry readLevel(const toml::table& t, const std::string& name) {
    LevelEntry level;
    r_.onlyKeys(t, name, {"start", "yaw", "enemies", "bombs", "pickups", "barrels", "drone", "shaker"});
    if (auto p = readPlacement(t, name, "start")) level.player = *p;
    if (const toml::node* n = r_.get(t, name, "enemies", true)) {
      if (auto v = r_.integer(*n, member(name, "enemies"), 1, kMaxEnemiesPerLevel)) level.enemies = *v;
    }
    const std::string bombsName = member(name, "bombs");
    // Bombs are required in Bomb mode and refused in the others, where even an empty list is an
    // error.
    if (const toml::node* n = r_.get(t, name, "bombs", mode_ == kModeBomb)) {
      if (mode_ != kModeBomb) {
        r_.fail(*n, "'" + bombsName + "': only Bomb mode levels have bombs");
      } else if (const toml::array* a = r_.array(*n, bombsName, 1, kMaxBombs)) {
        for (std::size_t i = 0; i < a->size(); ++i)
          if (auto p = groundPoint(*a->get(i), element(bombsName, i))) level.bombs.push_back(*p);
      }
    }
    if (const toml::node* n = r_.get(t, name, "pickups", false)) readPickups(*n, member(name, "pickups"), level);
    const std::string barrelsName = member(name, "barrels");
    if (const toml::node* n = r_.get(t, name, "barrels", false)) {
      if (const toml::array* a = r_.array(*n, barrelsName, 1, kMaxPropsOfAKind)) {
        for (std::size_t i = 0; i < a->size(); ++i)
          if (auto p = groundPoint(*a->get(i), element(barrelsName, i))) level.barrels.push_back(*p);
      }
    }
    if (const toml::node* n = r_.get(t, name, "drone", false)) {
      const std::string dn = member(name, "drone");
      if (const toml::table* d = r_.table(*n, dn)) {
        r_.onlyKeys(*d, dn, {"from", "to"});
        const toml::node* from = r_.get(*d, dn, "from", true);
        const toml::node* to = r_.get(*d, dn, "to", true);
        // Both ends are read before either is judged, so two bad ends are both reported.
        auto a = from ? groundPoint(*from, member(dn, "from")) : std::nullopt;
        auto b = to ? groundPoint(*to, member(dn, "to")) : std::nullopt;
        if (a && b) level.drone = DroneRoute{*a, *b};
      }
    }
    if (const toml::node* n = r_.get(t, name, "shaker", false)) {
      const std::string sn = member(name, "shaker");
      if (const toml::table* s = r_.table(*n, sn)) {
        r_.onlyKeys(*s, sn, {"at", "offset"});
        const toml::node* at = r_.get(*s, sn, "at", true);
        const toml::node* off = r_.get(*s, sn, "offset", true);
        // The position is read without groundPoint, so unlike a barrel or a drone's end a shaker
        // may lie within a box or past the map's edge. Its offset is held to 2 either way on each
        // axis.
        auto a = at ? r_.vec3(*at, member(sn, "at"), -kMaxCoordinate, kMaxCoordinate) : std::nullopt;
        auto o = off ? r_.vec3(*off, member(sn, "offset"), -2, 2) : std::nullopt;
        if (a && o) level.shaker = Shaker{*a, *o};
      }
    }
    return level;
  }

  // Kind and position are read first, since the kind decides whether a weapon key is required or
  // refused. Entries that fail are left out of the level.
  void readPickups(const toml::node& n, const std::string& name, LevelEntry& level) {
    const toml::array* a = r_.array(n, name, 1, kMaxPropsOfAKind);
    if (!a) return;
    for (std::size_t i = 0; i < a->size(); ++i) {
      const std::string pn = element(name, i);
      const toml::table* t = r_.table(*a->get(i), pn);
      if (!t) continue;
      r_.onlyKeys(*t, pn, {"kind", "at", "weapon"});
      Pickup pickup;
      bool good = true;
      const toml::node* kindNode = r_.get(*t, pn, "kind", true);
      if (auto k = kindNode ? readKind(r_, *kindNode, member(pn, "kind"), kPickupKinds) : std::nullopt) {
        pickup.kind = *k;
      } else {
        good = false;
      }
      const toml::node* at = r_.get(*t, pn, "at", true);
      if (auto p = at ? groundPoint(*at, member(pn, "at")) : std::nullopt) {
        pickup.position = *p;
      } else {
        good = false;
      }
      // After a bad kind, pickup.kind is still its default, Health, and a weapon key would draw a
      // second, misleading error.
      if (!good) continue;
      const bool isWeapon = pickup.kind == PickupKind::Weapon;
      const toml::node* weapon = r_.get(*t, pn, "weapon", isWeapon);
      if (weapon && !isWeapon) {
        r_.fail(*weapon, "'" + member(pn, "weapon") + "': only pickups of kind \"weapon\" name a weapon");
        continue;
      }
      if (weapon) {
        auto key = r_.identifier(*weapon, member(pn, "weapon"));
        if (!key) continue;
        // An empty list means that the caller gave no keys, and then a well-formed key passes
        // unchecked.
        if (!weaponKeys_.empty() && std::find(weaponKeys_.begin(), weaponKeys_.end(), *key) == weaponKeys_.end()) {
          r_.fail(*weapon, "'" + member(pn, "weapon") + "' names no weapon of weapons.toml (got '" + *key + "')");
          continue;
        }
        pickup.weapon = *key;
      } else if (isWeapon) {
        continue;
      }
      level.pickups.push_back(std::move(pickup));
    }
  }

  Reader& r_;
  int mode_;
  std::span<const std::string> weaponKeys_;
  Palette palette_;
  // All zeros until readMap sets it together with solids_; groundPoint tests solids_ first and so
  // does not use it too early.
  Bounds bounds_;
  const std::vector<Box>* solids_ = nullptr;  // set once every box has read well
};

// Without a document, after an unknown mode or a failed parse, only the errors are handed back.
// takeErrors has to follow read, which still adds to the list, and the reset keeps data and errors
// from being set together.
Loaded<ModeContent> finish(Reader& r, const std::optional<toml::table>& doc, int mode,
                           std::span<const std::string> weaponKeys) {
  Loaded<ModeContent> out;
  if (doc) out.data = ModeReader(r, mode, weaponKeys).read(*doc);
  out.errors = r.takeErrors();
  if (!out.errors.empty()) out.data.reset();
  return out;
}

// Runs before parsing, so for an unknown mode the file is not opened and levelCount is not asked
// about it.
bool checkMode(Reader& r, int mode) {
  if (isMode(mode)) return true;
  r.failWholeFile("unknown mode " + std::to_string(mode) + " (1 Shooting, 2 Zombies, 3 Bomb)");
  return false;
}

}  // namespace

std::string_view boxKindName(BoxKind kind) {
  for (const auto& [text, k] : kBoxKinds)
    if (k == kind) return text;
  return "";
}

// With no default label, a compiler that checks enum switches can point out a new kind; until
// listed, it would be Concrete.
Material defaultMaterial(BoxKind kind) {
  switch (kind) {
    case BoxKind::Building: return Material::Plaster;
    case BoxKind::Crate: return Material::Crate;
    case BoxKind::Roof: return Material::Metal;
    case BoxKind::Floor:
    case BoxKind::Wall:
    case BoxKind::Cover:
    case BoxKind::Detail: break;
  }
  return Material::Concrete;
}

std::string_view modeFileName(int mode) {
  switch (mode) {
    case kModeShooting: return "shooting.toml";
    case kModeZombies: return "zombies.toml";
    case kModeBomb: return "bomb.toml";
    default: return "";
  }
}

// The same Reader serves the mode check, the parse and finish, so problems from all three end up
// in one list.
Loaded<ModeContent> loadMode(const std::filesystem::path& file, int mode, std::span<const std::string> weaponKeys) {
  Reader r(file.string());
  std::optional<toml::table> doc;
  if (checkMode(r, mode)) doc = r.parseFile(file);
  return finish(r, doc, mode, weaponKeys);
}

Loaded<ModeContent> parseMode(std::string_view text, const std::string& sourceName, int mode,
                              std::span<const std::string> weaponKeys) {
  Reader r(sourceName);
  std::optional<toml::table> doc;
  if (checkMode(r, mode)) doc = r.parseText(text);
  return finish(r, doc, mode, weaponKeys);
}

}  // namespace sp::content
