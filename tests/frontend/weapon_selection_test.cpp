// The weapon panel (selection, the buy rule, play) and the shop's tabbed panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_state.h"
#include "frontend/shop_manager.h"
#include "frontend/weapon_selection_manager.h"
#include "scene_kit.h"
#include "tests/support/param_name.h"

namespace sp {
namespace {

using test::active;
using test::kStep;
using test::widget;

// Plays through the weapon panel and the shop by pressing their buttons, then checks the stored
// preferences, the labels and which objects are visible. WeaponScene and ShopScene build the
// scenes from code and keep references to the parts the tests press or read. Building happens when
// the engine loads the scene, so weapon counts, coins and ownership are set before enter(), and
// the references are usable only after it. Derived fixtures add parameters for buying, for bad
// indices and for play with ads.
const std::vector<std::string> kKeys{"pistol", "rifle", "shotgun", "smg", "lmg", "sniper", "minigun"};
// Runs parallel to kKeys. The seventh pair is used only by the case that builds seven weapons; its
// low price of 100 makes sure that coins are not what stops the purchase.
const std::vector<std::int32_t> kPrices{0, 500, 1000, 1500, 2000, 2500, 100};

// A weapon panel with the manager's parallel lists filled in step, one entry per weapon in each.
// The references stay empty until build() runs.
struct WeaponScene {
  // Read by build(), so a change after the scene is loaded has no effect. It may not exceed 7, the
  // length of kKeys and kPrices.
  int weapons = 6;
  Ref<WeaponSelectionManager> manager;
  std::vector<Ref<Button>> weaponButtons;
  Ref<Button> play, buy, closeDialog, back;
  Ref<Object> noCoin, gunPanel, levelPanel;
  Ref<Text> coins;

  void build(Scene& s) {
    Object& o = s.createObject("WeaponSelectionManager");
    WeaponSelectionManager& m = o.add<WeaponSelectionManager>();
    manager = m;
    // Makes a button and ties its click to the manager, which the listener hands to op; a test's
    // press() therefore goes through the same call as a player's.
    auto bind = [&](Object& parent, const std::string& name, auto op) {
      Button& b = widget<Button>(parent, name);
      b.onClick.addListener(m, op);
      return Ref<Button>(b);
    };
    levelPanel = test::panel(s, "levelselectionPanel", false);
    Object& panel = test::panel(s, "gunSelectionPanel", true);
    gunPanel = panel;
    Object& dialog = test::panel(s, "noCoinPanel", false);
    noCoin = dialog;
    closeDialog = bind(dialog, "closeDialogueButton", [](auto& w) { w.closeDialogueButton(); });

    // Has to match the name in the fixture's build list, or the play button would have no scene to
    // go to.
    m.loadingScene = "Loading";
    for (int i = 0; i < weapons; ++i) {
      const auto index = static_cast<std::size_t>(i);
      m.weaponLockState.push_back(kKeys[index]);
      m.Prices.push_back(kPrices[index]);
      m.priceText.emplace_back(widget<Text>(panel, "priceText" + std::to_string(i)));
      Object& model = panel.createChild("WeaponModel" + std::to_string(i));
      Object& stats = panel.createChild("weaponStats" + std::to_string(i));
      model.setActive(i == 0);  // the scene opens on weapon 0
      stats.setActive(i == 0);
      m.WeaponModel.emplace_back(model);
      m.weaponStats.emplace_back(stats);
      // Captures i by value, since the click comes long after the loop has ended.
      weaponButtons.push_back(bind(panel, "gunSelection" + std::to_string(i), [i](auto& w) { w.gunSelection(i); }));
      Object& lock = weaponButtons.back()->object().createChild("lockMark");
      Object& mark = weaponButtons.back()->object().createChild("selectedMark");
      m.lockMark.emplace_back(lock);
      m.selectedMark.emplace_back(mark);
    }
    play = bind(panel, "PlayButton", [](auto& w) { w.PlayButton(); });
    buy = bind(panel, "BuyButton", [](auto& w) { w.BuyButton(); });
    // Hidden at first because the scene opens on weapon 0, which is owned. Tests that press it for
    // that weapon have to show it themselves.
    buy->object().setActive(false);
    back = bind(panel, "backButton", [](auto& w) { w.backButton(); });
    coins = widget<Text>(panel, "coinsText");
    m.playButton = play;
    m.buyButton = buy;
    m.noCoinPanel = noCoin;
    m.gunSelectionPanel = gunPanel;
    m.levelselectionPanel = levelPanel;
    m.coinsText = coins;
  }
};

class WeaponSelectionTest : public ::testing::Test {
 protected:
  WeaponSelectionTest() {
    // Only registers the builders. Nothing is built until enter(), which leaves a test room to set
    // preferences or scene.weapons first.
    engine.scenes().setBuildList({{"LevelSelection", [this](Scene& s) { scene.build(s); }},
                                  {"Loading", [](Scene& s) { s.createObject("Loader"); }}});
  }
  void enter() { test::enter(engine, "LevelSelection"); }
  // Valid only after enter(), when build() has set the reference.
  WeaponSelectionManager& wm() { return *scene.manager.get(); }
  std::string label(int i) { return wm().priceText[static_cast<std::size_t>(i)]->text; }
  bool modelShown(int i) { return active(wm().WeaponModel[static_cast<std::size_t>(i)]); }
  bool statsShown(int i) { return active(wm().weaponStats[static_cast<std::size_t>(i)]); }
  int stored(std::string_view key) { return engine.prefs().getInt(key); }

  Engine engine;
  // Declared after the engine, so these references are destroyed before the engine they point
  // into.
  WeaponScene scene;
};

TEST_F(WeaponSelectionTest, FirstRunOwnsWeaponZeroAndPricesTheRest) {
  // Arrives with time stopped, as a paused game might leave it; entering the scene has to set the
  // scale back to 1.
  engine.time().setTimeScale(0.0f);
  enter();
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_EQ(stored("pistol"), 1);
  EXPECT_EQ(stored(keys::SelectedWeapon), 0);
  // The value 0 alone does not prove that anything was written, so the key itself is asked for
  // too.
  EXPECT_TRUE(engine.prefs().hasKey(keys::SelectedWeapon));
  EXPECT_EQ(scene.coins->text, "0");
  EXPECT_EQ(label(0), "Equip");
  for (int i = 1; i < 6; ++i) EXPECT_EQ(label(i), std::to_string(kPrices[static_cast<std::size_t>(i)]));

  ASSERT_TRUE(scene.weaponButtons[3]->press());
  // Selecting stores the index even though weapon 3 is not owned; ownership decides only whether
  // Buy or Play is shown.
  EXPECT_EQ(stored(keys::SelectedWeapon), 3);
  EXPECT_TRUE(active(scene.buy));
  EXPECT_FALSE(active(scene.play));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(modelShown(i), i == 3);
    EXPECT_EQ(statsShown(i), i == 3);
  }
  ASSERT_TRUE(scene.weaponButtons[0]->press());
  EXPECT_FALSE(active(scene.buy));
  EXPECT_TRUE(active(scene.play));
  EXPECT_TRUE(modelShown(0));
}

TEST_F(WeaponSelectionTest, EveryEntryOwnsWeaponZeroAndSelectsIt) {
  // Both values contradict what entry guarantees: weapon 0 not owned and weapon 4 selected.
  // Entering overwrites them, while the coins and the sniper's ownership stay.
  engine.prefs().setInt("pistol", 0);
  engine.prefs().setInt(keys::SelectedWeapon, 4);
  engine.prefs().setInt(keys::PlayerCoins, 1234);
  engine.prefs().setInt(keys::Sniper, 1);  // as the daily reward leaves it
  enter();
  EXPECT_EQ(stored("pistol"), 1);
  EXPECT_EQ(stored(keys::SelectedWeapon), 0);
  EXPECT_EQ(scene.coins->text, "1234");
  EXPECT_EQ(label(5), "Equip");
  EXPECT_EQ(label(4), "2000");
  // Weapon 5 was never bought here; the stored flag alone makes it playable.
  ASSERT_TRUE(scene.weaponButtons[5]->press());
  EXPECT_TRUE(active(scene.play));
  EXPECT_FALSE(active(scene.buy));
}

// How the buttons read: per weapon 'O' owned or 'L' locked (a lock shown, the price
// coloured as a price), '*' after the one framed as selected.
std::string marks(const WeaponSelectionManager& m) {
  std::string out;
  // Runs over weaponLockState, so the mark and label lists must be at least as long.
  for (std::size_t i = 0; i < m.weaponLockState.size(); ++i) {
    const bool locked = active(m.lockMark[i]);
    // Three signs of ownership have to agree for each weapon: the lock, the label's colour and
    // isOwned(). The string then needs to record only one of them.
    EXPECT_EQ(m.priceText[i]->color == m.ownedColor, !locked) << "weapon " << i;
    EXPECT_EQ(m.isOwned(i), !locked) << "weapon " << i;
    out += locked ? 'L' : 'O';
    if (active(m.selectedMark[i])) out += '*';
  }
  return out;
}

TEST_F(WeaponSelectionTest, OwnedLockedAndSelectedReadApart) {
  engine.prefs().setInt(keys::Sniper, 1);
  // Exactly the price of weapon 3. Buying it leaves 0 coins, which is why weapon 4 at 2000 is
  // refused further down.
  engine.prefs().setInt(keys::PlayerCoins, 1500);
  enter();
  EXPECT_EQ(marks(wm()), "O*LLLLO");
  EXPECT_EQ(label(5), "Equip");  // owned still reads "Equip", in its own colour
  ASSERT_TRUE(scene.weaponButtons[3]->press());
  // The frame follows the selection to a locked weapon, and weapon 0 loses it while staying owned.
  EXPECT_EQ(marks(wm()), "OLLL*LO");
  ASSERT_TRUE(scene.buy->press());
  EXPECT_EQ(marks(wm()), "OLLO*LO");
  EXPECT_EQ(label(3), "Equip");
  ASSERT_TRUE(scene.weaponButtons[4]->press());
  ASSERT_TRUE(scene.buy->press());  // too few coins: nothing changes but the dialog
  EXPECT_EQ(marks(wm()), "OLLOL*O");
  // An index beyond the list counts as not owned and must not read past its end.
  EXPECT_FALSE(wm().isOwned(99));
}

// One purchase attempt: how many weapons the scene has, which one is selected, the coins at hand
// and whether the sale goes through.
struct BuyCase {
  const char* name;
  int weapons;
  int select;
  std::int32_t coins;
  bool bought;
};

// The base fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BuyTest : public WeaponSelectionTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyTest, BuysOnlyWeaponsOneToFiveWithEnoughCoins) {
  const BuyCase& c = GetParam();
  // Has to come before enter(), which builds the scene with this count.
  scene.weapons = c.weapons;
  engine.prefs().setInt(keys::PlayerCoins, c.coins);
  enter();
  const std::string& key = kKeys[static_cast<std::size_t>(c.select)];
  // Kept so that a refused purchase can be shown to leave the label alone, be it a price or
  // "Equip".
  const std::string labelBefore = label(c.select);
  ASSERT_TRUE(scene.weaponButtons[static_cast<std::size_t>(c.select)]->press());
  if (c.select == 0) scene.buy->object().setActive(true);  // only reachable by a script
  ASSERT_TRUE(scene.buy->press());
  const std::int32_t price = kPrices[static_cast<std::size_t>(c.select)];
  // A sale has to change coins, ownership flag, label and buttons together; a refusal must leave
  // all of them as they were and open the dialog.
  if (c.bought) {
    EXPECT_EQ(stored(keys::PlayerCoins), c.coins - price);
    EXPECT_EQ(scene.coins->text, std::to_string(c.coins - price));
    EXPECT_EQ(stored(key), 1);
    EXPECT_EQ(label(c.select), "Equip");
    EXPECT_TRUE(active(scene.play));
    EXPECT_FALSE(active(scene.buy));
    EXPECT_FALSE(active(scene.noCoin));
    // Away and back: still owned.
    ASSERT_TRUE(scene.weaponButtons[c.select == 1 ? 2u : 1u]->press());
    ASSERT_TRUE(scene.weaponButtons[static_cast<std::size_t>(c.select)]->press());
    EXPECT_EQ(label(c.select), "Equip");
    EXPECT_TRUE(active(scene.play));
  } else {
    EXPECT_TRUE(active(scene.noCoin));
    EXPECT_EQ(stored(keys::PlayerCoins), c.coins);
    EXPECT_EQ(scene.coins->text, std::to_string(c.coins));
    // Weapon 0 is owned from entry on, so its flag reads 1 even though the purchase was refused.
    EXPECT_EQ(stored(key), c.select == 0 ? 1 : 0);
    EXPECT_EQ(label(c.select), labelBefore);
    EXPECT_TRUE(active(scene.buy));
    // Ten more frames: the dialog must not close by itself.
    engine.run(1.0, kStep);
    EXPECT_TRUE(active(scene.noCoin));  // until closed
    ASSERT_TRUE(scene.closeDialog->press());
    EXPECT_FALSE(active(scene.noCoin));
  }
}

// 1500 coins against a price of 1500 pass and leave 0, while 1499 fail. The last two rows have far
// more coins than needed, so only the index, 6 or 0, can be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, BuyTest,
                         ::testing::Values(BuyCase{"ExactlyEnough", 6, 3, 1500, true},
                                           BuyCase{"MoreThanEnough", 6, 5, 9999, true},
                                           BuyCase{"FirstBuyable", 6, 1, 500, true},
                                           BuyCase{"OneShort", 6, 3, 1499, false}, BuyCase{"NoCoins", 6, 1, 0, false},
                                           BuyCase{"IndexSix", 7, 6, 100000, false},
                                           BuyCase{"IndexZero", 6, 0, 100000, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WeaponSelectionTest, PlayRightAwayStartsWithWeaponZero) {
  enter();
  ASSERT_TRUE(scene.play->press());
  // The load asked for by the button switches in at the end of this frame.
  engine.frame(kStep);
  EXPECT_EQ(engine.activeScene().name(), "Loading");
  EXPECT_EQ(stored(keys::SelectedWeapon), 0);
}

TEST_F(WeaponSelectionTest, BackReturnsToTheLevels) {
  enter();
  ASSERT_TRUE(scene.back->press());
  EXPECT_FALSE(active(scene.gunPanel));
  EXPECT_TRUE(active(scene.levelPanel));
}

// An index the manager has to refuse, handed straight to gunSelection().
struct BadIndexCase {
  const char* name;
  int stored;  // SelectedWeapon as a damaged store or a stale button leaves it
};

class BadIndexTest : public WeaponSelectionTest, public ::testing::WithParamInterface<BadIndexCase> {};

TEST_P(BadIndexTest, SelectionOutsideTheArraysIsRefused) {
  enter();
  // Moves away from weapon 0 first. Had the refusal fallen back to the default, the checks for
  // weapon 2 below would catch it.
  ASSERT_TRUE(scene.weaponButtons[2]->press());
  // Empties the log so that the error found afterwards must come from the call under test.
  engine.log().clear();
  wm().gunSelection(GetParam().stored);
  EXPECT_TRUE(engine.log().contains("WeaponSelectionManager: weapon " + std::to_string(GetParam().stored) + " refused",
                                    LogLevel::Error));
  EXPECT_EQ(stored(keys::SelectedWeapon), 2);
  EXPECT_TRUE(modelShown(2));
  EXPECT_TRUE(active(scene.buy));
}

// With six weapons the valid indices are 0 to 5, so 6 is the first one past the end.
INSTANTIATE_TEST_SUITE_P(Indices, BadIndexTest,
                         ::testing::Values(BadIndexCase{"PastTheEnd", 6}, BadIndexCase{"Negative", -1},
                                           BadIndexCase{"Huge", 1 << 30}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WeaponSelectionTest, BuyingABuyableIndexTheArraysLackIsRefused) {
  scene.weapons = 4;  // a scene with fewer weapons than the buy rule covers
  engine.prefs().setInt(keys::PlayerCoins, 100000);
  enter();
  // Set after enter(), because entry puts the selection back to 0. Index 5 is within the buy
  // rule's range of 1 to 5 but beyond the four weapons of this scene.
  engine.prefs().setInt(keys::SelectedWeapon, 5);
  scene.buy->object().setActive(true);
  ASSERT_TRUE(scene.buy->press());
  EXPECT_TRUE(engine.log().contains("weapon 5 cannot be bought", LogLevel::Error));
  EXPECT_EQ(stored(keys::PlayerCoins), 100000);
  // The refusal must not leave an ownership flag behind for a weapon the scene does not have.
  EXPECT_FALSE(engine.prefs().hasKey("sniper"));
  engine.prefs().setInt(keys::SelectedWeapon, -7);  // not buyable at all: only the dialog
  ASSERT_TRUE(scene.buy->press());
  EXPECT_TRUE(active(scene.noCoin));
  EXPECT_EQ(stored(keys::PlayerCoins), 100000);
}

TEST_F(WeaponSelectionTest, ShortLockListIsClampedAtStart) {
  engine.scenes().setBuildList({{"LevelSelection", [this](Scene& s) {
                                   scene.build(s);
                                   // Cuts one of the parallel lists after they were filled evenly:
                                   // six labels and six prices, but only three keys.
                                   scene.manager->weaponLockState.resize(3);
                                 }}});
  enter();
  // The last label within the shortest list. Those after it, such as label 4, keep their empty
  // text.
  EXPECT_EQ(label(2), "1000");
  EXPECT_EQ(label(4), "");
  // Counted and not just searched for, so that the mismatch is reported once and not for each
  // label left out.
  EXPECT_EQ(engine.log().count("WeaponSelectionManager: priceText holds 6 labels but weaponLockState 3 and Prices 6 "
                               "entries; only the first 3 are filled"),
            1u);
}

struct ReachCase {
  const char* name;
  Reachability reach;
  bool interstitial;
};

// Adds a running ads platform to the weapon scene. The ad manager is created in the scene that is
// active first and lives on through the load done by enter().
class PlayWithAdsTest : public WeaponSelectionTest, public ::testing::WithParamInterface<ReachCase> {
 protected:
  PlayWithAdsTest() {
    // Comes before the ads start, so that they start up with the network state of the case.
    engine.app().setReachability(GetParam().reach);
    test::startAds(engine, ads);
  }
  // Built before the constructor's body uses it and, as a member of the derived class, destroyed
  // before the engine it refers to.
  sdk::AdsPlatform ads{engine};
};

TEST_P(PlayWithAdsTest, InterstitialWhenItCanAndTheLoaderInAnyCase) {
  enter();
  ASSERT_TRUE(scene.weaponButtons[0]->press());
  ASSERT_TRUE(scene.play->press());
  EXPECT_EQ(ads.banners().openInterstitial().has_value(), GetParam().interstitial);
  if (GetParam().interstitial) {
    // Five seconds of frames under the open ad must not move the game on; the loader appears only
    // with the frame after the ad is closed. Offline no ad opens, and that same frame is enough.
    engine.run(5.0, kStep);
    EXPECT_EQ(engine.activeScene().name(), "LevelSelection") << "the game waits under the ad";
    ASSERT_TRUE(ads.banners().closeInterstitial());
  }
  engine.frame(kStep);
  EXPECT_EQ(engine.activeScene().name(), "Loading");
}

INSTANTIATE_TEST_SUITE_P(Reach, PlayWithAdsTest,
                         ::testing::Values(ReachCase{"Online", Reachability::ViaLocalArea, true},
                                           ReachCase{"Offline", Reachability::NotReachable, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A shop with one panel and one tab button for each entry of the list given to build(), which also
// sets which panels start out visible.
struct ShopScene {
  Ref<ShopManager> shop;
  std::vector<Ref<Button>> tabs;
  Ref<Text> coins;
  void build(Scene& s, const std::vector<bool>& visible) {
    Object& o = s.createObject("ShopManager");
    shop = o.add<ShopManager>();
    coins = widget<Text>(o, "coinsText");
    shop->coinsText = coins;
    for (std::size_t i = 0; i < visible.size(); ++i) {
      shop->panel.emplace_back(test::panel(s, "panel" + std::to_string(i), visible[i]));
      Button& tab = widget<Button>(o, "MainButton" + std::to_string(i));
      // The index is captured by value, so each tab keeps its own number after the loop moves on.
      tab.onClick.addListener(*shop.get(), [i](ShopManager& m) { m.MainButton(static_cast<std::int32_t>(i)); });
      tabs.emplace_back(tab);
    }
  }
};

// Which panels are visible before the press, and the tab that is pressed. The length of the list
// sets the number of panels.
struct TabCase {
  std::vector<bool> visibleBefore;
  int tab;
};

class ShopTabTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(ShopTabTest, OnlyThePressedTabsPanelIsVisible) {
  Engine engine;
  engine.prefs().setInt(keys::PlayerCoins, 4200);
  ShopScene scene;
  engine.scenes().setBuildList({{"Shop", [&](Scene& s) { scene.build(s, GetParam().visibleBefore); }}});
  test::enter(engine, "Shop");
  EXPECT_EQ(scene.coins->text, "4200");
  ASSERT_TRUE(scene.tabs[static_cast<std::size_t>(GetParam().tab)]->press());
  for (std::size_t i = 0; i < scene.shop->panel.size(); ++i)
    EXPECT_EQ(active(scene.shop->panel[i]), static_cast<int>(i) == GetParam().tab) << "panel " << i;
}

// Covers pressing the tab already open, moving to another, several panels visible at once, none
// visible, and a fourth panel.
INSTANTIATE_TEST_SUITE_P(Tabs, ShopTabTest,
                         ::testing::Values(TabCase{{true, false, false}, 0}, TabCase{{true, false, false}, 2},
                                           TabCase{{true, true, true}, 1}, TabCase{{false, false, false}, 1},
                                           TabCase{{false, false, true, false}, 3}),
                         [](const auto& row) {
                           // Spells the visible panels as digits, so {true, false, false} becomes
                           // "100". Together with the tab number this keeps the names unique, as
                           // gtest requires: two rows share "100" and two share tab 1, but no two
                           // share both.
                           std::string shown;
                           for (const bool v : row.param.visibleBefore) shown += v ? '1' : '0';
                           return testing_support::rowName("Tab", row.param.tab, "Shown", shown);
                         });

TEST(ShopManager, TabOutsideThePanelsIsRefused) {
  Engine engine;
  ShopScene scene;
  // Panel 1 is the visible one, so a refused press that opened panel 0 or hid everything would be
  // noticed.
  engine.scenes().setBuildList({{"Shop", [&](Scene& s) { scene.build(s, {false, true}); }}});
  test::enter(engine, "Shop");
  // With two panels, 2 is the first index past the end and -1 the first below the start.
  for (int order : {2, -1}) {
    scene.shop->MainButton(order);
    EXPECT_TRUE(engine.log().contains("ShopManager: tab " + std::to_string(order) + " refused", LogLevel::Error));
  }
  EXPECT_FALSE(active(scene.shop->panel[0]));
  EXPECT_TRUE(active(scene.shop->panel[1]));
}

}  // namespace
}  // namespace sp
