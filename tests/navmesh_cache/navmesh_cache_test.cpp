// The game's navigation meshes come from the build's bakes; one that is missing,
// damaged or stale is never used as it is: it is rebaked and the log says so, or,
// where the build cannot bake, the mode has no mesh and an error says why.
#include "game/navmesh_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/data_dir.h"
#include "core/numbering.h"
#include "engine/log.h"
#include "engine/navigation/bake/navmesh_bake.h"
#include "engine/navigation/navmesh_file.h"
#include "game/content/map_nav.h"

namespace sp {
namespace {

// Gives a test its own content and an empty directory for bakes. The members are public because
// the case lambdas reach them through a plain NavMeshCacheTest reference, which protected access
// would not allow.
class NavMeshCacheTest : public ::testing::Test {
 public:
  void SetUp() override {
    content_ = std::make_shared<ContentSet>(*ContentSet::load(dataDir()));
    ASSERT_TRUE(content_->errors.empty());
    // The test's name is part of the path, so tests running at the same time do not share files.
    dir_ = std::filesystem::path(testing::TempDir()) / "navmesh_cache_test" /
           testing::UnitTest::GetInstance()->current_test_info()->name();
    // A bake left over from an earlier run would make the missing-file case find one.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Modes are numbered from 1 and stored from 0. The reference is mutable so that a case can
  // change the map after baking it.
  content::MapData& map() { return content_->modes[kModeBomb - 1]->map; }
  // Asks the cache for the path, so the test writes where the cache will look.
  std::filesystem::path file() const { return NavMeshCache::bakeFile(dir_, kModeBomb); }
  void bake(const NavSettings& settings = content::mapNavSettings()) {
    std::string error;
    const auto data = bakeNavMeshData(content::navBoxes(map()), settings, &error);
    // A failed ASSERT returns from bake alone; the calling test carries on.
    ASSERT_TRUE(data) << error;
    ASSERT_TRUE(writeNavMeshFile(file(), *data, &error)) << error;
  }
  // Counts the rebakes; `able` false stands for a build without Recast.
  NavMeshCache::Rebake counting(bool able) {
    if (!able) return {};
    // The lambda holds a pointer to the fixture, so a cache using it must not outlive the test.
    return [this](std::span<const NavBox> boxes, const NavSettings& settings, std::string* error) {
      ++rebakes_;
      return bakeNavMesh(boxes, settings, error);
    };
  }

  std::shared_ptr<ContentSet> content_;
  std::filesystem::path dir_;
  int rebakes_ = 0;
};

TEST_F(NavMeshCacheTest, ACurrentBakeIsReadOnceAndUsed) {
  bake();
  NavMeshCache cache(content_, dir_, counting(true));
  Log log;
  const NavMeshCache::Built& built = cache.get(kModeBomb, log);
  ASSERT_NE(built.mesh, nullptr) << built.error;
  // The same address shows that the second call returned the stored result.
  EXPECT_EQ(&cache.get(kModeBomb, log), &built);
  EXPECT_EQ(rebakes_, 0);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(cache.get(0, log).mesh, nullptr);
}

TEST_F(NavMeshCacheTest, AMissingDamagedOrStaleBakeIsRebakedAndLogged) {
  struct Case {
    const char* name;
    std::function<void(NavMeshCacheTest&)> arrange;
    const char* why;
  };
  const Case cases[] = {
      {"missing", [](NavMeshCacheTest&) {}, "no such file"},
      {"truncated",
       [](NavMeshCacheTest& t) {
         t.bake();
         std::filesystem::resize_file(t.file(), 100);
       },
       "truncated"},
      {"a box moved since",
       [](NavMeshCacheTest& t) {
         t.bake();
         // The last solid box: detail is drawn only and no part of the mesh.
         auto& boxes = t.map().boxes;
         const auto solid = std::find_if(boxes.rbegin(), boxes.rend(), [](const auto& b) { return b.solid(); });
         ASSERT_NE(solid, boxes.rend());
         solid->center.x += 0.5f;
       },
       "stale, baked from other geometry"},
      {"baked with another agent",
       [](NavMeshCacheTest& t) {
         NavSettings wider = content::mapNavSettings();
         wider.agentRadius += 0.1f;
         t.bake(wider);
       },
       "stale, baked with other navigation settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    rebakes_ = 0;
    c.arrange(*this);
    for (const bool canBake : {true, false}) {
      SCOPED_TRACE(canBake ? "with a baker" : "without one");
      NavMeshCache cache(content_, dir_, counting(canBake));
      Log log;
      const NavMeshCache::Built& built = cache.get(kModeBomb, log);
      if (canBake) {
        ASSERT_NE(built.mesh, nullptr) << built.error;
        EXPECT_EQ(rebakes_, 1);
        EXPECT_TRUE(log.contains(file().string(), LogLevel::Warning));
        EXPECT_TRUE(log.contains(c.why, LogLevel::Warning));
        // The rebake is of the map as it is now.
        EXPECT_EQ(built.mesh->data().geometryHash, navGeometryHash(content::navBoxes(map())));
      } else {
        EXPECT_EQ(built.mesh, nullptr);
        EXPECT_NE(built.error.find(c.why), std::string::npos) << built.error;
        EXPECT_NE(built.error.find("cannot bake"), std::string::npos) << built.error;
      }
    }
  }
}

}  // namespace
}  // namespace sp
