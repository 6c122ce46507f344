#pragma once
// The map of the level around the player, in a corner of the HUD: the player in the
// middle facing up, the level's walls and boxes as coarse cells, enemies as dots while
// they are near or have been seen, and every object with an active MinimapMarker (a
// bomb once it is revealed); a marker past the rim sits on the rim, in its direction.
//
// The walls are rasterised once, when the minimap starts, from the boxes under
// `geometry`; a frame only samples that grid (at most 30 times a second, after the
// player moved or turned), places a fixed pool of dots and looks along one enemy's line.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widgets.h"

namespace sp {

namespace kit {
class Enemy;
}
class EnemiesPooling;
class MinimapMarker;

class Minimap : public Component {
 public:
  // The minimap of `engine`'s level scene, once it has started; nullptr without one.
  static Minimap* instance(Engine& engine);

  static constexpr int kCells = 24;      // across the map's disc
  static constexpr int kRunsPerRow = 4;  // runs of wall a row of cells is drawn with
  static constexpr int kDots = 16;       // enemies shown at once, at most
  static constexpr int kMarkers = 4;

  // Lays out the minimap's widgets in `panel` (a square widget) and adds the component.
  static Minimap& build(Object& panel);

  Ref<Object> geometry;      // the level's walls and boxes, as children with box colliders
  float radius = 35;         // metres from the player to the rim
  float nearDistance = 12;   // enemies this close always show
  float sightRange = 60;     // enemies seen within this range show...
  double seenSeconds = 3;    // ...for this long after they were last seen
  float viewHalfAngle = 46;  // degrees either side of where the player looks
  Ref<Text> markerDistance;  // "<markerLabel> 62 m" for the nearest shown marker; optional
  std::string markerLabel;
  std::string metres;

  struct Dot {
    Vec2 at{0};  // metres: x to the player's right, y ahead
  };
  struct MarkerState {
    Ref<Object> object;  // what carries the marker
    bool shown = false;
    bool onRim = false;  // farther than the rim: drawn on it, in its direction
    Vec2 at{0};
    float distance = 0;
  };
  std::span<const Dot> dots() const { return {dots_.data(), static_cast<std::size_t>(dotCount_)}; }
  std::span<const MarkerState> markers() const { return markerStates_; }
  // Whether the wall grid holds a wall at a world point (for tests and the dump).
  bool wallAt(Vec3 world) const;
  int wallCellsShown() const { return wallCellsShown_; }

 protected:
  void start() override;
  void update() override;

 private:
  bool built() const;
  void rasterise();
  void drawCells(Vec3 at, Vec3 right, Vec3 ahead);
  void placeDots(Vec3 at, Vec3 right, Vec3 ahead, Vec3 look);
  void placeMarkers(Vec3 at, Vec3 right, Vec3 ahead);
  Vec2 toMap(Vec3 world, Vec3 at, Vec3 right, Vec3 ahead) const;
  void place(RectTransform* rt, Vec2 mapPoint, float size) const;

  // Widgets, made by build().
  struct Span {
    int first = 0, last = -1;  // the columns of a row inside the disc
  };
  std::vector<Span> rowSpan_;
  std::vector<Ref<Image>> runImages_;  // kRunsPerRow a row, row by row from the top
  std::vector<Ref<RectTransform>> runRects_;
  std::vector<Ref<Image>> dotImages_;
  std::vector<Ref<RectTransform>> dotRects_;
  std::vector<Ref<Image>> markerImages_;
  std::vector<Ref<RectTransform>> markerRects_;
  float side_ = 200;  // the panel's size in canvas units

  // The wall grid, in world cells of the map's cell size.
  std::vector<std::uint8_t> grid_;
  int gridW_ = 0, gridH_ = 0;
  float gridX_ = 0, gridZ_ = 0, cell_ = 1;

  Ref<Object> player_;
  Ref<Object> camera_;
  double nextPlayerLook_ = 0;
  Ref<EnemiesPooling> pool_;
  std::vector<Ref<kit::Enemy>> enemies_;
  std::vector<double> seenUntil_;
  std::size_t nextLook_ = 0;
  std::size_t firstLive_ = 0;
  std::vector<Ref<MinimapMarker>> markerSources_;

  std::vector<Dot> dots_;
  int dotCount_ = 0;
  std::vector<MarkerState> markerStates_;
  int wallCellsShown_ = 0;
  bool drawn_ = false;
  double drawnAtTime_ = 0;
  Vec3 drawnAt_{0};
  float drawnYaw_ = 0;
  int shownDistance_ = -1;
};

}  // namespace sp
