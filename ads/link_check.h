#pragma once
// What a link must look like before the desktop game hands it to the OS. The game
// opens store pages ("market://") and web pages ("http://", "https://") only; links
// come from the settings file and from scene data, so they are checked rather than
// trusted. The opener must pass the link as one argument to the handler program
// (posix_spawnp of "xdg-open" with an argv), never through a shell.
#include <optional>
#include <string>
#include <string_view>

namespace sp {

// Why `url` must not be opened, or nothing when it may be.
std::optional<std::string> linkProblem(std::string_view url);
inline bool isOpenableLink(std::string_view url) {
  return !linkProblem(url);
}

}  // namespace sp
