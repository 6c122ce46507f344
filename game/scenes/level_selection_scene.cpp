// The level-selection scene: mode tabs, a scrolling list of level buttons per mode, the
// typed objective, and the weapon selection panel behind the Next button.
#include "core/numbering.h"
#include "engine/camera.h"
#include "frontend/level_selection.h"
#include "frontend/music_on.h"
#include "frontend/weapon_selection_manager.h"
#include "game/game.h"
#include "game/scenes/scene_builders.h"
#include "game/sounds.h"
#include "game/ui_builder.h"

namespace sp {

namespace {

constexpr float kButtonW = 96, kButtonH = 84, kGap = 14;
// Pages of two rows of ten, read left to right, the list scrolling from page to page.
constexpr int kRows = 2, kColumns = 10;

// One mode's level buttons in a horizontally scrolling list.
Object& levelList(Object& parent, const std::string& name, const std::string& arrayName, int count,
                  std::vector<Ref<Object>>& buttons, LevelSelection& screen,
                  void (LevelSelection::*select)(std::int32_t)) {
  Object& list = ui::pin(
      ui::panel(parent, name, {83, 190, kGap + kColumns * (kButtonW + kGap), 2 * kButtonH + 3 * kGap}, ui::kPanel),
      anchors::kCentre);
  auto& scroll = list.add<ScrollList>();
  constexpr int perPage = kRows * kColumns;
  const float pageWidth = static_cast<float>(kColumns) * (kButtonW + kGap);
  const int pages = (count + perPage - 1) / perPage;
  scroll.contentLength = kGap + static_cast<float>(pages) * pageWidth;
  for (int i = 0; i < count; ++i) {
    const int page = i / perPage, row = (i % perPage) / kColumns, column = i % kColumns;
    const float x = kGap + static_cast<float>(page) * pageWidth + static_cast<float>(column) * (kButtonW + kGap);
    const float y = kGap + static_cast<float>(row) * (kButtonH + kGap);
    auto& b = ui::button(
        list, arrayName + std::to_string(i), {x, y, kButtonW, kButtonH}, std::to_string(i + 1), screen,
        [select, i](LevelSelection& l) { (l.*select)(i); }, kWhite);
    b.object().get<Image>()->picture = "icon_lock";  // until the level is reached
    b.object().add<HighlightAnimation>().setEnabled(false);
    buttons.push_back(Ref<Object>(b.object()));
  }
  return list;
}

}  // namespace

void buildLevelSelection(Scene& scene, const ContentSet& content) {
  auto T = [&](const char* key) { return content.text(key); };
  Object& cameraObject = scene.createObject("Main Camera");
  cameraObject.setTag(kMainCameraTag);
  cameraObject.add<Camera>();

  Object& selectionObject = scene.createObject("LevelSelection");
  auto& sel = selectionObject.add<LevelSelection>();
  auto& typingSource = selectionObject.add<AudioSource>();
  sel.audioSource = Ref<AudioSource>(typingSource);
  sel.characterSound = sounds::typing();
  sel.objectives = content.objectives;
  sel.lines = {T("select.shooting_objective"), T("select.zombies_objective"), T("select.zombies_locked"),
               T("select.bomb_objective")};
  for (int i = 0; i < levelCount(kModeShooting); ++i) sel.levelUnlocked.push_back("level_" + std::to_string(i + 1));
  sel.shootingBackgroundImage = "background_shooting";
  sel.zombiesBackgroundImage = "background_zombies";
  sel.bombBackgroundImage = "background_bomb";

  // The title and the mode tabs hold the top-left corner, the lists and the objective the
  // middle, the ways back and on the bottom corners.
  Object& canvas = ui::canvas(scene, "LevelSelectionCanvas", 0);
  // A dim tint keeps the mode's picture behind the buttons.
  Image& background =
      ui::image(canvas, "LevelBackgroundImage", {0, 0, 1280, 720}, Color::rgba8(70, 74, 86), "background_shooting");
  ui::fill(background.object());
  sel.LevelBackgroundImage = Ref<Image>(background);
  ui::pin(ui::text(canvas, "Title", {40, 20, 700, 60}, T("select.title"), 44, ui::kAccent, TextAlign::Left),
          anchors::kTopLeft);
  const char* tabs[] = {"select.shooting", "select.zombies", "select.bomb"};
  for (int mode = 1; mode <= 3; ++mode)
    ui::pin(
        ui::button(
            canvas, "SelectMode" + std::to_string(mode), {40.0f + 270.0f * static_cast<float>(mode - 1), 100, 250, 70},
            T(tabs[mode - 1]), sel, [mode](LevelSelection& l) { l.SelectMode(mode); }, ui::kPanelLight),
        anchors::kTopLeft);

  Object& shootingPanel = levelList(canvas, "levelselectionPanel", "levelSelectionButtons", levelCount(kModeShooting),
                                    sel.levelSelectionButtons, sel, &LevelSelection::ShootingLevelSelection);
  Object& zombiesPanel = levelList(canvas, "ZombiesLevelSelection", "zombiesModeButtons", levelCount(kModeZombies),
                                   sel.zombiesModeButtons, sel, &LevelSelection::ZombiesLevelSelectionButton);
  Object& bombPanel = levelList(canvas, "BombDiffLevelSelection", "BombDiffButtons", levelCount(kModeBomb),
                                sel.BombDiffButtons, sel, &LevelSelection::BombLevelSelection);
  zombiesPanel.setActive(false);
  bombPanel.setActive(false);
  sel.levelselectionPanel = Ref<Object>(shootingPanel);
  sel.ZombiesLevelSelection = Ref<Object>(zombiesPanel);
  sel.BombDiffLevelSelection = Ref<Object>(bombPanel);

  Object& objectivePanel =
      ui::pin(ui::panel(canvas, "ObjectivePanel", {40, 420, 1200, 90}, ui::kPanel), anchors::kCentre);
  sel.objectiveText = Ref<Text>(ui::text(objectivePanel, "objectiveText", {20, 10, 1160, 70}, "", 30));
  auto& next = ui::pin(ui::button(canvas, "nextButton", {1000, 560, 240, 80}, T("select.next"), sel,
                                  &LevelSelection::NextButton, ui::kGood),
                       anchors::kBottomRight);
  sel.nextButton = Ref<Button>(next);
  ui::pin(ui::button(canvas, "mainMenuButton", {40, 560, 240, 80}, T("select.main_menu"), sel,
                     &LevelSelection::mainMenuButton, ui::kPanelLight),
          anchors::kBottomLeft);
  sel.levelselectionPanel->get<ScrollList>()->onValueChanged.addListener(sel, &LevelSelection::valueCh);

  // The weapon selection panel, opened by Next.
  Object& managerObject = scene.createObject("WeaponSelectionManager");
  auto& wsm = managerObject.add<WeaponSelectionManager>();
  wsm.loadingScene = scenes::Loading;
  Object& gunCanvas = ui::canvas(scene, "WeaponCanvas", 5);
  // The weapon list on the left, the chosen one in the middle, the coins top right.
  Object& gunPanel = ui::fill(ui::panel(gunCanvas, "gunSelectionPanel", {0, 0, 1280, 720}, Color::rgba8(16, 20, 28)));
  ui::pin(ui::text(gunPanel, "Title", {40, 20, 700, 60}, T("weapons.title"), 44, ui::kAccent, TextAlign::Left),
          anchors::kTopLeft);
  Object& coins = ui::pin(ui::panel(gunPanel, "Coins", {960, 60, 280, 60}, ui::kPanelLight), anchors::kTopRight);
  ui::image(coins, "Icon", {10, 8, 44, 44}, kWhite, "coin");
  wsm.coinsText = Ref<Text>(ui::text(coins, "coinsText", {60, 0, 200, 60}, "0", 32, ui::kAccent, TextAlign::Right));
  for (std::size_t i = 0; i < content.weapons.size(); ++i) {
    const auto& weapon = content.weapons[i];
    const int index = static_cast<int>(i);
    wsm.weaponLockState.push_back(weapon.key);
    wsm.Prices.push_back(weapon.price);
    auto& b = ui::button(
        gunPanel, "gunSelection" + std::to_string(i), {40, 100.0f + 78.0f * static_cast<float>(i), 360, 68},
        weapon.name, wsm, [index](WeaponSelectionManager& m) { m.gunSelection(index); }, ui::kPanelLight);
    ui::pin(b, anchors::kLeft);
    ui::caption(b.object())->object().get<RectTransform>()->rect = {12, 0, 220, 68};
    ui::caption(b.object())->align = TextAlign::Left;
    wsm.priceText.push_back(
        Ref<Text>(ui::text(b.object(), "priceText", {230, 0, 120, 68}, "", 24, ui::kAccent, TextAlign::Right)));
    Image& model = ui::image(gunPanel, "WeaponModel" + std::to_string(i), {460, 110, 520, 260}, weapon.color,
                             "weapon_" + weapon.key);
    ui::pin(model, anchors::kCentre);
    ui::text(model.object(), "Name", {20, 180, 480, 60}, weapon.name, 40);
    Object& stats = ui::pin(ui::panel(gunPanel, "weaponStats" + std::to_string(i), {460, 390, 520, 200}, ui::kPanel),
                            anchors::kCentre);
    auto stat = [&](int row, const char* label, const std::string& value) {
      const float y = 12.0f + 46.0f * static_cast<float>(row);
      ui::text(stats, std::string(label), {20, y, 300, 40}, T(label), 24, ui::kDim, TextAlign::Left);
      ui::text(stats, std::string(label) + ".value", {320, y, 180, 40}, value, 24, kWhite, TextAlign::Right);
    };
    auto fmt = [](float v) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.0f", v);
      return std::string(buffer);
    };
    stat(0, "weapons.damage", fmt(weapon.damage * static_cast<float>(weapon.pellets)));
    stat(1, "weapons.fire_rate", fmt(weapon.fireInterval > 0 ? 60.0f / weapon.fireInterval : 0) + "/min");
    stat(2, "weapons.range", fmt(weapon.range) + " m");
    stat(3, "weapons.magazine", std::to_string(weapon.magazine));
    wsm.WeaponModel.push_back(Ref<Object>(model.object()));
    wsm.weaponStats.push_back(Ref<Object>(stats));
    if (i != 0) {
      model.object().setActive(false);
      stats.setActive(false);
    }
  }
  auto& play = ui::pin(ui::button(gunPanel, "playButton", {1000, 610, 240, 80}, T("weapons.play"), wsm,
                                  &WeaponSelectionManager::PlayButton, ui::kGood),
                       anchors::kBottomRight);
  auto& buy = ui::pin(ui::button(gunPanel, "buyButton", {1000, 610, 240, 80}, T("weapons.buy"), wsm,
                                 &WeaponSelectionManager::BuyButton),
                      anchors::kBottomRight);
  buy.object().setActive(false);
  wsm.playButton = Ref<Button>(play);
  wsm.buyButton = Ref<Button>(buy);
  ui::pin(ui::button(gunPanel, "backButton", {40, 610, 240, 80}, T("weapons.back"), wsm,
                     &WeaponSelectionManager::backButton, ui::kPanelLight),
          anchors::kBottomLeft);
  Object& noCoin = ui::pin(ui::panel(gunPanel, "noCoinPanel", {390, 220, 500, 280}, ui::kPanelLight), anchors::kCentre);
  ui::text(noCoin, "Title", {20, 20, 460, 50}, T("no_coins.title"), 36, ui::kBad);
  ui::text(noCoin, "Body", {20, 80, 460, 80}, T("no_coins.body"), 26);
  ui::button(noCoin, "closeDialogueButton", {150, 190, 200, 64}, T("no_coins.close"), wsm,
             &WeaponSelectionManager::closeDialogueButton, ui::kPanel);
  noCoin.setActive(false);
  gunPanel.setActive(false);
  wsm.noCoinPanel = Ref<Object>(noCoin);
  wsm.gunSelectionPanel = Ref<Object>(gunPanel);
  wsm.levelselectionPanel = Ref<Object>(canvas);
  sel.gunSelectionPanel = Ref<Object>(gunPanel);

  scene.createObject("MusicOn").add<MusicOn>();
}

}  // namespace sp
