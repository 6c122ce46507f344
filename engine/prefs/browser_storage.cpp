// The browser's localStorage for the web store. Its writes are synchronous: once
// setItem returns, the entry is the browser's to keep.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "engine/prefs/prefs_web.h"

namespace {

// Entries as "key\0value\0..." in one malloc'd block (null when storage is unusable).
// A key or value holding a NUL cannot be ours and is left out.
// NOLINTBEGIN
// clang-format off
EM_JS(char*, sp_storage_read_all, (const char* prefix), {
  try {
    const want = UTF8ToString(prefix);
    const nul = String.fromCharCode(0);
    let packed = "";
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key === null || !key.startsWith(want)) continue;
      const value = localStorage.getItem(key);
      if (value === null || key.includes(nul) || value.includes(nul)) continue;
      packed += key + nul + value + nul;
    }
    const size = lengthBytesUTF8(packed) + 1;
    const out = _malloc(size);
    stringToUTF8(packed, out, size);
    return out;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, sp_storage_write, (const char* key, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on
// NOLINTEND

class BrowserStorage final : public sp::KeyValueStorage {
 public:
  bool readAll(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) override {
    char* packed = sp_storage_read_all(prefix.c_str());
    if (packed == nullptr) return false;
    // The block's length is known only by walking it: strings end at the final NUL pair.
    const char* p = packed;
    while (*p != '\0') {
      std::string key(p);
      p += key.size() + 1;
      std::string value(p);
      p += value.size() + 1;
      out.emplace_back(std::move(key), std::move(value));
    }
    std::free(packed);  // NOLINT(cppcoreguidelines-no-malloc): the block comes from _malloc
    return true;
  }
  bool write(const std::string& key, const std::string& value) override {
    return sp_storage_write(key.c_str(), value.c_str()) != 0;
  }
};

}  // namespace

namespace sp {

std::unique_ptr<KeyValueStorage> browserStorage() {
  return std::make_unique<BrowserStorage>();
}

}  // namespace sp

namespace sp {

// The web keeps no store files: its store is the browser's storage (openKeyValuePrefs).
std::unique_ptr<Prefs> Prefs::openFile(const std::filesystem::path& file, Log& log) {
  log.error("prefs: the web game keeps no store files (" + file.string() + "); the store is in memory");
  return inMemory();
}

}  // namespace sp
