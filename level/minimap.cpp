/*
 * Draws a round map that turns with the player: build() makes a fixed set of images once, start()
 * rasterises the level's boxes into a flat x/z grid, and update() then only moves and fades those
 * images. Each update takes the player's position, right and ahead; toMap() turns world points
 * into metres in that frame, and place() turns those into canvas rectangles. Walls are redrawn
 * only after enough time and movement, while dots and markers are placed on each update that has a
 * player. build() must come first, since update() does nothing until the pools have their full
 * sizes.
 */
#include "level/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui/rect.h"
#include "kit/damage.h"
#include "kit/enemy.h"
#include "level/enemies_pooling.h"
#include "level/minimap_marker.h"

namespace sp {

namespace {
constexpr Color kWall = Color::rgba8(190, 200, 212, 165);
constexpr Color kDot = Color::rgba8(235, 55, 45);
constexpr Color kMarker = Color::rgba8(255, 190, 30);
constexpr float kDotSize = 9;
constexpr float kMarkerSize = 15;
// Walls are what stands in the way of someone walking: from knee to head height.
constexpr float kBandLow = 0.4f, kBandHigh = 1.8f;
constexpr int kMaxGridCells = 1024;  // per side; a larger map is drawn from its middle
// Caps raycasts, not enemies considered: placeDots steps past enemies that need no ray without
// using this up.
constexpr int kLooksPerFrame = 1;
// The walls are redrawn at most this often: the map turns smoothly enough at 30 a second.
constexpr double kRedrawGap = 1.0 / 30.0;
// Seconds between searches while no active player is held.
constexpr double kPlayerLookGap = 0.5;
// The enemy layer's bit is cleared, so one enemy does not block the line to another.
constexpr LayerMask kSightLayers = kDefaultRaycastLayers & ~(LayerMask{1} << kit::kLayerEnemy);

Object& widget(Object& parent, const std::string& name, Rect rect, Color color, const std::string& picture) {
  Object& o = parent.createChild(name);
  o.add<RectTransform>().rect = rect;
  auto& image = o.add<Image>();
  image.color = color;
  image.picture = picture;
  image.raycastTarget = false;  // the look pad under it keeps its touches
  return o;
}

Color withAlpha(Color c, float a) {
  c.a = a;
  return c;
}
}  // namespace

Minimap* Minimap::instance(Engine& engine) {
  return engine.singletons().get<Minimap>();
}

Minimap& Minimap::build(Object& panel) {
  auto& map = panel.add<Minimap>();
  const RectTransform* frame = panel.get<RectTransform>();
  // The smaller side keeps the map square; at 200 units a cell is 200 / 24 = 8.33 units wide.
  map.side_ = frame ? std::min(frame->rect.w, frame->rect.h) : 200.0f;
  const float side = map.side_;
  widget(panel, "Disc", {0, 0, side, side}, Color::rgba8(12, 18, 26, 170), "circle_minimap");
  // Each row of the grid is drawn as a few runs of wall, each run one image.
  Object& cells = panel.createChild("Walls");
  cells.add<RectTransform>().rect = {0, 0, side, side};
  const float size = side / kCells;
  const float half = kCells / 2.0f;
  for (int row = 0; row < kCells; ++row) {
    const float dy = static_cast<float>(row) + 0.5f - half;
    // Half the chord of the disc at this row, in cells. Row 11 has dy = -0.5 and reach 11.49,
    // giving columns 1 to 22; row 0 has reach 0, so its span is 12 to 11, which is empty and draws
    // nothing.
    const float reach = std::sqrt(std::max(0.0f, (half - 0.5f) * (half - 0.5f) - dy * dy));
    map.rowSpan_.push_back(
        {static_cast<int>(std::ceil(half - 0.5f - reach)), static_cast<int>(std::floor(half - 0.5f + reach))});
    // Run k of a row lands at index row * kRunsPerRow + k, the order drawCells relies on. Alpha 0
    // hides each run until it is used.
    for (int k = 0; k < kRunsPerRow; ++k) {
      Object& run = widget(cells, "Run" + std::to_string(row) + "_" + std::to_string(k),
                           {0, static_cast<float>(row) * size, size, size}, withAlpha(kWall, 0), "");
      map.runImages_.emplace_back(run.get<Image>());
      map.runRects_.emplace_back(run.get<RectTransform>());
    }
  }
  Object& dots = panel.createChild("Dots");
  dots.add<RectTransform>().rect = {0, 0, side, side};
  for (int i = 0; i < kDots; ++i) {
    Object& d = widget(dots, "Dot" + std::to_string(i), {0, 0, kDotSize, kDotSize}, withAlpha(kDot, 0), "dot_enemy");
    map.dotImages_.emplace_back(d.get<Image>());
    map.dotRects_.emplace_back(d.get<RectTransform>());
  }
  Object& markers = panel.createChild("Markers");
  markers.add<RectTransform>().rect = {0, 0, side, side};
  for (int i = 0; i < kMarkers; ++i) {
    Object& m = widget(markers, "Marker" + std::to_string(i), {0, 0, kMarkerSize, kMarkerSize}, withAlpha(kMarker, 0),
                       "dot_marker");
    map.markerImages_.emplace_back(m.get<Image>());
    map.markerRects_.emplace_back(m.get<RectTransform>());
  }
  // The player: a disc in the middle with its nose up, where it looks.
  widget(panel, "Player", {side / 2 - 6, side / 2 - 6, 12, 12}, Color::rgba8(80, 200, 255), "dot_player");
  widget(panel, "Facing", {side / 2 - 1.5f, side / 2 - 16, 3, 10}, Color::rgba8(80, 200, 255), "");
  // Sized once because placeDots writes by index; dotCount_ tells how many entries are current.
  map.dots_.resize(kDots);
  return map;
}

// Takes its lists once: markers created later are not picked up, and with no pool found here no
// enemy dots are drawn. `geometry` and `radius` must be set by now, as the grid is built from
// them.
void Minimap::start() {
  engine().singletons().set<Minimap>(*this);
  pool_ = Ref<EnemiesPooling>(EnemiesPooling::instance(engine()));
  // Every marker the level holds, revealed or not: they are looked at, never searched for.
  engine().forEachLoadedComponentOfKind<MinimapMarker>([&](MinimapMarker& m) { markerSources_.emplace_back(&m); });
  // Runs parallel to markerSources_: the same index means the same marker in both.
  markerStates_.resize(markerSources_.size());
  for (std::size_t i = 0; i < markerSources_.size(); ++i)
    markerStates_[i].object = Ref<Object>(&markerSources_[i]->object());
  rasterise();
}

void Minimap::rasterise() {
  Object* root = geometry.get();
  if (!root) return;
  // At radius 35 a cell is 70 / 24 = 2.92 m. drawCells works out its step from the current radius,
  // so the two match only while radius keeps the value it had here.
  cell_ = 2 * radius / kCells;
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  bool any = false;
  std::vector<const BoxCollider*> walls;
  for (const auto& child : root->children()) {
    const auto* box = child->get<BoxCollider>();
    if (!box || box->isTrigger) continue;
    const Aabb& b = box->worldBounds();
    if (b.max.y < kBandLow || b.min.y > kBandHigh) continue;  // floors, roofs
    walls.push_back(box);
    // The first box sets the bounds outright; merging it with the initial zeros would stretch the
    // grid to the world origin.
    minX = any ? std::min(minX, b.min.x) : b.min.x;
    minZ = any ? std::min(minZ, b.min.z) : b.min.z;
    maxX = any ? std::max(maxX, b.max.x) : b.max.x;
    maxZ = any ? std::max(maxZ, b.max.z) : b.max.z;
    any = true;
  }
  if (!any) return;
  // One empty cell is kept on each side, hence the + 2 below: walls spanning 40 m give ceil(13.7)
  // + 2 = 16 columns.
  gridX_ = minX - cell_;
  gridZ_ = minZ - cell_;
  gridW_ = std::clamp(static_cast<int>(std::ceil((maxX - minX) / cell_)) + 2, 1, kMaxGridCells);
  gridH_ = std::clamp(static_cast<int>(std::ceil((maxZ - minZ) / cell_)) + 2, 1, kMaxGridCells);
  grid_.assign(static_cast<std::size_t>(gridW_) * static_cast<std::size_t>(gridH_), 0);
  // A cell is a wall when its middle lies within a box grown by half a cell: thin walls
  // stay unbroken lines.
  const float grow = 0.5f * cell_;
  for (const BoxCollider* box : walls) {
    const Aabb& b = box->worldBounds();
    const Transform& t = box->transform();
    const Vec3 half = box->size.get() * 0.5f;
    const Vec3 centre = box->center.get();
    // Only cells under the box's grown world bounds are tested, clipped to the grid so that the
    // writes stay in range.
    const int x0 = std::max(0, static_cast<int>(std::floor((b.min.x - grow - gridX_) / cell_)));
    const int x1 = std::min(gridW_ - 1, static_cast<int>(std::floor((b.max.x + grow - gridX_) / cell_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((b.min.z - grow - gridZ_) / cell_)));
    const int z1 = std::min(gridH_ - 1, static_cast<int>(std::floor((b.max.z + grow - gridZ_) / cell_)));
    const float y = 0.5f * (b.min.y + b.max.y);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const Vec3 world{gridX_ + (static_cast<float>(x) + 0.5f) * cell_, y,
                         gridZ_ + (static_cast<float>(z) + 0.5f) * cell_};
        // Testing in the box's own space lets a turned wall fill only the cells along it, not its
        // whole world bounds. With 2.92 m cells, an unscaled wall 0.2 m thick reaches 0.1 + 1.46 m
        // to either side, more than a cell in total.
        const Vec3 local = t.inverseTransformPoint(world) - centre;
        if (std::fabs(local.x) <= half.x + grow && std::fabs(local.z) <= half.z + grow)
          grid_[static_cast<std::size_t>(z) * static_cast<std::size_t>(gridW_) + static_cast<std::size_t>(x)] = 1;
      }
  }
}

bool Minimap::wallAt(Vec3 world) const {
  if (grid_.empty()) return false;
  // floor, not a bare cast: a cast would round -0.5 up to 0 and count a point just outside as the
  // first column.
  const auto x = static_cast<int>(std::floor((world.x - gridX_) / cell_));
  const auto z = static_cast<int>(std::floor((world.z - gridZ_) / cell_));
  if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) return false;
  return grid_[static_cast<std::size_t>(z) * static_cast<std::size_t>(gridW_) + static_cast<std::size_t>(x)] != 0;
}

// Projects the offset on the flat right and ahead axes, so height is ignored: something 10 m
// straight ahead gives (0, 10).
Vec2 Minimap::toMap(Vec3 world, Vec3 at, Vec3 right, Vec3 ahead) const {
  const Vec3 d = world - at;
  return {d.x * right.x + d.z * right.z, d.x * ahead.x + d.z * ahead.z};
}

void Minimap::place(RectTransform* rt, Vec2 mapPoint, float size) const {
  if (!rt) return;
  // Canvas units per metre: 100 / 35 = 2.86 for a 200-unit map. Map y grows ahead but canvas y
  // grows downwards, so y is subtracted below; half the size is taken off to centre the widget on
  // the point.
  const float scale = 0.5f * side_ / std::max(radius, 1.0f);
  rt->rect = {0.5f * side_ + mapPoint.x * scale - 0.5f * size, 0.5f * side_ - mapPoint.y * scale - 0.5f * size, size,
              size};
}

// The drawing methods index these pools without further size checks, so all of them must be full
// before update() goes on.
bool Minimap::built() const {
  constexpr std::size_t kRuns = std::size_t{kCells} * kRunsPerRow;
  return dots_.size() == kDots && dotImages_.size() == kDots && dotRects_.size() == kDots &&
         markerImages_.size() == kMarkers && markerRects_.size() == kMarkers && rowSpan_.size() == kCells &&
         runImages_.size() == kRuns && runRects_.size() == kRuns;
}

void Minimap::update() {
  if (!built()) return;  // added without its widgets
  Object* p = player_.get();
  // A held, active player costs no search. Otherwise the search runs at most every kPlayerLookGap
  // seconds, and updates in between leave the map as it was.
  if (!p || !p->activeInHierarchy()) {
    if (time().time() < nextPlayerLook_) return;
    nextPlayerLook_ = time().time() + kPlayerLookGap;
    player_ = Ref<Object>(kit::findPlayer(engine()));
    p = player_.get();
    if (!p) return;
    camera_ = Ref<Object>(p->find("MainCamera"));
  }
  const Vec3 at = p->transform().position();
  Vec3 ahead = p->transform().forward();
  ahead.y = 0;
  // Looking straight up or down leaves no flat direction, and normalising a zero vector would give
  // NaN.
  if (glm::length(ahead) < 1e-4f) ahead = {0, 0, -1};
  ahead = glm::normalize(ahead);
  const Vec3 right{-ahead.z, 0, ahead.x};
  const float yaw = std::atan2(ahead.x, ahead.z);
  // The cells change only when the player moves or turns.
  const double now = time().time();
  // Compared with the last drawn pose, not the last frame's, so slow drift adds up until it passes
  // 0.1 m or 0.01 rad. The jump of yaw at plus or minus pi costs at most an extra redraw.
  if (!drawn_ ||
      (now >= drawnAtTime_ + kRedrawGap && (glm::length(at - drawnAt_) > 0.1f || std::fabs(yaw - drawnYaw_) > 0.01f))) {
    drawCells(at, right, ahead);
    drawn_ = true;
    drawnAtTime_ = now;
    drawnAt_ = at;
    drawnYaw_ = yaw;
  }
  // The camera's direction keeps its pitch, unlike `ahead`, so the view cone in placeDots follows
  // where the player really looks.
  const Vec3 look = camera_ ? camera_->transform().forward() : ahead;
  placeDots(at, right, ahead, look);
  placeMarkers(at, right, ahead);
}

// Samples the grid at the middle of each map cell and joins neighbouring walls in a row into runs.
// The grid stays fixed to the world; only the sample points turn with the player.
void Minimap::drawCells(Vec3 at, Vec3 right, Vec3 ahead) {
  const float half = kCells / 2.0f;
  const float step = 2 * radius / kCells;
  const float size = side_ / kCells;
  int shown = 0;
  for (int row = 0; row < kCells && static_cast<std::size_t>(row) < rowSpan_.size(); ++row) {
    const Span span = rowSpan_[static_cast<std::size_t>(row)];
    // Row 0 is the top and so the farthest ahead: (12 - 0.5) * 2.92 = 33.5 m at radius 35.
    const float y = (half - static_cast<float>(row) - 0.5f) * step;
    const Vec3 rowStart = at + ahead * y;
    const std::size_t first = static_cast<std::size_t>(row) * kRunsPerRow;
    int runs = 0, runStart = -1, runEnd = -1;
    auto close = [&] {
      if (runStart < 0) return;
      // More runs than images: the last one stretches over the rest.
      const int k = std::min(runs, kRunsPerRow - 1);
      RectTransform* rt = runRects_[first + static_cast<std::size_t>(k)].get();
      if (rt) {
        // A fifth run goes to image 3 again and keeps the left edge the fourth run has just set,
        // so the image also covers the gap between them. Columns 5 to 7 at 8.33 units a cell start
        // at 41.7 and are 25 wide.
        const float x0 = runs < kRunsPerRow ? static_cast<float>(runStart) * size : rt->rect.x;
        rt->rect = {x0, static_cast<float>(row) * size, static_cast<float>(runEnd + 1) * size - x0, size};
      }
      runs = std::min(runs + 1, kRunsPerRow);
      runStart = -1;
    };
    for (int col = span.first; col <= span.last; ++col) {
      const float x = (static_cast<float>(col) + 0.5f - half) * step;
      if (wallAt(rowStart + right * x)) {
        if (runStart < 0) runStart = col;
        runEnd = col;
        ++shown;
      } else {
        close();
      }
    }
    // A run that reaches the last column has no empty cell after it to close it.
    close();
    for (int k = 0; k < kRunsPerRow; ++k)
      if (Image* image = runImages_[first + static_cast<std::size_t>(k)].get())
        image->color.a = k < runs ? kWall.a : 0.0f;
  }
  wallCellsShown_ = shown;
}

void Minimap::placeDots(Vec3 at, Vec3 right, Vec3 ahead, Vec3 look) {
  const double now = time().time();
  const EnemiesPooling* pool = pool_.get();
  // currentEnemyIndex is the last index in play, so the count is one more; -1 gives 0. Without a
  // pool this is 0 too, which keeps the code below from reading through a null pointer.
  const std::size_t inPlay =
      pool ? std::min(pool->pooledObjects.size(), static_cast<std::size_t>(std::max(pool->currentEnemyIndex + 1, 0)))
           : 0;
  // New entries start with -1, a time already past, so no enemy counts as seen before a ray has
  // reached it.
  if (enemies_.size() < inPlay) {
    enemies_.resize(pool->pooledObjects.size());
    seenUntil_.resize(pool->pooledObjects.size(), -1.0);
  }
  // Enemies come into play in order: those before the first one still standing are done with.
  while (firstLive_ < inPlay) {
    // An enemy not yet looked up still stops the scan while its object exists; an empty slot or a
    // dead enemy is passed for good.
    const kit::Enemy* e = enemies_[firstLive_].get();
    const Object* o = pool->pooledObjects[firstLive_].get();
    if (o && (!e || !e->dead())) break;
    ++firstLive_;
  }
  const std::size_t live = inPlay - std::min(firstLive_, inPlay);
  // A line or two a frame, in turn, to the enemies in the player's view.
  const Vec3 eye = at + Vec3{0, 1.6f, 0};
  const float cone = std::cos(glm::radians(viewHalfAngle));
  int looks = 0;
  for (std::size_t tried = 0; tried < live && looks < kLooksPerFrame; ++tried) {
    // nextLook_ carries over between frames, so the turns go round all live enemies instead of
    // starting at the first each time.
    const std::size_t i = firstLive_ + nextLook_++ % live;
    const kit::Enemy* e = enemies_[i].get();
    if (!e || e->dead() || !e->object().activeInHierarchy()) continue;
    // Those shown anyway, near or seen a moment ago, need no look.
    if (seenUntil_[i] > now + 0.5 * seenSeconds) continue;
    // An enemy seen at t = 10 with seenSeconds 3 shows until 13 and is looked at again from 11.5,
    // leaving time for its turn to come before the dot fades.
    const Vec3 chest = e->transform().position() + Vec3{0, 1.2f, 0};
    const Vec3 d = chest - eye;
    const float len = glm::length(d);
    // Near enemies show without a ray. The dot product of unit directions is the cosine of the
    // angle between them, so a value below `cone` lies outside the view.
    if (len <= nearDistance || len > sightRange || glm::dot(d / len, look) < cone) continue;
    ++looks;
    // No hit means a clear line. The ray ends 0.6 m short of the chest.
    if (!engine().physics().raycast(eye, d, std::max(len - 0.6f, 0.0f), kSightLayers))
      seenUntil_[i] = now + seenSeconds;
  }
  int count = 0;
  for (std::size_t i = firstLive_; i < inPlay; ++i) {
    // The component is looked up once per slot and kept. The ray loop above skips a slot until
    // this has filled it, so a new enemy gets its first look a frame later at the earliest.
    kit::Enemy* e = enemies_[i].get();
    if (!e) {
      if (Object* o = pool->pooledObjects[i].get()) e = o->get<kit::Enemy>();
      if (!e) continue;
      enemies_[i] = Ref<kit::Enemy>(e);
    }
    if (e->dead() || !e->object().activeInHierarchy()) continue;
    const Vec3 pos = e->transform().position();
    const Vec2 m = toMap(pos, at, right, ahead);
    const float distance = glm::length(m);
    // Kept 1 m inside the rim; unlike markers, enemies beyond it are dropped rather than moved to
    // it.
    if (distance > radius - 1.0f) continue;
    if (distance > nearDistance && now >= seenUntil_[i]) continue;
    // Slots go in pool order, not by distance, so with more than kDots to show the later ones are
    // left out.
    if (count >= kDots) break;
    dots_[static_cast<std::size_t>(count)].at = m;
    place(dotRects_[static_cast<std::size_t>(count)].get(), m, kDotSize);
    ++count;
  }
  for (int k = 0; k < kDots; ++k)
    if (Image* image = dotImages_[static_cast<std::size_t>(k)].get()) image->color.a = k < count ? 1.0f : 0.0f;
  dotCount_ = count;
}

// Refreshes the state of every marker, but draws only the first kMarkers shown ones.
void Minimap::placeMarkers(Vec3 at, Vec3 right, Vec3 ahead) {
  int slot = 0;
  float nearest = -1;
  for (std::size_t i = 0; i < markerSources_.size(); ++i) {
    MarkerState& state = markerStates_[i];
    const MinimapMarker* marker = markerSources_[i].get();
    state.shown = marker && marker->active && marker->object().activeInHierarchy();
    if (!state.shown) continue;
    state.at = toMap(marker->transform().position(), at, right, ahead);
    state.distance = glm::length(state.at);
    const float rim = radius - 2.0f;
    state.onRim = state.distance > rim;
    // Taken before the slot check, so a marker without a widget can still be the nearest one on
    // the label.
    if (nearest < 0 || state.distance < nearest) nearest = state.distance;
    if (slot >= kMarkers) continue;
    // Shortens the offset but keeps its direction: at radius 35 the rim is 33, so a marker 66 m
    // away is drawn at half its offset. state.at keeps the true position.
    const Vec2 drawn = state.onRim ? state.at * (rim / state.distance) : state.at;
    place(markerRects_[static_cast<std::size_t>(slot)].get(), drawn, kMarkerSize);
    if (Image* image = markerImages_[static_cast<std::size_t>(slot)].get()) image->color.a = 1.0f;
    ++slot;
  }
  for (int k = slot; k < kMarkers; ++k)
    if (Image* image = markerImages_[static_cast<std::size_t>(k)].get()) image->color.a = 0.0f;
  if (Text* label = markerDistance.get()) {
    const int whole = nearest < 0 ? -1 : static_cast<int>(std::lround(nearest));
    // The text is rebuilt only when the rounded distance changes: 61.6 to 62.4 m all read 62. -1
    // stands for no marker and clears the label.
    if (whole != shownDistance_) {
      shownDistance_ = whole;
      label->text = whole < 0 ? std::string() : markerLabel + " " + std::to_string(whole) + " " + metres;
    }
  }
}

}  // namespace sp
