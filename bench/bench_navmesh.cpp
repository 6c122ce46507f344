// Navmesh build and queries on a 100 m x 100 m level of about 100 boxes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/navigation/bake/navmesh_bake.h"

namespace {

struct Lcg {
  std::uint32_t state;
  float operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
  }
  float in(float lo, float hi) { return lo + (hi - lo) * (*this)(); }
};

constexpr glm::vec3 kCornerA{-45, 0, -45};
constexpr glm::vec3 kCornerB{45, 0, 45};

// Floor, perimeter, buildings, free-standing walls and cover, kept clear of the
// two corners that the path benchmark runs between.
std::vector<sp::NavBox> makeLevel() {
  Lcg rand{2024};
  std::vector<sp::NavBox> boxes{{{0, -0.5f, 0}, {50, 0.5f, 50}},
                                {{0, 1.5f, -49.75f}, {50, 1.5f, 0.25f}},
                                {{0, 1.5f, 49.75f}, {50, 1.5f, 0.25f}},
                                {{-49.75f, 1.5f, 0}, {0.25f, 1.5f, 50}},
                                {{49.75f, 1.5f, 0}, {0.25f, 1.5f, 50}}};
  auto place = [&](int count, glm::vec2 size, glm::vec2 height) {
    for (int placed = 0; placed < count;) {
      const glm::vec2 at{rand.in(-42, 42), rand.in(-42, 42)};
      const glm::vec3 half{rand.in(size.x, size.y) / 2, rand.in(height.x, height.y) / 2, rand.in(size.x, size.y) / 2};
      const float yaw = rand.in(0, 1.5708f);
      if (glm::distance(at, glm::vec2(kCornerA.x, kCornerA.z)) < 12 ||
          glm::distance(at, glm::vec2(kCornerB.x, kCornerB.z)) < 12)
        continue;
      boxes.push_back({{at.x, half.y, at.y}, half, yaw});
      ++placed;
    }
  };
  place(20, {6, 14}, {4, 12});    // buildings
  for (int i = 0; i < 35; ++i) {  // walls: long and thin
    const glm::vec2 at{rand.in(-42, 42), rand.in(-42, 42)};
    if (glm::distance(at, glm::vec2(kCornerA.x, kCornerA.z)) < 12 ||
        glm::distance(at, glm::vec2(kCornerB.x, kCornerB.z)) < 12) {
      --i;
      continue;
    }
    boxes.push_back({{at.x, 1.5f, at.y}, {rand.in(2, 6), 1.5f, 0.15f}, rand.in(0, 3.1416f)});
  }
  place(40, {1, 2}, {0.8f, 1.4f});  // cover
  return boxes;
}

// Argument: cell size in centimetres (the default is 20); cell height follows at half.
void BM_NavMeshBuild(benchmark::State& state) {
  const auto boxes = makeLevel();
  sp::NavSettings settings;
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
BENCHMARK(BM_NavMeshBuild)->Arg(20)->Arg(30)->Arg(40)->Unit(benchmark::kMillisecond);

const sp::NavMesh& levelMesh() {
  static const auto mesh = sp::bakeNavMesh(makeLevel(), {}, nullptr);
  return *mesh;
}

void BM_NavMeshFindPathAcross(benchmark::State& state) {
  const sp::NavMesh& mesh = levelMesh();
  const auto check = mesh.findPath(kCornerA, kCornerB);
  if (check.empty() || glm::distance(check.back(), kCornerB) > 0.5f) {
    state.SkipWithError("no full path across the level");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(mesh.findPath(kCornerA, kCornerB));
  state.counters["corners"] = static_cast<double>(check.size());
}
BENCHMARK(BM_NavMeshFindPathAcross)->Unit(benchmark::kMicrosecond);

void BM_NavMeshWalkable(benchmark::State& state) {
  const sp::NavMesh& mesh = levelMesh();
  for (auto _ : state) benchmark::DoNotOptimize(mesh.walkable(kCornerA, kCornerB));
}
BENCHMARK(BM_NavMeshWalkable)->Unit(benchmark::kMicrosecond);

void BM_NavMeshClosestPoint(benchmark::State& state) {
  const sp::NavMesh& mesh = levelMesh();
  for (auto _ : state) benchmark::DoNotOptimize(mesh.closestPoint({3, 1, -7}));
}
BENCHMARK(BM_NavMeshClosestPoint)->Unit(benchmark::kMicrosecond);

void BM_NavMeshRandomPoint(benchmark::State& state) {
  const sp::NavMesh& mesh = levelMesh();
  Lcg rand{1};
  const std::function<float()> next = std::ref(rand);
  for (auto _ : state) benchmark::DoNotOptimize(mesh.randomPoint(next));
}
BENCHMARK(BM_NavMeshRandomPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
