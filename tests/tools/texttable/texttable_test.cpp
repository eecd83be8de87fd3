// The text-table compiler refuses the mistakes a translator can make without seeing them, and
// names the file and line.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// A one-group table of 681 slots: two ids and the end value.
std::string Table(const std::string& texts) {
  return "group ENUM_LTEST 0 681\n"
         "LTEST_A 0\n" + texts +
         "LEND_TEST 680\n";
}

const std::string kGood =
    "  en \"Saved as %s\"\n  zh \"\xE5\xB7\xB2\xE4\xBF\x9D\xE5\xAD\x98 %s\"\n  id \"Disimpan %s\"\n"
    "  ms \"Disimpan %s\"\n  vi \"\xC4\x90\xC3\xA3 l\xC6\xB0u %s\"\n  th \"\xE0\xB8\x9A %s\"\n";

struct Outcome {
  int status;
  std::string output;
};

Outcome Compile(const testsupport::TempDir& dir, const std::string& text) {
  {
    std::ofstream(dir / "t.txt") << text;
  }
  const std::string cmd = std::string(TEXTTABLE_PATH) + " " + (dir / "ids.h") + " " + (dir / "data.cpp") +
                          " " + (dir / "t.txt") + " 2>&1";
  Outcome run{0, ""};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 256> buf;
  while (fgets(buf.data(), buf.size(), p)) run.output += buf.data();
  run.status = pclose(p);
  return run;
}

}  // namespace

TEST(TextTableCompiler, AcceptsAWellFormedTable) {
  testsupport::TempDir dir;
  const Outcome run = Compile(dir, Table(kGood));
  EXPECT_EQ(run.status, 0) << run.output;
  std::ifstream ids(dir / "ids.h");
  const std::string header((std::istreambuf_iterator<char>(ids)), std::istreambuf_iterator<char>());
  EXPECT_NE(header.find("LTEST_A = 0,"), std::string::npos);
  EXPECT_NE(header.find("ENUM_LTEST_FIRST_SLOT = 0;"), std::string::npos);
}

TEST(TextTableCompiler, RefusesWhatWouldBreakOnThePhone) {
  struct Case {
    const char* what;
    std::string from, to;  // one change to the good table
    const char* message;
  };
  const Case cases[] = {
      {"broken UTF-8", "l\xC6\xB0u", "l\xC6u", "(vi) is not valid UTF-8"},
      {"an overlong form", "Disimpan %s\"\n  vi", "Disimpan %s\xC0\xAF\"\n  vi", "(ms) is not valid UTF-8"},
      {"an empty column", "  id \"Disimpan %s\"", "  id \"\"", "has no id text"},
      {"a lost placeholder", "  ms \"Disimpan %s\"", "  ms \"Disimpan\"", "(ms) does not carry English's"},
      {"a decomposed Vietnamese mark", "\xC3\xA3", "a\xCC\x83", "(vi) has a combining mark"},
      {"a missing column", "  th \"\xE0\xB8\x9A %s\"\n", "", "LTEST_A"},
      {"columns out of order", "  zh", "  xx", "expected the 'zh' column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = Table(kGood);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    testsupport::TempDir dir;
    const Outcome run = Compile(dir, text);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("t.txt:"), std::string::npos) << run.output;
  }
}

TEST(TextTableCompiler, RefusesGroupsThatDoNotTileTheTable) {
  testsupport::TempDir dir;
  std::string text = Table(kGood);
  text.replace(text.find("LEND_TEST 680"), 13, "LEND_TEST 679");
  EXPECT_NE(Compile(dir, text).output.find("must be the group's last value"), std::string::npos);
  text = Table(kGood);
  text.replace(text.find("0 681"), 5, "0 600");
  text.replace(text.find("LEND_TEST 680"), 13, "LEND_TEST 599");
  EXPECT_NE(Compile(dir, text).output.find("not 681"), std::string::npos);
}
