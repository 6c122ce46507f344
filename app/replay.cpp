/*
 * Records a run as a seed, the starting store, input changes, widget actions and state hashes,
 * then plays it back while checking that the state stays the same. Recording::text and
 * Recording::load are the two halves of one line format, so a change to one needs the matching
 * change in the other. A Tape serves both modes: beforeFrame stores or applies the input of frame_
 * + 1, and afterFrame then advances frame_ and stores or compares a StateHash. Checkpoints hold
 * only what changed since the one before, so they have to be applied in order and without gaps.
 */
#include "app/replay.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "ads/sdk/ads_platform.h"
#include "app/version.h"
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "kit/enemy.h"
#include "kit/player.h"
#include "kit/weapon.h"

namespace sp::sim {

namespace {
// The first line of a recording must equal this text exactly, so changing it makes load refuse the
// files written before.
constexpr const char* kMagic = "strikepoint-replay 1";

// The build's processor and maths library: the same program rounds sin, cos and atan2
// differently in the last bit under glibc and under the web build's libc, and a run
// follows such bits (a marker's rotation, then where an enemy walks).
constexpr const char* kPlatform =
#if defined(__EMSCRIPTEN__)
    "wasm32-emscripten";
#elif defined(__x86_64__) && defined(__GLIBC__)
    "x86_64-glibc";
#elif defined(__aarch64__) && defined(__GLIBC__)
    "aarch64-glibc";
#else
    "other";
#endif

// A running 64-bit hash: each byte is XORed in before the multiplication, so the order of the
// bytes matters. The results are saved in recordings, so other constants here would make existing
// checkpoints mismatch.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the raw bytes of the value, so T must hold its data inline and without padding. Text
  // has to be passed as a std::string_view to reach the overload below; a std::string would land
  // here and hash its pointer.
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  void add(std::string_view s) { bytes(s.data(), s.size()); }
  // XORs the upper half into the lower one, so that all 64 bits bear on the 32 that are kept.
  std::uint32_t fold() const { return static_cast<std::uint32_t>(h ^ (h >> 32)); }
};

template <class T>
std::uint32_t hashOf(const T& v) {
  Fnv f;
  f.add(v);
  return f.fold();
}

// Adds a part that is no object. Its one value goes into field 0, the slot that objects use for
// "active", and its key is a small fixed number; afterFrame tells these parts by key <= 3 and
// calls the field "value".
void addPart(StateHash& out, std::uint64_t key, std::string name, std::uint32_t first) {
  StateHash::Part p;
  p.key = key;
  p.name = std::move(name);
  p.fields[0] = first;
  out.parts.push_back(std::move(p));
}
}  // namespace

const char* fieldName(StateHash::Field field) {
  static const char* const names[] = {"active", "position", "rotation", "scale", "hit points", "ammo"};
  return field < StateHash::kFields ? names[field] : "?";
}

// Hashes each object of the persistent and the active scene into a part, field by field, so that a
// mismatch can be traced to an object and a property. The order of the parts counts twice: it goes
// into the total, and the first part that differs is the one a departure names.
StateHash StateHash::of(Engine& engine) {
  StateHash out;
  std::unordered_map<std::uint64_t, int> ranks;
  auto scene = [&](Scene& s) {
    s.forEachObject([&](Object& o) {
      Part p;
      p.name = s.name() + ":" + o.path();
      Fnv k;
      k.add(std::string_view(p.name));
      // The key is the hash of the path plus a rank among equal paths, so two objects named alike
      // stay apart: the first gets rank 0, the next rank 1. The rank is looked up by the hash of
      // the name alone, before it is mixed in. Keys therefore depend on the order in which the
      // scene visits its objects.
      k.add(ranks[k.h]++);
      p.key = k.h;
      const Transform& t = o.transform();
      p.fields[Active] = hashOf(o.activeSelf());
      p.fields[Position] = hashOf(Vec3(t.localPosition));
      p.fields[Rotation] = hashOf(Quat(t.localRotation));
      p.fields[Scale] = hashOf(Vec3(t.localScale));
      if (auto* e = o.get<kit::Enemy>()) p.fields[HitPoints] = hashOf(e->hitPoints);
      if (auto* pl = o.get<kit::Player>()) p.fields[HitPoints] = hashOf(pl->hitPoints);
      if (auto* w = o.get<kit::WeaponBehaviour>())
        p.fields[Ammo] = hashOf(std::pair{w->ammoInMagazine, w->reserveAmmo});
      out.parts.push_back(std::move(p));
    });
  };
  scene(engine.scenes().persistent());
  scene(engine.scenes().active());
  // After the objects, so that a departure names the object that moved before the clock
  // that a pause stopped.
  addPart(out, 1, "(scene)", hashOf(std::string_view(engine.activeScene().name())));
  addPart(out, 2, "(time)", hashOf(engine.time().gameTicks()));
  // The store is one part for all entries, so a departure can say that it differs but not in which
  // key. Only the member that isFloat selects is hashed.
  Fnv store;
  for (const auto& e : engine.prefs().entries()) {
    store.add(std::string_view(e.key));
    store.add(e.isFloat);
    if (e.isFloat)
      store.add(e.floatValue);
    else
      store.add(e.intValue);
  }
  addPart(out, 3, "(store)", store.fold());
  // Names are left out of the total because an object's key already derives from its name.
  Fnv all;
  for (const Part& p : out.parts) {
    all.add(p.key);
    all.add(p.fields);
  }
  out.total = all.h;
  return out;
}

namespace {
// Hexadecimal floating point is exact, so strtod reads back the same bits: 0.5 is written as
// 0x1p-1. A rounded decimal could change the input and let the replay drift.
std::string hexFloat(double v) {
  char b[48];
  std::snprintf(b, sizeof b, "%a", v);
  return b;
}

// Writes just the fields that differ from `before`, each as a tag letter and its value; applyField
// reads them back. Both sides must begin from the same state, or an omitted field would be read as
// something else.
void writeChange(std::ostream& out, const Recording::Change& c, const Recording::Change& before) {
  const Input::State& s = c.state;
  // The cast to int matters: a std::uint8_t would be streamed as a character and not as a number.
  for (std::size_t i = 0; i < s.keys.size(); ++i)
    if (s.keys[i] != before.state.keys[i]) out << " k" << i << '=' << int(s.keys[i]);
  auto vec = [&](const char* tag, Vec2 v, Vec2 old) {
    if (!(v == old)) out << ' ' << tag << hexFloat(v.x) << ',' << hexFloat(v.y);
  };
  vec("p", s.pointerPosition, before.state.pointerPosition);
  vec("l", s.look, before.state.look);
  vec("m", s.move, before.state.move);
  // One bit for each flag, in the order that the 'b' case of applyField unpacks: a visible cursor
  // with the pointer held is 1 + 4, written "b5".
  auto flagsOf = [](const Input::State& f) {
    return f.cursorVisible | f.cursorLocked << 1 | f.pointerHeld << 2 | f.touchControls << 3;
  };
  if (flagsOf(s) != flagsOf(before.state)) out << " b" << flagsOf(s);
  if (c.step != before.step) out << " s" << hexFloat(c.step);
  if (!(c.screen == before.screen)) {
    const ScreenLayout& w = c.screen;
    out << " w" << hexFloat(w.scale) << ',' << hexFloat(w.size.x) << ',' << hexFloat(w.size.y) << ','
        << hexFloat(w.safeArea.x) << ',' << hexFloat(w.safeArea.y) << ',' << hexFloat(w.safeArea.w) << ','
        << hexFloat(w.safeArea.h);
  }
  if (c.hostPaused != before.hostPaused) out << " z" << (c.hostPaused ? 1 : 0);
}

// Indexed by Action::Kind: text() looks a name up by kind, and load turns the position of a name
// back into the kind. The order must therefore follow the enum.
constexpr const char* kActionNames[] = {"press", "toggle", "slide", "scroll", "ad"};

// Reads the file line by line, knowing each line's byte offset for the errors.
struct Reader {
  std::string text;
  std::size_t at = 0, lineStart = 0;
  bool next(std::string& line) {
    if (at >= text.size()) return false;
    lineStart = at;
    const std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) {
      line = text.substr(at);
      at = text.size();
    } else {
      line = text.substr(at, nl - at);
      at = nl + 1;
    }
    return true;
  }
};

// The whole text must be a finite number. strtod also takes the hexadecimal form of hexFloat, and
// a character left over makes *end nonzero.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return *end == 0 && std::isfinite(out);
}
// errno is cleared first because strtoll sets it on overflow but does not reset it on success; an
// older error would otherwise refuse a good number.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return *end == 0 && errno == 0 && out >= lo && out <= hi;
}
// Sixteen hexadecimal digits fill 64 bits, so a longer text is refused before strtoull could
// overflow.
bool parseHex(const std::string& s, std::uint64_t& out) {
  if (s.empty() || s.size() > 16) return false;
  char* end = nullptr;
  out = std::strtoull(s.c_str(), &end, 16);
  return *end == 0;
}
bool parseVec(const std::string& s, Vec2& out) {
  const auto comma = s.find(',');
  double x = 0, y = 0;
  if (comma == std::string::npos || !parseDouble(s.substr(0, comma), x) || !parseDouble(s.substr(comma + 1), y))
    return false;
  out = Vec2{static_cast<float>(x), static_cast<float>(y)};
  return true;
}

bool parseFloats(const std::string& s, float* out, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The last number takes all the text that remains, so one comma too many ends up inside it and
    // parseDouble refuses it. A missing comma fails at the npos test.
    const std::size_t comma = i + 1 < n ? s.find(',', at) : s.size();
    double v = 0;
    if (comma == std::string::npos || !parseDouble(s.substr(at, comma - at), v)) return false;
    out[i] = static_cast<float>(v);
    at = comma + 1;
  }
  return true;
}

// Applies one word of an "i" line to the running input `c` and leaves its other fields as they
// were. The first character is the tag and the rest its value, so "k32=1" sets key 32 to 1. False
// means an unknown tag or a bad value, upon which load gives up the file.
bool applyField(const std::string& f, Recording::Change& c) {
  if (f.size() < 2) return false;
  Input::State& s = c.state;
  const std::string v = f.substr(1);
  switch (f[0]) {
    case 'k': {
      const auto eq = v.find('=');
      long long key = 0, bits = 0;
      if (eq == std::string::npos || !parseInt(v.substr(0, eq), 0, static_cast<long long>(s.keys.size()) - 1, key) ||
          !parseInt(v.substr(eq + 1), 0, 31, bits))
        return false;
      s.keys[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(bits);
      return true;
    }
    case 'p': return parseVec(v, s.pointerPosition);
    case 'l': return parseVec(v, s.look);
    case 'm': return parseVec(v, s.move);
    case 'b': {
      long long b = 0;
      if (!parseInt(v, 0, 15, b)) return false;
      s.cursorVisible = b & 1;
      s.cursorLocked = b & 2;
      s.pointerHeld = b & 4;
      s.touchControls = b & 8;
      return true;
    }
    // A frame's step may be 0, whereas load wants the step in the header to be above 0.
    case 's': return parseDouble(v, c.step) && c.step >= 0;
    case 'w': {
      float w[7];
      if (!parseFloats(v, w, 7) || !(w[0] > 0)) return false;
      c.screen.scale = w[0];
      c.screen.size = {w[1], w[2]};
      c.screen.safeArea = {w[3], w[4], w[5], w[6]};
      return true;
    }
    case 'z':
      if (v != "0" && v != "1") return false;
      c.hostPaused = v == "1";
      return true;
    default: return false;
  }
}

// The object `path` ("SCENE:OBJECT") names, the rank-th of that path in its scene.
Object* objectAt(Engine& engine, const std::string& path, int rank) {
  // Tries the scenes in the same order as Tape::pointerActed, which made the path and the rank.
  // `seen` advances only on a matching path, so rank 1 passes over the first match and takes the
  // second.
  for (Scene* scene : {&engine.scenes().active(), &engine.scenes().persistent()}) {
    const std::string prefix = scene->name() + ":";
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string objectPath = path.substr(prefix.size());
    Object* found = nullptr;
    int seen = 0;
    scene->forEachObject([&](Object& o) {
      if (!found && o.path() == objectPath && seen++ == rank) found = &o;
    });
    if (found) return found;
  }
  return nullptr;
}

void perform(Engine& engine, sdk::AdsPlatform& ads, const Recording::Action& a) {
  using Kind = Recording::Action::Kind;
  // Handled before the object lookup, because an ad action's path is the name of a button and not
  // "SCENE:OBJECT".
  if (a.kind == Kind::Ad) {
    // The buttons of the ads stand-ins, as the host's overlay performs them.
    if (a.path == "close") ads.banners().closeInterstitial();
    if (a.path == "finish") ads.videos().finishShown(sdk::VideoResult::Finished);
    if (a.path == "skip") ads.videos().finishShown(sdk::VideoResult::Skipped);
    return;
  }
  Object* o = objectAt(engine, a.path, a.rank);
  if (!o) return;  // not there in this run: the hashes tell
  switch (a.kind) {
    case Kind::Press:
      if (auto* b = o->get<Button>()) b->press();
      break;
    case Kind::Toggle:
      if (auto* t = o->get<Toggle>()) t->press();
      break;
    case Kind::Slide:
      if (auto* s = o->get<Slider>()) s->drag(a.value.x);
      break;
    case Kind::Scroll:
      if (auto* l = o->get<ScrollList>()) l->setNormalizedPosition(a.value);
      break;
    case Kind::Ad:
    case Kind::kKinds: break;
  }
}
}  // namespace

// Merges three lists, each already in frame order, into one text that load can read from top to
// bottom. With a hash every 2 frames and input at frames 1 and 3, the lines run "i 1", "h 2", "i
// 3".
std::string Recording::text() const {
  std::ostringstream out;
  out << kMagic << "\nversion " << version << "\nplatform " << platform << "\nseed " << seed << "\ndate " << date
      << "\nstep " << hexFloat(step) << "\noffline " << (offline ? 1 : 0) << "\nsession " << session << "\nhash-every "
      << hashEvery << "\n";
  if (!locale.empty()) out << "locale " << locale << "\n";
  for (const auto& e : store)
    out << "store " << e.key << ' ' << (e.isFloat ? "f " + hexFloat(e.floatValue) : "i " + std::to_string(e.intValue))
        << "\n";
  // Input, actions and hashes interleaved in frame order; a checkpoint lists the objects
  // that changed since the one before, and "o-" those that went.
  std::size_t c = 0;
  Change none;  // a frame's fields are those that differ from the frame before
  // load starts its running input from the header's step too, so a first input with that same step
  // needs no "s" field.
  none.step = step;
  const Change* before = &none;
  auto checkpointsUpTo = [&](long long frame) {
    for (; c < checkpoints.size() && checkpoints[c].frame <= frame; ++c) {
      const Checkpoint& k = checkpoints[c];
      char b[64];
      std::snprintf(b, sizeof b, "h %lld %016" PRIx64 "\n", k.frame, k.total);
      out << b;
      for (const auto& [key, fields] : k.changed) {
        std::snprintf(b, sizeof b, "o %016" PRIx64, key);
        out << b;
        for (std::uint32_t f : fields) {
          std::snprintf(b, sizeof b, " %x", f);
          out << b;
        }
        out << "\n";
      }
      for (std::uint64_t key : k.removed) {
        std::snprintf(b, sizeof b, "o- %016" PRIx64 "\n", key);
        out << b;
      }
    }
  };
  std::size_t a = 0, i = 0;
  while (a < actions.size() || i < inputs.size()) {
    // A frame's actions and input come before the hash taken after it.
    const long long frame =
        std::min(a < actions.size() ? actions[a].frame : LLONG_MAX, i < inputs.size() ? inputs[i].frame : LLONG_MAX);
    // Stops at the frame before, since this frame's own hash was taken after its actions and input
    // and must follow them.
    checkpointsUpTo(frame - 1);
    for (; a < actions.size() && actions[a].frame == frame; ++a) {
      const Action& x = actions[a];
      out << "u " << x.frame << ' ' << kActionNames[x.kind < Action::kKinds ? x.kind : 0] << ' ' << x.rank << ' '
          << hexFloat(x.value.x) << ',' << hexFloat(x.value.y) << ' ' << x.path << "\n";
    }
    for (; i < inputs.size() && inputs[i].frame == frame; ++i) {
      out << "i " << frame;
      writeChange(out, inputs[i], *before);
      out << "\n";
      before = &inputs[i];
    }
  }
  // Writes the checkpoints that come after the last action or input, up to the final frame.
  checkpointsUpTo(frames);
  out << "end " << frames << "\n";
  return out.str();
}

bool Recording::save(const std::string& path, std::string& error) const {
  // Binary mode keeps each newline a single byte, so the byte offsets in load's errors fit the
  // file.
  std::ofstream file(path, std::ios::binary);
  file << text();
  // The flush brings out errors of the buffered write, and a file that could not be opened fails
  // here too, as its stream stays in the failed state.
  if (!file.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Reads the lines that text() writes and stops at the first bad one, with the byte offset of that
// line in `error`. Nothing partial is returned: the result is a whole recording up to its "end"
// line, or nullopt.
std::optional<Recording> Recording::load(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  Reader r;
  r.text.assign(std::istreambuf_iterator<char>(file), {});
  Recording rec;
  std::string line;
  auto fail = [&](const std::string& what) {
    error = path + ": at byte " + std::to_string(r.lineStart) + ": " + what;
    return std::nullopt;
  };
  // Every line the runner writes ends with a newline: a file without one was cut short.
  if (!r.text.empty() && r.text.back() != '\n') {
    const std::size_t lastLine = r.text.rfind('\n');
    r.lineStart = lastLine == std::string::npos ? 0 : lastLine + 1;
    return fail("the recording is cut short at byte " + std::to_string(r.text.size()) + ", in this line");
  }
  if (!r.next(line) || line != kMagic)
    return fail("not a recording of this game (it starts with no '" + std::string(kMagic) + "')");
  Change state;  // the running input: each "i" line changes some of its fields
  bool stepSeen = false;
  bool ended = false;
  long long lastFrame = -1;
  while (r.next(line)) {
    if (ended) return fail("more after the end");
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    // The value is the rest of the line after the blanks, so it may contain spaces itself; with
    // nothing after the tag it stays empty.
    std::string rest;
    std::getline(words >> std::ws, rest);
    long long n = 0;
    if (tag == "version") {
      rec.version = rest;
    } else if (tag == "platform") {
      rec.platform = rest;
    } else if (tag == "seed") {
      if (!parseInt(rest, 0, 1LL << 62, n)) return fail("the seed '" + rest + "' is not a number");
      rec.seed = static_cast<std::uint64_t>(n);
    } else if (tag == "date") {
      rec.date = rest;
    } else if (tag == "step") {
      if (!parseDouble(rest, rec.step) || !(rec.step > 0 && rec.step <= 0.25)) return fail("a bad step '" + rest + "'");
      // The input starts from the header's step, which is what text() assumed when it left "s" out
      // of the first "i" line.
      if (!stepSeen) state.step = rec.step;
      stepSeen = true;
    } else if (tag == "offline") {
      if (rest != "0" && rest != "1") return fail("a bad offline '" + rest + "'");
      rec.offline = rest == "1";
    } else if (tag == "locale") {
      rec.locale = rest;
    } else if (tag == "session") {
      rec.session = rest;
    } else if (tag == "hash-every") {
      if (!parseInt(rest, 0, 1 << 30, n)) return fail("a bad hash-every '" + rest + "'");
      rec.hashEvery = static_cast<int>(n);
    } else if (tag == "store") {
      std::istringstream w(rest);
      Prefs::Entry e{};
      std::string kind, value;
      w >> e.key >> kind >> value;
      double d = 0;
      long long i = 0;
      if (kind == "f" && parseDouble(value, d)) {
        e.isFloat = true;
        e.floatValue = static_cast<float>(d);
      } else if (kind == "i" && parseInt(value, INT32_MIN, INT32_MAX, i)) {
        e.intValue = static_cast<std::int32_t>(i);
      } else {
        return fail("a bad store key '" + rest + "'");
      }
      rec.store.push_back(e);
    } else if (tag == "i" || tag == "h" || tag == "u") {
      std::istringstream w(rest);
      std::string frameWord;
      w >> frameWord;
      // Frames may repeat but not go back: "u 5", "i 5" and "h 5" belong together, while a 4 after
      // them is refused. Replay relies on this order, as its cursors only move forward.
      if (!parseInt(frameWord, 0, 1LL << 50, n) || n < lastFrame) return fail("a bad frame number '" + frameWord + "'");
      lastFrame = n;
      stepSeen = true;  // a step line after the first frame's would not apply to it
      if (tag == "i") {
        std::string f;
        while (w >> f)
          if (!applyField(f, state)) return fail("a bad input '" + f + "'");
        state.frame = n;
        // Stores the full running state and not just the fields of this line, so Tape can apply an
        // entry without looking at earlier ones.
        rec.inputs.push_back(state);
      } else if (tag == "u") {
        Action x;
        x.frame = n;
        std::string kind, rank, value;
        w >> kind >> rank >> value;
        const auto* name =
            std::find_if(std::begin(kActionNames), std::end(kActionNames), [&](const char* k) { return kind == k; });
        long long rankValue = 0;
        // The path comes last on the line because object names may contain spaces; it takes all
        // that is left.
        std::getline(w >> std::ws, x.path);
        if (name == std::end(kActionNames) || !parseInt(rank, 0, INT32_MAX, rankValue) || !parseVec(value, x.value) ||
            x.path.empty())
          return fail("a bad action '" + rest.substr(0, 60) + "'");
        x.kind = static_cast<Action::Kind>(name - std::begin(kActionNames));
        x.rank = static_cast<int>(rankValue);
        rec.actions.push_back(std::move(x));
      } else {
        std::string hex;
        w >> hex;
        Checkpoint k;
        k.frame = n;
        if (!parseHex(hex, k.total)) return fail("a bad hash '" + hex + "'");
        rec.checkpoints.push_back(std::move(k));
      }
    } else if (tag == "o" || tag == "o-") {
      // "o" and "o-" lines belong to the "h" line above them and extend the latest checkpoint.
      if (rec.checkpoints.empty()) return fail("an object's hash before any hash");
      std::istringstream w(rest);
      std::string hex;
      w >> hex;
      std::uint64_t key = 0;
      if (!parseHex(hex, key)) return fail("a bad object key '" + hex + "'");
      Checkpoint& last = rec.checkpoints.back();
      if (tag == "o-") {
        last.removed.push_back(key);
        continue;
      }
      std::array<std::uint32_t, StateHash::kFields> fields{};
      for (auto& f : fields) {
        std::uint64_t v = 0;
        // parseHex accepts up to 64 bits but a field has 32, so a larger value is refused before
        // the cast would cut it.
        if (!(w >> hex) || !parseHex(hex, v) || v > 0xffffffffu) return fail("a bad object hash");
        f = static_cast<std::uint32_t>(v);
      }
      last.changed.emplace_back(key, fields);
    } else if (tag == "end") {
      // The end may equal the last frame seen but not lie before it.
      if (!parseInt(rest, 0, 1LL << 50, n) || n < lastFrame) return fail("a bad end '" + rest + "'");
      rec.frames = n;
      ended = true;
    } else {
      return fail("an unknown line '" + line.substr(0, 40) + "'");
    }
  }
  // A file cut exactly at a line break passes the newline test above, and only the missing "end"
  // line gives it away.
  if (!ended) {
    r.lineStart = r.text.size();
    return fail("the recording is cut short (it has no end line)");
  }
  return rec;
}

// Copies the store as it stands at this call, so call it before the run changes any entry; the
// replay starts from this copy.
Recording startRecording(Engine& engine, std::uint64_t seed, const std::string& date, double step, std::string session,
                         int hashEvery) {
  Recording rec;
  rec.version = kVersion;
  rec.platform = kPlatform;
  rec.seed = seed;
  rec.date = date;
  rec.step = step;
  rec.session = std::move(session);
  rec.hashEvery = hashEvery;
  rec.store = engine.prefs().entries();
  return rec;
}

std::function<std::unique_ptr<Prefs>(Log&)> recordedStore(const Recording& recording) {
  // The lambda owns a copy of the entries, so it may be called after the recording is gone.
  return [store = recording.store](Log&) {
    auto prefs = Prefs::inMemory();
    for (const auto& e : store) {
      if (e.isFloat)
        prefs->setFloat(e.key, e.floatValue);
      else
        prefs->setInt(e.key, e.intValue);
    }
    return prefs;
  };
}

// Returns why this build cannot replay the recording, or the empty text when it can. The version
// must match exactly; a recording that names no platform passes the platform test.
std::string refusal(const Recording& recording, const std::string& path) {
  if (recording.version != kVersion)
    return path + ": recorded by version " + recording.version + ", this is " + kVersion +
           ": another version would not play it the same, so it is not replayed";
  if (!recording.platform.empty() && recording.platform != kPlatform) {
    const bool web = recording.platform == "wasm32-emscripten";
    return path + ": recorded by a " + recording.platform + " build, this is " + kPlatform +
           ": its maths library rounds differently, so the run would drift; " +
           (web ? "the web build's runner replays it (node build/web-build/app/strikepoint-sim.js --replay FILE)"
                : "a build of the same kind replays it");
  }
  return "";
}

// Runs before the engine's frame. When recording it notes the input, step, screen and pause; when
// replaying it overwrites them, including the caller's `step`, with the recorded ones.
void Tape::beforeFrame(Engine& engine, sdk::AdsPlatform& ads, double& step) {
  Input& in = engine.input();
  const long long frame = frame_ + 1;  // frames count from 1: "i 1" is the first frame's input
  if (mode_ == Mode::Record) {
    Recording::Change now{frame, in.state(), step, engine.screen(), hostPaused};
    if (!last_ || !(now == *last_)) {
      rec_.inputs.push_back(now);
      last_ = now;
    }
    return;
  }
  // Actions are performed before the frame's input is set, in the order that text() writes them.
  // One whose frame has already gone by is skipped, not performed late.
  for (; nextAction_ < rec_.actions.size() && rec_.actions[nextAction_].frame <= frame; ++nextAction_)
    if (rec_.actions[nextAction_].frame == frame) perform(engine, ads, rec_.actions[nextAction_]);
  while (nextInput_ < rec_.inputs.size() && rec_.inputs[nextInput_].frame <= frame) last_ = rec_.inputs[nextInput_++];
  // Before the first recorded input there is nothing to apply, and the engine keeps its own state.
  if (!last_) return;
  in.setState(last_->state);
  step = last_->step;
  if (!(engine.screen() == last_->screen)) engine.setScreen(last_->screen);
  // held_ keeps what suspend() returned for as long as the recording is paused. The !held_ test
  // stops a second suspend on the next paused frame, and reset() lets go once the pause ends.
  if (last_->hostPaused && !held_)
    held_ = engine.app().suspend();
  else if (!last_->hostPaused)
    held_.reset();
}

// Notes a widget's action for the coming frame, as the scene, the path and the rank from which
// objectAt finds it again. Nothing is noted while replaying, for a widget of another type, or for
// an object in neither scene.
void Tape::pointerActed(Engine& engine, Component& widget, Vec2 value) {
  if (mode_ != Mode::Record) return;
  using Kind = Recording::Action::Kind;
  Recording::Action a;
  a.frame = frame_ + 1;
  a.value = value;
  if (dynamic_cast<Button*>(&widget))
    a.kind = Kind::Press;
  else if (dynamic_cast<Toggle*>(&widget))
    a.kind = Kind::Toggle;
  else if (dynamic_cast<Slider*>(&widget))
    a.kind = Kind::Slide;
  else if (dynamic_cast<ScrollList*>(&widget))
    a.kind = Kind::Scroll;
  else
    return;
  const Object& target = widget.object();
  const std::string objectPath = target.path();
  for (Scene* scene : {&engine.scenes().active(), &engine.scenes().persistent()}) {
    // Counts the objects of the same path visited before the target: if two come first, the rank
    // is 2.
    int seen = 0;
    bool found = false;
    scene->forEachObject([&](Object& o) {
      if (found || o.path() != objectPath) return;
      if (&o == &target)
        found = true;
      else
        ++seen;
    });
    if (!found) continue;
    a.rank = seen;
    a.path = scene->name() + ":" + objectPath;
    rec_.actions.push_back(std::move(a));
    return;
  }
}

void Tape::adActed(const std::string& button) {
  if (mode_ != Mode::Record) return;
  Recording::Action a;
  a.frame = frame_ + 1;
  a.kind = Recording::Action::Kind::Ad;
  a.path = button;
  rec_.actions.push_back(std::move(a));
}

// Runs after the engine's frame. False means that the replay has departed, with the reason in
// departure_; frames without a hash return true.
bool Tape::afterFrame(Engine& engine) {
  ++frame_;
  if (mode_ == Mode::Record) rec_.frames = frame_;
  const int every = rec_.hashEvery;
  // With hashEvery at 60, frames 60, 120 and so on are hashed; at 0 none are, and the test order
  // avoids a division by zero.
  if (every <= 0 || frame_ % every != 0) return true;
  StateHash h = StateHash::of(engine);
  if (hashOut) std::fprintf(hashOut, "hash %lld %016" PRIx64 "\n", frame_, h.total);
  if (mode_ == Mode::Record) {
    Recording::Checkpoint k;
    k.frame = frame_;
    k.total = h.total;
    std::unordered_set<std::uint64_t> keys;
    for (const auto& p : h.parts) {
      keys.insert(p.key);
      // While recording, current_ holds the fields last written for each key, so just the new and
      // the changed parts enter the checkpoint.
      auto [it, added] = current_.try_emplace(p.key, p.fields);
      if (added || it->second != p.fields) {
        it->second = p.fields;
        k.changed.emplace_back(p.key, p.fields);
      }
    }
    // What is in current_ but not among this frame's keys has gone. erase returns the next
    // iterator, so the loop must not advance it again.
    for (auto it = current_.begin(); it != current_.end();) {
      if (keys.count(it->first)) {
        ++it;
        continue;
      }
      k.removed.push_back(it->first);
      it = current_.erase(it);
    }
    rec_.checkpoints.push_back(std::move(k));
    return true;
  }
  // The recording's objects as they were at this frame, from the deltas up to it.
  const Recording::Checkpoint* at = nullptr;
  for (; nextCheckpoint_ < rec_.checkpoints.size() && rec_.checkpoints[nextCheckpoint_].frame <= frame_;
       ++nextCheckpoint_) {
    at = &rec_.checkpoints[nextCheckpoint_];
    // While replaying, current_ is instead the recording's state rebuilt from its deltas. They are
    // applied even when the totals agree, because later checkpoints build on them.
    for (const auto& [key, fields] : at->changed) current_[key] = fields;
    for (std::uint64_t key : at->removed) current_.erase(key);
  }
  // Without a checkpoint for exactly this frame there is nothing to compare. The parts are
  // searched only when the totals differ.
  if (!at || at->frame != frame_ || at->total == h.total) return true;
  const auto& want = current_;
  std::ostringstream why;
  why << "the replay departed from the recording at frame " << frame_ << ": ";
  for (const auto& p : h.parts) {
    const auto it = want.find(p.key);
    if (it == want.end()) {
      why << "'" << p.name << "' is not in the recording";
      departure_ = why.str();
      return false;
    }
    std::string fields;
    for (int f = 0; f < StateHash::kFields; ++f)
      if (it->second[static_cast<std::size_t>(f)] != p.fields[static_cast<std::size_t>(f)])
        fields +=
            (fields.empty() ? "" : ", ") + std::string(f == 0 && p.key <= 3 ? "value" : fieldName(StateHash::Field(f)));
    if (fields.empty()) continue;
    // Counts the other parts that are new or differ, to show whether the departure is confined to
    // one object.
    int others = 0;
    for (const auto& q : h.parts) {
      const auto o = want.find(q.key);
      others += &q != &p && (o == want.end() || o->second != q.fields) ? 1 : 0;
    }
    why << "'" << p.name << "' differs in " << fields;
    if (others) why << " (and " << others << " more part(s) of the state)";
    departure_ = why.str();
    return false;
  }
  // Reached when each part of the replay matches its recorded one, so the surplus is what the
  // replay lacks: 12 recorded against 10 present gives 2.
  why << want.size() - std::min(want.size(), h.parts.size()) << " object(s) of the recording are not in the replay";
  departure_ = why.str();
  return false;
}

}  // namespace sp::sim
