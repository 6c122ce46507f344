#include "app/web/web_app.h"

#include <emscripten.h>

#include "ads/link_check.h"

namespace {

// NOLINTBEGIN: the page's side, in JavaScript.
// clang-format off
EM_JS(int, sp_open_tab, (const char* url), {
  // noopener: the store's page gets no handle on the game's tab.
  return window.open(UTF8ToString(url), "_blank", "noopener") === null ? 0 : 1;
});
EM_JS(void, sp_keep_awake, (int awake), {
  if (typeof spKeepAwake === "function") spKeepAwake(awake !== 0);
});
EM_JS(int, sp_local_date, (), {
  const d = new Date();
  return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});
// clang-format on
// NOLINTEND

}  // namespace

namespace sp::web {

Date browserDate() {
  const int ymd = sp_local_date();
  return Date{ymd / 10000, ymd / 100 % 100, ymd % 100};
}

WebApp::WebApp(std::uint64_t seed, std::function<void(const std::string&)> report, std::optional<Date> fixedDate)
    : App(seed), report_(std::move(report)), fixedDate_(fixedDate) {}

bool WebApp::openUrl(const std::string& url) {
  if (auto problem = linkProblem(url)) {
    if (report_) report_("not opening '" + url + "': " + *problem);
    return false;
  }
  openedUrls_.push_back(url);
  // A blocked pop-up is the browser's choice; the game goes on either way.
  if (sp_open_tab(url.c_str()) == 0 && report_) report_("the browser did not open '" + url + "'");
  return true;
}

void WebApp::setSleepTimeout(SleepTimeout t) {
  App::setSleepTimeout(t);
  sp_keep_awake(t == SleepTimeout::NeverSleep ? 1 : 0);
}

Date WebApp::localDate() const {
  return fixedDate_ ? *fixedDate_ : browserDate();
}

}  // namespace sp::web
