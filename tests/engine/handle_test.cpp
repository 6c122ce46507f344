// Weak references: what an empty one allows and what it refuses.
#include "engine/handle.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace sp {
namespace {

// Death tests fork: the wasm suites under node have no fork.
#if GTEST_HAS_DEATH_TEST
TEST(RefDeathTest, DereferencingAnEmptyOneStopsADebugBuildWithAReadableLine) {
  Engine engine;
  Object& object = engine.activeScene().createObject("Gone");
  Ref<Object> ref(object);
  object.destroy();
  engine.frame(0.1);
  ASSERT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);  // asking is always allowed
  // Release builds compile the check out; there the call only returns null.
  EXPECT_DEBUG_DEATH(static_cast<void>(ref.operator->()), "an empty Ref was dereferenced.*T = sp::Object");
}
#endif

}  // namespace
}  // namespace sp
