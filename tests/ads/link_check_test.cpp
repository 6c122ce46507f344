// Links the desktop game may hand to the OS.
#include "ads/link_check.h"

#include <gtest/gtest.h>

#include <string>

namespace sp {
namespace {

// Feeds linkProblem a table of links and checks that it returns no value for those that may be
// opened and a fitting reason for the rest.
TEST(LinkCheck, OnlyTheGamesSchemesAndNoControlCharacters) {
  struct Case {
    std::string url;
    const char* problem;  // nullptr: may be opened
  };
  // The upper-case HTTP link must pass, so the scheme is compared without regard to case. The link
  // with a NUL is built from pieces, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"market://details?id=com.test.strikepoint", nullptr},
      {"market://search?q=pub:Test+Studio", nullptr},
      {"https://example.com/promo?a=1&b=2", nullptr},
      {"HTTP://example.com", nullptr},
      {"", "empty"},
      {"file:///etc/passwd", "scheme 'file'"},
      {"javascript://alert(1)", "scheme 'javascript'"},
      {"--help", "no scheme"},
      {"https://example.com/a b", "space"},
      {"https://example.com/\n--evil", "control character"},
      {std::string("https://example.com/") + '\0' + "x", "control character"},
      {"https://example.com/\x7f", "control character"},
      {"https://ex\xC3\xA4mple.com", "outside ASCII"},
      {"https://", "no host"},
      {"https:///path", "no host"},
      {"https://example.com/" + std::string(2100, 'a'), "longer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto problem = linkProblem(c.url);
    if (!c.problem) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      // Only a part of the message is compared, so its wording may change around that part.
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

}  // namespace
}  // namespace sp
