// Ray casts against the level's static boxes: the cost of one ray should not grow with
// how many boxes the level holds. The boxes keep the same density whatever their number
// (the yard grows with it) and the rays start well inside it, so every ray passes about
// as many on its way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/engine.h"

namespace {

using namespace sp;

struct Ray {
  Vec3 origin, direction;
};

void BM_RaycastStaticBoxes(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  const float side = 10.0f * std::sqrt(static_cast<float>(boxes));
  Engine engine;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(-side / 2, side / 2), unit(0, 1);
  for (int i = 0; i < boxes; ++i) {
    Object& o = engine.activeScene().createObject("Box");
    o.transform().setPosition({across(rng), 1.5f * unit(rng), across(rng)});
    o.transform().setRotation(yawPitch(90.0f * unit(rng)));
    o.add<BoxCollider>().size = {0.5f + 2.5f * unit(rng), 0.5f + 2.5f * unit(rng), 0.5f + 2.5f * unit(rng)};
  }
  constexpr float kLength = 10.0f;
  std::uniform_real_distribution<float> inside(-side / 2 + kLength, side / 2 - kLength);
  std::vector<Ray> rays(1024);
  for (Ray& r : rays)
    r = {{inside(rng), 1.6f, inside(rng)}, yawPitch(360.0f * unit(rng), 20.0f * unit(rng) - 10.0f) * Vec3{0, 0, -1}};
  Physics& physics = engine.physics();
  (void)physics.raycast(rays[0].origin, rays[0].direction, kLength);  // the first query sets the world up
  std::size_t next = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[next++ & 1023];
    hits += physics.raycast(r.origin, r.direction, kLength).has_value() ? 1 : 0;
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RaycastStaticBoxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace
