#include "app/host/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sp::host {

SoundKind soundKindOf(std::string_view n) {
  auto has = [n](std::string_view part) { return n.find(part) != std::string_view::npos; };
  // "headshot" before "shot": it contains it.
  if (has("headshot")) return SoundKind::Headshot;
  if (has("click")) return SoundKind::Click;
  if (has("footstep")) return SoundKind::Footstep;
  if (has("heartbeat")) return SoundKind::Heartbeat;
  if (has("alert")) return SoundKind::Alert;
  if (has("explosion")) return SoundKind::Explosion;
  // "reload" before "shot": the shotgun's reload names both.
  if (has("reload")) return SoundKind::Reload;
  if (has("shot")) return SoundKind::Shot;
  if (has("music")) return SoundKind::Music;
  if (has("death")) return SoundKind::Death;
  if (has("hurt") || has("hit")) return SoundKind::Hit;
  if (has("strike")) return SoundKind::Strike;
  if (has("throw")) return SoundKind::Throw;
  if (has("tick")) return SoundKind::Tick;
  if (has("typing")) return SoundKind::Typing;
  if (has("level_start")) return SoundKind::LevelStart;
  if (has("win")) return SoundKind::Win;
  if (has("loss")) return SoundKind::Loss;
  if (has("pickup")) return SoundKind::Pickup;
  return SoundKind::Blip;
}

const char* toString(SoundKind k) {
  constexpr std::array names{"shot",  "headshot",  "hit",    "death", "explosion", "strike",      "reload",
                             "throw", "tick",      "typing", "win",   "loss",      "level_start", "pickup",
                             "music", "heartbeat", "alert",  "click", "footstep",  "blip"};
  return names[static_cast<std::size_t>(k)];
}

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A noise source seeded by the clip's name: the same clip sounds the same every run.
class Noise {
 public:
  explicit Noise(std::string_view seed) {
    // Each character is mixed in by an xor and a multiplication, so the same letters in another
    // order give another seed.
    for (char c : seed) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // Shifts and xors of zero give zero, so a zero state would make next() return -1 for ever.
    if (!state_) state_ = 1;
  }
  double next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // Dropping 11 bits leaves 53, which a double holds exactly. Dividing by 2^52 gives 0 up to
    // just under 2, and the subtraction moves that to -1 up to just under 1.
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ull;
};

// Twelve semitones double the frequency: note(12) is 880 Hz, note(-12) is 220 Hz and note(3) about
// 523 Hz.
double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A tone that rises or falls from f0 to f1 over `len` seconds; phase kept continuous.
struct Sweep {
  double phase = 0;
  double sine(double f, double rate) {
    // Adding up the phase, rather than computing sin(kTau * f * t), is what lets f change per
    // sample without a jump in the wave.
    phase += kTau * f / rate;
    // One subtraction is enough as long as f stays below the sample rate, since a step is then
    // less than a full turn.
    if (phase > kTau) phase -= kTau;
    return std::sin(phase);
  }
  double square(double f, double rate) {  // the first odd harmonics only: soft edges
    const double s = sine(f, rate), s2 = s * s;
    const double third = s * (3 - 4 * s2), fifth = s * (5 - 20 * s2 + 16 * s2 * s2);  // sin 3x, sin 5x
    return 0.8 * s + 0.27 * third + 0.16 * fifth;
  }
};

// A tone of one pitch: a rotating phasor, cheaper per sample than a sine call.
struct Tone {
  // (c, s) is a point on the unit circle starting at angle 0, and (dc, ds) is the turn made per
  // sample. The pitch is fixed at construction; a gliding pitch needs Sweep.
  double c = 1, s = 0, dc, ds;
  int since = 0;
  Tone(double f, double rate) : dc(std::cos(kTau * f / rate)), ds(std::sin(kTau * f / rate)) {}
  double sine() {
    // The new cosine waits in c2 because the next line still needs the old c.
    const double c2 = c * dc - s * ds;
    s = s * dc + c * ds;
    c = c2;
    if (++since == 4096) {  // rounding would slowly change its loudness
      const double k = 1 / std::sqrt(c * c + s * s);
      c *= k;
      s *= k;
      since = 0;
    }
    return s;
  }
  double square() {
    // The same harmonic mix as Sweep::square, built from one sine by the multiple-angle formulas.
    // At the crest, x = 1, it gives 0.8 - 0.27 + 0.16 = 0.69.
    const double x = sine(), x2 = x * x;
    return 0.8 * x + 0.27 * x * (3 - 4 * x2) + 0.16 * x * (5 - 20 * x2 + 16 * x2 * x2);
  }
};

// A one-pole low-pass: explosions and thuds are mostly low noise.
struct LowPass {
  double y = 0;
  // Moves y the fraction k of the way to x, so a smaller k sounds duller. With k = 0.1 and a
  // steady input of 1, y goes 0.1, 0.19, 0.271. The cutoff depends on the sample rate too, as k is
  // applied per sample.
  double run(double x, double k) { return y += k * (x - y); }
};

// Passed by value, but out is a reference: every copy writes to the same buffer, which must
// outlive it.
struct Writer {
  std::vector<float>& out;
  double rate;
  std::size_t size() const { return out.size(); }
  double t(std::size_t i) const { return static_cast<double>(i) / rate; }
};

// Fades in and out over a few milliseconds so that no clip starts or stops with a click.
void edges(std::vector<float>& s, double rate) {
  // At 48000 Hz this is 144 samples. A clip too short for two full fades gets half its length for
  // each, so they never overlap; a one-sample clip gives n = 0 and the loop, with its division by
  // n, is not entered.
  const std::size_t n = std::min<std::size_t>(s.size() / 2, static_cast<std::size_t>(0.003 * rate));
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<float>(static_cast<double>(i) / static_cast<double>(n));
    s[i] *= k;
    s[s.size() - 1 - i] *= k;
  }
}

// A higher pitch is a smaller gun: a brighter, shorter crack and a higher thump; a
// longer clip lets the boom ring on (0.3 s is the plain one).
void shot(Writer w, Noise& noise, double pitch) {
  LowPass lp, body;
  Sweep thump;
  const double ring = 0.3 / std::max(w.t(w.size()), 0.05);
  const double bright = std::clamp(0.55 * pitch, 0.15, 0.95);
  const double weight = std::clamp(0.5 / pitch, 0.25, 0.9);
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double crack = noise.next() * std::exp(-t * 38 * pitch);
    const double boom = thump.sine((140 * std::exp(-t * 12) + 45) * pitch, w.rate) * std::exp(-t * 16 * ring);
    w.out[i] = static_cast<float>(0.55 * lp.run(crack, bright) + 0.35 * body.run(crack, 0.08) + weight * boom);
  }
}

void headshot(Writer w) {
  Sweep a, b;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double env = std::exp(-t * 7);
    // The two notes are seven semitones apart and share one decay, the upper one at half the
    // level.
    w.out[i] = static_cast<float>(0.45 * env * (a.sine(note(15), w.rate) + 0.5 * b.sine(note(22), w.rate)));
  }
}

// `pitch` is the starting frequency in Hz, `fall` the decay rate per second. The pitch drops by
// 40% of its start per second.
void thud(Writer w, Noise& noise, double pitch, double fall) {
  Sweep s;
  LowPass lp;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double env = std::exp(-t * fall);
    w.out[i] =
        static_cast<float>(env * (0.6 * s.sine(pitch * (1 - 0.4 * t), w.rate) + 0.5 * lp.run(noise.next(), 0.1)));
  }
}

void death(Writer w, Noise& noise) {
  Sweep s;
  LowPass lp;
  // Never zero, because synthesize makes at least one sample; strike, whoosh and pickup divide by
  // it as well.
  const double len = w.t(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    // A rise over the first 1/40 s times a straight fall that reaches zero at the clip's end,
    // whatever its length.
    const double env = std::max(0.0, 1 - t / len) * std::min(1.0, t * 40);
    const double f = 220 * std::exp(-t * 1.8) + 50;
    w.out[i] = static_cast<float>(env * (0.4 * s.square(f, w.rate) + 0.25 * lp.run(noise.next(), 0.05)));
  }
}

void explosion(Writer w, Noise& noise) {
  LowPass low, lower;
  Sweep rumble;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double env = std::exp(-t * 3.2) * std::min(1.0, t * 200);
    // Drawn once so that both filters work on the same noise; two calls would feed them unrelated
    // samples.
    const double n = noise.next();
    w.out[i] = static_cast<float>(env * (1.6 * low.run(n, 0.06) + 2.2 * lower.run(n, 0.015) +
                                         0.35 * rumble.sine(38 + 20 * std::exp(-t * 4), w.rate)));
  }
}

void strike(Writer w, Noise& noise) {
  LowPass lp;
  Sweep s;
  const double len = w.t(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    // The swoosh is half a sine wave over the first 60% of the clip. The min holds it at its end,
    // about zero, while the hit takes over from there.
    const double swoosh = std::sin(std::numbers::pi * std::min(1.0, t / (0.6 * len)));
    const double hit = t > 0.6 * len ? std::exp(-(t - 0.6 * len) * 30) : 0.0;
    w.out[i] = static_cast<float>(0.35 * swoosh * lp.run(noise.next(), 0.25) + 0.6 * hit * s.sine(90, w.rate));
  }
}

// `at` holds the clicks' start times in seconds. `bright` blends raw noise (1) with filtered noise
// (0).
void clicks(Writer w, Noise& noise, const std::vector<double>& at, double bright) {
  LowPass lp;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    double v = 0;
    for (double c : at)
      if (t >= c) v += std::exp(-(t - c) * 220);
    const double n = noise.next();
    w.out[i] = static_cast<float>(0.7 * v * (bright * n + (1 - bright) * lp.run(n, 0.2)));
  }
}

void whoosh(Writer w, Noise& noise) {
  LowPass lp;
  const double len = w.t(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double env = std::sin(std::numbers::pi * t / len);
    // The filter opens as the clip goes on, from k = 0.05 to 0.35, so the noise brightens.
    w.out[i] = static_cast<float>(0.5 * env * lp.run(noise.next(), 0.05 + 0.3 * t / len));
  }
}

// Notes one after another (semitones from A4), each `each` seconds, ringing out.
void melody(Writer w, const std::vector<int>& notes, double each, double decay) {
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double start = each * static_cast<double>(k);
    Tone s(note(notes[k]), w.rate);
    const bool last = k + 1 == notes.size();
    // The decay as a factor per sample, which saves an exp call in the loop. The last note decays
    // at 40% of the rate and so rings longer.
    const double fall = std::exp(-(last ? decay * 0.4 : decay) / w.rate);
    double env = 1;
    for (std::size_t i = static_cast<std::size_t>(start * w.rate); i < w.size(); ++i) {
      const double t = w.t(i) - start;
      // Below this level the note is inaudible, so the rest of the buffer is skipped.
      if (env < 1e-4) break;
      // Added, not assigned, as earlier notes are still ringing.
      w.out[i] += static_cast<float>(0.28 * std::min(1.0, t * 300) * env * s.square());
      env *= fall;
    }
  }
}

void pickup(Writer w) {
  Sweep s;
  const double len = w.t(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    // Climbs one and a half octaves over the clip, however long it is.
    const double f = note(3) * std::pow(2.0, 1.5 * t / len);
    w.out[i] = static_cast<float>(0.35 * std::exp(-t * 4) * s.sine(f, w.rate));
  }
}

// Lub-dub: two low, soft thumps, the second a little weaker.
void heartbeat(Writer w) {
  const double len = w.t(w.size());
  for (const auto& [start, gain] : {std::pair{0.0, 0.8}, std::pair{0.3 * len, 0.55}}) {
    Sweep s;
    for (std::size_t i = static_cast<std::size_t>(start * w.rate); i < w.size(); ++i) {
      const double t = w.t(i) - start;
      w.out[i] += static_cast<float>(gain * std::min(1.0, t * 400) * std::exp(-t * 22) * s.sine(58 - 14 * t, w.rate));
    }
  }
}

// An enemy that has seen the player: a soldier's sharp two-note call, rising; a
// zombie's low, rough growl that swells and fades.
void alert(Writer w, Noise& noise, bool zombie) {
  Sweep s;
  const double len = w.t(w.size());
  double rough = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i), u = t / len;
    if (zombie) {
      rough += 0.08 * (noise.next() - rough);  // low-passed noise
      const double swell = std::sin(std::numbers::pi * u);
      w.out[i] = static_cast<float>(0.45 * swell * (0.6 * s.square(70 + 25 * u, w.rate) * (0.7 + 3 * rough)));
    } else {
      const double f = t < 0.45 * len ? note(5) : note(10);
      const double edge = std::min(1.0, t * 300) * std::exp(-std::fmod(t, 0.45 * len) * 6);
      w.out[i] = static_cast<float>(0.3 * edge * s.square(f, w.rate));
    }
  }
}

// A button's press: a short, bright tap with a little grit, over in a few milliseconds.
void click(Writer w, Noise& noise) {
  Sweep s;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double env = std::exp(-t * 160);
    w.out[i] = static_cast<float>(env * (0.32 * s.sine(2400 - 9000 * t, w.rate) + 0.12 * noise.next()));
  }
}

// A boot on the ground: a dull heel, then the sole's scuff. A zombie drags its feet
// (a longer, lower scuff); each step of the same name varies only by its noise.
void footstep(Writer w, Noise& noise, bool zombie) {
  LowPass heel, scuff;
  Sweep s;
  const double len = w.t(w.size());
  const double sole = zombie ? 0.45 * len : 0.25 * len;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    const double n = noise.next();
    const double thump = std::exp(-t * 60) * (0.5 * heel.run(n, 0.08) + 0.35 * s.sine(zombie ? 70 : 95, w.rate));
    const double drag = t > 0.02 ? std::exp(-(t - 0.02) / sole * 3) * std::min(1.0, (t - 0.02) * 200) : 0.0;
    w.out[i] = static_cast<float>(thump + 0.3 * drag * scuff.run(n, zombie ? 0.1 : 0.25));
  }
}

void blip(Writer w) {
  Sweep s;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = w.t(i);
    w.out[i] = static_cast<float>(0.3 * std::exp(-t * 18) * s.sine(note(12), w.rate));
  }
}

// A calm loop for the menus: a bar each of Am, F, C and G at 120 beats a minute, bass
// on the beats, an arpeggio in eighths and a soft pad. Every note ends inside its bar
// so the last sample leads straight back into the first.
void music(Writer w) {
  constexpr double kBeat = 0.5, kBar = 4 * kBeat, kCycle = 4 * kBar;
  const std::array<std::array<int, 3>, 4> chords{{{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}};
  const std::array<int, 8> arp{0, 1, 2, 1, 0, 2, 1, 2};
  const double len = w.t(w.size());
  // The four chords make one cycle; a longer loop repeats it sample for sample.
  const double made = std::min(len, kCycle);
  // Adds one note of `dur` seconds. Soft notes hold their level and fade over 1/8 s at both ends;
  // the others decay, with a 1/200 s attack and a 1/60 s release.
  auto addNote = [&](double start, double dur, double f, double gain, bool soft) {
    Tone s(f, w.rate);
    const auto first = static_cast<std::size_t>(start * w.rate);
    // Cut at `made`, so in a shorter clip a note still fades out before the end. A note starting
    // later than that gets first >= last and adds nothing.
    const double end = std::min(start + dur, made);
    const auto last = std::min(w.size(), static_cast<std::size_t>(end * w.rate));
    const double fall = soft ? 1.0 : std::exp(-5 / w.rate);
    double env = 1;
    for (std::size_t i = first; i < last; ++i) {
      const double t = w.t(i) - start, left = end - w.t(i);
      const double edge = std::min({1.0, t * (soft ? 8.0 : 200.0), left * (soft ? 8.0 : 60.0)});
      const double v = soft ? s.sine() : s.square();
      w.out[i] += static_cast<float>(gain * edge * env * v);
      env *= fall;
    }
  };
  const int bars = std::max(1, static_cast<int>(made / kBar));
  for (int bar = 0; bar < bars; ++bar) {
    const auto& chord = chords[static_cast<std::size_t>(bar % 4)];
    const double t0 = bar * kBar;
    // The bass plays the chord's first note two octaves down for 0.45 s of each 0.5 s beat.
    for (int beat = 0; beat < 4; ++beat) addNote(t0 + beat * kBeat, kBeat * 0.9, note(chord[0] - 24), 0.22, false);
    for (int e = 0; e < 8; ++e)
      addNote(t0 + e * kBeat / 2, kBeat * 0.45,
              note(chord[static_cast<std::size_t>(arp[static_cast<std::size_t>(e)])] + 12), 0.09, false);
    for (int k : chord) addNote(t0, kBar, note(k), 0.05, true);
  }
  const auto cycle = static_cast<std::size_t>(made * w.rate);
  // Reads samples this loop may itself have written, which is how a third cycle appears: in a 20 s
  // clip, seconds 16 to 20 come from 8 to 12, themselves copied from 0 to 4.
  for (std::size_t i = cycle; i < w.size() && cycle > 0; ++i) w.out[i] = w.out[i - cycle];
}

}  // namespace

std::vector<float> synthesize(const AudioClip& clip, int sampleRate) {
  const double rate = std::max(8000, sampleRate);
  const double len = std::isfinite(clip.lengthSeconds) ? std::clamp(clip.lengthSeconds, 0.0, 60.0) : 0.5;
  std::vector<float> out(std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(len * rate))), 0.0f);
  Writer w{out, rate};
  Noise noise(clip.name);
  const double L = w.t(out.size());
  switch (soundKindOf(clip.name)) {
    case SoundKind::Shot: shot(w, noise, std::isfinite(clip.pitch) ? std::clamp(clip.pitch, 0.25f, 4.0f) : 1.0f); break;
    case SoundKind::Headshot: headshot(w); break;
    case SoundKind::Hit: thud(w, noise, 110, 14); break;
    case SoundKind::Death: death(w, noise); break;
    case SoundKind::Explosion: explosion(w, noise); break;
    case SoundKind::Strike: strike(w, noise); break;
    case SoundKind::Reload: clicks(w, noise, {0.0, 0.35 * L, 0.8 * L}, 0.3); break;
    case SoundKind::Throw: whoosh(w, noise); break;
    case SoundKind::Tick: clicks(w, noise, {0.0}, 0.8); break;
    case SoundKind::Typing: clicks(w, noise, {0.0}, 0.5); break;
    case SoundKind::Win: melody(w, {3, 7, 10, 15}, std::min(0.15, L / 5), 3); break;
    case SoundKind::Loss: melody(w, {10, 6, 3, -2}, std::min(0.3, L / 5), 2); break;
    case SoundKind::LevelStart: melody(w, {-2, 3, 10}, std::min(0.2, L / 4), 3); break;
    case SoundKind::Pickup: pickup(w); break;
    case SoundKind::Music: music(w); break;
    case SoundKind::Heartbeat: heartbeat(w); break;
    case SoundKind::Alert: alert(w, noise, clip.name.find("zombie") != std::string::npos); break;
    case SoundKind::Click: click(w, noise); break;
    case SoundKind::Footstep: footstep(w, noise, clip.name.find("zombie") != std::string::npos); break;
    case SoundKind::Blip: blip(w); break;
  }
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  edges(out, rate);
  return out;
}

}  // namespace sp::host
