// The level-selection scene: mode tabs, a scrolling list of level buttons per mode, the
// typed objective, and the weapon selection panel behind the Next button.
#include <algorithm>
#include <cmath>

#include "ads/watch_video.h"
#include "core/numbering.h"
#include "engine/camera.h"
#include "frontend/level_selection.h"
#include "frontend/model_turntable.h"
#include "frontend/music_on.h"
#include "frontend/page_indicator.h"
#include "frontend/tab_strip.h"
#include "frontend/weapon_selection_manager.h"
#include "game/game.h"
#include "game/scenes/scene_builders.h"
#include "game/sounds.h"
#include "game/ui_builder.h"
#include "kit/player_rig.h"

namespace sp {

namespace {

// With the gap, buttons repeat every 110 units across (96 + 14) and every 98 down (84 + 14).
constexpr float kButtonW = 96, kButtonH = 84, kGap = 14;
// Pages of two rows of ten, read left to right, the list scrolling from page to page.
constexpr int kRows = 2, kColumns = 10;
// Both the button layout and the page indicator take their page size from this one value, 20, so
// the dots and the scrolled pages stay in step.
constexpr int kPerPage = kRows * kColumns;

// Rounds up, so a part-filled last page still counts: 20 levels give (20 + 19) / 20 = 1 page, 21
// give 2, and 0 give none.
int pagesOf(int count) {
  return (count + kPerPage - 1) / kPerPage;
}

// One mode's level buttons in a horizontally scrolling list.
Object& levelList(Object& parent, const std::string& name, const std::string& arrayName, int count,
                  std::vector<Ref<Object>>& buttons, LevelSelection& screen,
                  void (LevelSelection::*select)(std::int32_t)) {
  // The panel is exactly one page with its gaps: 14 + 10 * 110 = 1114 wide, which at x 83 is
  // centred in 1280, and 210 high. The height is written out for two rows, so a change to kRows
  // has to be made here as well.
  Object& list = ui::pin(
      ui::panel(parent, name, {83, 190, kGap + kColumns * (kButtonW + kGap), 2 * kButtonH + 3 * kGap}, ui::kSolid),
      anchors::kCentre);
  auto& scroll = list.add<ScrollList>();
  // A page advances by ten button steps, 1100, not by the panel's 1114; the gap on the right of
  // one page is also the gap on the left of the next.
  const float pageWidth = static_cast<float>(kColumns) * (kButtonW + kGap);
  // One page gives 1114, the panel's own width, so there is nothing to scroll; two pages give
  // 2214.
  scroll.contentLength = kGap + static_cast<float>(pagesOf(count)) * pageWidth;
  for (int i = 0; i < count; ++i) {
    // Fills a page before starting the next. For i = 37: page 1, row 17 / 10 = 1, column 7, which
    // puts the button at x = 14 + 1100 + 770 = 1884 and y = 14 + 98 = 112.
    const int page = i / kPerPage, row = (i % kPerPage) / kColumns, column = i % kColumns;
    const float x = kGap + static_cast<float>(page) * pageWidth + static_cast<float>(column) * (kButtonW + kGap);
    const float y = kGap + static_cast<float>(row) * (kButtonH + kGap);
    // The caption counts from 1 while the handler receives the zero-based i. Both select and i are
    // captured by value because the press comes long after this loop and this call have ended.
    auto& b = ui::button(
        list, arrayName + std::to_string(i), {x, y, kButtonW, kButtonH}, std::to_string(i + 1), screen,
        [select, i](LevelSelection& l) { (l.*select)(i); }, ui::kSolidLight);
    // Until the level is reached: a plain tile with a small lock in its corner, the
    // number readable.
    ui::image(b.object(), "Lock", {kButtonW - 30, 4, 26, 26}, kWhite, "icon_lock").raycastTarget = false;
    // Added switched off, so a freshly built list has no button highlighted.
    b.object().add<HighlightAnimation>().setEnabled(false);
    // Pushed in level order, so a position in this vector is the same zero-based level index that
    // the button's handler passes on.
    buttons.push_back(Ref<Object>(b.object()));
  }
  return list;
}

}  // namespace

// Builds two canvases with a controller each: the level lists driven by LevelSelection and the
// weapon panel driven by WeaponSelectionManager. Each controller is created before its buttons,
// since they bind to it, and its references are filled in as the objects come into being. The
// closing lines link the two controllers through the panels they share.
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
  // The order matters, as the entries carry no key: shooting, zombies, zombies locked, bomb.
  sel.lines = {T("select.shooting_objective"), T("select.zombies_objective"), T("select.zombies_locked"),
               T("select.bomb_objective")};
  // Names run from 1 while positions run from 0, so level_1 sits at index 0. The list covers the
  // shooting mode's levels alone.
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
  auto& modeTabs = canvas.add<TabStrip>();
  // Modes are numbered from 1 here, hence the mode - 1 for the caption and the position. Tabs are
  // 250 wide with 20 between them, at x 40, 310 and 580.
  for (int mode = 1; mode <= 3; ++mode) {
    auto& tab = ui::pin(
        ui::button(
            canvas, "SelectMode" + std::to_string(mode), {40.0f + 270.0f * static_cast<float>(mode - 1), 100, 250, 70},
            T(tabs[mode - 1]), sel, [mode](LevelSelection& l) { l.SelectMode(mode); }, ui::kSolidLight),
        anchors::kTopLeft);
    // An 8-high strip along the bottom edge of the 70-high tab. It is taken out of pointer hits so
    // that it does not cover part of the button.
    ui::image(tab.object(), "Selected", {0, 62, 250, 8}, kWhite).raycastTarget = false;
    modeTabs.tabs.push_back(Ref<Button>(tab));
  }

  // The three lists differ in their count, the vector they fill and the handler they call;
  // levelList gives them all the same rectangle.
  Object& shootingPanel = levelList(canvas, "levelselectionPanel", "levelSelectionButtons", levelCount(kModeShooting),
                                    sel.levelSelectionButtons, sel, &LevelSelection::ShootingLevelSelection);
  Object& zombiesPanel = levelList(canvas, "ZombiesLevelSelection", "zombiesModeButtons", levelCount(kModeZombies),
                                   sel.zombiesModeButtons, sel, &LevelSelection::ZombiesLevelSelectionButton);
  Object& bombPanel = levelList(canvas, "BombDiffLevelSelection", "BombDiffButtons", levelCount(kModeBomb),
                                sel.BombDiffButtons, sel, &LevelSelection::BombLevelSelection);
  // All three lists lie on the same spot, so two must start inactive; the shooting list is the one
  // left showing, matching the background picture chosen above.
  zombiesPanel.setActive(false);
  bombPanel.setActive(false);
  sel.levelselectionPanel = Ref<Object>(shootingPanel);
  sel.ZombiesLevelSelection = Ref<Object>(zombiesPanel);
  sel.BombDiffLevelSelection = Ref<Object>(bombPanel);
  // Same order as the tabs, shooting, zombies, bomb, because a tab and its panel are matched by
  // position alone.
  for (Object* p : {&shootingPanel, &zombiesPanel, &bombPanel}) modeTabs.panels.push_back(Ref<Object>(*p));

  // Under the lists: the page in view among the dots, the arrows to turn the page.
  auto& pager = canvas.add<PageIndicator>();
  // The lists and the page counts below are parallel: entry k of each must describe the same mode.
  for (Object* p : {&shootingPanel, &zombiesPanel, &bombPanel})
    pager.lists.push_back(Ref<ScrollList>(p->get<ScrollList>()));
  pager.perPage = kPerPage;
  // Uses the same rounding as the scroll length in levelList, so there is a dot for each page the
  // list can reach.
  pager.pageCounts = {pagesOf(levelCount(kModeShooting)), pagesOf(levelCount(kModeZombies)),
                      pagesOf(levelCount(kModeBomb))};
  Object& pages = ui::pin(ui::panel(canvas, "PageIndicator", {83, 406, 1114, 40}, kClear), anchors::kCentre);
  pages.get<Image>()->raycastTarget = false;
  pager.previousButton = Ref<Button>(
      ui::button(pages, "PreviousPage", {0, 0, 80, 40}, "<", pager, &PageIndicator::previousPage, ui::kSolidLight));
  pager.nextButton = Ref<Button>(
      ui::button(pages, "NextPage", {1034, 0, 80, 40}, ">", pager, &PageIndicator::nextPage, ui::kSolidLight));
  // One row of dots serves all three modes, so it is built for the mode with the most pages.
  const int mostPages = std::max({pager.pageCounts[0], pager.pageCounts[1], pager.pageCounts[2]});
  for (int i = 0; i < mostPages; ++i) {
    // Each dot has a slot of 30, and the row of slots is centred on 557, half the panel's 1114.
    // Three pages give x = 512, 542 and 572.
    const float x = 557.0f - 15.0f * static_cast<float>(mostPages) + 30.0f * static_cast<float>(i);
    auto& dot = ui::button(
        pages, "PageDot" + std::to_string(i), {x, 10, 20, 20}, "", pager, [i](PageIndicator& p) { p.showPage(i); },
        kWhite);
    dot.object().get<Image>()->picture = "dot";
    pager.dots.push_back(Ref<Image>(dot.object().get<Image>()));
  }
  pager.pageText = Ref<Text>(ui::text(pages, "pageText", {880, 0, 140, 40}, "", 24, ui::kDim, TextAlign::Right));

  Object& objectivePanel =
      ui::pin(ui::panel(canvas, "ObjectivePanel", {40, 456, 1200, 90}, ui::kSolid), anchors::kCentre);
  sel.objectiveText = Ref<Text>(ui::text(objectivePanel, "objectiveText", {20, 10, 1160, 70}, "", 30));
  auto& next = ui::pin(ui::button(canvas, "nextButton", {1000, 560, 240, 80}, T("select.next"), sel,
                                  &LevelSelection::NextButton, ui::kGood),
                       anchors::kBottomRight);
  sel.nextButton = Ref<Button>(next);
  ui::pin(ui::button(canvas, "mainMenuButton", {40, 560, 240, 80}, T("select.main_menu"), sel,
                     &LevelSelection::mainMenuButton, ui::kSolidLight),
          anchors::kBottomLeft);
  // The listener goes on the shooting list alone; the other two get none here.
  sel.levelselectionPanel->get<ScrollList>()->onValueChanged.addListener(sel, &LevelSelection::valueCh);

  // The weapon selection panel, opened by Next.
  Object& managerObject = scene.createObject("WeaponSelectionManager");
  auto& wsm = managerObject.add<WeaponSelectionManager>();
  wsm.loadingScene = scenes::Loading;
  wsm.ownedColor = ui::kGood;
  wsm.priceColor = ui::kAccent;
  Object& gunCanvas = ui::canvas(scene, "WeaponCanvas", 5);
  // The weapon list on the left, the chosen one in the middle, the coins top right.
  Object& gunPanel = ui::fill(ui::panel(gunCanvas, "gunSelectionPanel", {0, 0, 1280, 720}, Color::rgba8(16, 20, 28)));
  ui::pin(ui::text(gunPanel, "Title", {40, 20, 700, 60}, T("weapons.title"), 44, ui::kAccent, TextAlign::Left),
          anchors::kTopLeft);
  Object& coins = ui::pin(ui::panel(gunPanel, "Coins", {960, 60, 280, 60}, ui::kSolidLight), anchors::kTopRight);
  ui::image(coins, "Icon", {10, 8, 44, 44}, kWhite, "coin");
  wsm.coinsText = Ref<Text>(ui::text(coins, "coinsText", {60, 0, 200, 60}, "0", 32, ui::kAccent, TextAlign::Right));
  // The vectors filled in this loop are parallel, and gunSelection receives the index into them.
  // Each weapon must add exactly one entry to each of them; skipping one would shift the price,
  // marks, model and stats of those after it.
  for (std::size_t i = 0; i < content.weapons.size(); ++i) {
    const auto& weapon = content.weapons[i];
    const int index = static_cast<int>(i);
    wsm.weaponLockState.push_back(weapon.key);
    wsm.Prices.push_back(weapon.price);
    // Rows step by 78, so six weapons end at y = 558; a seventh would reach 636 and run into the
    // Back button, which starts at 610.
    auto& b = ui::button(
        gunPanel, "gunSelection" + std::to_string(i), {40, 100.0f + 78.0f * static_cast<float>(i), 360, 68},
        weapon.name, wsm, [index](WeaponSelectionManager& m) { m.gunSelection(index); }, ui::kSolidLight);
    ui::pin(b, anchors::kLeft);
    // The caption is cut to end at 208, leaving the right part of the row for the lock, the price
    // and the coin, or for the badge.
    ui::caption(b.object())->object().get<RectTransform>()->rect = {18, 0, 190, 68};
    ui::caption(b.object())->align = TextAlign::Left;
    // Locked: a lock, the price and a coin; owned: "Equip" in the owned colour.
    Object& lock = b.object().createChild("lockMark");
    lock.add<RectTransform>().rect = {0, 0, 360, 68};
    ui::image(lock, "Lock", {206, 21, 26, 26}, kWhite, "icon_lock").raycastTarget = false;
    ui::image(lock, "Coin", {326, 24, 22, 22}, kWhite, "coin").raycastTarget = false;
    wsm.priceText.push_back(
        Ref<Text>(ui::text(b.object(), "priceText", {232, 0, 90, 68}, "", 24, ui::kAccent, TextAlign::Right)));
    // Selected: a frame, a strip on its left and a badge.
    Object& mark = b.object().createChild("selectedMark");
    mark.add<RectTransform>().rect = {0, 0, 360, 68};
    ui::frame(mark, ui::kAccent, 3);
    ui::image(mark, "Strip", {0, 0, 8, 68}, ui::kAccent).raycastTarget = false;
    ui::text(mark, "Badge", {210, 2, 140, 20}, T("weapons.selected"), 16, ui::kAccent, TextAlign::Right);
    // The first weapon starts selected, which has to agree with the model and stats left active at
    // the end of the loop.
    mark.setActive(i == 0);
    wsm.lockMark.push_back(Ref<Object>(lock));
    wsm.selectedMark.push_back(Ref<Object>(mark));

    // The weapon's own model, built from its parts, turning in the picture.
    Object& mesh = scene.createObject("WeaponModelMesh" + std::to_string(i));
    // The offset goes on this child, so the mesh object above it keeps its origin as the point to
    // turn about.
    Object& parts = mesh.createChild("Parts");
    const kit::WeaponModel& m = weapon.model;
    const float front = m.body.z * 0.5f + m.barrel.z, back = m.body.z * 0.5f + m.stock.z;
    // With a body of 0.3, a barrel of 0.4 and a stock of 0.2, front is 0.55 and back 0.35, so the
    // parts shift by 0.1 along z, half the difference.
    parts.transform().localPosition = {0, 0, (front - back) * 0.5f};  // its middle on the turning axis
    kit::buildWeaponModel(parts, m);
    mesh.setActive(false);
    Object& model = ui::pin(ui::dialog(gunPanel, "WeaponModel" + std::to_string(i), {460, 110, 520, 260}, ui::kSolid),
                            anchors::kCentre);
    auto& view = model.add<ModelView>();
    view.model = Ref<Object>(mesh);
    view.yawDegrees = 60.0f;
    view.pitchDegrees = 12.0f;
    view.fieldOfView = 30.0f;
    // Far enough that its length fills about four fifths of the picture's width.
    const float length = std::max(0.2f, front + back);
    // Half the length is set against 0.8 of the half-width seen at that distance, tan(15°) times
    // the picture's 2:1 shape. A length of 0.9 gives about 1.05, plus 0.3 of clearance, 1.35. The
    // 520 and 260 repeat the size of the model's dialog above and must change with it.
    view.distance = 0.5f * length / (0.8f * std::tan(glm::radians(view.fieldOfView) * 0.5f) * 520.0f / 260.0f) + 0.3f;
    model.add<ModelTurntable>().degreesPerSecond = 24.0f;
    ui::text(model, "Name", {20, 200, 480, 50}, weapon.name, 36);
    Object& stats = ui::pin(ui::panel(gunPanel, "weaponStats" + std::to_string(i), {460, 390, 520, 200}, ui::kSolid),
                            anchors::kCentre);
    // The label is both the text key and the child's name, with ".value" added for the figure.
    // Four rows at 46 apart end at y = 190, just inside the panel's 200.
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
    // Damage of a whole shot with all pellets counted: 8 pellets of 12 show as 96.
    stat(0, "weapons.damage", fmt(weapon.damage * static_cast<float>(weapon.pellets)));
    // Turns seconds between shots into shots a minute, 0.1 giving 600. An interval of zero or less
    // shows 0 instead of dividing by it.
    stat(1, "weapons.fire_rate", fmt(weapon.fireInterval > 0 ? 60.0f / weapon.fireInterval : 0) + "/min");
    stat(2, "weapons.range", fmt(weapon.range) + " m");
    stat(3, "weapons.magazine", std::to_string(weapon.magazine));
    wsm.WeaponModel.push_back(Ref<Object>(model));
    wsm.weaponStats.push_back(Ref<Object>(stats));
    if (i != 0) {
      model.setActive(false);
      stats.setActive(false);
    }
  }
  auto& play = ui::pin(ui::button(gunPanel, "playButton", {1000, 610, 240, 80}, T("weapons.play"), wsm,
                                  &WeaponSelectionManager::PlayButton, ui::kGood),
                       anchors::kBottomRight);
  auto& buy = ui::pin(ui::button(gunPanel, "buyButton", {1000, 610, 240, 80}, T("weapons.buy"), wsm,
                                 &WeaponSelectionManager::BuyButton),
                      anchors::kBottomRight);
  // Buy and Play occupy the same rectangle, so one has to be hidden whenever the other shows; the
  // panel starts with Play.
  buy.object().setActive(false);
  wsm.playButton = Ref<Button>(play);
  wsm.buyButton = Ref<Button>(buy);
  ui::pin(ui::button(gunPanel, "backButton", {40, 610, 240, 80}, T("weapons.back"), wsm,
                     &WeaponSelectionManager::backButton, ui::kSolidLight),
          anchors::kBottomLeft);
  // Short of coins: the dialog offers the video that pays them, here and now.
  Object& noCoin = ui::pin(ui::dialog(gunPanel, "noCoinPanel", {390, 190, 500, 340}), anchors::kCentre);
  ui::text(noCoin, "Title", {20, 20, 460, 50}, T("no_coins.title"), 36, ui::kBad);
  ui::text(noCoin, "Body", {20, 76, 460, 80}, T("no_coins.body"), 26);
  auto& video = noCoin.add<WatchVideo>();
  video.grenadesMessage = T("video.got_grenades");
  video.coinsMessage = T("video.got_coins");
  // The video writes to the same coin counter as the weapon panel, so a reward shows there without
  // a second text to keep in step.
  video.CoinsText = wsm.coinsText;
  ui::button(
      noCoin, "watchvideo", {40, 176, 420, 60}, T("shop.coin_video"), video,
      [](WatchVideo& v) {
        // The popup reference is still empty when this handler is made; buildVideoPopups fills it
        // a few lines below, well before a press can come.
        if (v.WatchVideoPopup) v.WatchVideoPopup->object().setActive(true);
        // False asks for the coin reward; true would be the grenade one, as in the menu's shop.
        v.watchvideo(false);
      },
      ui::kGood);
  ui::button(noCoin, "closeDialogueButton", {150, 256, 200, 60}, T("no_coins.close"), wsm,
             &WeaponSelectionManager::closeDialogueButton, ui::kSolidLight);
  // The popups are given the dialog's full 500 by 340, so each one covers it, buttons included.
  buildVideoPopups(noCoin, video, {0, 0, 500, 340}, content);
  noCoin.setActive(false);
  gunPanel.setActive(false);
  wsm.noCoinPanel = Ref<Object>(noCoin);
  wsm.gunSelectionPanel = Ref<Object>(gunPanel);
  // Here the name means the whole level canvas with tabs, objective and buttons, whereas the
  // member of the same name in LevelSelection holds just the shooting list.
  wsm.levelselectionPanel = Ref<Object>(canvas);
  // Both controllers refer to the same weapon panel: Next opens it from one side, and the manager
  // works on it from the other.
  sel.gunSelectionPanel = Ref<Object>(gunPanel);
  scene.createObject("MusicOn").add<MusicOn>();
}

}  // namespace sp
