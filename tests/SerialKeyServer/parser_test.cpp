// The command parser: how a line becomes wide words, which nodes are offered them and in
// which order, and the help it prints.

#include "SerialKeyServer/inc/SerialParser.h"

#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

std::vector<std::string> gSeen;  // "node: word|word|..." and "help: node"

std::string Joined(const wstrvector& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : "|") + NarrowWord(w);
  return text;
}

class RecordingNode : public CParserNode {
 public:
  explicit RecordingNode(const char* name) : name_(name) {}
  void Parser(wstrvector words) override { gSeen.push_back(name_ + ": " + Joined(words)); }
  void PrintCmd() override {
    gSeen.push_back("help: " + name_);
    if (DBG_ON(KSERIAL)) uprint("\t[%s]\r\n", name_.c_str());
  }

 private:
  std::string name_;
};

TEST_F(ShellTest, LinesAreSplitIntoWordsAndOfferedToEveryNodeInBindOrder) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> seen;
  };
  const std::string longest(107, 'w');
  const Case kCases[] = {
      {"blanks, tabs and line ends separate", "  rdump\t0x10 \n32 \v", {"A: rdump|0x10|32", "B: rdump|0x10|32"}},
      {"a % stands for a blank inside a word", "put my%file.txt a%b%c", {"A: put|my file.txt|a b c", "B: put|my file.txt|a b c"}},
      {"a lone % is a word of one blank", "%", {"A:  ", "B:  "}},
      {"a blank line reaches no node", " \t ", {}},
      {"an empty line reaches no node", "", {}},
      {"help alone is the parser's", "help", {"help: A", "help: B"}},
      {"help with a word goes to the nodes", "help me", {"A: help|me", "B: help|me"}},
      {"HELP is no help", "HELP", {"A: HELP", "B: HELP"}},
      {"a line beyond the buffer is cut", std::string(300, 'w'), {"A: " + longest, "B: " + longest}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    gSeen.clear();
    Awake([&] {
      CSerialParser parser;
      RecordingNode a("A"), b("B");
      parser.Bind(&a);
      parser.Bind(&b);
      parser.Parser(c.line.c_str());
    });
    EXPECT_EQ(gSeen, c.seen);
  }
}

TEST_F(ShellTest, HelpPrintsTheBannerAndEveryBlockUnlessTheShellIsSilenced) {
  for (const UINT32 mask : {DEFAULT_DEBUG_MASK, UINT32{KERROR}}) {
    SCOPED_TRACE(mask);
    StartFresh();
    gSeen.clear();
    Awake([mask] {
      gDebugMask = mask;
      CSerialParser parser;
      RecordingNode a("A"), b("B");
      parser.Bind(&a);
      parser.Bind(&b);
      parser.Parser("help");
    });
    const bool shell = mask & KSERIAL;
    EXPECT_EQ(Uart0Text(), shell ? "[SA Command ver.1.0.0]  \r\n{\r\n\thelp \r\n\t[A]\r\n\t[B]\r\n}\r\n" : "");
  }
}

TEST(ParserNumbers, ReadAsTheNodesReadThem) {
  struct Case {
    const char16_t* word;
    UINT32 base10, base16, by_prefix;
  };
  const Case kCases[] = {
      {u"32", 32, 0x32, 32},         {u"0x20", 0, 0x20, 0x20},   {u"0X1f", 0, 0x1F, 0x1F},
      {u"ff", 0, 0xFF, 0},           {u"abc", 0, 0xABC, 0},      {u"12ab", 12, 0x12AB, 12},
      {u"-1", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},                {u"x", 0, 0, 0},
      {u"0x", 0, 0, 0},              {u"", 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(NarrowWord(c.word));
    EXPECT_EQ(ReadNumber(c.word, 10), c.base10);
    EXPECT_EQ(ReadNumber(c.word, 16), c.base16);
    EXPECT_EQ(ReadNumber0x(c.word), c.by_prefix);
  }
}

TEST(ParserWords, ANodeGetsAnEmptyWordPastTheLine) {
  const wstrvector words = {u"list", u"0x10"};
  EXPECT_TRUE(IsCommand(words, 2, u"list"));
  EXPECT_FALSE(IsCommand(words, 3, u"list"));
  EXPECT_EQ(WordAt(words, 1), u"0x10");
  EXPECT_EQ(WordAt(words, 2), u"");
}

}  // namespace
