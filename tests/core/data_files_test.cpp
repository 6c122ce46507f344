// The one way data files are read: what is refused before the TOML parser sees it, and
// what must still parse.
#include "core/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/platform.h"

namespace sp {
namespace {

// Puts line, column and message into one string, such as "1:7: unexpected '%' in a value", so that
// a single comparison covers all three.
std::string place(const DataFileProblem& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + p.message;
}

// Lines and columns count from 1, and columns count characters, not bytes. In the case with a
// quoted two-byte letter, the value's quotes and letter take columns 5 to 7 and the blank column
// 8, so the fault is at 9; counting bytes would give 10.
TEST(DataFiles, TextsTheParserCannotTakeAreRefusedWithTheirPlace) {
  struct Case {
    const char* fault;
    std::string text;
    std::string problem;
  };
  const std::string nonAscii = "a non-ASCII character outside a string or comment";
  std::string manyParts = "a";
  // Makes a key with 129 dots, one more than the 128 allowed on a line.
  for (int i = 0; i < 129; ++i) manyParts += ".b";
  // The control character case passes its length, 24, because the text holds a zero byte at which
  // a constructor from a plain C string would stop.
  const Case cases[] = {
      {"header bracket, then a line break", "[\n", "1:2: expected a table name after '['"},
      {"array header, blank, line break", "a = 1\n[[ \n", "2:4: expected a table name after '['"},
      {"header bracket, then '='", "  [=x]\n", "1:4: expected a table name after '['"},
      {"non-ASCII key", "\xc3\xa9 = 1\n", "1:1: " + nonAscii},
      {"no-break space after a value", "a = 1\xc2\xa0\n", "1:6: " + nonAscii},
      {"after a string, counted in characters", "a = \"\xc3\xa9\" \xef\xb0\x80\n", "1:9: " + nonAscii},
      {"quote right after a number", "a = 2.5'x\xef\xb0\x80'\n", "1:8: unexpected ''' in a value"},
      {"what no number or date holds", "a = [3%60-05-27 2 3]\n", "1:7: unexpected '%' in a value"},
      {"inside an array", "a = [\n  1,\n  \xe2\xb4\x80\n]\n", "3:3: " + nonAscii},
      {"after a line-ending backslash", "a = \"\"\"\\\n  \xc3\xa9\"\"\"\n",
       "2:3: a backslash in a multi-line string may not be followed by a non-ASCII character"},
      {"date and 'T' without a time", "a = 1979-05-27Tx:32:00\n", "1:16: expected the time of day after the date"},
      {"date and 'T' at the end of a line", "a = 1979-05-27T\n7:32:00\n",
       "1:16: expected the time of day after the date"},
      {"date, blank, a digit alone", "a = [1979-05-27 7]\n", "1:17: expected the time of day after the date"},
      {"what the parser may take for a date", "a = 1_979-05-27 2 3\n", "1:17: expected the time of day after the date"},
      {"control character in a date", std::string("a = 1979-05-27T\0:32:00Z\n", 24),
       "1:16: a control character outside a string"},
      {"'}' in an array", "a = [[ }\n", "1:8: '}' where an array needs a value or ']'"},
      {"dotted key of many parts", manyParts + " = 1\n", "1:1: more than 128 '.' on one line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DataFileProblem problem;
    EXPECT_FALSE(parseDataFile(c.text, "f.toml", problem).has_value());
    EXPECT_EQ(place(problem), c.problem);
  }
}

TEST(DataFiles, NonAsciiTextInStringsAndCommentsStillParses) {
  // In m, the line break after the opening quotes is dropped, and the backslash swallows the next
  // break and the indentation, which leaves two characters. In q, the fourth opening quote belongs
  // to the text, and of the five at the end the last three close it, which leaves two. The date
  // followed by a blank and a full time parses, whereas the test above refuses a blank followed by
  // a lone digit.
  const std::string text =
      "# caf\xc3\xa9\n"
      "name = \"caf\xc3\xa9\"  # \xe2\x80\x83\n"
      "'\xc3\xa9' = 'lit\xc3\xa9ral'\n"
      "a.\"\xc3\xa9\" = 1\n"
      "m = \"\"\"\n\xc3\xa9\\\n  x\"\"\"\n"
      "l = '''\n\xc3\xa9'''\n"
      "q = \"\"\"\"two\"\"\"\"\"\n"
      "arr = [\n  [1],\n  [\"\xc3\xa9\"],  # \xc3\xa9\n]\n"
      "t = {k = \"\xc3\xa9\", n = [{v = 'x'}]}\n"
      "d = 1979-05-27T07:32:00Z\n"
      "s = 1979-05-27 07:32:00\n"
      "[h]\n"
      "[[x.\"\xc3\xa9\"]]\n";
  DataFileProblem problem;
  const auto doc = parseDataFile(text, "f.toml", problem);
  // The checks below dereference doc, so the test must end here if parsing failed.
  ASSERT_TRUE(doc.has_value()) << place(problem);
  EXPECT_EQ((*doc)["name"].value_or(std::string()), "caf\xc3\xa9");
  EXPECT_EQ((*doc)["m"].value_or(std::string()), "\xc3\xa9x");
  EXPECT_EQ((*doc)["q"].value_or(std::string()), "\"two\"\"");
  EXPECT_EQ((*doc)["a"]["\xc3\xa9"].value_or(0), 1);
}

TEST(DataFiles, OnlyRegularFilesOfModestSizeAreRead) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "sp_core_data_files";
  std::filesystem::create_directories(dir);
  const auto big = dir / "big.toml";
  // One byte over the limit, and all of it one comment, so size is the only ground for refusal.
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(big, std::ios::binary) << std::string(kMaxDataFileBytes + 1, '#');
  const auto good = dir / "good.toml";
  std::ofstream(good, std::ios::binary) << "a = 1\n";

  std::vector<std::pair<std::filesystem::path, std::string>> refused = {
      {"/dev/zero", "not a regular file"},  // it would never end
      {dir, "not a regular file"},
      {dir / "absent.toml", "file not found"},
      {big, "larger than 1048576 bytes; not a data file of ours"},
  };
  // Opening a FIFO for reading blocks until a writer appears, so a reader that did not check the
  // file type first would hang here instead of failing. Platforms that cannot make one skip the
  // case.
  if (testing_support::kCanMakeFifos) {
    const auto fifo = dir / "fifo.toml";
    ASSERT_TRUE(testing_support::makeFifo(fifo));
    refused.emplace_back(fifo, "not a regular file");
  }
  for (const auto& [path, message] : refused) {
    DataFileProblem problem;
    EXPECT_FALSE(readDataFile(path, problem).has_value()) << path;
    // A refusal that concerns the file and not its text has no place to point at, so line and
    // column are both 0.
    EXPECT_EQ(place(problem), "0:0: " + message) << path;
  }
  DataFileProblem problem;
  // The result is an optional, which equals the text only if it holds a value. The contents come
  // back unparsed, with the final line break.
  EXPECT_EQ(readDataFile(good, problem), "a = 1\n");
}

}  // namespace
}  // namespace sp
