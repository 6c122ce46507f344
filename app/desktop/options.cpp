/*
 * Turns the command line into an Options record in one pass from left to right, and holds the help
 * text that goes with it. Each flag writes straight into the caller's record; a repeated flag
 * replaces its earlier value, except that --screenshot adds to a list whose last entry a later
 * --at edits. Flags with a value pull the next argument through shared helpers, which also word
 * the errors. Rules that span several flags are checked after the loop, so those flags may come in
 * any order.
 */
#include "app/desktop/options.h"

#include <algorithm>
#include <iterator>

#include "app/numbers.h"

namespace sp::desktop {

const char* const kUsage =
    "usage: strikepoint [--store FILE] [--size WxH] [--safe-area L,T,R,B] [--fullscreen] [--hidden]\n"
    "                   [--step SECONDS] [--scenario FILE] [--screenshot PATH --at SECONDS]...\n"
    "                   [--autoplay] [--bench SECONDS [--quality low|medium|high]] [--quit-after SECONDS]\n"
    "                   [--offline]\n"
    "                   [--seed N] [--date YYYY-MM-DD] [--gles] [--verbose] [--version]\n"
    "                   [--record FILE | --replay FILE]\n"
    "  --store FILE        the saved state (default: the platform's place)\n"
    "  --size WxH          window size in pixels (default 1280x720)\n"
    "  --safe-area L,T,R,B pixels at each edge the controls keep clear of, as of a notch\n"
    "  --fullscreen        start full screen (F11 or Alt+Enter switches)\n"
    "  --hidden            draw without showing a window\n"
    "  --step SECONDS      a fixed frame step instead of real time\n"
    "  --scenario FILE     run a scenario script in the window (docs/scenarios.md)\n"
    "  --screenshot PATH   save the frame drawn once --at SECONDS of game time have passed\n"
    "  --autoplay          the bot plays the campaign through the menus\n"
    "  --bench SECONDS     measure frame times on the busiest level, then exit\n"
    "  --quality Q         the bench's graphics quality (default: the stored setting)\n"
    "  --quit-after SECONDS  stop after that much time\n"
    "  --offline           start without internet\n"
    "  --seed N            the random source's seed (default: from the clock)\n"
    "  --date YYYY-MM-DD   the local date the game sees (default: today)\n"
    "  --gles              ask for an OpenGL ES 3.0 context first\n"
    "  --verbose           echo the game's log; print the start-up time (the whole log is\n"
    "                      kept in $XDG_STATE_HOME/strikepoint/strikepoint.log, by default\n"
    "                      ~/.local/state/strikepoint/)\n"
    "  --record FILE       record the run (seed, store, every frame's input; frames of\n"
    "                      --step, 1/60 s when not given) for strikepoint-sim --replay\n"
    "  --replay FILE       play a recording again in the window, then exit\n"
    "  --version           print the version and exit\n";

namespace {

// Both ends of the range are accepted. Text that is no number gives the same empty result as a
// number out of range, so callers word one message for both: with lo 0.1 and hi 86400, "5" passes
// while "0.05" and "abc" do not.
std::optional<double> seconds(const std::string& text, double lo, double hi) {
  const auto v = finiteNumber(text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

}  // namespace

// Fields that no argument names are left untouched, so `o` should arrive holding its defaults;
// after a failure it keeps what earlier arguments set. Help and version return from inside the
// loop, which also skips the combination checks at the end.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error, bool& help) {
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Points into `args` once need() has succeeded and is null before that, so a branch may read
    // it only after need() or a successful time().
    const std::string* value = nullptr;
    // The next argument is taken as it stands, even with a leading dash, so "--at -1" reaches the
    // range check. Advancing `i` here keeps the loop from reading the value as an option.
    auto need = [&]() {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      value = &args[++i];
      return true;
    };
    // An empty result means `error` is already worded, whether the value was absent or out of
    // range. `what` must be kept in step with `lo` and `hi` by hand.
    auto time = [&](double lo, double hi, const char* what) -> std::optional<double> {
      if (!need()) return std::nullopt;
      auto v = seconds(*value, lo, hi);
      if (!v) error = arg + ": '" + *value + "' must be " + what;
      return v;
    };
    if (arg == "-h" || arg == "--help") {
      help = true;
      return true;
    } else if (arg == "--version") {
      o.version = true;
      return true;
    } else if (arg == "--store") {
      if (!need()) return false;
      // `store` is an optional, so an empty name would count as given and not as the platform's
      // place.
      if (value->empty()) {
        error = "--store: the file name is empty";
        return false;
      }
      o.store = *value;
    } else if (arg == "--size") {
      if (!need()) return false;
      const auto x = value->find('x');
      // Splits at the first 'x': "1280x720" gives 1280 and 720, and text without an 'x' gives
      // neither. Both halves are checked before either field is written.
      const auto w = x == std::string::npos ? std::nullopt : wholeNumber(value->substr(0, x), 64, 16384);
      const auto h = x == std::string::npos ? std::nullopt : wholeNumber(value->substr(x + 1), 64, 16384);
      if (!w || !h) {
        error = "--size: '" + *value + "' is not a size WxH from 64x64 to 16384x16384";
        return false;
      }
      o.width = *w;
      o.height = *h;
    } else if (arg == "--safe-area") {
      if (!need()) return false;
      float sides[4];
      std::size_t from = 0;
      bool ok = true;
      for (int k = 0; k < 4 && ok; ++k) {
        // The first three numbers end at a comma, the fourth at the end of the text. For
        // "0,44,0,20" `from` runs 0, 2, 5, 7 and `comma` 1, 4, 6, 9.
        const std::size_t comma = k < 3 ? value->find(',', from) : value->size();
        const auto v =
            comma == std::string::npos ? std::nullopt : wholeNumber(value->substr(from, comma - from), 0, 4096);
        ok = v.has_value();
        if (ok) sides[k] = static_cast<float>(*v);
        // With no comma left this wraps round to 0, but `ok` is then false and the loop ends
        // before `from` is read again.
        from = comma + 1;
      }
      if (!ok) {
        error = "--safe-area: '" + *value + "' is not four whole numbers of pixels L,T,R,B from 0 to 4096";
        return false;
      }
      o.safeArea = {sides[0], sides[1], sides[2], sides[3]};
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--hidden") {
      o.hidden = true;
    } else if (arg == "--step") {
      auto v = time(0, 0.25, "a number of seconds above 0 and at most 0.25");
      // time() accepts its lower bound, so zero gets this far and is refused here. The message is
      // written only when there is a number; otherwise time() has left its own, and `value` may be
      // null.
      if (!v || *v <= 0) {
        if (v) error = "--step: '" + *value + "' must be a number of seconds above 0 and at most 0.25";
        return false;
      }
      o.step = *v;
    } else if (arg == "--scenario") {
      if (!need()) return false;
      o.scenario = *value;
    } else if (arg == "--screenshot") {
      if (!need()) return false;
      // The time stays 0 unless --at follows: "--screenshot a.png --at 5 --screenshot b.png" gives
      // a.png 5 and b.png 0.
      o.screenshots.push_back({*value, 0});
    } else if (arg == "--at") {
      auto v = time(0, 1e7, "a number of seconds, 0 or more");
      if (!v) return false;
      // --at edits the last entry of the list, and back() on an empty vector is undefined.
      if (o.screenshots.empty()) {
        error = "--at: give --screenshot PATH before it";
        return false;
      }
      o.screenshots.back().atGameSeconds = *v;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--bench") {
      auto v = time(0.1, 86400, "a number of seconds from 0.1 to 86400");
      if (!v) return false;
      o.benchSeconds = *v;
    } else if (arg == "--quality") {
      if (!need()) return false;
      const char* names[] = {"low", "medium", "high"};
      // The order of `names` is the encoding that benchQuality stores: "medium" is found at index
      // 1. `*value` is a std::string, so the search compares text and not pointers.
      const auto* found = std::find(std::begin(names), std::end(names), *value);
      if (found == std::end(names)) {
        error = "--quality: '" + *value + "' is not low, medium or high";
        return false;
      }
      o.benchQuality = static_cast<int>(found - std::begin(names));
    } else if (arg == "--quit-after") {
      auto v = time(0, 1e7, "a number of seconds, 0 or more");
      if (!v) return false;
      o.quitAfter = *v;
    } else if (arg == "--offline") {
      o.offline = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--gles") {
      o.gles = true;
    } else if (arg == "--seed") {
      if (!need()) return false;
      // Parsed in the field's own type to keep its full range. The minimum is 1 because a stored 0
      // means a seed from the clock.
      const auto seed = wholeNumber<decltype(o.seed)>(*value, 1);
      if (!seed) {
        error = "--seed: '" + *value + "' is not a whole number above 0";
        return false;
      }
      o.seed = *seed;
    } else if (arg == "--record" || arg == "--replay") {
      if (!need()) return false;
      (arg == "--record" ? o.record : o.replay) = *value;
    } else if (arg == "--date") {
      if (!need()) return false;
      const auto d = Date::parse(*value);
      if (!d) {
        error = "--date: '" + *value + "' is not a date YYYY-MM-DD";
        return false;
      }
      o.date = *d;
    } else {
      error = arg.starts_with("-") ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
      return false;
    }
  }
  // Counts the modes asked for, an empty file name counting as not given. "--autoplay --bench 10"
  // makes 2 and is refused.
  const int modes = (o.scenario.empty() ? 0 : 1) + (o.autoplay ? 1 : 0) + (o.benchSeconds ? 1 : 0) +
                    (o.replay.empty() ? 0 : 1) + (o.record.empty() ? 0 : 1);
  if (modes > 1) {
    error = "--scenario, --autoplay, --bench, --record and --replay cannot be combined";
    return false;
  }
  // Tested after the loop so that --quality may stand before --bench.
  if (o.benchQuality && !o.benchSeconds) {
    error = "--quality: only with --bench";
    return false;
  }
  return true;
}

}  // namespace sp::desktop
