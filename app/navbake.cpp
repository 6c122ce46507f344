// strikepoint-navbake: bakes the navigation mesh of a mode's map at build time.
//   strikepoint-navbake data/modes/<mode>.toml OUT.nav
// The mode is known by its file's name; a map that fails to read or bake fails the build.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/navigation/bake/navmesh_bake.h"
#include "engine/navigation/navmesh_file.h"
#include "game/content/map_nav.h"
#include "game/content/mode_content.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "strikepoint-navbake: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: strikepoint-navbake MODE_FILE OUT_FILE");
  const std::filesystem::path modeFile = argv[1], out = argv[2];
  int mode = 0;
  for (int m = 1; m <= 3; ++m)
    if (modeFile.filename() == sp::content::modeFileName(m)) mode = m;
  if (mode == 0) return fail(modeFile.string() + ": not the file of a game mode");

  const auto loaded = sp::content::loadMode(modeFile, mode);
  if (!loaded.ok()) return fail(sp::content::describe(loaded.errors));
  const std::vector<sp::NavBox> boxes = sp::content::navBoxes(loaded.data->map);
  std::string error;
  const auto data = sp::bakeNavMeshData(boxes, sp::content::mapNavSettings(), &error);
  if (!data) return fail(modeFile.string() + ": " + error);

  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  if (!sp::writeNavMeshFile(out, *data, &error)) return fail(error);
  return 0;
}
