/*
 * Reads the objectives from a file or from memory, both through one finish step. The list must
 * hold exactly kObjectiveCount texts, and reading goes on after a bad entry, so one run can report
 * several.
 */
#include "game/content/objectives.h"

#include "game/content/toml_reader.h"

namespace sp::content {
namespace {

Loaded<std::vector<std::string>> finish(detail::Reader& r, const std::optional<toml::table>& doc) {
  Loaded<std::vector<std::string>> out;
  std::vector<std::string> lines;
  if (doc) {
    r.onlyKeys(*doc, "", {"objectives"});
    const toml::node* n = r.get(*doc, "", "objectives", true);
    if (const toml::array* a = n ? r.array(*n, "objectives", kObjectiveCount, kObjectiveCount) : nullptr) {
      for (std::size_t i = 0; i < a->size(); ++i) {
        if (auto s = r.text(*a->get(i), detail::element("objectives", i), kMaxObjectiveLength))
          lines.push_back(std::move(*s));
      }
    }
  }
  out.errors = r.takeErrors();
  // A failed entry is left out and would shift the later ones to wrong level indices, so the lines
  // go out only without errors.
  if (doc && out.errors.empty()) out.data = std::move(lines);
  return out;
}

}  // namespace

Loaded<std::vector<std::string>> loadObjectives(const std::filesystem::path& file) {
  detail::Reader r(file.string());
  auto doc = r.parseFile(file);
  return finish(r, doc);
}

Loaded<std::vector<std::string>> parseObjectives(std::string_view text, const std::string& sourceName) {
  detail::Reader r(sourceName);
  auto doc = r.parseText(text);
  return finish(r, doc);
}

}  // namespace sp::content
