#pragma once
// The house banner: one of the game's own promotion pictures, picked at random when
// the scene starts, and its link. BannerInfo holds the pictures and links (set in
// the scene, of equal length); BannerManager sits on the banner's image and button.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace sp {

class BannerInfo : public Component {
 public:
  std::vector<std::string> BannerSprites;  // picture names
  std::vector<std::string> Bannerurl;      // web links
  // The house banner's pictures and links in `engine`'s scenes, or nullptr.
  static BannerInfo* instance(Engine& engine);

 protected:
  void awake() override;
};

class BannerManager : public Component {
 public:
  std::int32_t n = 0;

  void BannerLink();

 protected:
  void start() override;
};

}  // namespace sp
