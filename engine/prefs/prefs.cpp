// The in-memory store and the default location; the SQLite store is in prefs_file.cpp
// and keeps one of these as its read cache.
#include "engine/prefs/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>

namespace sp {
namespace {

// Lets the map be searched with a string_view without building a std::string.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

class MemoryPrefs final : public Prefs {
 public:
  // A key read as the other type yields 0: the game never stores one key under two
  // types, so a mismatch means this is not the key the reader is looking for.
  std::int32_t getInt(std::string_view key) const override {
    auto it = values_.find(key);
    return it != values_.end() && !it->second.isFloat ? it->second.i : 0;
  }
  float getFloat(std::string_view key) const override {
    auto it = values_.find(key);
    return it != values_.end() && it->second.isFloat ? it->second.f : 0.0f;
  }
  void setInt(std::string_view key, std::int32_t value) override { put(key, {false, value, 0.0f}); }
  void setFloat(std::string_view key, float value) override { put(key, {true, 0, value}); }
  bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

  std::vector<Entry> entries() const override {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back({key, v.isFloat, v.i, v.f});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
  }

 private:
  struct Value {
    bool isFloat;
    std::int32_t i;
    float f;
  };

  void put(std::string_view key, Value v) {
    // Look up first: most writes overwrite a key that is already there.
    if (auto it = values_.find(key); it != values_.end())
      it->second = v;
    else
      values_.emplace(std::string(key), v);
  }

  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
};

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

std::unique_ptr<Prefs> Prefs::inMemory() {
  return std::make_unique<MemoryPrefs>();
}

std::filesystem::path Prefs::defaultPath() {
  // Empty variables count as unset, as the XDG rules ask.
  if (auto store = envOrEmpty("SP_STORE"); !store.empty()) return store;
  if (auto xdg = envOrEmpty("XDG_DATA_HOME"); !xdg.empty())
    return std::filesystem::path(xdg) / "strikepoint" / "prefs.db";
  std::string home = envOrEmpty("HOME");
  if (home.empty()) {
    // Services and some launchers start us without HOME.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  if (home.empty()) return std::filesystem::path("strikepoint") / "prefs.db";
  return std::filesystem::path(home) / ".local" / "share" / "strikepoint" / "prefs.db";
}

}  // namespace sp
