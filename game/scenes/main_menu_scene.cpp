// "MainMenu": the ad manager, the start-up overlay, the main menu with its settings and
// exit dialogs, the shop with the rewarded-video offers, the daily reward and the house
// banner. The menu's controller and canvas are inactive when the scene loads; the
// overlay reveals them.
#include "ads/ad_manager.h"
#include "ads/banner_manager.h"
#include "ads/watch_video.h"
#include "core/numbering.h"
#include "engine/camera.h"
#include "frontend/daily_reward.h"
#include "frontend/loading_before_menu.h"
#include "frontend/main_menu_manager.h"
#include "frontend/music_on.h"
#include "frontend/shop_manager.h"
#include "frontend/startup_show.h"
#include "frontend/store_notice.h"
#include "frontend/tab_strip.h"
#include "game/game.h"
#include "game/scenes/scene_builders.h"
#include "game/sounds.h"
#include "game/ui_builder.h"

namespace sp {

void buildVideoPopups(Object& parent, WatchVideo& video, Rect over, const ContentSet& content) {
  auto T = [&](const char* key) { return content.text(key); };
  Object& watching = ui::popup(parent, "WatchVideoPopup", over, T("video.offer_title"), "", T("video.close"));
  Object& notAvailable =
      ui::popup(parent, "NotAvailPopup", over, T("video.offer_title"), T("video.not_available"), T("video.close"));
  Object& watched = ui::popup(parent, "WatchedVideoPopup", over, T("video.reward_title"), "", T("video.close"));
  watched.find("Body")->setName("watchedVideoText");
  video.WatchVideoPopup = Ref<Image>(watching.get<Image>());
  video.NotAvailPopup = Ref<Image>(notAvailable.get<Image>());
  video.WatchedVideoPopup = Ref<Image>(watched.get<Image>());
  video.watchedVideoText = Ref<Text>(watched.find("watchedVideoText")->get<Text>());
}

void buildMainMenu(Scene& scene, const ContentSet& content) {
  auto T = [&](const char* key) { return content.text(key); };

  // Ads: the manager survives every scene load; a second one in a later visit removes itself.
  scene.createObject("AdManager").add<AdManager>();
  auto& bannerInfo = scene.createObject("BannerInfo").add<BannerInfo>();
  bannerInfo.BannerSprites = {"house_banner_zombies", "house_banner_bomb", "house_banner_arena"};
  bannerInfo.Bannerurl = {"https://strikepoint.example/zombies", "https://strikepoint.example/bomb",
                          "https://strikepoint.example/arena"};

  Object& cameraObject = scene.createObject("Main Camera");
  cameraObject.setTag(kMainCameraTag);
  cameraObject.add<Camera>();

  Object& sound = scene.createObject("MenuSound");
  auto& music = sound.add<AudioSource>();
  music.clip = sounds::menuMusic();
  music.loop = true;
  music.playOnAwake = true;

  // The menu's controller, inactive until the overlay reveals it.
  Object& managerObject = scene.createObject("MainMenuManager");
  auto& menu = managerObject.add<MainMenuManager>();
  menu.sceneToLoad = scenes::LevelSelection;
  managerObject.setActive(false);

  // The menu itself: the title at the top, its buttons in the middle, the restart and the
  // house banner in the bottom corners, whatever the screen's shape.
  Object& mainCanvas = ui::canvas(scene, "mainCanvas", 0);
  ui::fill(ui::panel(mainCanvas, "Background", {0, 0, 1280, 720}, Color::rgba8(20, 26, 34), "menu_background"));
  ui::pin(ui::text(mainCanvas, "Title", {340, 40, 600, 90}, T("startup.title"), 64, ui::kAccent), anchors::kTop);
  for (Button* b :
       {&ui::button(mainCanvas, "playButton", {490, 200, 300, 80}, T("menu.play"), menu, &MainMenuManager::playButton),
        &ui::button(mainCanvas, "shop", {490, 300, 300, 64}, T("menu.shop"), menu, &MainMenuManager::shop, ui::kGood),
        &ui::button(mainCanvas, "SettingsButton", {490, 380, 300, 64}, T("menu.settings"), menu,
                    &MainMenuManager::SettingsButton, ui::kSolidLight),
        &ui::button(mainCanvas, "RateUs", {490, 460, 145, 56}, T("menu.rate"), menu, &MainMenuManager::RateUs,
                    ui::kSolidLight),
        &ui::button(mainCanvas, "MoreGames", {645, 460, 145, 56}, T("menu.more_games"), menu,
                    &MainMenuManager::MoreGames, ui::kSolidLight)})
    ui::pin(*b, anchors::kCentre);
  ui::pin(ui::button(mainCanvas, "RestartGameButton", {1120, 640, 140, 56}, T("menu.restart"), menu,
                     &MainMenuManager::RestartGameButton, ui::kSolidLight),
          anchors::kBottomRight);
  // The house banner: one of our own promotion pictures, opening its link.
  Object& house = ui::pin(ui::panel(mainCanvas, "HouseBanner", {20, 600, 360, 100}, kWhite), anchors::kBottomLeft);
  auto& bannerManager = house.add<BannerManager>();
  house.add<Button>().onClick.addListener(bannerManager, &BannerManager::BannerLink);
  house.setName("BannerLink");
  ui::text(house, "Label", {0, 60, 360, 40}, T("menu.more_games"), 22);
  mainCanvas.setActive(false);

  // Dialogs live on a canvas of their own, so that the menu's canvas group locks only the menu.
  Object& dialogs = ui::canvas(scene, "DialogCanvas", 5);
  // Every dialog sits in the middle of the screen.
  Object& settings = ui::pin(ui::dialog(dialogs, "SettingsPanel", {140, 50, 1000, 620}), anchors::kCentre);
  ui::text(settings, "Title", {20, 20, 960, 56}, T("settings.title"), 40, ui::kAccent);
  auto& soundToggle =
      ui::toggle(settings, "soundToggle", {80, 110, 440, 50}, T("settings.sound"), menu, &MainMenuManager::SoundToggle);
  auto& autoShoot = ui::toggle(settings, "autoShootToggle", {80, 180, 440, 50}, T("settings.auto_shoot"), menu,
                               &MainMenuManager::AutoShoot);
  ui::text(settings, "VolumeLabel", {80, 250, 440, 36}, T("settings.volume"), 26, kWhite, TextAlign::Left);
  auto& volume = ui::slider(settings, "volumeSlider", {80, 300, 440, 40}, menu, &MainMenuManager::SetVolume);
  // Look, view, graphics and touch: invert-Y and the graphics under the volume, the
  // sliders in a column of their own on the right; the keys on a screen of their own.
  buildPlayerSettings(settings, content, {{80, 370}, {580, 110}});
  ui::button(settings, "ExitSettingsButton", {400, 540, 200, 60}, T("settings.close"), menu,
             &MainMenuManager::ExitSettingsButton);
  buildLanguageChoice(settings, content);
  buildKeyBindings(dialogs, settings, {680, 540, 260, 60}, content);
  settings.setActive(false);

  Object& exitPanel = ui::pin(ui::dialog(dialogs, "exitPanel", {390, 220, 500, 280}), anchors::kCentre);
  ui::text(exitPanel, "Title", {20, 20, 460, 50}, T("exit.title"), 36, ui::kAccent);
  ui::text(exitPanel, "Question", {20, 80, 460, 70}, T("exit.question"), 28);
  ui::button(exitPanel, "YesExit", {60, 180, 170, 64}, T("exit.yes"), menu, &MainMenuManager::YesExit, ui::kBad);
  ui::button(exitPanel, "NoExit", {270, 180, 170, 64}, T("exit.no"), menu, &MainMenuManager::NoExit, ui::kGood);
  exitPanel.setActive(false);

  // The shop: a coins tab and an explosives tab, each with its rewarded-video offer.
  Object& shopPanel = ui::pin(ui::dialog(dialogs, "shopPanel", {140, 60, 1000, 600}, ui::kSolid), anchors::kCentre);
  auto& shop = shopPanel.add<ShopManager>();
  ui::text(shopPanel, "Title", {20, 16, 600, 56}, T("shop.title"), 40, ui::kAccent, TextAlign::Left);
  ui::image(shopPanel, "CoinIcon", {744, 22, 44, 44}, kWhite, "coin").raycastTarget = false;
  shop.coinsText =
      Ref<Text>(ui::text(shopPanel, "coinsText", {796, 16, 184, 56}, "0", 34, ui::kAccent, TextAlign::Left));
  const char* tabs[] = {"shop.rewards_tab", "shop.weapons_tab"};
  auto& shopTabs = shopPanel.add<TabStrip>();
  for (int i = 0; i < 2; ++i) {
    auto& tabButton = ui::button(
        shopPanel, "MainButton" + std::to_string(i), {20.0f + 250.0f * static_cast<float>(i), 90, 240, 56}, T(tabs[i]),
        shop, [i](ShopManager& s) { s.MainButton(i); }, ui::kSolidLight);
    ui::image(tabButton.object(), "Selected", {0, 50, 240, 6}, kWhite).raycastTarget = false;
    shopTabs.tabs.push_back(Ref<Button>(tabButton));
  }
  for (int i = 0; i < 2; ++i) {
    Object& tab = ui::panel(shopPanel, "panel" + std::to_string(i), {20, 160, 960, 420}, ui::kSolidLight);
    shop.panel.push_back(Ref<Object>(tab));
    shopTabs.panels.push_back(Ref<Object>(tab));
    if (i == 1) tab.setActive(false);
  }
  Object& rewardsTab = *shop.panel[0].get();
  Object& weaponsTab = *shop.panel[1].get();
  ui::text(weaponsTab, "Info", {20, 20, 920, 60}, T("weapons.title"), 30);
  for (std::size_t w = 0; w < content.weapons.size(); ++w) {
    const auto& weapon = content.weapons[w];
    Object& row = ui::panel(weaponsTab, "Weapon" + std::to_string(w),
                            {20, 90.0f + 52.0f * static_cast<float>(w), 920, 46}, ui::kSolid);
    ui::text(row, "Name", {10, 0, 500, 46}, weapon.name, 26, kWhite, TextAlign::Left);
    ui::text(row, "Price", {600, 0, 300, 46},
             weapon.price == 0 ? "-" : std::to_string(weapon.price) + " " + T("weapons.coins"), 26, ui::kAccent,
             TextAlign::Right);
  }
  // Two offers, each its own WatchVideo: coins and grenades.
  for (int kind = 0; kind < 2; ++kind) {
    const bool grenade = kind == 1;
    Object& offer = ui::panel(rewardsTab, grenade ? "GrenadeOffer" : "CoinOffer",
                              {20.0f + 470.0f * static_cast<float>(kind), 20, 450, 380}, ui::kSolid);
    auto& video = offer.add<WatchVideo>();
    video.grenadesMessage = T("video.got_grenades");
    video.coinsMessage = T("video.got_coins");
    ui::text(offer, "Title", {20, 20, 410, 60}, T(grenade ? "shop.grenade_video" : "shop.coin_video"), 30);
    ui::image(offer, "Icon", {165, 100, 120, 120}, kWhite, grenade ? "grenade" : "coin");
    ui::button(
        offer, "watchvideo", {100, 260, 250, 70}, T("video.watch"), video,
        [grenade](WatchVideo& v) {
          if (v.WatchVideoPopup) v.WatchVideoPopup->object().setActive(true);
          v.watchvideo(grenade);
        },
        ui::kGood);
    buildVideoPopups(offer, video, {-25, 20, 500, 300}, content);
    if (!grenade) video.CoinsText = shop.coinsText;
  }
  ui::button(
      shopPanel, "CloseShop", {840, 90, 140, 56}, T("shop.back"), shopPanel, [](Object& s) { s.setActive(false); },
      ui::kBad);
  shopPanel.setActive(false);

  // The daily reward: five day buttons, one pressable when a reward is due.
  Object& rewardCanvas = ui::canvas(scene, "DailyRewardCanvas", 8);
  Object& rewardObject = rewardCanvas.createChild("DailyReward");
  auto& daily = rewardObject.add<DailyReward>();
  daily.coinsMessage = T("daily.got_coins");
  daily.weaponMessage = T("daily.unlocked_weapon");
  Object& rewards = ui::pin(ui::dialog(rewardCanvas, "RewardsPanel", {190, 110, 900, 500}), anchors::kCentre);
  ui::text(rewards, "Title", {20, 20, 860, 60}, T("daily.title"), 40, ui::kAccent);
  const char* prizes[] = {"1000", "2000", "3000", "4000", ""};
  for (int d = 0; d < 5; ++d) {
    const std::string caption = T("daily.day") + " " + std::to_string(d + 1);
    auto& b = ui::button(rewards, "dayRewardButton" + std::to_string(d),
                         {30.0f + 172.0f * static_cast<float>(d), 120, 150, 260}, caption, nullptr, ui::kGood);
    ui::caption(b.object())->object().get<RectTransform>()->rect = {0, 10, 150, 40};
    ui::image(b.object(), "Prize", {35, 70, 80, 80}, kWhite, d == 4 ? "sniper" : "coin");
    ui::text(b.object(), "Amount", {0, 170, 150, 60}, d == 4 ? T("daily.sniper") : prizes[d] + (" " + T("daily.coins")),
             22);
    ui::frame(b.object(), ui::kBorder, 2);
    b.interactable = false;
    daily.dayRewardButton.push_back(Ref<Button>(b));
  }
  Object& collected = ui::dialog(rewards, "RewardCollectedPanel", {200, 120, 500, 280}, ui::kSolid);
  ui::text(collected, "Message", {20, 40, 460, 100}, "", 34, ui::kAccent);
  ui::button(collected, "okayButton", {150, 180, 200, 64}, T("daily.okay"), daily, &DailyReward::okayButton, ui::kGood);
  collected.setActive(false);
  rewards.setActive(false);
  daily.RewardsPanel = Ref<Image>(rewards.get<Image>());
  daily.RewardCollectedPanel = Ref<Image>(collected.get<Image>());

  // What the player must know about the saved game, over the reward; it shows with the menu.
  Object& noticeCanvas = ui::canvas(scene, "StoreNoticeCanvas", 9);
  Object& noticePanel = ui::pin(ui::dialog(noticeCanvas, "noticePanel", {340, 170, 600, 380}), anchors::kCentre);
  ui::text(noticePanel, "Title", {20, 20, 560, 50}, T("store.title"), 36, ui::kAccent);
  Text& noticeText = ui::text(noticePanel, "noticeText", {30, 80, 540, 200}, "", 24);
  auto& notice = managerObject.add<StoreNotice>();
  ui::button(noticePanel, "closeNotice", {200, 300, 200, 60}, T("store.ok"), notice, &StoreNotice::closeNotice,
             ui::kGood);
  noticePanel.setActive(false);
  notice.noticePanel = Ref<Object>(noticePanel);
  notice.noticeText = Ref<Text>(noticeText);
  notice.damagedText = T("store.damaged");
  notice.newerText = T("store.newer");
  notice.cannotSaveText = T("store.cannot_save");

  // The start-up overlay, in front of everything; it reveals the menu and the reward.
  Object& overlay = ui::canvas(scene, "LoadingBeforeMenu", 20);
  ui::fill(ui::panel(overlay, "Backdrop", {0, 0, 1280, 720}, Color::rgba8(10, 12, 16), "startup_backdrop"));
  // A sight turning over the title, the title typed in, the bar with its percentage and
  // a glow at its front, and the tips one after another below.
  auto& show = overlay.add<StartupShow>();
  Image& sight =
      ui::pin(ui::image(overlay, "Spinner", {580, 80, 120, 120}, ui::kAccent, "crosshair"), anchors::kCentre);
  sight.raycastTarget = false;
  Text& title =
      ui::pin(ui::text(overlay, "Title", {240, 220, 800, 110}, T("startup.title"), 80, ui::kAccent), anchors::kCentre);
  ui::pin(ui::text(overlay, "Status", {340, 420, 600, 40}, T("startup.status"), 26, ui::kDim), anchors::kCentre);
  ui::pin(ui::panel(overlay, "BarBack", {340, 470, 600, 24}, ui::kSolidLight), anchors::kCentre);
  Image& bar = ui::pin(ui::image(overlay, "progressBar", {340, 470, 600, 24}, ui::kAccent), anchors::kCentre);
  bar.fill = FillMethod::Horizontal;
  bar.fillAmount = 0;
  // Over the fill: its frame and the glow at its front.
  ui::frame(bar.object(), ui::kBorder, 2);
  Image& glow = ui::image(bar.object(), "BarGlow", {-14, -10, 28, 44}, Color::rgba8(255, 230, 160, 200), "dot");
  glow.raycastTarget = false;
  Text& percent = ui::pin(ui::text(overlay, "Percent", {950, 462, 120, 40}, "0%", 28, ui::kAccent, TextAlign::Left),
                          anchors::kCentre);
  Object& tipPanel = ui::pin(ui::dialog(overlay, "TipPanel", {240, 560, 800, 80}, ui::kSolid), anchors::kCentre);
  Text& tip = ui::text(tipPanel, "tipText", {20, 8, 760, 64}, "", 26);
  show.title = Ref<Text>(title);
  show.titleText = T("startup.title");
  title.text.clear();
  show.progressBar = Ref<Image>(bar);
  show.barGlow = Ref<Image>(glow);
  show.percentText = Ref<Text>(percent);
  show.spinner = Ref<Image>(sight);
  show.tipText = Ref<Text>(tip);
  show.tips = {T("startup.tip1"), T("startup.tip2"), T("startup.tip3"), T("startup.tip4")};
  auto& loading = overlay.add<LoadingBeforeMenu>();
  loading.MainMenuManager = Ref<Object>(managerObject);
  loading.mainCanvas = Ref<Object>(mainCanvas);
  loading.progressBar = Ref<Image>(bar);

  menu.shopPanel = Ref<Object>(shopPanel);
  menu.mainCanvas = Ref<Object>(mainCanvas);
  menu.exitPanel = Ref<Object>(exitPanel);
  menu.SettingsPanel = Ref<Object>(settings);
  menu.soundToggle = Ref<Toggle>(soundToggle);
  menu.autoShootToggle = Ref<Toggle>(autoShoot);
  menu.volumeSlider = Ref<Slider>(volume);

  scene.createObject("MusicOn").add<MusicOn>();
}

}  // namespace sp
