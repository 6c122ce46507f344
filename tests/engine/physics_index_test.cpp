// The physics' index of the world: queries that look only near where they ask must
// answer exactly as a test of every collider would, and forget nothing that changed.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sp {
namespace {

// What a ray cast means: every collider tested, the nearest hit, the earlier on a tie.
std::optional<RaycastHit> testingEveryCollider(Physics& physics, Vec3 origin, Vec3 direction, float maxDistance,
                                               LayerMask mask) {
  std::optional<RaycastHit> best;
  // The direction is scaled to length one, so hit distances and maxDistance are both in world
  // units whatever length the caller passes. A zero direction would divide by zero here, so
  // callers must give a real one.
  const Vec3 dir = direction / glm::length(direction);
  for (Collider* c : physics.colliders()) {
    // The mask has one bit per layer: a collider on layer 3 is looked at only if bit 3 is set.
    if (c->isTrigger || !c->participates() || !(mask & (LayerMask{1} << c->object().layer()))) continue;
    auto hit = c->raycast(origin, dir, maxDistance);
    // The strict comparison is what settles ties: a later collider at exactly the same distance
    // does not replace the earlier one, so the order of colliders() decides.
    if (hit && (!best || hit->distance < best->distance)) {
      best = hit;
      best->collider = Ref<Collider>(c);
    }
  }
  return best;
}

// The sphere is tested against each collider's world bounds, not its exact shape, and no layer
// mask applies. Results come in the order of colliders(), which matters because the test compares
// whole vectors.
std::vector<Collider*> touchingEveryCollider(Physics& physics, Vec3 center, float radius) {
  std::vector<Collider*> out;
  for (Collider* c : physics.colliders()) {
    if (c->isTrigger || !c->participates()) continue;
    // A centre inside the bounds is its own closest point, so d is zero and the collider counts
    // even for radius 0. Squares are compared, and touching exactly at the radius counts as well.
    const Vec3 d = c->worldBounds().closestPoint(center) - center;
    if (glm::dot(d, d) <= radius * radius) out.push_back(c);
  }
  return out;
}

// A yard of boxes, spheres and capsules of every kind the queries tell apart: turned,
// scaled, under a turned parent, moving, triggers, disabled, inactive, on the ignored
// layer; and rays from everywhere, some from inside a collider, some along an axis.
TEST(PhysicsIndex, RandomRaysAndSpheresFindWhatTestingEveryColliderFinds) {
  Engine e;
  // The fixed seed lets a failing ray number be run again in the same yard with the same build.
  // Adding or removing a draw anywhere shifts everything drawn after it.
  std::mt19937 rng(20261224);
  std::uniform_real_distribution<float> across(-40, 40), unit(0, 1);
  Object& turned = e.activeScene().createObject("Turned");
  turned.transform().setPosition({5, 0, -3});
  turned.transform().setRotation(yawPitch(33, 12));
  // The uneven scale combined with the rotation gives the children world bounds that cannot be had
  // by just shifting their local ones.
  turned.transform().localScale = Vec3{1.5f, 0.75f, 1.2f};
  for (int i = 0; i < 600; ++i) {
    Object& o = i % 7 == 0 ? turned.createChild("C" + std::to_string(i))
                           : e.activeScene().createObject("C" + std::to_string(i));
    o.transform().setPosition({across(rng), 3 * unit(rng), across(rng)});
    o.transform().setRotation(yawPitch(360 * unit(rng), 40 * unit(rng) - 20));
    Collider* c = nullptr;
    // Shape goes by i % 3 and the traits below by other primes, so every trait falls on every
    // shape and traits also meet: C77 is a movable capsule under the turned parent, and C0 has all
    // of them at once.
    switch (i % 3) {
      case 0:
        c = &o.add<BoxCollider>();
        static_cast<BoxCollider*>(c)->size = {0.2f + 4 * unit(rng), 0.2f + 3 * unit(rng), 0.2f + 4 * unit(rng)};
        break;
      case 1:
        c = &o.add<SphereCollider>();
        static_cast<SphereCollider*>(c)->radius = 0.1f + unit(rng);
        break;
      default: c = &o.add<CapsuleCollider>(); break;
    }
    // The offset puts the shape off its object's origin, so an index that went by the object's
    // position alone would look in the wrong place.
    c->center = {unit(rng) - 0.5f, unit(rng), unit(rng) - 0.5f};
    if (i % 11 == 0) c->movable = true;
    if (i % 13 == 0) c->isTrigger = true;
    if (i % 17 == 0) c->setEnabled(false);
    if (i % 19 == 0) o.setActive(false);
    if (i % 23 == 0) o.setLayer(kLayerIgnoreRaycast);
  }
  // Bodies whose moving parts keep within their group's reach, one of them scaled.
  std::vector<Object*> bodies;
  for (int g = 0; g < 24; ++g) {
    Object& body = e.activeScene().createObject("Body" + std::to_string(g));
    body.transform().setPosition({across(rng), 0, across(rng)});
    // The reach has to cover every part. The farthest part origin is at (0.5, 1.8, 0.5), about
    // 1.93 away, and a box of this size adds less than 0.4 in any direction, which stays under
    // 2.5. Larger parts or offsets need a larger radius.
    body.add<ColliderGroup>().radius = 2.5f;
    for (int p = 0; p < 5; ++p) {
      Object& part = body.createChild("Part" + std::to_string(p));
      part.transform().localPosition = {unit(rng) - 0.5f, 0.3f + 1.5f * unit(rng), unit(rng) - 0.5f};
      part.transform().setRotation(yawPitch(360 * unit(rng), 0));
      auto& box = part.add<BoxCollider>();
      box.size = {0.3f, 0.4f, 0.3f};
      box.movable = true;
      // Bodies 0, 5, 10, 15 and 20 get one trigger part, so a group can hold both parts that
      // queries report and one that they must pass over.
      if (p == 4 && g % 5 == 0) box.isTrigger = true;
    }
    bodies.push_back(&body);
  }
  // The first query builds the index; the later ones see these move, and one body
  // lose its group (its parts are then looked at one by one).
  (void)e.physics().raycast({0, 0, 0}, {0, 0, -1}, 1);
  // Turning the parent moves all its children without any of their own transforms being set; the
  // index has to notice this through the hierarchy.
  turned.transform().setRotation(yawPitch(-20, 5));
  e.physics().colliders()[5]->object().transform().setPosition({0, 1, -6});
  // Every third body moves as a whole, eight in all, its parts carried along. Body 7 is not among
  // them, so losing its group is the only thing that happens to it.
  for (int g = 0; g < 24; g += 3) bodies[g]->transform().setPosition({across(rng), 0, across(rng)});
  bodies[7]->get<ColliderGroup>()->destroy();
  // The frame lets the destroyed group go before the comparison starts; the destroy cases further
  // down also run a frame before they query.
  e.runFrames(1, 1.0 / 60);

  const Vec3 axes[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3000; ++i) {
    Vec3 origin{across(rng), 4 * unit(rng) - 0.5f, across(rng)};
    // Every tenth ray starts at the middle of some collider's bounds, the case where a ray begins
    // inside a shape.
    if (i % 10 == 0) origin = e.physics().colliders()[rng() % e.physics().colliders().size()]->worldBounds().center();
    // The turned directions are between 0.1 and 3.1 long, never zero and seldom of length one, so
    // the query must normalise them itself to report the same distances as the reference.
    const Vec3 direction =
        i % 9 == 0 ? axes[i % 3] : yawPitch(360 * unit(rng), 120 * unit(rng) - 60) * Vec3{0, 0, -3 * unit(rng) - 0.1f};
    const float reach = 5 + 60 * unit(rng);
    // Every fourth ray takes in all layers, so colliders on the ignored layer are hit by some rays
    // and passed over by others.
    const LayerMask mask = i % 4 == 0 ? kAllLayers : kDefaultRaycastLayers;
    const auto expected = testingEveryCollider(e.physics(), origin, direction, reach, mask);
    const auto got = e.physics().raycast(origin, direction, reach, mask);
    ASSERT_EQ(got.has_value(), expected.has_value()) << "ray " << i;
    // When both sides agree on a miss there is nothing further to compare, so the checks below,
    // the sphere's included, run only for rays that hit.
    if (!got) continue;
    EXPECT_EQ(got->collider.get(), expected->collider.get()) << "ray " << i;
    // Distances and normals are compared exactly, without tolerance: the index may choose which
    // colliders to test, but must not change the arithmetic of a hit.
    EXPECT_EQ(got->distance, expected->distance) << "ray " << i;
    EXPECT_EQ(got->normal, expected->normal) << "ray " << i;
    const auto all = e.physics().raycastAll(origin, direction, reach, mask);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().collider.get(), expected->collider.get()) << "ray " << i;
    for (std::size_t k = 1; k < all.size(); ++k) EXPECT_LE(all[k - 1].distance, all[k].distance);
    if (i % 10 == 0) {
      const float radius = 6 * unit(rng);
      // Equal vectors mean the same colliders in the same order, so the index has to give back the
      // order of colliders() and not the order in which it came upon them.
      EXPECT_EQ(e.physics().overlapSphere(origin, radius), touchingEveryCollider(e.physics(), origin, radius))
          << "sphere " << i;
    }
  }
}

// A static box in the ray's way, changed in one way each; the next query, in the same
// frame, sees the change.
struct Change {
  // Also used as the suffix of the generated test's name, so it must be unique in the list and
  // made of letters, digits or underscores.
  const char* name;
  std::function<void(Object& holder, Object& box, BoxCollider& collider)> apply;
  const char* hit;  // what the ray along -z from the origin meets afterwards
  // Set for the destroy cases, which are checked after a frame; every other change must show
  // without one.
  bool afterAFrame = false;
};

// GoogleTest finds this by argument lookup and prints the name on failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

class PhysicsIndexChanges : public testing::TestWithParam<Change> {};

TEST_P(PhysicsIndexChanges, TheNextQuerySeesIt) {
  Engine e;
  Object& holder = e.activeScene().createObject("Holder");
  Object& near = holder.createChild("Near");
  near.transform().setPosition({0, 0, -5});
  auto& collider = near.add<BoxCollider>();
  Object& far = e.activeScene().createObject("Far");
  far.transform().setPosition({0, 0, -20});
  far.add<BoxCollider>();
  // This query has to come before the change: it makes the index take in Near at its old place, so
  // there is something that could go stale.
  auto first = e.physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->object(), &near);
  GetParam().apply(holder, near, collider);
  if (GetParam().afterAFrame) e.frame(0.02);
  const auto hit = e.physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object()->name(), GetParam().hit);
  // A small sphere at the hit point must find that collider alone, which checks the overlap query
  // against the same change.
  EXPECT_EQ(e.physics().overlapSphere(hit->point, 0.1f), std::vector<Collider*>{hit->collider.get()});
}

INSTANTIATE_TEST_SUITE_P(
    StaticColliders, PhysicsIndexChanges,
    testing::Values(Change{"MovedAway",
                           [](Object&, Object& b, BoxCollider&) {
                             b.transform().setPosition({9, 0, -5});
                           },
                           "Far"},
                    Change{"ParentMovedAway",
                           [](Object& h, Object&, BoxCollider&) {
                             h.transform().localPosition = {0, 9, 0};
                           },
                           "Far"},
                    Change{"TurnedAway",
                           [](Object& h, Object&, BoxCollider&) { h.transform().localRotation = yawPitch(90); }, "Far"},
                    Change{"ParentScaled",
                           [](Object& h, Object&, BoxCollider&) {
                             // The scale stretches Near's offset too: from z -5 it goes to -50,
                             // and the box spans -55 to -45, behind Far at -20.
                             h.transform().localScale = Vec3{1, 1, 10};
                           },
                           "Far"},
                    Change{"Offset",
                           [](Object&, Object&, BoxCollider& c) {
                             // Only a field of the collider changes, no transform: the box now
                             // spans x 4.5 to 5.5, clear of the ray at x 0.
                             c.center = {5, 0, 0};
                           },
                           "Far"},
                    Change{"Disabled", [](Object&, Object&, BoxCollider& c) { c.setEnabled(false); }, "Far"},
                    Change{"Deactivated", [](Object&, Object& b, BoxCollider&) { b.setActive(false); }, "Far"},
                    Change{"BecameATrigger", [](Object&, Object&, BoxCollider& c) { c.isTrigger = true; }, "Far"},
                    Change{"Destroyed", [](Object&, Object& b, BoxCollider&) { b.destroy(); }, "Far", true},
                    Change{"ColliderDestroyed", [](Object&, Object&, BoxCollider& c) { c.destroy(); }, "Far", true},
                    Change{"BecameMovableAndMoved",
                           [](Object&, Object& b, BoxCollider& c) {
                             // The collider was indexed as static, so the switch must also take it
                             // out of there, or its old place would still be found.
                             c.movable = true;
                             b.transform().setPosition({9, 0, -5});
                           },
                           "Far"},
                    Change{"MovedAwayAndIn",
                           [](Object&, Object& b, BoxCollider&) {
                             b.transform().setPosition({9, 0, -5});
                             (void)b.engine().physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
                             // The query in between has the index take in the place away from the
                             // ray. Coming back at -8 rather than -5 means that the first place,
                             // if remembered, would not do either.
                             b.transform().setPosition({0, 0, -8});
                           },
                           "Near"},
                    Change{"ParentMovedAwayAndIn",
                           [](Object& h, Object& b, BoxCollider&) {
                             h.transform().localPosition = {0, 9, 0};
                             (void)b.engine().physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
                             h.transform().localPosition = {0, 0, -3};
                           },
                           "Near"},
                    Change{"GrownFromFarOff",
                           [](Object&, Object& b, BoxCollider& c) {
                             b.transform().setPosition({30, 0, -5});
                             (void)b.engine().physics().raycast({0, 0, 0}, {0, 0, -1}, 100);
                             // At x 30 a width of 61 reaches from -0.5 to 60.5, just over the ray
                             // at x 0. The transform stays put, so the growth alone must bring the
                             // box back into the ray's way.
                             c.size = {61, 1, 1};
                           },
                           "Near"}),
    [](const testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

struct Contacts : Component {
  std::vector<std::string> events;
  void onTriggerEnter(Collider& o) override { events.push_back("enter " + o.object().name()); }
  void onTriggerExit(Collider& o) override { events.push_back("exit " + o.object().name()); }
};

// A trigger that moves hears the level's geometry; two static ones never meet.
TEST(PhysicsIndex, AMovingTriggerMeetsStaticGeometryAndStaticOnesNeverMeet) {
  Engine e;
  Object& probe = e.activeScene().createObject("Probe");
  auto& volume = probe.add<SphereCollider>();
  volume.isTrigger = true;
  volume.movable = true;
  auto& heard = probe.add<Contacts>();
  Object& pad = e.activeScene().createObject("Pad");
  pad.transform().setPosition({0, 0, 10});
  pad.add<BoxCollider>().isTrigger = true;
  auto& padHeard = pad.add<Contacts>();
  Object& crate = e.activeScene().createObject("Crate");
  crate.transform().setPosition({0, 0, 10});
  crate.add<BoxCollider>();
  // Pad and Crate lie in the same place from the start, yet neither is movable, so this frame must
  // bring no contact.
  e.frame(0.02);
  EXPECT_TRUE(heard.events.empty());
  // The probe is now within both Crate and Pad, but only Crate is expected below: two triggers do
  // not report each other, even when one of them moves.
  probe.transform().setPosition({0, 0, 10.2f});
  e.frame(0.02);
  probe.transform().setPosition({0, 0, 40});
  e.frame(0.02);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"enter Crate", "exit Crate"}));
  EXPECT_TRUE(padHeard.events.empty());
}

}  // namespace
}  // namespace sp
