// The main menu's notice about the saved game: what the store raised is said once, in
// the texts of the scene, when the menu shows.
#include "frontend/store_notice.h"

#include <gtest/gtest.h>

#include <utility>

#include "scene_kit.h"

namespace sp {
namespace {

using test::active;
using test::kStep;
using test::widget;

// A store in memory that has these notices to give, as a troubled file store would.
class TroubledStore final : public Prefs {
 public:
  // Feeds a chosen list of store notices into an engine and checks what the menu's notice panel
  // says about them. The store double keeps its values in memory and hands its notices out once.
  // The menu helper builds an engine on that store and loads a scene whose menu object is
  // inactive, and revealing that object lets the notice component start, read the store and fill
  // the panel. The store lives as long as the engine, so a second visit finds the notices already
  // taken.
  explicit TroubledStore(std::vector<PrefsNotice> notices) : notices_(std::move(notices)) {}
  std::int32_t getInt(std::string_view key) const override { return memory_->getInt(key); }
  float getFloat(std::string_view key) const override { return memory_->getFloat(key); }
  void setInt(std::string_view key, std::int32_t value) override { memory_->setInt(key, value); }
  void setFloat(std::string_view key, float value) override { memory_->setFloat(key, value); }
  bool hasKey(std::string_view key) const override { return memory_->hasKey(key); }
  std::vector<Entry> entries() const override { return memory_->entries(); }
  // The exchange returns the list and leaves an empty one behind, so a second call yields nothing.
  std::vector<PrefsNotice> takeNotices() override { return std::exchange(notices_, {}); }

 private:
  std::unique_ptr<Prefs> memory_ = Prefs::inMemory();
  std::vector<PrefsNotice> notices_;
};

struct NoticeScene {
  Ref<Object> menuObject, panel;
  Ref<StoreNotice> notice;
  Ref<Text> text;

  void build(Scene& s) {
    Object& m = s.createObject("MainMenuManager");
    notice = m.add<StoreNotice>();
    m.setActive(false);  // until the start-up overlay reveals the menu
    menuObject = m;
    Object& p = test::panel(s, "noticePanel", false);
    panel = p;
    text = widget<Text>(p, "noticeText");
    notice->noticePanel = panel;
    notice->noticeText = text;
    notice->damagedText = "damaged";
    notice->newerText = "newer";
    notice->cannotSaveText = "cannot save";
  }
};

struct Menu {
  // The store has to be in the options when the engine is constructed, hence the lambda in the
  // initializer. The build callback keeps this object's address, so a Menu must stay where it was
  // made.
  explicit Menu(std::vector<PrefsNotice> notices)
      : engine([&] {
          EngineOptions o;
          o.prefs = std::make_unique<TroubledStore>(std::move(notices));
          return o;
        }()) {
    engine.scenes().setBuildList({{"MainMenu", [this](Scene& s) { scene.build(s); }}});
    test::enter(engine, "MainMenu");
  }
  // Does the overlay's part without its six-second wait: activates the menu object and runs the
  // frame in which the notice starts.
  void reveal() {
    scene.menuObject->setActive(true);
    engine.frame(kStep);
  }
  Engine engine;
  NoticeScene scene;
};

TEST(StoreNotice, SaysWhatTheStoreRaisedOnceTheMenuShows) {
  struct Case {
    std::vector<PrefsNotice> notices;
    const char* said;  // nullptr: no notice
  };
  // The last row raises two notices and expects both texts in the order raised, parted by an empty
  // line.
  const Case cases[] = {
      {{}, nullptr},
      {{PrefsNotice::Damaged}, "damaged"},
      {{PrefsNotice::Newer}, "newer"},
      {{PrefsNotice::CannotSave}, "cannot save"},
      {{PrefsNotice::Damaged, PrefsNotice::CannotSave}, "damaged\n\ncannot save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said ? c.said : "none");
    Menu menu(c.notices);
    // Ten frames with the menu still inactive: the notice must not use up its one showing before
    // anyone can see it.
    menu.engine.run(1.0, kStep);
    EXPECT_FALSE(active(menu.scene.panel)) << "shown behind the start-up overlay";
    menu.reveal();
    EXPECT_EQ(active(menu.scene.panel), c.said != nullptr);
    if (c.said) {
      EXPECT_EQ(menu.scene.text->text, c.said);
    }
  }
}

TEST(StoreNotice, ClosesWithItsButtonAndIsNotRepeatedOnTheNextVisit) {
  Menu menu({PrefsNotice::Damaged});
  menu.reveal();
  ASSERT_TRUE(active(menu.scene.panel));
  // Called directly, since the test scene has no button for it.
  menu.scene.notice->closeNotice();
  EXPECT_FALSE(active(menu.scene.panel));

  // The same engine loads the scene again, so the panel is new and hidden but the store is the one
  // already emptied.
  test::enter(menu.engine, "MainMenu");
  menu.reveal();
  EXPECT_FALSE(active(menu.scene.panel));
}

}  // namespace
}  // namespace sp
