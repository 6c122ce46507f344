/*
 * Draws the start-up overlay's animation as a function of elapsed time and the bar's fill. Each
 * update adds the frame's time and calls apply, which recomputes the title, percentage, glow,
 * spinner and tip from scratch. Nothing but the elapsed time is carried from frame to frame, so a
 * slow frame skips ahead without upsetting the sequence.
 */
#include "frontend/startup_show.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/object.h"
#include "engine/time.h"

namespace sp {

namespace {

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& s, std::size_t count) {
  // Each step takes one lead byte and the continuation bytes (10xxxxxx) after it, so a cut never
  // splits a character. A count beyond the end gives the whole text.
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < s.size(); ++n) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

std::size_t characterCount(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void StartupShow::update() {
  elapsed_ += time().deltaTime();
  apply();
}

int StartupShow::tipIndex() const {
  if (tips.empty()) return -1;
  // The lower bound avoids dividing by zero. With 2-second tips and 3 of them, 7 seconds gives
  // floor(3.5) = 3, and 3 % 3 shows tip 0 again.
  const double period = std::max(0.1, static_cast<double>(tipSeconds));
  const auto n = static_cast<long long>(std::floor(elapsed_ / period));
  return static_cast<int>(n % static_cast<long long>(tips.size()));
}

void StartupShow::apply() {
  const auto t = static_cast<float>(elapsed_);
  if (title) {
    const std::size_t total = characterCount(titleText);
    // A reveal time of 0 or less shows the whole title at once and avoids the division.
    const float reveal = titleRevealSeconds > 0 ? std::clamp(t / titleRevealSeconds, 0.0f, 1.0f) : 1.0f;
    // A hair over, so that the character due at a frame's time is not lost to rounding.
    const auto shown = static_cast<std::size_t>(std::floor(reveal * static_cast<float>(total) + 1e-3f));
    title->text = firstCharacters(titleText, shown);
    // Once typed in it breathes: a slow swell and a flash of light across its colour.
    const float after = std::max(0.0f, t - titleRevealSeconds);
    // The wave starts at 0 when typing ends, peaks at 0.8 seconds and returns to 0 at 1.6, so the
    // scale swells from 1 to 1.04 without a jump.
    const float wave = 0.5f - 0.5f * std::cos(after * 2.0f * std::numbers::pi_v<float> / 1.6f);
    title->color = mix(titleColor, titleFlash, reveal < 1.0f ? 1.0f : wave * 0.6f);
    title->object().transform().localScale = Vec3(reveal < 1.0f ? 1.0f : 1.0f + 0.04f * wave);
  }
  const float fill = progressBar ? std::clamp(progressBar->fillAmount, 0.0f, 1.0f) : 0.0f;
  // Rounding down keeps 100% from showing before the bar is full.
  if (percentText) percentText->text = std::to_string(static_cast<int>(std::floor(fill * 100.0f))) + "%";
  if (barGlow) {
    auto* glow = barGlow->object().get<RectTransform>();
    const auto* parent = barGlow->object().parent() ? barGlow->object().parent()->get<RectTransform>() : nullptr;
    // Half the glow's width is taken off to centre it on the front: a bar 400 wide at fill 0.5
    // with a glow 40 wide gives x = 180.
    if (glow && parent) glow->rect.x = fill * parent->rect.w - glow->rect.w / 2;
    barGlow->object().setActive(fill > 0.0f && fill < 1.0f);
  }
  if (spinner) spinner->angle = std::fmod(t * spinnerDegreesPerSecond, 360.0f);
  if (tipText) {
    const int index = tipIndex();
    tipText->text = index >= 0 ? tips[static_cast<std::size_t>(index)] : "";
    // Each tip fades in and out within its own time.
    const float period = std::max(0.1f, tipSeconds);
    const float into = std::fmod(t, period);
    // The nearer end of the period sets the fade: 1.85 seconds into a 2-second tip leaves 0.15,
    // and 0.15 / 0.3 is half opacity.
    const float fade = tipFadeSeconds > 0 ? std::clamp(std::min(into, period - into) / tipFadeSeconds, 0.0f, 1.0f) : 1;
    tipText->color.a = fade;
  }
}

}  // namespace sp
