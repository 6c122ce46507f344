/*
 * Puts together each prop's look from boxes, spheres and cylinders added under the object it is
 * given, with sizes and places in that object's own space. Parts that need a tilt or a glow are
 * adjusted through the Visual that addPart returns. Whatever has to turn by itself, the gun over
 * its case and the drone's rotors, gets a child object with a Spinner, so its parts move together
 * while the rest stays still. The functions keep no state between calls; all but the weapon
 * pickup, which is measured from the gun's own parts, use fixed sizes.
 */
#include "game/scenes/prop_models.h"

#include <array>
#include <string>

#include "engine/visual.h"
#include "kit/spinner.h"

namespace sp {

namespace {

// Takes degrees, as glm::angleAxis wants radians. `axis` must be of unit length, or the result is
// not a pure rotation.
Quat turn(float degrees, Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

constexpr Color kSteel = Color::rgba8(120, 124, 128);
constexpr Color kDarkSteel = Color::rgba8(52, 55, 60);

}  // namespace

void healthKitModel(Object& pickup) {
  const Color white = Color::rgba8(232, 234, 228), red = Color::rgba8(200, 28, 30);
  // The case spans heights 0.02 to 0.36 and the lid 0.35 to 0.39, so they overlap slightly and
  // leave no gap.
  addPart(pickup, "Case", Shape::Box, {0, 0.19f, 0}, {0.56f, 0.34f, 0.4f}, white, Material::Plain);
  addPart(pickup, "Lid", Shape::Box, {0, 0.37f, 0}, {0.58f, 0.04f, 0.42f}, Color::rgba8(210, 212, 206),
          Material::Plain);
  addPart(pickup, "Handle", Shape::Box, {0, 0.43f, 0}, {0.22f, 0.05f, 0.05f}, Color::rgba8(60, 60, 64),
          Material::Plain);
  // The cross on the lid and on both long sides, so it reads from anywhere.
  addPart(pickup, "CrossTop", Shape::Box, {0, 0.395f, 0}, {0.3f, 0.012f, 0.1f}, red);
  // Both bars lie at the same height and overlap in the middle; sharing one colour, they read as a
  // single cross.
  addPart(pickup, "CrossTopBar", Shape::Box, {0, 0.395f, 0}, {0.1f, 0.012f, 0.3f}, red);
  for (const float side : {-1.0f, 1.0f}) {
    const std::string s = side < 0 ? "Front" : "Back";
    // The case's side is at 0.2, so a bar 0.01 thick centred at 0.202 reaches 0.207: sunk in a
    // little, yet standing clear of the surface.
    addPart(pickup, "Cross" + s, Shape::Box, {0, 0.19f, side * 0.202f}, {0.24f, 0.08f, 0.01f}, red);
    addPart(pickup, "Cross" + s + "Bar", Shape::Box, {0, 0.19f, side * 0.202f}, {0.08f, 0.24f, 0.01f}, red);
  }
}

void grenadeBoxModel(Object& pickup) {
  const Color olive = Color::rgba8(82, 96, 56), grenade = Color::rgba8(58, 70, 40);
  addPart(pickup, "Box", Shape::Box, {0, 0.15f, 0}, {0.6f, 0.3f, 0.4f}, olive, Material::Wood);
  addPart(pickup, "Lid", Shape::Box, {0, 0.315f, 0}, {0.62f, 0.03f, 0.42f}, Color::rgba8(70, 82, 48), Material::Wood);
  addPart(pickup, "Stencil", Shape::Box, {0, 0.18f, -0.202f}, {0.4f, 0.06f, 0.01f}, Color::rgba8(214, 190, 80));
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -0.12f : 0.12f;
    const std::string n = "Grenade" + std::to_string(i);
    addPart(pickup, n, Shape::Sphere, {x, 0.41f, 0}, {0.15f, 0.18f, 0.15f}, grenade, Material::Metal);
    // The offsets of spoon and pin are added to x and not mirrored, so both grenades face the same
    // way.
    addPart(pickup, n + "Spoon", Shape::Box, {x + 0.05f, 0.47f, 0}, {0.03f, 0.1f, 0.04f}, kSteel, Material::Metal);
    addPart(pickup, n + "Pin", Shape::Cylinder, {x - 0.02f, 0.52f, 0}, {0.05f, 0.015f, 0.05f}, kSteel, Material::Metal);
  }
}

// Body and grip are always built; barrel, magazine, stock and sight only when the gun has them.
void weaponPickupModel(Object& pickup, const kit::WeaponModel& gun) {
  addPart(pickup, "Case", Shape::Box, {0, 0.12f, 0}, {0.9f, 0.24f, 0.4f}, Color::rgba8(66, 70, 62), Material::Metal);
  addPart(pickup, "Latch", Shape::Box, {0, 0.16f, -0.205f}, {0.12f, 0.06f, 0.02f}, kSteel, Material::Metal);
  // The gun floats over its case, turning, at three times its size in the hand.
  Object& model = pickup.createChild("Gun");
  model.transform().localPosition = {0, 0.55f, 0};
  // On the child, so the case does not turn with the gun; 90 degrees a second is one turn in four
  // seconds.
  model.add<kit::Spinner>().degreesPerSecond = 90;
  constexpr float k = 3.0f;
  // A part with zero or less in any dimension counts as one the gun does not have.
  auto present = [](Vec3 s) { return s.x > 0 && s.y > 0 && s.z > 0; };
  const Vec3 b = gun.body * k;
  addPart(model, "Body", Shape::Box, Vec3{0}, b, gun.color, Material::Metal);
  if (present(gun.barrel)) {
    const Vec3 s = gun.barrel * k;
    // A cylinder stands along y, so the barrel's length s.z goes in the y place and the quarter
    // turn about x then lays it along z. Its centre is half of both lengths ahead of the body's: a
    // body 0.9 long and a barrel 0.6 long give z = -0.75, so the barrel starts at the body's front
    // face, -0.45.
    Visual& v = addPart(model, "Barrel", Shape::Cylinder, {0, b.y * 0.2f, -(b.z + s.z) * 0.5f}, {s.x, s.z, s.y},
                        gun.accent, Material::Metal);
    v.object().transform().localRotation = turn(90, {1, 0, 0});
  }
  // Height and depth are fixed and not scaled from the gun; only the width follows the body. The
  // tilt swings the lower end backwards, towards +z.
  addPart(model, "Grip", Shape::Box, {0, -b.y * 0.5f - 0.1f, b.z * 0.28f}, {b.x * 0.8f, 0.25f, 0.12f}, gun.accent,
          Material::Metal)
      .object()
      .transform()
      .localRotation = turn(-15, {1, 0, 0});
  if (present(gun.magazine)) {
    const Vec3 s = gun.magazine * k;
    // Half the sum of both heights puts the magazine's top against the body's underside. The stock
    // and sight below use the same sum to meet the rear and top faces.
    addPart(model, "Magazine", Shape::Box, {0, -(b.y + s.y) * 0.5f, -b.z * 0.18f}, s, gun.accent, Material::Metal);
  }
  if (present(gun.stock)) {
    const Vec3 s = gun.stock * k;
    addPart(model, "Stock", Shape::Box, {0, -b.y * 0.12f, (b.z + s.z) * 0.5f}, s, gun.color, Material::Wood);
  }
  if (present(gun.sight)) {
    const Vec3 s = gun.sight * k;
    addPart(model, "Sight", Shape::Box, {0, (b.y + s.y) * 0.5f, -b.z * 0.05f}, s, gun.accent, Material::Metal);
  }
}

void droneModel(Object& drone) {
  const Color shell = Color::rgba8(44, 48, 54), arm = Color::rgba8(30, 32, 36), blade = Color::rgba8(170, 176, 182);
  // Added to every part and rotor, so the drone is drawn at this height while its own origin stays
  // below.
  constexpr float y = 2.2f;
  addPart(drone, "Body", Shape::Box, {0, y, 0}, {0.34f, 0.12f, 0.46f}, shell, Material::Plain);
  addPart(drone, "Canopy", Shape::Sphere, {0, y + 0.07f, -0.04f}, {0.26f, 0.12f, 0.3f}, Color::rgba8(64, 70, 80),
          Material::Plain);
  addPart(drone, "Camera", Shape::Sphere, {0, y - 0.1f, -0.16f}, Vec3{0.12f}, Color::rgba8(20, 20, 24),
          Material::Plain);
  addPart(drone, "Lamp", Shape::Sphere, {0, y - 0.15f, 0}, Vec3{0.1f}, Color::rgba8(80, 200, 255)).emissive = true;
  for (const float side : {-1.0f, 1.0f})
    addPart(drone, side < 0 ? "SkidLeft" : "SkidRight", Shape::Box, {side * 0.14f, y - 0.14f, 0}, {0.03f, 0.03f, 0.44f},
            arm, Material::Metal);
  // Four arms on the diagonals, a motor and a turning rotor at each end.
  const std::array<Vec3, 4> ends{Vec3{-0.36f, 0, -0.36f}, Vec3{0.36f, 0, -0.36f}, Vec3{-0.36f, 0, 0.36f},
                                 Vec3{0.36f, 0, 0.36f}};
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const std::string n = std::to_string(i);
    const Vec3 end = ends[i] + Vec3{0, y, 0};
    // Centred halfway to the rotor. The rotor is 0.36 out on both axes, about 0.51 from the
    // middle, so a length of 0.5 nearly spans it.
    Visual& a = addPart(drone, "Arm" + n, Shape::Box, {ends[i].x * 0.5f, y, ends[i].z * 0.5f}, {0.05f, 0.04f, 0.5f},
                        arm, Material::Metal);
    // Ends 0 and 3 lie on one diagonal, 1 and 2 on the other, so each pair shares a yaw.
    a.object().transform().localRotation = yawPitch(i == 0 || i == 3 ? 45.0f : -45.0f);
    addPart(drone, "Motor" + n, Shape::Cylinder, end + Vec3{0, 0.03f, 0}, {0.08f, 0.08f, 0.08f}, arm, Material::Metal);
    // The rotor's origin is its hub, so the blade spins in place and not around the drone.
    Object& rotor = drone.createChild("Rotor" + n);
    rotor.transform().localPosition = end + Vec3{0, 0.08f, 0};
    auto& spin = rotor.add<kit::Spinner>();
    spin.degreesPerSecond = i % 2 == 0 ? 1800.0f : -1800.0f;  // neighbours turn against each other
    addPart(rotor, "Blade", Shape::Box, Vec3{0}, {0.4f, 0.008f, 0.045f}, blade, Material::Plain);
    addPart(rotor, "Hub", Shape::Cylinder, Vec3{0}, {0.04f, 0.025f, 0.04f}, arm, Material::Metal);
  }
}

void bombModel(Object& body) {
  // The case is the body's own Visual; on it a bundle of charges, a control box
  // behind the timer and the wires between them.
  const Color charge = Color::rgba8(170, 40, 30);
  addPart(body, "Handle", Shape::Box, {0, 0.27f, -0.18f}, {0.3f, 0.04f, 0.04f}, kDarkSteel, Material::Metal);
  // The charges sit at x = -0.16, -0.04 and 0.08; the strap is centred on the middle one.
  for (int i = 0; i < 3; ++i) {
    const float x = -0.16f + 0.12f * static_cast<float>(i);
    Visual& c = addPart(body, "Charge" + std::to_string(i), Shape::Cylinder, {x, 0.31f, -0.05f}, {0.11f, 0.5f, 0.11f},
                        charge, Material::Fabric);
    c.object().transform().localRotation = turn(90, {1, 0, 0});
  }
  addPart(body, "Strap", Shape::Box, {-0.04f, 0.31f, -0.05f}, {0.4f, 0.13f, 0.05f}, Color::rgba8(30, 30, 30),
          Material::Fabric);
  addPart(body, "ControlBox", Shape::Box, {0.28f, 0.3f, 0.18f}, {0.3f, 0.14f, 0.2f}, Color::rgba8(36, 38, 42),
          Material::Metal);
  // The timer's glass, behind where its numbers are drawn.
  addPart(body, "Display", Shape::Box, {0, 0.3f, 0.3f}, {0.34f, 0.11f, 0.01f}, Color::rgba8(18, 8, 8)).emissive = true;
  const std::array<Color, 3> wires{Color::rgba8(210, 40, 30), Color::rgba8(40, 90, 210), Color::rgba8(230, 200, 40)};
  for (std::size_t i = 0; i < wires.size(); ++i) {
    const float z = 0.1f + 0.05f * static_cast<float>(i);
    Visual& w = addPart(body, "Wire" + std::to_string(i), Shape::Box, {0.05f, 0.4f, z}, {0.36f, 0.02f, 0.02f}, wires[i],
                        Material::Plain);
    // The wires tilt by 8, 14 and 20 degrees, so they fan out and do not run parallel.
    w.object().transform().localRotation = turn(8.0f + 6.0f * static_cast<float>(i), {0, 0, 1});
  }
}

void pliersModel(Object& pliers) {
  // Lying along z: the jaws ahead (-z), the pivot, the two handles opening behind.
  const Color grip = Color::rgba8(200, 40, 30);
  addPart(pliers, "Pivot", Shape::Cylinder, Vec3{0}, {0.05f, 0.03f, 0.05f}, kSteel, Material::Metal);
  // Offsets and yaws change sign with `side`, making the halves mirror images; the handles spread
  // towards their far ends.
  for (const float side : {-1.0f, 1.0f}) {
    const std::string s = side < 0 ? "Left" : "Right";
    Visual& jaw = addPart(pliers, "Jaw" + s, Shape::Box, {side * 0.012f, 0, -0.07f}, {0.02f, 0.025f, 0.13f}, kSteel,
                          Material::Metal);
    jaw.object().transform().localRotation = yawPitch(side * -4.0f);
    Visual& handle = addPart(pliers, "Handle" + s, Shape::Box, {side * 0.035f, 0, 0.12f}, {0.03f, 0.03f, 0.22f}, grip,
                             Material::Plain);
    handle.object().transform().localRotation = yawPitch(side * 10.0f);
  }
}

}  // namespace sp
