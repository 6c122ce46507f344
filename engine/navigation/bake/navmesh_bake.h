#pragma once
// Baking a navigation mesh with Recast: boxes and settings in, mesh data out. The
// build runs it for each map (app/navbake.cpp); the game only when a bake is stale
// or missing, and only where Recast is built in (desktop and headless, not the web).
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/navigation/navmesh.h"

namespace sp {

// Deterministic: the same boxes and settings give the same bytes. On failure (no
// boxes, a degenerate box, bad settings, a level too large for one mesh, no walkable
// surface, a failed build step) returns nullopt and, if `error` is given, sets it to
// a message naming the cause.
std::optional<NavMeshData> bakeNavMeshData(std::span<const NavBox> boxes, const NavSettings& settings,
                                           std::string* error);

// The same, ready to query.
std::unique_ptr<NavMesh> bakeNavMesh(std::span<const NavBox> boxes, const NavSettings& settings, std::string* error);

}  // namespace sp
