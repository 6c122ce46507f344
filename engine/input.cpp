/*
 * Pairs key codes with their names in a single table, built on first use and kept for the rest of
 * the run. The list of codes is derived from that table and name lookups search it, so a key added
 * there appears in both.
 */
#include "engine/input.h"

#include <string>

namespace sp {

namespace {
// The name views a string literal, so the views keyName returns never dangle.
struct Named {
  KeyCode key;
  std::string_view name;
};
// Entries must stay in ascending code order, because allKeyCodes copies them as they come and
// promises that order.
const std::vector<Named>& table() {
  static const std::vector<Named> t = [] {
    std::vector<Named> v;
    v.push_back({KeyCode::Backspace, "Backspace"});
    v.push_back({KeyCode::Tab, "Tab"});
    v.push_back({KeyCode::Return, "Return"});
    v.push_back({KeyCode::Escape, "Escape"});
    v.push_back({KeyCode::Space, "Space"});
    static const char* const kAlpha[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                         "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    // Relies on the digit codes being consecutive: i = 3 gives 51, which is Alpha3.
    for (int i = 0; i < 10; ++i) v.push_back({static_cast<KeyCode>(48 + i), kAlpha[i]});
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // Letters run on from 97 in the same way, so i = 2 gives 99, the code of C.
    for (int i = 0; i < 26; ++i) v.push_back({static_cast<KeyCode>(97 + i), kLetters[i]});
    v.push_back({KeyCode::Delete, "Delete"});
    v.push_back({KeyCode::UpArrow, "UpArrow"});
    v.push_back({KeyCode::DownArrow, "DownArrow"});
    v.push_back({KeyCode::RightArrow, "RightArrow"});
    v.push_back({KeyCode::LeftArrow, "LeftArrow"});
    static const char* const kF[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) v.push_back({static_cast<KeyCode>(282 + i), kF[i]});
    v.push_back({KeyCode::RightShift, "RightShift"});
    v.push_back({KeyCode::LeftShift, "LeftShift"});
    v.push_back({KeyCode::RightControl, "RightControl"});
    v.push_back({KeyCode::LeftControl, "LeftControl"});
    v.push_back({KeyCode::RightAlt, "RightAlt"});
    v.push_back({KeyCode::LeftAlt, "LeftAlt"});
    v.push_back({KeyCode::Mouse0, "Mouse0"});
    v.push_back({KeyCode::Mouse1, "Mouse1"});
    v.push_back({KeyCode::Mouse2, "Mouse2"});
    return v;
  }();
  return t;
}
}  // namespace

const std::vector<KeyCode>& allKeyCodes() {
  static const std::vector<KeyCode> keys = [] {
    std::vector<KeyCode> k;
    for (const auto& n : table()) k.push_back(n.key);
    return k;
  }();
  return keys;
}

// A linear search; None, Count and values that fall in the gaps between key groups have no entry
// and come back as "None".
std::string_view keyName(KeyCode key) {
  for (const auto& n : table())
    if (n.key == key) return n.name;
  return "None";
}

}  // namespace sp
