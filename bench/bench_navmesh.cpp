// Navigation: the bake's cost, reading a baked file, and our queries beside Detour's
// on the same mesh, on a 100 m x 100 m level of about 100 boxes and on a shipped map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "core/numbering.h"
#include "engine/navigation/bake/detour_reference.h"
#include "engine/navigation/bake/navmesh_bake.h"
#include "engine/navigation/navmesh_file.h"
#include "game/content/map_nav.h"

namespace {

// Times navigation mesh bakes, the load of a baked file, and single queries made in turn on two
// implementations. Seeded generators lay out the level and pick the query points, so each run
// works on the same input. The bake benchmarks build their meshes inside the timed loop. The query
// benchmarks take theirs from two function-local statics, baked on first use and then shared, and
// hand a generic lambda to runQuery, which times it on the implementation the argument selects.
struct Lcg {
  std::uint32_t state;
  float operator()() {
    state = state * 1664525u + 1013904223u;
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24, so the result
    // is at least 0 and below 1.
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
  }
  float in(float lo, float hi) { return lo + (hi - lo) * (*this)(); }
};

// Both points lie at y = 0, the top face of the floor box, whose centre is at -0.5 with a half
// height of 0.5.
constexpr glm::vec3 kCornerA{-45, 0, -45};
constexpr glm::vec3 kCornerB{45, 0, 45};

// Floor, perimeter, buildings, free-standing walls and cover, kept clear of the
// two corners that the path benchmark runs between.
std::vector<sp::NavBox> makeLevel() {
  // Boxes are given as centre, half extents and yaw. The five here plus 20 buildings, 35 walls and
  // 40 pieces of cover make 100. The order of the draws from rand fixes the layout, so adding or
  // moving one changes every box after it.
  Lcg rand{2024};
  std::vector<sp::NavBox> boxes{{{0, -0.5f, 0}, {50, 0.5f, 50}},
                                {{0, 1.5f, -49.75f}, {50, 1.5f, 0.25f}},
                                {{0, 1.5f, 49.75f}, {50, 1.5f, 0.25f}},
                                {{-49.75f, 1.5f, 0}, {0.25f, 1.5f, 50}},
                                {{49.75f, 1.5f, 0}, {0.25f, 1.5f, 50}}};
  auto place = [&](int count, glm::vec2 size, glm::vec2 height) {
    // Counts only accepted boxes; a rejected spot has already used its six draws and the next try
    // goes on from there.
    for (int placed = 0; placed < count;) {
      const glm::vec2 at{rand.in(-42, 42), rand.in(-42, 42)};
      const glm::vec3 half{rand.in(size.x, size.y) / 2, rand.in(height.x, height.y) / 2, rand.in(size.x, size.y) / 2};
      const float yaw = rand.in(0, 1.5708f);
      // The largest building has half sides of 7, so it reaches at most 9.9 from its centre and
      // stays over 2 m away from either corner.
      if (glm::distance(at, glm::vec2(kCornerA.x, kCornerA.z)) < 12 ||
          glm::distance(at, glm::vec2(kCornerB.x, kCornerB.z)) < 12)
        continue;
      // The centre height equals the half height, so the box stands on the floor: a height of 4
      // gives half.y = 2 and spans 0 to 4.
      boxes.push_back({{at.x, half.y, at.y}, half, yaw});
      ++placed;
    }
  };
  place(20, {6, 14}, {4, 12});    // buildings
  for (int i = 0; i < 35; ++i) {  // walls: long and thin
    const glm::vec2 at{rand.in(-42, 42), rand.in(-42, 42)};
    if (glm::distance(at, glm::vec2(kCornerA.x, kCornerA.z)) < 12 ||
        glm::distance(at, glm::vec2(kCornerB.x, kCornerB.z)) < 12) {
      // Takes back the loop's step, so a rejected spot does not reduce the 35 walls.
      --i;
      continue;
    }
    boxes.push_back({{at.x, 1.5f, at.y}, {rand.in(2, 6), 1.5f, 0.15f}, rand.in(0, 3.1416f)});
  }
  place(40, {1, 2}, {0.8f, 1.4f});  // cover
  return boxes;
}

// Argument: cell size in centimetres (the default is 20); cell height follows at half.
void BM_NavMeshBake(benchmark::State& state) {
  const auto boxes = makeLevel();
  sp::NavSettings settings;
  // An argument of 20 gives cells 0.2 wide and 0.1 high.
  settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
  settings.cellHeight = settings.cellSize / 2;
  int polys = 0;
  for (auto _ : state) {
    std::string error;
    auto mesh = sp::bakeNavMesh(boxes, settings, &error);
    if (!mesh) {
      state.SkipWithError(error.c_str());
      return;
    }
    polys = mesh->polygonCount();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["boxes"] = static_cast<double>(boxes.size());
  state.counters["polys"] = polys;
}
BENCHMARK(BM_NavMeshBake)->Arg(20)->Arg(30)->Arg(40)->Unit(benchmark::kMillisecond);

// A mode that fails to load yields an empty list, not an error, so callers must cope with having
// no boxes.
std::vector<sp::NavBox> bombMap() {
  const auto mode = sp::content::loadMode(sp::dataDir() / "modes" / "bomb.toml", sp::kModeBomb);
  return mode.ok() ? sp::content::navBoxes(mode.data->map) : std::vector<sp::NavBox>{};
}

void BM_NavMeshBakeBombMap(benchmark::State& state) {
  const auto boxes = bombMap();
  for (auto _ : state) {
    std::string error;
    auto data = sp::bakeNavMeshData(boxes, sp::content::mapNavSettings(), &error);
    if (!data) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(data);
  }
  state.counters["boxes"] = static_cast<double>(boxes.size());
}
BENCHMARK(BM_NavMeshBakeBombMap)->Unit(benchmark::kMillisecond);

// Reading the build's bake of the Bomb map: the file, its checks, the mesh ready to query.
void BM_NavMeshLoadBakedFile(benchmark::State& state) {
  const auto file = sp::navBakeDir() / "bomb.nav";
  std::string error;
  for (auto _ : state) {
    auto data = sp::readNavMeshFile(file, &error);
    // The mesh takes over the data by move, which is why each iteration reads the file afresh.
    // Whichever of the two steps fails, mesh is null and the skip below covers both.
    auto mesh = data ? sp::NavMesh::create(std::move(*data), &error) : nullptr;
    if (!mesh) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_NavMeshLoadBakedFile)->Unit(benchmark::kMicrosecond);

// The second mesh is created from the first one's data, so both answer queries over the same
// polygons.
struct Meshes {
  std::unique_ptr<sp::NavMesh> ours;
  std::unique_ptr<sp::DetourReference> detour;
};

const Meshes& levelMeshes() {
  static const Meshes m = [] {
    Meshes made;
    made.ours = sp::bakeNavMesh(makeLevel(), {}, nullptr);
    made.detour = sp::DetourReference::create(made.ours->data(), nullptr);
    return made;
  }();
  return m;
}

const Meshes& bombMeshes() {
  static const Meshes m = [] {
    Meshes made;
    made.ours = sp::bakeNavMesh(bombMap(), sp::content::mapNavSettings(), nullptr);
    // Without a bake there is no data to build from; both pointers then stay null and runQuery
    // skips the benchmark.
    if (made.ours) made.detour = sp::DetourReference::create(made.ours->data(), nullptr);
    return made;
  }();
  return m;
}

// Each query benchmark runs twice: on our mesh (0) and through Detour (1).
template <class Query>
void runQuery(benchmark::State& state, const Meshes& meshes, Query query) {
  // Both meshes must exist even though a run times only one, so neither side reports a figure
  // without its counterpart.
  if (!meshes.ours || !meshes.detour) {
    state.SkipWithError("no mesh");
    return;
  }
  const bool detour = state.range(0) == 1;
  state.SetLabel(detour ? "Detour" : "ours");
  for (auto _ : state) {
    if (detour)
      query(*meshes.detour);
    else
      query(*meshes.ours);
  }
}

void BM_NavMeshFindPathAcross(benchmark::State& state) {
  runQuery(state, levelMeshes(), [](const auto& mesh) { benchmark::DoNotOptimize(mesh.findPath(kCornerA, kCornerB)); });
}
BENCHMARK(BM_NavMeshFindPathAcross)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Paths between 64 fixed pairs of random points of the Bomb map, one pair a call.
void BM_NavMeshFindPathBombMap(benchmark::State& state) {
  const Meshes& meshes = bombMeshes();
  std::vector<glm::vec3> points;
  Lcg rand{5};
  // The points come from our mesh in both runs, so each side is asked for the same paths. std::ref
  // lets rand advance from call to call; a copy would leave its state where it was. With no mesh
  // the list stays empty, and runQuery returns before the lambda could index it or divide by its
  // size.
  for (int i = 0; meshes.ours && i < 128; ++i) points.push_back(*meshes.ours->randomPoint(std::ref(rand)));
  std::size_t next = 0;
  runQuery(state, meshes, [&](const auto& mesh) {
    benchmark::DoNotOptimize(mesh.findPath(points[next], points[next + 1]));
    // Steps through 0, 2, ... 126 and back to 0, which makes the 64 pairs out of 128 points.
    next = (next + 2) % points.size();
  });
}
BENCHMARK(BM_NavMeshFindPathBombMap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavMeshWalkable(benchmark::State& state) {
  runQuery(state, levelMeshes(), [](const auto& mesh) { benchmark::DoNotOptimize(mesh.walkable(kCornerA, kCornerB)); });
}
BENCHMARK(BM_NavMeshWalkable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavMeshClosestPoint(benchmark::State& state) {
  runQuery(state, levelMeshes(), [](const auto& mesh) { benchmark::DoNotOptimize(mesh.closestPoint({3, 1, -7})); });
}
BENCHMARK(BM_NavMeshClosestPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavMeshRandomPoint(benchmark::State& state) {
  Lcg rand{1};
  // Built once, outside the timed loop, and wrapping a reference, so successive queries draw new
  // numbers. Each run starts again from seed 1, giving both sides the same sequence to draw from.
  const std::function<float()> next = std::ref(rand);
  runQuery(state, levelMeshes(), [&](const auto& mesh) { benchmark::DoNotOptimize(mesh.randomPoint(next)); });
}
BENCHMARK(BM_NavMeshRandomPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
