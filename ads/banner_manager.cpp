/*
 * Picks a random house banner and opens its link. BannerInfo registers itself in awake, and
 * BannerManager looks it up in start to choose an index that BannerLink later uses, so the
 * registration has to come first.
 */
#include "ads/banner_manager.h"

#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace sp {

BannerInfo* BannerInfo::instance(Engine& engine) {
  return engine.singletons().get<BannerInfo>();
}

void BannerInfo::awake() {
  engine().singletons().set<BannerInfo>(*this);
}

void BannerManager::start() {
  BannerInfo* info = BannerInfo::instance(engine());
  // Without pictures the image is left as it is and n keeps its value, 0 by default.
  if (!info || info->BannerSprites.empty()) return;
  // The index is used unchecked on the next line, so the draw must stay below the size: with 3
  // pictures, 0, 1 or 2.
  n = engine().app().randomRange(0, static_cast<int>(info->BannerSprites.size()));
  if (Image* image = object().get<Image>()) image->picture = info->BannerSprites[static_cast<std::size_t>(n)];
}

void BannerManager::BannerLink() {
  BannerInfo* info = BannerInfo::instance(engine());
  // The bounds are checked against the links, not the pictures: if the link list is shorter, a
  // picture without a link opens nothing.
  if (!info || n < 0 || static_cast<std::size_t>(n) >= info->Bannerurl.size()) return;
  engine().app().openUrl(info->Bannerurl[static_cast<std::size_t>(n)]);
}

}  // namespace sp
