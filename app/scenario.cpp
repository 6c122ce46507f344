/*
 * Drives a running game from a text script and reports its state as JSON or as an indented tree. A
 * script is cut into lines and a line into words; the first word picks a handler from a table,
 * which acts on the engine and answers with an empty string for success or with the message to
 * print. The first message ends the script. Handlers ask the host for its engine each time they
 * run, so a line after `restart` works on the engine the host then gives. Objects are named by
 * path or by a unique name, looked up afresh for each command, and game time moves only in
 * commands that run frames through the host.
 */
#include "app/scenario.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>

#include "app/numbers.h"
#include "app/particles_dump.h"
#include "app/weapon_state.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui/touch_control.h"
#include "engine/ui/widgets.h"
#include "engine/visual.h"

namespace sp::sim {

using nlohmann::json;

// Quotes matter only where a word begins: `say "a b"` gives two words, `say` and `a b`, while in
// `x"a b"` the quotes are ordinary characters and the space splits it. An empty pair of quotes
// gives an empty word, which is how a script passes an empty text. `error` may be null and is
// written only on failure, so the caller clears it first.
std::vector<std::string> splitWords(std::string_view line, std::string* error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Tested only at the start of a word, so `a#b` stays one word and a quoted # is text. The
    // length test comes first because trailing blanks leave i at the end of the line.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash as the very last character has nothing to escape: it is kept as it is, and
        // the text then counts as not closed.
        if (c == '\\' && i < line.size()) {
          const char e = line[i++];
          // Only n is special; another escaped character stands for itself, which is how a quote
          // or a backslash gets into a quoted text.
          word += e == 'n' ? '\n' : e;
          continue;
        }
        word += c;
      }
      if (!closed && error) *error = "a quoted text is not closed";
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The runner's own commands advance the game through this call and not through the engine
// directly, so whatever a host does around a frame applies to scripted frames too.
void Host::frame(double step) {
  engine().frame(step);
}

// An exact path wins at once, even when other objects share the name. Otherwise the active scene
// and the persistent one are searched together and exactly one match must remain; an ambiguous
// name is refused with the paths of the candidates, so that a script can't act on an arbitrary
// one. The result is null on failure, and `error` may be null when the caller doesn't want the
// reason.
Object* resolveObject(Engine& engine, std::string_view ref, std::string* error) {
  if (Object* o = engine.findByPath(ref)) return o;
  // A name, or the end of a path ("Panel/Button"), that only one loaded object has.
  const bool partialPath = ref.find('/') != std::string_view::npos;
  // The leading slash makes the match start at a whole name: `Panel/Button` matches
  // `Canvas/Panel/Button` but not `Canvas/OldPanel/Button`.
  const std::string suffix = "/" + std::string(ref);
  std::vector<Object*> named;
  auto collect = [&](Object& o) {
    // An object already marked for destruction would otherwise make the name of its replacement
    // ambiguous until it is gone.
    if (o.destroyPending()) return;
    if (partialPath ? o.path().ends_with(suffix) : o.name() == ref) named.push_back(&o);
  };
  engine.scenes().active().forEachObject(collect);
  engine.scenes().persistent().forEachObject(collect);
  if (named.size() == 1) return named.front();
  if (error) {
    if (named.empty()) {
      *error = "no object '" + std::string(ref) + "'";
    } else {
      *error = "the name '" + std::string(ref) + "' is not unique:";
      for (Object* o : named) *error += " " + o->path();
    }
  }
  return nullptr;
}

namespace {

json color(const Color& c) {
  return json::array({c.r, c.g, c.b, c.a});
}
json vec(Vec3 v) {
  return json::array({v.x, v.y, v.z});
}

std::string_view shapeName(Shape shape) {
  switch (shape) {
    case Shape::Box: return "box";
    case Shape::Sphere: return "sphere";
    case Shape::Capsule: return "capsule";
    case Shape::Cylinder: return "cylinder";
    case Shape::Quad: return "quad";
  }
  // The switch has no default, so a compiler can warn when a new shape is not handled; a value
  // outside the enumerators ends here with an empty name.
  return "";
}

// The Visuals of an object and all below it, active or not; only those of one material
// when it is given.
int countParts(const Object& o, std::optional<Material> only) {
  int n = 0;
  if (const auto* v = o.get<Visual>(); v && (!only || v->material == *only)) ++n;
  // The children are visited whether or not this object has a matching Visual, so a bare group
  // object still yields the parts below it.
  for (const auto& child : o.children()) n += countParts(*child, only);
  return n;
}

// A key appears only when the object has that component, and ordinary values are left out: no
// `tag` for an untagged object, no `scale` for 1, 1, 1, no `fill` for an image without a fill
// method. A reader of the dump must take an absent key as the default or as no such component.
// `print` and the full dump share this form.
json describeObject(Object& o) {
  json j;
  j["path"] = o.path();
  j["active"] = o.activeInHierarchy();
  j["activeSelf"] = o.activeSelf();
  if (o.tag() != kUntagged) j["tag"] = o.tag();
  j["position"] = vec(o.transform().position());
  const Vec3 s = o.transform().localScale;
  if (s != Vec3{1, 1, 1}) j["scale"] = vec(s);
  if (auto* t = o.get<Text>()) j["text"] = {{"text", t->text}, {"color", color(t->color)}};
  if (auto* t = o.get<Text3D>()) j["text3d"] = t->text;
  if (auto* i = o.get<Image>()) {
    j["image"] = {{"picture", i->picture}, {"color", color(i->color)}};
    if (i->fill != FillMethod::None) j["image"]["fill"] = i->fillAmount;
  }
  if (auto* b = o.get<Button>()) j["button"] = {{"interactable", b->interactable}, {"usable", b->usable()}};
  if (auto* t = o.get<Toggle>()) j["toggle"] = t->isOn();
  if (auto* s2 = o.get<Slider>()) j["slider"] = s2->value();
  if (auto* m = o.get<ModelView>()) {
    const Object* model = m->model.get();
    // Both branches are wrapped in json because a conditional needs one common type; a view
    // without a model gives null and a count of 0.
    j["modelView"] = {{"model", model ? json(model->path()) : json(nullptr)},
                      {"visuals", model ? static_cast<int>(model->getAllInChildren<Visual>(true).size()) : 0},
                      {"yaw", m->yawDegrees},
                      {"pitch", m->pitchDegrees},
                      {"distance", m->distance}};
  }
  if (auto* c = o.get<Canvas>()) j["canvas"] = {{"enabled", c->enabled()}, {"sortingOrder", c->sortingOrder}};
  if (auto* g = o.get<CanvasGroup>()) j["canvasGroup"] = {{"interactable", g->interactable}};
  if (auto* h = o.get<HighlightAnimation>()) j["highlight"] = h->enabled();
  if (auto* a = o.get<Animator>(); a && !a->bools().empty()) j["animator"] = a->bools();
  if (auto* v = o.get<Visual>())
    j["visual"] = {{"shape", shapeName(v->shape)}, {"material", materialName(v->material)}};
  if (o.get<RectTransform>()) {
    const Rect rect = screenRectOf(o);
    j["rect"] = json::array({rect.x, rect.y, rect.w, rect.h});
  }
  return j;
}

// Appends one line for the object and then its children, two spaces deeper per level. An object at
// depth 1 is indented by two spaces, followed by its name, its marks, its tag in square brackets
// and its component kinds in braces.
void treeLines(const Object& o, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + o.name();
  // This is the object's own switch, not the state it inherits: a child of an inactive parent
  // carries the mark only if it is switched off itself.
  if (!o.activeSelf()) out += " (inactive)";
  if (o.tag() != kUntagged) out += " [" + o.tag() + "]";
  std::string kinds;
  for (const auto& c : o.components()) kinds += (kinds.empty() ? "" : ", ") + c->kindName();
  if (!kinds.empty()) out += "  {" + kinds + "}";
  out += "\n";
  for (const auto& child : o.children()) treeLines(*child, depth + 1, out);
}

// A number within a float's range: converting a larger one is undefined.
std::optional<float> floatNumber(const std::string& s) {
  const auto v = finiteNumber(s);
  // The range is checked on the double, before the cast: 1e39 is refused, since the largest float
  // is about 3.4e38. The absolute value covers both signs.
  if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*v);
}

// Text that is not valid UTF-8 (a log line quoting a data file, a key a script set) is
// written with U+FFFD in its place rather than stopping the dump.
std::string jsonText(const json& j) {
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

// The spelling is exact, so `On` gives no value. Callers treat that as a usage error and not as
// false.
std::optional<bool> flag(const std::string& s) {
  if (s == "true" || s == "on" || s == "1") return true;
  if (s == "false" || s == "off" || s == "0") return false;
  return std::nullopt;
}

// Names are compared exactly with what keyName() gives, the same names the dump writes for held
// keys and bindings, so a name copied from a dump works in a script.
std::optional<KeyCode> keyByName(const std::string& name) {
  for (KeyCode k : allKeyCodes())
    if (keyName(k) == name) return k;
  return std::nullopt;
}

// Works on doubles and without tolerance. A float holding 0.1 widens to about 0.1000000015 and is
// not == 0.1, while 0.5 is held exactly; values of the first sort are better bounded with < and >.
bool compare(double a, const std::string& op, double b) {
  if (op == "==") return a == b;
  if (op == "!=") return a != b;
  if (op == "<") return a < b;
  if (op == "<=") return a <= b;
  if (op == ">") return a > b;
  if (op == ">=") return a >= b;
  // An unknown operator compares false, so a mistyped one fails its expectation and cannot pass
  // unnoticed.
  return false;
}

// What a player does while a full-screen ad covers the game does not reach it.
std::string suspendedError(Engine& engine, const std::string& what) {
  // Empty when the game is not suspended. `load`, `press`, `toggle` and `slider` ask this before
  // they change anything and return the text as their own error.
  return engine.app().suspended() ? "the game is suspended under a full-screen ad: " + what + " does not reach it" : "";
}

// Keeps the stream's default six significant digits: 0.5 prints as 0.5, where std::to_string would
// give 0.500000, and 1234567 prints as 1.23457e+06. It serves messages and `get`; comparisons use
// the full value.
std::string formatNumber(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// How the player's input stands: the touch controls shown or the mouse and keyboard
// in use, the pointer captured for look, the keys held as the game sees them.
json describeInput(const Input& in) {
  json held = json::array();
  for (KeyCode k : allKeyCodes())
    if (in.getKey(k)) held.push_back(keyName(k));
  return {{"touchControls", in.touchControls},
          {"cursorLocked", in.cursorLocked},
          {"cursorVisible", in.cursorVisible},
          {"held", held}};
}

// The controls: each action's key, the gamepads plugged in, the control the pad's
// focus is on (null while it is not shown), the action waiting for its key.
json describeControls(Engine& engine) {
  json bindings = json::object();
  for (const auto& a : allActions()) bindings[std::string(a.name)] = keyName(engine.bindings().key(a.action));
  // Starts as JSON null and stays so while the focus is not shown, even if the focus still
  // remembers a component.
  json focus = nullptr;
  if (const Component* c = engine.focus().shown() ? engine.focus().get() : nullptr) focus = c->object().path();
  // The action the key bindings screen waits to bind, null while it waits for none.
  json awaiting = nullptr;
  if (const auto a = engine.bindings().awaiting()) awaiting = actionInfo(*a).name;
  return {{"bindings", bindings},
          {"padsConnected", engine.input().padsConnected},
          {"focus", focus},
          {"awaitingKey", awaiting}};
}

}  // namespace

// Makes compare() reachable from outside the unnamed namespace, so that checks defined elsewhere
// accept the same operators as the ones below.
bool compareNumbers(double a, const std::string& op, double b) {
  return compare(a, op, b);
}

// `host` may be null, which leaves out only what the host itself would add. The function runs no
// frame, so two dumps with nothing between them describe the same moment.
json dumpState(Engine& engine, Host* host) {
  json state;
  state["scene"] = engine.scenes().active().name();
  state["timeScale"] = engine.time().timeScale();
  state["gameTime"] = engine.time().time();
  state["suspended"] = engine.app().suspended();
  state["frame"] = engine.time().frameCount();
  json objects = json::array();
  engine.forEachLoadedObject([&](Object& o) { objects.push_back(describeObject(o)); });
  state["objects"] = std::move(objects);
  json keys = json::object();
  // Each value keeps its stored type, and the JSON shows it: a float 1 is written as 1.0, an
  // integer 1 as 1.
  for (const auto& e : engine.prefs().entries()) {
    if (e.isFloat)
      keys[e.key] = e.floatValue;
    else
      keys[e.key] = e.intValue;
  }
  state["keys"] = std::move(keys);
  json log = json::array();
  for (const auto& e : engine.log().entries()) log.push_back({{"level", toString(e.level)}, {"text", e.text}});
  state["log"] = std::move(log);
  json sounds = json::array();
  for (const auto& r : engine.audio().history())
    sounds.push_back(
        {{"time", r.gameTime}, {"source", r.source}, {"clip", r.clip}, {"volume", r.volume}, {"pan", r.pan}});
  state["sounds"] = std::move(sounds);
  state["linksOpened"] = engine.app().openedUrls();
  state["quitRequested"] = engine.app().quitRequested();
  state["input"] = describeInput(engine.input());
  state["controls"] = describeControls(engine);
  state["weapon"] = weaponState(engine);
  state["particles"] = describeParticles(engine);
  // Called last, with the finished state, so a host can add its own keys or replace one written
  // above.
  if (host) host->describe(state);
  return state;
}

std::string describeTree(Engine& engine) {
  std::string out = "scene " + engine.scenes().active().name() + "\n";
  for (const auto& root : engine.scenes().active().roots()) treeLines(*root, 1, out);
  // Objects of the persistent scene are listed under their own heading, since they belong to no
  // loaded level.
  out += "surviving\n";
  for (const auto& root : engine.scenes().persistent().roots()) treeLines(*root, 1, out);
  return out;
}

// Fills the command table. The handlers hold `this`, so the runner must stay where it was built
// for as long as they can be called. The small helpers are captured by copy, because they are
// locals of this constructor and the handlers outlive it.
ScenarioRunner::ScenarioRunner(Host& host, std::ostream& out) : host_(host), out_(out) {
  // The count includes the command word, since a handler receives the whole line with its own name
  // as a[0]: `need(a, 2, ...)` asks for exactly one argument.
  auto need = [](const Args& a, std::size_t n, const char* usage) -> std::string {
    return a.size() == n ? "" : std::string("usage: ") + usage;
  };
  auto object = [this](const std::string& ref, std::string& error) {
    return resolveObject(host_.engine(), ref, &error);
  };

  commands_["load"] = [this, need](const Args& a) {
    if (auto e = need(a, 2, "load NAME|INDEX"); !e.empty()) return e;
    Engine& engine = host_.engine();
    if (auto e = suspendedError(engine, "a scene load"); !e.empty()) return e;
    // An argument that reads as a whole number is taken as an index into the build list; anything
    // else, including a negative number, is looked up as a name.
    const auto index = wholeNumber<long long>(a[1], 0, std::numeric_limits<int>::max());
    const bool ok = index ? engine.scenes().load(static_cast<int>(*index)) : engine.scenes().load(a[1]);
    if (!ok) return "scene '" + a[1] + "' is not in the build list";
    host_.frame(step_);  // it switches in at the end of this frame
    // Written out in place of "" because the lambda's return type is deduced, and its returns must
    // agree on std::string.
    return std::string();
  };
  commands_["run"] = [this](const Args& a) { return run(a); };
  // A Button is preferred when an object has both kinds. The press goes through the widget's own
  // press(), so a widget that refuses it makes the line fail and nothing is forced.
  commands_["press"] = [this, object, need](const Args& a) {
    if (auto e = need(a, 2, "press OBJECT"); !e.empty()) return e;
    if (auto e = suspendedError(host_.engine(), "a press"); !e.empty()) return e;
    std::string error;
    Object* o = object(a[1], error);
    if (!o) return error;
    if (auto* b = o->get<Button>()) return b->press() ? std::string() : "button '" + o->path() + "' is not pressable";
    if (auto* t = o->get<Toggle>()) return t->press() ? std::string() : "toggle '" + o->path() + "' is not usable";
    return "'" + o->path() + "' has no button";
  };
  commands_["toggle"] = [this, object, need](const Args& a) {
    if (auto e = need(a, 3, "toggle OBJECT on|off"); !e.empty()) return e;
    if (auto e = suspendedError(host_.engine(), "a toggle"); !e.empty()) return e;
    std::string error;
    Object* o = object(a[1], error);
    if (!o) return error;
    auto* t = o->get<Toggle>();
    auto v = flag(a[2]);
    if (!t || !v) return "'" + o->path() + "' has no toggle, or '" + a[2] + "' is not on/off";
    // Pressed only when the state differs, since a press flips it. `toggle X on` for a toggle that
    // is already on succeeds without a press, even if the toggle is not usable just then.
    if (t->isOn() != *v && !t->press()) return "toggle '" + o->path() + "' is not usable";
    return std::string();
  };
  commands_["slider"] = [this, object, need](const Args& a) {
    if (auto e = need(a, 3, "slider OBJECT VALUE"); !e.empty()) return e;
    if (auto e = suspendedError(host_.engine(), "a slider's drag"); !e.empty()) return e;
    std::string error;
    Object* o = object(a[1], error);
    if (!o) return error;
    auto* s = o->get<Slider>();
    auto v = floatNumber(a[2]);
    if (!s || !v) return "'" + o->path() + "' has no slider, or '" + a[2] + "' is not a number";
    return s->drag(*v) ? std::string() : "slider '" + o->path() + "' is not usable";
  };
  // Registers two commands from one body; `held` is captured by value, so each keeps its own. No
  // frame runs here, so a script follows with `run` to let the game act on the key, and the key
  // stays down until it is released.
  for (const char* verb : {"hold", "release"}) {
    const bool held = std::string_view(verb) == "hold";
    commands_[verb] = [this, held, need](const Args& a) {
      if (auto e = need(a, 2, "hold|release KEY"); !e.empty()) return e;
      auto key = keyByName(a[1]);
      if (!key) return "no key named '" + a[1] + "'";
      // Only a key going down chooses the keyboard and mouse over the touch controls; a release
      // leaves that choice alone.
      if (held) useTouchControls(host_.engine(), false);  // the keyboard or the mouse is in use
      host_.engine().input().setKey(*key, held);
      return std::string();
    };
  }
  commands_["tapkey"] = [this, need](const Args& a) {
    if (auto e = need(a, 2, "tapkey KEY"); !e.empty()) return e;
    auto key = keyByName(a[1]);
    if (!key) return "no key named '" + a[1] + "'";
    // Down and up between two frames, as a quick click or key press comes in.
    Input& in = host_.engine().input();
    useTouchControls(host_.engine(), false);
    in.setKey(*key, true);
    in.setKey(*key, false);
    // The frame belongs to the command, so the next line of the script can already check what the
    // tap did.
    host_.frame(step_);
    return std::string();
  };
  commands_["set"] = [this](const Args& a) {
    // set KEY VALUE: a number with a decimal point or an exponent is stored as a float.
    if ((a.size() != 3 && a.size() != 4) || (a.size() == 4 && a[2] != "int" && a[2] != "float"))
      return std::string("usage: set KEY [int|float] VALUE");
    const std::string& text = a.back();
    // With four words the type is given; with three it comes from the spelling. `set K 1` stores
    // an integer, `set K 1.0` and `set K 1e3` store floats, and `set K float 1` stores a float
    // that looks whole. `set K int 1.5` fails below as no whole number.
    const bool asFloat = a.size() == 4 ? a[2] == "float" : text.find_first_of(".eE") != std::string::npos;
    if (asFloat) {
      const auto v = floatNumber(text);
      if (!v) return "'" + text + "' is not a number that a float can hold";
      host_.engine().prefs().setFloat(a[1], *v);
    } else {
      using Limits = std::numeric_limits<std::int32_t>;
      // Parsed in a wider type and held to the 32-bit range, so 2147483648 is reported as an error
      // and the cast below can't change the value.
      const auto v = wholeNumber<long long>(text, Limits::min(), Limits::max());
      if (!v)
        return "'" + text + "' is not a whole number from " + std::to_string(Limits::min()) + " to " +
               std::to_string(Limits::max());
      host_.engine().prefs().setInt(a[1], static_cast<std::int32_t>(*v));
    }
    return std::string();
  };
  // Goes through the entries because they carry the type and show absence. A missing key is
  // printed and does not fail the script; `expect key` is the command that judges.
  commands_["get"] = [this, need](const Args& a) {
    if (auto e = need(a, 2, "get KEY"); !e.empty()) return e;
    Prefs& p = host_.engine().prefs();
    for (const auto& e : p.entries())
      if (e.key == a[1]) {
        out_ << a[1] << " = " << (e.isFloat ? formatNumber(e.floatValue) : std::to_string(e.intValue)) << "\n";
        return std::string();
      }
    out_ << a[1] << " is missing\n";
    return std::string();
  };
  commands_["online"] = [this](const Args&) {
    host_.engine().app().setReachability(Reachability::ViaLocalArea);
    return std::string();
  };
  commands_["offline"] = [this](const Args&) {
    host_.engine().app().setReachability(Reachability::NotReachable);
    return std::string();
  };
  commands_["date"] = [this, need](const Args& a) {
    if (auto e = need(a, 2, "date YYYY-MM-DD"); !e.empty()) return e;
    const auto d = Date::parse(a[1]);
    if (!d) return "'" + a[1] + "' is not a date YYYY-MM-DD";
    host_.engine().app().setLocalDate(*d);
    return std::string();
  };
  commands_["timescale"] = [this, need](const Args& a) {
    if (auto e = need(a, 2, "timescale VALUE"); !e.empty()) return e;
    const auto v = floatNumber(a[1]);
    if (!v) return "'" + a[1] + "' is not a number";
    Time& time = host_.engine().time();
    time.setTimeScale(*v);
    // A refusal shows only in the value read back. The comparison is exact because the very same
    // float was just handed in.
    return time.timeScale() == *v ? std::string() : "the time scale " + a[1] + " was refused";
  };
  commands_["restart"] = [this](const Args&) {
    // Copied by value before the restart, because afterwards host_.engine() is asked again and may
    // give a different engine.
    const ScreenLayout screen = host_.engine().screen();  // the same device
    host_.restart();
    host_.engine().setScreen(screen);
    return std::string();
  };
  commands_["screen"] = [this](const Args& a) {
    std::string usage = "usage: screen W H [LEFT TOP RIGHT BOTTOM] (pixels)";
    if (a.size() != 3 && a.size() != 7) return usage;
    const auto w = wholeNumber(a[1], 1, 16384), h = wholeNumber(a[2], 1, 16384);
    if (!w || !h) return std::string("screen: the size must be whole numbers of pixels from 1 to 16384");
    float sides[4] = {0, 0, 0, 0};
    // Words 3 to 6 land in sides 0 to 3, in the order left, top, right, bottom: in `screen 1000
    // 2000 0 90 0 60` the 90 is the top inset and the 60 the bottom. With only a size the loop
    // does not run and the insets stay 0.
    for (std::size_t k = 3; k < a.size(); ++k) {
      const auto v = wholeNumber(a[k], 0, 16384);
      if (!v) return "screen: '" + a[k] + "' is not an inset of 0 to 16384 pixels";
      sides[k - 3] = static_cast<float>(*v);
    }
    host_.engine().setScreen(ScreenLayout::forWindow(*w, *h, {sides[0], sides[1], sides[2], sides[3]}));
    return std::string();
  };
  commands_["tree"] = [this](const Args&) {
    out_ << describeTree(host_.engine());
    return std::string();
  };
  commands_["dump"] = [this](const Args& a) {
    // The text is built before a file is opened, so describing the state is finished by the time
    // an existing file is truncated.
    const std::string state = jsonText(dumpState(host_.engine(), &host_));
    if (a.size() < 2) {
      out_ << state << "\n";
      return std::string();
    }
    std::ofstream f(a[1]);
    if (!f) return "cannot write '" + a[1] + "'";
    f << state << "\n";
    return std::string();
  };
  commands_["print"] = [object, this, need](const Args& a) {
    if (auto e = need(a, 2, "print OBJECT"); !e.empty()) return e;
    std::string error;
    Object* o = object(a[1], error);
    if (!o) return error;
    out_ << jsonText(describeObject(*o)) << "\n";
    return std::string();
  };
  commands_["echo"] = [this](const Args& a) {
    // Words are joined by single spaces, so runs of blanks survive only inside quotes.
    for (std::size_t i = 1; i < a.size(); ++i) out_ << (i > 1 ? " " : "") << a[i];
    out_ << "\n";
    return std::string();
  };
  // The player's keys: an action to a key (stored at once, as the settings would), or all back to the defaults.
  commands_["bind"] = [this, need](const Args& a) {
    if (auto e = need(a, 3, "bind ACTION KEY"); !e.empty()) return e;
    const auto action = actionByName(a[1]);
    if (!action) return "no action '" + a[1] + "'";
    const auto key = keyByName(a[2]);
    if (!key) return "no key '" + a[2] + "'";
    Engine& engine = host_.engine();
    engine.bindings().set(*action, *key);
    // set() changes the binding in use and save() writes it to the store; without the second step
    // the choice would be gone after `restart`.
    engine.bindings().save(engine.prefs());
    return std::string();
  };
  commands_["resetBindings"] = [this, need](const Args& a) {
    if (auto e = need(a, 1, "resetBindings"); !e.empty()) return e;
    Engine& engine = host_.engine();
    engine.bindings().reset();
    engine.bindings().save(engine.prefs());
    return std::string();
  };
  commands_["expect"] = [this](const Args& a) { return expect(a); };
}

// Replaces a command of the same name, built-in ones included, since the table is simply assigned.
void ScenarioRunner::addCommand(const std::string& name, Command command) {
  commands_[name] = std::move(command);
}
// Unlike a command, a check can't replace a built-in one: expect() tries its own names first and
// looks here only when none of them fits.
void ScenarioRunner::addExpectation(const std::string& what, Command check) {
  expectations_[what] = std::move(check);
}

// Advances the game by frames, by seconds or until an object is active. The frame count is exact;
// the other two forms are measured in the engine's real time, which the time scale is kept apart
// from, so that a paused game does not keep them waiting for ever.
std::string ScenarioRunner::run(const Args& a) {
  // run 2.5 | run 2.5s | run 30f | run 30 frames | run until OBJECT active [max SECONDS]
  if (a.size() < 2) return "usage: run SECONDS | run FRAMESf";
  Engine& engine = host_.engine();
  if (a[1] == "until") {
    // A moment that the game picks (a hit, a kill): frames until the object is active.
    if ((a.size() != 4 && a.size() != 6) || a[3] != "active" || (a.size() == 6 && a[4] != "max"))
      return "usage: run until OBJECT active [max SECONDS]";
    // Without `max` the wait is limited to 60 seconds of the engine's time, so a moment that never
    // comes fails the script and does not hang it.
    const auto limit = a.size() == 6 ? finiteNumber(a[5]) : std::optional<double>(60.0);
    if (!limit || *limit < 0) return "'" + a.back() + "' is not a length of time";
    const Ticks end = engine.time().realTicks() + Time::toTicks(*limit);
    // The object is looked up again for every frame, as it may be created, destroyed or replaced
    // on the way; not finding it yet is no error. It is tested before the time limit, so an object
    // that is active already costs no frame, one activated by the last frame still counts, and
    // `max 0` makes a single test.
    for (;;) {
      std::string error;
      if (const Object* o = resolveObject(engine, a[2], &error); o && o->activeInHierarchy()) return "";
      if (engine.time().realTicks() >= end) return "'" + a[2] + "' was not active within " + a.back() + " s";
      host_.frame(step_);
    }
  }
  std::string amount = a[1];
  // The unit may be its own word or a suffix: `30 frames` and `30f` count frames, `2.5s` and a
  // bare `2.5` are seconds. The suffix is cut off below so that the rest parses as a plain number.
  bool frames = a.size() == 3 && (a[2] == "frames" || a[2] == "frame");
  if (!amount.empty() && (amount.back() == 'f' || amount.back() == 's')) {
    frames = frames || amount.back() == 'f';
    amount.pop_back();
  }
  if (frames) {
    const auto n = wholeNumber<long long>(amount, 0, std::numeric_limits<int>::max());
    if (!n)
      return "'" + a[1] + "' is not a whole number of frames from 0 to " +
             std::to_string(std::numeric_limits<int>::max());
    for (long long i = 0; i < *n; ++i) host_.frame(step_);
  } else {
    auto v = finiteNumber(amount);
    if (!v || *v < 0) return "'" + a[1] + "' is not a length of time";
    // As Engine::run: frames until that much real time has passed.
    const Ticks end = engine.time().realTicks() + Time::toTicks(*v);
    // Half a step of slack rounds the time to the nearest whole number of frames. With a step of
    // 10 ticks, 24 ticks run 2 frames (20 + 5 is not below 24) and 26 ticks run 3 (20 + 5 is below
    // 26). Without it a tiny rounding remainder would cost an extra frame.
    const Ticks stepTicks = std::max<Ticks>(1, Time::toTicks(step_));
    while (engine.time().realTicks() + stepTicks / 2 < end) host_.frame(step_);
  }
  return std::string();
}

// Checks one fact about the game as it stands and returns an empty string when it holds, or a
// message that tells what was found. a[0] is `expect` itself and a[1] the kind of check, so
// operands begin at a[2].
std::string ScenarioRunner::expect(const Args& a) {
  if (a.size() < 2) return "usage: expect WHAT ...";
  Engine& engine = host_.engine();
  const std::string& what = a[1];
  // The length is checked here, so branches can ask for an object before they check their own word
  // count. A null result always comes with a filled `error`.
  auto object = [&](std::size_t i, std::string& error) -> Object* {
    if (a.size() <= i) {
      error = "expect " + what + ": an object is missing";
      return nullptr;
    }
    return resolveObject(engine, a[i], &error);
  };
  std::string error;
  if (what == "scene") {
    if (a.size() != 3) return "usage: expect scene NAME";
    const std::string& now = engine.scenes().active().name();
    return now == a[2] ? "" : "the scene is '" + now + "', not '" + a[2] + "'";
  }
  if (what == "key") {
    if (a.size() != 5) return "usage: expect key KEY OP VALUE (OP: == != < <= > >=), or VALUE 'missing'";
    Prefs& p = engine.prefs();
    // `== missing` passes when the key is absent and `!= missing` when it is present. This is the
    // form that tells an absent key from a stored 0, because `have` below starts at 0 and stays
    // there when no entry matches.
    if (a[4] == "missing") return p.hasKey(a[2]) == (a[3] == "!=") ? "" : "key " + a[2] + " is not as expected";
    auto want = finiteNumber(a[4]);
    if (!want) return "'" + a[4] + "' is not a number";
    double have = 0;
    bool isFloat = false;
    for (const auto& e : p.entries())
      if (e.key == a[2]) {
        isFloat = e.isFloat;
        have = e.isFloat ? e.floatValue : e.intValue;
      }
    if (!compare(have, a[3], *want))
      return "key " + a[2] + " is " + formatNumber(have) + (isFloat ? " (float)" : "") + ", expected " + a[3] + " " +
             a[4];
    return "";
  }
  if (what == "text") {
    Object* o = object(2, error);
    if (!o) return error;
    std::string have;
    if (auto* t = o->get<Text>())
      have = t->text;
    else if (auto* t3 = o->get<Text3D>())
      have = t3->text;
    else
      return "'" + o->path() + "' has no text";
    // `contains` is a keyword only when a text follows it. With four words, `expect text X
    // contains` compares the whole text with the word contains itself.
    const bool contains = a.size() == 5 && a[3] == "contains";
    if (a.size() != 4 && !contains) return "usage: expect text OBJECT \"TEXT\" | expect text OBJECT contains \"TEXT\"";
    const std::string& want = a.back();
    const bool ok = contains ? have.find(want) != std::string::npos : have == want;
    return ok ? ""
              : "text of '" + o->path() + "' is \"" + have + "\", expected " + (contains ? "it to contain " : "") +
                    "\"" + want + "\"";
  }
  if (what == "active" || what == "interactable" || what == "toggle") {
    Object* o = object(2, error);
    if (!o) return error;
    // A missing word and an unknown one both leave this empty and give the same usage message.
    auto want = a.size() == 4 ? flag(a[3]) : std::nullopt;
    if (!want) return "usage: expect " + what + " OBJECT true|false";
    bool have = false;
    if (what == "active") {
      // Counts the parents too: an object that is switched on under an inactive parent is not
      // active here.
      have = o->activeInHierarchy();
    } else if (what == "toggle") {
      auto* t = o->get<Toggle>();
      if (!t) return "'" + o->path() + "' has no toggle";
      have = t->isOn();
    } else {
      auto* b = o->get<Button>();
      if (!b) return "'" + o->path() + "' has no button";
      // Asks whether the button can be used now, which the dump shows as `usable`, and not its
      // bare `interactable` field.
      have = b->usable();
    }
    return have == *want ? "" : what + " of '" + o->path() + "' is " + (have ? "true" : "false");
  }
  if (what == "fill" || what == "slider") {
    Object* o = object(2, error);
    if (!o) return error;
    if (a.size() != 5) return "usage: expect " + what + " OBJECT OP VALUE";
    auto want = finiteNumber(a[4]);
    if (!want) return "'" + a[4] + "' is not a number";
    double have = 0;
    if (what == "fill") {
      auto* i = o->get<Image>();
      if (!i) return "'" + o->path() + "' has no image";
      have = i->fillAmount;
    } else {
      auto* s = o->get<Slider>();
      if (!s) return "'" + o->path() + "' has no slider";
      have = s->value();
    }
    return compare(have, a[3], *want) ? "" : what + " of '" + o->path() + "' is " + formatNumber(have);
  }
  if (what == "parts") {
    const char* usage = "usage: expect parts OBJECT [MATERIAL] OP N";
    Object* o = object(2, error);
    if (!o) return error;
    if (a.size() != 5 && a.size() != 6) return usage;
    std::optional<Material> only;
    if (a.size() == 6) {
      only = materialFromName(a[3]);
      if (!only) return "'" + a[3] + "' is not a material";
    }
    const auto want = finiteNumber(a.back());
    if (!want) return usage;
    const int have = countParts(*o, only);
    // Operator and number are counted from the end, as an optional material shifts them: they are
    // words 3 and 4 without it, 4 and 5 with it.
    return compare(have, a[a.size() - 2], *want)
               ? ""
               : "'" + o->path() + "' has " + std::to_string(have) + " parts" + (only ? " of " + a[3] : "");
  }
  if (what == "material") {
    Object* o = object(2, error);
    if (!o) return error;
    if (a.size() != 4) return "usage: expect material OBJECT NAME";
    const auto* v = o->get<Visual>();
    if (!v) return "'" + o->path() + "' has no visual";
    const std::string_view have = materialName(v->material);
    return have == a[3] ? "" : "the material of '" + o->path() + "' is " + std::string(have);
  }
  if (what == "log") {
    if (a.size() != 3) return "usage: expect log \"TEXT\"";
    return engine.log().contains(a[2]) ? "" : "no log line contains \"" + a[2] + "\"";
  }
  if (what == "sound") {
    if (a.size() != 3 && a.size() != 4) return "usage: expect sound CLIP [left|centre|right|silent]";
    if (a.size() == 3) return engine.audio().playCount(a[2]) > 0 ? "" : "the sound '" + a[2] + "' was not played";
    // Some play of the clip was heard from that side (or from the middle), or none was heard.
    const std::string& side = a[3];
    if (side != "left" && side != "centre" && side != "right" && side != "silent")
      return "usage: expect sound CLIP [left|centre|right|silent]";
    std::string heard;
    for (const auto& r : engine.audio().history()) {
      if (r.clip != a[2]) continue;
      // Volume is tested first, so a play at volume 0 has no side whatever its pan. A pan within
      // 0.05 of the middle counts as centre: -0.04 is centre, -0.2 is left.
      const std::string at = r.volume <= 0 ? "silent" : r.pan < -0.05f ? "left" : r.pan > 0.05f ? "right" : "centre";
      // One matching play is enough, for `silent` as well, whatever the other plays of the clip
      // were. Those that did not match are gathered for the message.
      if (at == side) return "";
      heard += (heard.empty() ? "" : ", ") + at;
    }
    return heard.empty() ? "the sound '" + a[2] + "' was not played"
                         : "the sound '" + a[2] + "' was heard " + heard + ", never " + side;
  }
  if (what == "url") {
    if (a.size() != 3) return "usage: expect url \"LINK\"";
    for (const auto& u : engine.app().openedUrls())
      if (u == a[2]) return "";
    return "the link \"" + a[2] + "\" was not opened";
  }
  if (what == "quit") return engine.app().quitRequested() ? "" : "quitting was not asked for";
  if (what == "suspended") {
    auto want = a.size() == 3 ? flag(a[2]) : std::nullopt;
    if (!want) return "usage: expect suspended true|false";
    const bool have = engine.app().suspended();
    return have == *want ? "" : std::string("the game is ") + (have ? "suspended" : "not suspended");
  }
  if (what == "timescale") {
    auto want = a.size() == 3 ? finiteNumber(a[2]) : std::nullopt;
    if (!want) return "usage: expect timescale VALUE";
    // The tolerance absorbs the float that the `timescale` command passes on: 0.1 becomes about
    // 0.1000000015, which is off by far less than 1e-6.
    return std::fabs(engine.time().timeScale() - *want) < 1e-6
               ? ""
               : "the time scale is " + formatNumber(engine.time().timeScale());
  }
  if (what == "focus") {
    if (a.size() != 3) return "usage: expect focus OBJECT|none";
    const Component* c = engine.focus().shown() ? engine.focus().get() : nullptr;
    if (a[2] == "none") return c ? "the focus is on '" + c->object().path() + "'" : "";
    std::string missing;
    // Resolved before the focus is judged, so a misspelt object is reported as such and not as a
    // focus in the wrong place. The comparison below is by identity, not by name.
    Object* o = resolveObject(engine, a[2], &missing);
    if (!o) return missing;
    if (c && &c->object() == o) return "";
    return "the focus is " + (c ? "on '" + c->object().path() + "'" : std::string("not shown")) + ", expected '" +
           o->path() + "'";
  }
  if (what == "binding") {
    if (a.size() != 4) return "usage: expect binding ACTION KEY";
    const auto action = actionByName(a[2]);
    if (!action) return "no action '" + a[2] + "'";
    const std::string_view have = keyName(engine.bindings().key(*action));
    return have == a[3] ? "" : a[2] + " is bound to " + std::string(have) + ", expected " + a[3];
  }
  if (what == "weapon") return expectWeapon(engine, a);
  if (what == "particles") return expectParticles(engine, a);
  // Reached only when no built-in name matched. The check receives the whole line, so its operands
  // begin at a[2] as they do above.
  if (auto it = expectations_.find(what); it != expectations_.end()) return it->second(a);
  return "cannot expect '" + what + "'";
}

// Runs a single line and returns its error, empty for success. Blank lines and lines with only a
// comment have no words and succeed. A quoting error is returned before the lookup, so a half-read
// line never runs.
std::string ScenarioRunner::runLine(std::string_view line) {
  std::string error;
  const Args words = splitWords(line, &error);
  if (!error.empty()) return error;
  if (words.empty()) return "";
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) return "unknown command '" + words[0] + "'";
  return it->second(words);
}

// Returns 0 when every line succeeded and 1 at the first that failed; later lines are not run,
// since they would build on a state that was not reached. Line numbers count from 1 and include
// blank and comment lines, as an editor shows them.
int ScenarioRunner::runText(std::string_view text, const std::string& name) {
  std::size_t lineNo = 0, start = 0;
  // The start may equal the size: a text that ends in a newline gives one last empty line, which
  // does nothing. The text's end, not this test, is what stops the loop, through the break below.
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++lineNo;
    if (std::string error = runLine(line); !error.empty()) {
      out_ << name << ":" << lineNo << ": " << error << "\n";
      return 1;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}

// The path serves as the name in front of error messages. A file that cannot be opened returns 1,
// like a failed line.
int ScenarioRunner::runFile(const std::string& path) {
  std::ifstream f(path);
  if (!f) {
    out_ << path << ": cannot be read\n";
    return 1;
  }
  std::stringstream buffer;
  // An empty file inserts nothing and sets the buffer's fail bit, but str() still gives an empty
  // text, which runs as a script with nothing to do.
  buffer << f.rdbuf();
  return runText(buffer.str(), path);
}

}  // namespace sp::sim
