// Scenario-script parsing: how lines split into arguments, how arguments are checked, and that
// every mistake in a script is reported with its line before anything runs.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/script_commands.h"
#include "sim/script_parser.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

using Words = std::vector<std::string>;

TEST(ScriptLine, SplitsIntoArguments) {
  struct Case { const char* name; const char* line; Words words; };
  const Case cases[] = {
      {"plain words", "run 100", {"run", "100"}},
      {"runs of spaces and tabs", "  until\t \"x\"   50  ", {"until", "x", "50"}},
      {"quoted spaces", R"(until "mounted /b/" 3000)", {"until", "mounted /b/", "3000"}},
      {"escaped quote", R"(until "say \"hi\"")", {"until", R"(say "hi")"}},
      {"escaped backslash", R"(x "a\\b")", {"x", R"(a\b)"}},
      {"escaped backslash before the closing quote", R"(x "a\\")", {"x", R"(a\)"}},
      {"other backslashes kept for regexes", R"(x "\d+ \.txt")", {"x", R"(\d+ \.txt)"}},
      {"backslash outside quotes is plain", R"(x a\b)", {"x", R"(a\b)"}},
      {"empty quoted argument", R"(x "")", {"x", ""}},
      {"blank line", "   \t ", {}},
      {"comment line", "# run 100", {}},
      {"indented comment", "   # note", {}},
      {"trailing comment", "run 100 # settle", {"run", "100"}},
      {"hash inside quotes", R"(x "a # b")", {"x", "a # b"}},
      {"hash inside a word", "x a#b", {"x", "a#b"}},
      {"carriage return of a CRLF file", "run 5\r", {"run", "5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Words words;
    std::string error;
    ASSERT_TRUE(split_script_line(c.line, &words, &error)) << error;
    EXPECT_EQ(words, c.words);
  }
}

TEST(ScriptLine, RefusesBrokenQuoting) {
  const char* const cases[] = {
      R"(until "never closed)",
      R"(until "escaped close\")",
      R"(until "glued"text)",
      R"(until text"quoted")",
  };
  for (const char* line : cases) {
    SCOPED_TRACE(line);
    Words words;
    std::string error;
    EXPECT_FALSE(split_script_line(line, &words, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ScriptParse, KeepsCommandsWithTheirLinesAndConvertedArguments) {
  const char* text =
      "# A card inserted at run time is mounted.\n"
      "\n"
      "run 2000\r\n"
      "   until \"mounted /b/\" 3000   # the mount takes a while\n"
      "until \"\\d+ files\"\n"
      "expect-log \"card\"\n"
      "quit";  // no final newline
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(parse_script(text, "card.txt", &script, &errors)) << errors[0];
  ASSERT_EQ(script.commands.size(), 5u);

  const auto& run = script.commands[0];
  EXPECT_EQ(run.def->name, "run");
  EXPECT_EQ(run.line, 3u);
  EXPECT_EQ(run.file, "card.txt");
  EXPECT_EQ(run.args[0].millis, 2000u);
  EXPECT_EQ(run.source, "run 2000");

  const auto& until = script.commands[1];
  EXPECT_EQ(until.line, 4u);
  EXPECT_EQ(until.source, "until \"mounted /b/\" 3000   # the mount takes a while");
  ASSERT_EQ(until.args.size(), 2u);
  EXPECT_EQ(until.args[0].text, "mounted /b/");
  EXPECT_TRUE(std::regex_search("FS: mounted /b/ (FAT32)", until.args[0].regex));
  EXPECT_EQ(until.args[1].millis, 3000u);

  const auto& until_default = script.commands[2];
  EXPECT_EQ(until_default.args.size(), 1u);  // the runner supplies the default time-out
  EXPECT_TRUE(std::regex_search("scan: 12 files", until_default.args[0].regex));
  EXPECT_FALSE(std::regex_search("scan: no files", until_default.args[0].regex));

  EXPECT_EQ(script.commands[3].def->name, "expect-log");
  EXPECT_EQ(script.commands[4].def->name, "quit");
  EXPECT_EQ(script.commands[4].line, 7u);
}

TEST(ScriptParse, ReportsEveryBadLineWithItsNumber) {
  struct Case { const char* name; const char* line; const char* error; };
  const Case cases[] = {
      {"unknown command", "wait 100", "unknown command 'wait'"},
      {"missing argument", "run", "wrong number of arguments (usage: run MS)"},
      {"extra argument", "run 1 2", "wrong number of arguments (usage: run MS)"},
      {"too many for until", R"(until "x" 1 2)", "wrong number of arguments"},
      {"argument to quit", "quit now", "wrong number of arguments"},
      {"negative number", "run -1", "bad number '-1'"},
      {"fraction", "run 1.5", "bad number '1.5'"},
      {"unit suffix", "run 10ms", "bad number '10ms'"},
      {"empty number", R"(run "")", "bad number ''"},
      {"number too large for the clock", "run 18446744073710", "bad number"},
      {"bad number as optional argument", R"(until "x" soon)", "bad number 'soon'"},
      {"unbalanced regex", R"(until "(boot")", "bad regex \"(boot\""},
      {"bad regex repetition", R"(expect-log "*x")", "bad regex"},
      {"broken quoting", R"(until "open)", "unterminated quote"},
      {"mask without 0x", "debug-mask 04000801", "bad mask '04000801'"},
      {"mask with a bad digit", "debug-mask 0x0400080G", "bad mask"},
      {"mask wider than a word", "debug-mask 0x104000801", "bad mask"},
      {"modem message without its sub", "modem send 8", "wrong number of arguments"},
      {"main wider than a word", "modem send 0x100000000 5", "bad number '0x100000000' for MAIN"},
      {"sub wider than a byte", "expect-modem 1 256", "bad number '256' for SUB"},
      {"half a byte", "modem send 8 6 1", "bad bytes '1' for HEX"},
      {"not hexadecimal", "modem send 8 6 0g", "bad bytes '0g'"},
  };
  // All the cases in one script: each bad line is reported, in order, with its number.
  std::string text = "# header\nrun 1\n";
  for (const Case& c : cases) text += std::string(c.line) + "\n";
  Script script;
  std::vector<std::string> errors;
  EXPECT_FALSE(parse_script(text, "bad.txt", &script, &errors));
  ASSERT_EQ(errors.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string where = "bad.txt:" + std::to_string(i + 3) + ": ";
    EXPECT_EQ(errors[i].rfind(where, 0), 0u) << errors[i];
    EXPECT_NE(errors[i].find(cases[i].error), std::string::npos) << errors[i];
  }
}

TEST(ScriptParse, LargestMillisecondCountTheClockHolds) {
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(parse_script("run 18446744073709", "s", &script, &errors)) << errors[0];
  EXPECT_EQ(script.commands[0].args[0].millis, 18446744073709u);
}

TEST(ScriptParse, DebugMaskTakesAHexadecimalWord) {
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(parse_script("debug-mask 0x04000801\ndebug-mask 0xffffffff\n", "s", &script,
                           &errors));
  EXPECT_EQ(script.commands[0].args[0].word, 0x04000801u);
  EXPECT_EQ(script.commands[1].args[0].word, 0xFFFFFFFFu);
}

TEST(ScriptParse, ModemMessagesTakeNumbersAndAnyNumberOfByteGroups) {
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(parse_script("modem send 0x20000000 5 01\nexpect-modem 1 2 01 0aFF\n"
                           "modem send 4294967295 0xff\ncard insert\n",
                           "s", &script, &errors))
      << errors[0];
  const auto& send = script.commands[0].args;
  ASSERT_EQ(send.size(), 3u);
  EXPECT_EQ(send[0].word, 0x20000000u);
  EXPECT_EQ(send[1].word, 5u);
  EXPECT_EQ(send[2].bytes, (std::vector<uint8_t>{0x01}));
  const auto& expect = script.commands[1].args;
  ASSERT_EQ(expect.size(), 4u);
  EXPECT_EQ(expect[3].bytes, (std::vector<uint8_t>{0x0A, 0xFF}));
  EXPECT_EQ(script.commands[2].args[0].word, 0xFFFFFFFFu);
  EXPECT_EQ(script.commands[2].args.size(), 2u) << "no payload";
  EXPECT_TRUE(script.commands[3].args.empty()) << "the card that was in the slot last";
}

TEST(ScriptParse, EmptyScriptHasNoCommands) {
  Script script;
  std::vector<std::string> errors;
  EXPECT_TRUE(parse_script("", "s", &script, &errors));
  EXPECT_TRUE(parse_script("# nothing\n\n", "s", &script, &errors));
  EXPECT_TRUE(script.commands.empty());
}

TEST(ScriptLoad, ReadsAFileAndRefusesWhatIsNotOne) {
  testsupport::TempDir tmp;
  { std::ofstream(tmp / "ok.txt") << "run 5\nquit\n"; }
  Script script;
  std::vector<std::string> errors;
  ASSERT_TRUE(load_script(tmp / "ok.txt", &script, &errors));
  ASSERT_EQ(script.commands.size(), 2u);
  EXPECT_EQ(script.commands[1].file, tmp / "ok.txt");

  for (const std::string& path : {tmp / "missing.txt", tmp.path().string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(load_script(path, &script, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  }
}

TEST(ScriptCommands, OptionalArgumentsOnlyTrail) {
  // Optional arguments may only trail: otherwise the parser could not tell which one is missing.
  for (const CommandDef& def : script_commands()) {
    SCOPED_TRACE(std::string(def.name));
    ASSERT_NE(def.run, nullptr);
    bool seen_optional = false;
    const std::vector<ArgSlot> slots = arg_slots(def);
    for (const ArgSlot& slot : slots) {
      EXPECT_FALSE(seen_optional && !slot.optional);
      seen_optional |= slot.optional;
      EXPECT_TRUE(!slot.repeated || &slot == &slots.back()) << "only the last takes many words";
    }
  }
}

}  // namespace
}  // namespace phonesim
