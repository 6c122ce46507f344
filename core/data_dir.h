#pragma once
// Where the game's content, the data/ folder, is.
#include <filesystem>

namespace sp {

// $SP_DATA_DIR when set; otherwise the installed content, share/strikepoint beside the
// executable's bin/ (SP_DATA_FROM_BIN: the install prefix's data folder); otherwise the
// first folder named `data` that holds weapons.toml, looked for beside the executable
// and up to three folders above it (build/<preset>/app/ sits three below the source
// tree); otherwise "./data".
std::filesystem::path dataDir();

// Where the build put the baked navigation meshes: $SP_NAV_DIR when set; otherwise the
// installed content's nav/; otherwise the first folder data/nav looked for beside the
// executable and up to three folders above it (build/<preset>/data/nav for
// build/<preset>/app/); otherwise dataDir()/nav.
std::filesystem::path navBakeDir();

}  // namespace sp
