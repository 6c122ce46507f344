/*
 * Drives the level choice for three modes, each with its own button list and saved progress. start
 * reads the progress first, because unlocking, SelectMode and the level handlers all work from
 * those fields. The outcome is left in the store as SelectedMode and SelectedLevel, while the
 * objective line is typed out by a sequence that startTyping stops and replaces, so two lines
 * never mix in the same text.
 */
#include "frontend/level_selection.h"

#include <algorithm>
#include <string>

#include "core/numbering.h"
#include "core/saved_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs/prefs.h"

namespace sp {

namespace {

bool inRange(std::int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

Button* buttonOf(const Ref<Object>& levelButton) {
  return levelButton ? levelButton->get<Button>() : nullptr;
}

HighlightAnimation* highlightOf(const Ref<Object>& levelButton) {
  return levelButton ? levelButton->get<HighlightAnimation>() : nullptr;
}

// One UTF-8 character from `at`: a lead byte and its continuation bytes.
std::size_t characterLength(const std::string& s, std::size_t at) {
  // Starts at one, so even a stray continuation byte moves the typing loop forward.
  std::size_t n = 1;
  while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

void LevelSelection::show(const Ref<Object>& panel, bool visible) {
  if (panel) panel->setActive(visible);
}

void LevelSelection::start() {
  time().setTimeScale(1.0f);
  Prefs& store = prefs();
  store.setInt(keys::SelectedMode, 1);
  savedLevel = readProgress(store, log(), "LevelSelection", keys::SavedLevel);
  zombiesSavedLevel = readProgress(store, log(), "LevelSelection", keys::ZombiesSavedLevel);
  BombDiffSavedLevel = readProgress(store, log(), "LevelSelection", keys::BombSavedLevel);
  // Together with the mode stored above, this gives the store a matching mode and level before the
  // player presses anything.
  store.setInt(keys::SelectedLevel, savedLevel);

  highlight(levelSelectionButtons, savedLevel, "levelSelectionButtons");
  showReached(levelSelectionButtons, savedLevel, "levelSelectionButtons");
  if (store.getInt(keys::ZombieModeState) == 1) {
    showReached(zombiesModeButtons, zombiesSavedLevel, "zombiesModeButtons");
  } else {
    for (const auto& b : zombiesModeButtons)
      if (Button* button = buttonOf(b)) button->interactable = false;
  }
  showReached(BombDiffButtons, BombDiffSavedLevel, "BombDiffButtons");
}

// Only switches a highlight on; levelChosen is what switches the others in the list off. An index
// outside the list is logged and changes nothing.
void LevelSelection::highlight(std::vector<Ref<Object>>& buttons, std::int32_t index, const char* arrayName) {
  if (!inRange(index, buttons.size())) {
    log().error("LevelSelection: no highlight for level " + std::to_string(index) + ": " + arrayName + " holds " +
                std::to_string(buttons.size()) + " buttons");
    return;
  }
  HighlightAnimation* h = highlightOf(buttons[static_cast<std::size_t>(index)]);
  if (!h) return;
  h->setEnabled(true);
  animator = h;
}

// The reached value is an index, not a count: 2 opens the first three buttons. A negative value
// opens none.
void LevelSelection::showReached(std::vector<Ref<Object>>& buttons, std::int32_t reached, const char* arrayName) {
  if (reached < 0) return;
  // A saved level beyond the arrays comes from a damaged store: show what exists.
  const std::size_t wanted = static_cast<std::size_t>(reached) + 1;
  // The shortest of the three limits wins: with a saved level of 9, six buttons and eight
  // pictures, wanted is 10 and count is 6, so the error is logged and six tiles are opened.
  const std::size_t count = std::min({wanted, buttons.size(), levelUnlocked.size()});
  if (count < wanted)
    log().error("LevelSelection: saved level " + std::to_string(reached) + " is beyond " + arrayName + " (" +
                std::to_string(buttons.size()) + ") or levelUnlocked (" + std::to_string(levelUnlocked.size()) +
                "); only the first " + std::to_string(count) + " levels are shown as reached");
  for (std::size_t i = 0; i < count; ++i) {
    // An empty slot is skipped but keeps its index, so the later buttons still match their
    // pictures.
    if (!buttons[i]) continue;
    if (auto* image = buttons[i]->get<Image>()) {
      image->picture = levelUnlocked[i];
      image->color = kWhite;  // the picture as drawn, not the locked tile's tint
    }
    if (Object* lock = buttons[i]->find("Lock")) lock->setActive(false);
  }
}

// Stops the running text before switching panels, so a line from the previous mode cannot go on
// typing. A number outside 1 to 3 clears the text and resets the background but leaves the panels
// and the store alone.
void LevelSelection::SelectMode(std::int32_t n) {
  stopTyping();
  if (objectiveText) objectiveText->text.clear();
  // The shooting picture is the default; the zombie and bomb cases replace it below.
  if (LevelBackgroundImage) LevelBackgroundImage->picture = shootingBackgroundImage;
  Prefs& store = prefs();
  switch (n) {
    case 1:
      startTyping(lines.shootingObjective, false);
      store.setInt(keys::SelectedLevel, savedLevel);
      show(BombDiffLevelSelection, false);
      show(ZombiesLevelSelection, false);
      show(levelselectionPanel, true);
      store.setInt(keys::SelectedMode, 1);
      break;
    case 2:
      if (LevelBackgroundImage) LevelBackgroundImage->picture = zombiesBackgroundImage;
      store.setInt(keys::SelectedLevel, zombiesSavedLevel);
      if (store.getInt(keys::ZombieModeState) != 0) {
        startTyping(lines.zombiesObjective, false);
        show(ZombiesLevelSelection, true);
        show(BombDiffLevelSelection, false);
        show(levelselectionPanel, false);
        store.setInt(keys::SelectedMode, 2);
        highlight(zombiesModeButtons, zombiesSavedLevel, "zombiesModeButtons");
      } else {
        // A locked mode can still be looked at: its panel opens with every button off and the
        // typed line in the warning colour.
        if (nextButton) nextButton->interactable = false;
        startTyping(lines.zombiesLocked, true);
        for (const auto& b : zombiesModeButtons)
          if (Button* button = buttonOf(b)) button->interactable = false;
        show(ZombiesLevelSelection, true);
        show(BombDiffLevelSelection, false);
        show(levelselectionPanel, false);
      }
      break;
    case 3:
      startTyping(lines.bombObjective, false);
      if (LevelBackgroundImage) LevelBackgroundImage->picture = bombBackgroundImage;
      show(ZombiesLevelSelection, false);
      show(levelselectionPanel, false);
      show(BombDiffLevelSelection, true);
      store.setInt(keys::SelectedMode, 3);
      store.setInt(keys::SelectedLevel, BombDiffSavedLevel);
      break;
    default: break;
  }
}

void LevelSelection::ShootingLevelSelection(std::int32_t n) {
  levelChosen(n, savedLevel, levelSelectionButtons, "levelSelectionButtons");
}

void LevelSelection::ZombiesLevelSelectionButton(std::int32_t n) {
  levelChosen(n, zombiesSavedLevel, zombiesModeButtons, "zombiesModeButtons");
}

void LevelSelection::BombLevelSelection(std::int32_t n) {
  levelChosen(n, BombDiffSavedLevel, BombDiffButtons, "BombDiffButtons");
}

// Shared by the three level handlers, which differ only in the progress and button list they pass.
// A level up to the reached one is stored and its objective typed; a later one only becomes
// selectedLevel and turns the next button off. With 3 reached, levels 0 to 3 can be played and 4
// cannot.
void LevelSelection::levelChosen(std::int32_t n, std::int32_t reached, std::vector<Ref<Object>>& buttons,
                                 const char* arrayName) {
  const bool isReached = n <= reached;
  // The objective is required only for a reached level, since only that branch reads it. Both
  // ranges are checked before anything changes, so a refused level leaves the previous choice
  // intact.
  if (!inRange(n, buttons.size()) || (isReached && !inRange(n, objectives.size()))) {
    log().error("LevelSelection: level " + std::to_string(n) + " refused: " + arrayName + " holds " +
                std::to_string(buttons.size()) + " buttons and objectives " + std::to_string(objectives.size()) +
                " entries");
    return;
  }
  selectedLevel = n;
  const auto index = static_cast<std::size_t>(n);
  if (!isReached) {
    if (nextButton) nextButton->interactable = false;
  } else {
    if (HighlightAnimation* h = highlightOf(buttons[index])) {
      h->setEnabled(true);
      animator = h;
    }
    startTyping(objectives[index], false);
    if (nextButton) nextButton->interactable = true;
    prefs().setInt(keys::SelectedLevel, n);
  }
  // Runs for unreached levels too, so the highlight of the earlier choice goes out either way.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (i != index)
      if (HighlightAnimation* h = highlightOf(buttons[i])) h->setEnabled(false);
}

void LevelSelection::NextButton() {
  show(gunSelectionPanel, true);
}

void LevelSelection::mainMenuButton() {
  engine().scenes().load("MainMenu");
}

void LevelSelection::valueCh(Vec2 /*newValue*/) {}

// Clearing the handle after stopping means no later call refers to a sequence that has ended.
void LevelSelection::stopTyping() {
  stopSequence(typing_);
  typing_ = {};
}

void LevelSelection::startTyping(std::string statement, bool isWarning) {
  stopTyping();
  typing_ = startSequence(AnimateText(std::move(statement), isWarning), "AnimateText");
}

// The text is taken by value so that the coroutine owns it across its waits; a reference could
// outlive the caller's string.
Sequence LevelSelection::AnimateText(std::string Statement, bool isWarning) {
  if (objectiveText) {
    objectiveText->text.clear();
    // Set on every start, because the warning colour would otherwise stay on the next ordinary
    // line.
    objectiveText->color = isWarning ? kWarningColor : kWhite;
  }
  // By character, not by byte, so the field never holds half a character.
  for (std::size_t at = 0; at < Statement.size();) {
    const std::size_t length = characterLength(Statement, at);
    // The references are tested again for each character, since the objects may be gone after a
    // wait.
    if (objectiveText) objectiveText->text.append(Statement, at, length);
    at += length;
    if (audioSource) audioSource->playOneShot(characterSound);
    co_await wait(kSecondsPerCharacter);
  }
}

}  // namespace sp
