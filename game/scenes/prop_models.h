#pragma once
// The looks of the level's props, built from drawn-only parts under the object that
// carries the prop's colliders and behaviour: the pickups, the drone, the bombs and
// the pliers that cut their wires.
#include "engine/object.h"
#include "kit/weapon_stats.h"

namespace sp {

void healthKitModel(Object& pickup);
void grenadeBoxModel(Object& pickup);
// The weapon lies turning on its case; `gun` is its first-person model's parts.
void weaponPickupModel(Object& pickup, const kit::WeaponModel& gun);
// The drone flies at 2.2 m over its root; the rotors turn.
void droneModel(Object& drone);
// Around the bomb's body (its origin the case's middle); the timer sits at its front.
void bombModel(Object& body);
void pliersModel(Object& pliers);

}  // namespace sp
