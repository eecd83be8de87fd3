// The disassembler's lines for instruction words the cross-assembler made (arm4_words.txt,
// every class of the instruction set and every addressing form), and the decoding rules that
// no assembler writes.

#include "base/SysUtil/ARM4Parser.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr UINT32 kPc = 0x1008;  // every word decoded as if it sat at 0x1000

struct Row {
  UINT32 word;
  std::string cls;
  std::string expected;
  std::string objdump;
};

std::vector<Row> LoadTable() {
  std::vector<Row> rows;
  std::ifstream in(ARM4_TABLE_PATH);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Row r;
    std::string word;
    std::getline(fields, word, '\t');
    std::getline(fields, r.cls, '\t');
    std::getline(fields, r.expected, '\t');
    std::getline(fields, r.objdump, '\t');
    r.word = static_cast<UINT32>(std::strtoul(word.c_str(), nullptr, 16));
    rows.push_back(r);
  }
  return rows;
}

TEST(ARM4Parser, EveryAssembledWordPrintsItsLine) {
  const std::vector<Row> rows = LoadTable();
  ASSERT_GE(rows.size(), 200u);
  std::map<std::string, int> per_class;
  CARM4Parser parser;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cls + ": " + r.objdump);
    EXPECT_EQ(parser.Parse(r.word, kPc), r.expected) << std::hex << r.word;
    ++per_class[r.cls];
  }
  for (const char* cls : {"data processing", "multiply", "long multiply", "load/store",
                          "load/store halfword", "block transfer", "branch", "branch exchange",
                          "swap", "status register", "coprocessor", "software interrupt",
                          "thumb"}) {
    EXPECT_GT(per_class[cls], 0) << cls;
  }
}

TEST(ARM4Parser, EdgesOfTheDecodingTable) {
  struct Case {
    UINT32 word;
    UINT32 pc;
    const char* text;
  };
  const Case kCases[] = {
      {0xE0000291, kPc, "MUL R0, R1, R2"},          // passes the AND row with an empty text
      {0xE1023091, kPc, "SWP R3, R1, R2"},          // passes the AND row too
      {0xE5310004, kPc, "LDR R0, [R1,#-0x4]!"},
      {0xE6110102, kPc, "LDR R0, [R1], -R2, LSL #0x2"},
      {0xE4B10004, kPc, "LDRT R0, [R1], #0x4"},     // P clear, W set: the user-mode row
      {0xE01100B2, kPc, "LDRH R0, [R1],  -R2"},
      {0xE8D00002, kPc, "LDMIA R0, {R1}^"},
      {0xE8FD800F, kPc, "LDMIA SP!, {R0-R3, PC}^"},
      {0xEC910102, kPc, "LDC P1, C0, [R1], {0x2}"},
      {0xE0B000B0, kPc, "LDRH R0, OTL"},            // halfword, P clear and W set
      {0x6A000000, kPc, "BVS 0x1008"},
      {0xEAFFFFFE, 0x00000008, "B 0x0"},            // a branch to itself shows its address
      {0xEAFFFFFD, 0x00000008, "B 0xFFFFFFFC"},     // the target wraps at 32 bits
      {0xF1A00000, kPc, "MOVNV R0, R0"},            // condition 15 is only a suffix
      {0xE6000010, kPc, "STR R0, OTL"},             // register form with bit 4 set
  };
  CARM4Parser parser;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parser.Parse(c.word, c.pc), c.text);
  }
}

TEST(ARM4Parser, RegisterNamesOutsideFourBitsAreUnknown) {
  EXPECT_EQ(CARM4Parser::GetRegName(13), "SP");
  EXPECT_EQ(CARM4Parser::GetRegName(16), "??");
}

}  // namespace
