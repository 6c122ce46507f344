/*
 * Reads answer from an in-memory store that the constructor fills once from the key-value storage;
 * sets change that store first and then try to write the entry through. The text form of a value
 * is made by encode and checked by decode, so loading and saving agree on one layout. A single
 * flag, writable_, decides whether the storage is touched after loading, and refused writes wait
 * in unsaved_ until a later one succeeds. MemoryStorage stands in for the browser with the same
 * read and write contract.
 */
#include "engine/prefs/prefs_web.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <map>

#include "engine/log.h"

namespace sp {
namespace {

constexpr const char* kPrefix = "strikepoint/";
constexpr const char* kFormatKey = "strikepoint:format";
constexpr int kFormat = 1;
constexpr int kSkippedLogged = 5;  // a hostile storage may hold thousands of bad entries

// Only the member picked by isFloat carries the value; the other is left at zero.
struct Value {
  bool isFloat;
  std::int32_t i;
  float f;
};

// The longest int, -2147483648, takes 11 characters and eight hex digits are the most a float
// needs, so 16 bytes always suffice. For example, 1.0f has the bits 3f800000 and becomes
// "f:3f800000".
std::string encode(const Value& v) {
  char buffer[16];
  if (!v.isFloat) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v.i);
    return "i:" + std::string(buffer, r.ptr);
  }
  auto r = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<std::uint32_t>(v.f), 16);
  return "f:" + std::string(buffer, r.ptr);
}

std::optional<Value> decode(const std::string& text) {
  // At least one character must follow the two-character tag, so "i:" alone is rejected.
  if (text.size() < 3 || text[1] != ':') return std::nullopt;
  const char* first = text.data() + 2;
  const char* last = text.data() + text.size();
  if (text[0] == 'i') {
    std::int32_t i = 0;
    auto [p, ec] = std::from_chars(first, last, i);
    // The number must reach the end of the text: "i:12x" stops at the x and is refused rather than
    // read as 12.
    if (ec != std::errc() || p != last) return std::nullopt;
    return Value{false, i, 0.0f};
  }
  // Ten characters are the tag plus eight hex digits, all that 32 bits can hold.
  if (text[0] == 'f' && text.size() <= 10) {
    std::uint32_t bits = 0;
    auto [p, ec] = std::from_chars(first, last, bits, 16);
    if (ec != std::errc() || p != last) return std::nullopt;
    return Value{true, 0, std::bit_cast<float>(bits)};
  }
  return std::nullopt;
}

// An entry's text as a log line can show it.
std::string shown(const std::string& text) {
  std::string out;
  // Bytes outside printable ASCII become question marks, so a stored line break cannot split the
  // log line.
  for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return "'" + out + (text.size() > 40 ? "...'" : "'");
}

class KeyValuePrefs final : public Prefs {
 public:
  KeyValuePrefs(std::shared_ptr<KeyValueStorage> storage, Log& log) : storage_(std::move(storage)), log_(&log) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (!storage_->readAll("strikepoint", entries)) {
      log_->error("prefs: the browser's storage cannot be read; the game runs on a store in memory");
      writable_ = false;
      notices_.raise(PrefsNotice::CannotSave);
      return;
    }
    int skipped = 0;
    const std::string prefix = kPrefix;
    for (const auto& [key, text] : entries) {
      // The format key has a colon where the entries have a slash, which is why readAll is asked
      // for the bare "strikepoint" and the slash is checked further down.
      if (key == kFormatKey) {
        int format = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), format);
        // A format that does not parse whole counts as newer too. With kFormat at 1, "1" keeps the
        // store writable, while "2" or "1a" stops writing; the entries still load, wherever this
        // one comes in the list.
        if (ec != std::errc() || p != text.data() + text.size() || format > kFormat) {
          log_->warning("prefs: the saved game is of a newer layout (" + shown(text) +
                        "); it is read as far as this game understands it and left unchanged");
          writable_ = false;
          notices_.raise(PrefsNotice::Newer);
        }
        continue;
      }
      if (key.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string name = key.substr(prefix.size());
      const auto v = decode(text);
      if (!v) {
        if (++skipped <= kSkippedLogged)
          log_->warning("prefs: skipped the saved entry " + shown(name) + " = " + shown(text) +
                        " (not an int or float this game wrote); left as it is");
        continue;
      }
      if (v->isFloat)
        cache_->setFloat(name, v->f);
      else
        cache_->setInt(name, v->i);
    }
    if (skipped > kSkippedLogged) log_->warning("prefs: skipped " + std::to_string(skipped) + " saved entries in all");
  }

  std::int32_t getInt(std::string_view key) const override { return cache_->getInt(key); }
  float getFloat(std::string_view key) const override { return cache_->getFloat(key); }
  bool hasKey(std::string_view key) const override { return cache_->hasKey(key); }
  std::vector<Entry> entries() const override { return cache_->entries(); }
  void setLog(Log& log) override { log_ = &log; }

  void setInt(std::string_view key, std::int32_t value) override {
    cache_->setInt(key, value);
    save(std::string(key), {false, value, 0.0f});
  }
  void setFloat(std::string_view key, float value) override {
    cache_->setFloat(key, value);
    save(std::string(key), {true, 0, value});
  }

  std::vector<PrefsNotice> takeNotices() override { return notices_.take(); }

 private:
  // The format entry goes in before the first value of this run, and no value is written until it
  // has been accepted.
  bool put(const std::string& key, const Value& v) {
    if (!formatWritten_) formatWritten_ = storage_->write(kFormatKey, std::to_string(kFormat));
    return formatWritten_ && storage_->write(kPrefix + key, encode(v));
  }

  // The cache already holds the value here, so a refusal costs the game nothing until it closes.
  void save(const std::string& key, const Value& v) {
    if (!writable_) return;
    if (!put(key, v)) {
      if (!reportedFailure_)
        log_->error(
            "prefs: the browser refuses to save (storage full or switched off); keeping changes in "
            "memory, later writes retry them");
      reportedFailure_ = true;
      notices_.raise(PrefsNotice::CannotSave);
      // Replaces an older refused value of the same key, so a retry writes only the latest.
      unsaved_.insert_or_assign(key, v);
      return;
    }
    // Dropped before the retries, or an older refused value would overwrite the one just written.
    unsaved_.erase(key);
    // The backlog is tried only after the current write got through. If "a" was refused and "b"
    // now succeeds, "a" is written here; whatever is refused again stays for next time.
    for (auto it = unsaved_.begin(); it != unsaved_.end();) it = put(it->first, it->second) ? unsaved_.erase(it) : ++it;
    if (unsaved_.empty()) notices_.withdraw(PrefsNotice::CannotSave);
  }

  std::shared_ptr<KeyValueStorage> storage_;
  Log* log_;
  std::unique_ptr<Prefs> cache_ = Prefs::inMemory();
  std::map<std::string, Value> unsaved_;
  bool writable_ = true;
  bool formatWritten_ = false;
  // Stays set after a recovery, so the error is logged once per store, while the notice can be
  // raised again.
  bool reportedFailure_ = false;
  PrefsNoticeBoard notices_;
};

}  // namespace

// Appends to `out` without clearing it.
bool MemoryStorage::readAll(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) {
  if (refuseReads) return false;
  for (const auto& e : entries)
    if (e.first.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return true;
}

// An existing key is changed in place and keeps its position.
bool MemoryStorage::write(const std::string& key, const std::string& value) {
  if (refuseWrites) return false;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  if (it != entries.end())
    it->second = value;
  else
    entries.emplace_back(key, value);
  return true;
}

std::unique_ptr<Prefs> openKeyValuePrefs(std::shared_ptr<KeyValueStorage> storage, Log& log) {
  return std::make_unique<KeyValuePrefs>(std::move(storage), log);
}

}  // namespace sp
