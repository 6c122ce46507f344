#pragma once
// The baked navigation mesh file (.nav): a magic, the format version, the hashes of
// the geometry and of the settings it was baked from, the counts, then the data,
// all little-endian. Reading checks every count, index and number, so a truncated,
// damaged or hostile file is refused with the place and the fault, never trusted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/navigation/navmesh_data.h"

namespace sp {

inline constexpr std::uint32_t kNavFileVersion = 1;

std::vector<std::byte> encodeNavMesh(const NavMeshData& data);

// `sourceName` stands for the file in errors: "<sourceName>: byte 40: ...".
std::optional<NavMeshData> decodeNavMesh(std::span<const std::byte> bytes, const std::string& sourceName,
                                         std::string* error);

std::optional<NavMeshData> readNavMeshFile(const std::filesystem::path& file, std::string* error);
// Written to a temporary beside it, then renamed: a reader never sees half a file.
bool writeNavMeshFile(const std::filesystem::path& file, const NavMeshData& data, std::string* error);

}  // namespace sp
