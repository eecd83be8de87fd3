// The common node's and the debugger node's answers on the port, one command line each,
// offered through the parser as the shell offers it.

#include <cstdio>

#include "SerialKeyServer/inc/PNCommon.h"
#include "SerialKeyServer/inc/PNMiniDebugger.h"
#include "base/critical_section.h"
#include "base/key.h"
#include "base/state.h"
#include "drivers/power/sleep_manager.h"
#include "support/db_heap_stop.h"
#include "support/modem_link.h"
#include "platform/dm340/bus.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// Words the tests can list and dump, below 4 GB like every firmware global.
UINT32 gCode[4] = {0xE1A00000, 0xEAFFFFFE, 0xE12FFF1E, 0xEF123456};
UINT8 gBytes[48];

std::string Hex(UINT32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

std::string Address(const void* p) {
  char text[16];
  std::snprintf(text, sizeof text, "%.8X", PTR_TO_U32(p));
  return text;
}

// One row of "rdump" for the bytes at p.
std::string DumpRow(const UINT8* p) {
  std::string row = Address(p) + ": ";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X ", p[i]);
    row += b;
    text += p[i] >= 0x21 && p[i] <= 0x7E ? static_cast<char>(p[i]) : ' ';
  }
  return row + text + "\r\n";
}

class NodeTest : public ShellTest {
 protected:
  // Offers `line` to the two nodes; the mask starts at `mask`. Answers what the port showed.
  std::string Answer(const std::string& line, UINT32 mask = DEFAULT_DEBUG_MASK) {
    StartFresh();
    Awake([&] {
      CSleepManager::getInstance()->registerException("SERIAL", false);
      gDebugMask = mask;
      CSerialParser parser;
      CPNCommon common;
      CPNMiniDebugger debugger;
      parser.Bind(&common);
      parser.Bind(&debugger);
      parser.Parser(line.c_str());
      mask_after_ = gDebugMask;
    });
    gDebugMask = DEFAULT_DEBUG_MASK;
    return Uart0Text();
  }
  UINT32 mask_after_ = 0;
};

TEST_F(NodeTest, EachCommonCommandAnswersAsTheFactoryToolsExpect) {
  for (int i = 0; i < 48; ++i) gBytes[i] = static_cast<UINT8>(0x20 + i * 3);
  const std::string bytes = "0x" + Hex(PTR_TO_U32(gBytes));
  struct Case {
    std::string line;
    UINT32 mask_before;
    std::string answer;
    UINT32 mask_after;
  };
  const UINT32 d = DEFAULT_DEBUG_MASK;
  const Case kCases[] = {
      {"version", d, " [VERSION] K410DXGH3\r\n", d},
      {"version now", d, "", d},  // another word count is not the command
      {"dbg mask", d, "current gDebugMask=4000800\r\n", d},
      {"dbg kcommon", d, "New gDebugMask=4000801\r\n", 0x04000801},
      {"dbg kbt", d, "New gDebugMask=4010800\r\n", 0x04010800},
      {"dbg- kserial", d, "", 0x04000000},  // the shell is silent from now on
      {"dbg kserial", 0x04000000, "New gDebugMask=4000800\r\n", d},
      {"dbg 4000800", 0x800, "mask=4000800\r\nNew gDebugMask=4000800\r\n", d},
      {"dbg ff", d, "mask=ff\r\n", 0xFF},
      {"dbg nonsense", d, "mask=0\r\n", 0},
      {"dbg reset", 0x800, "New gDebugMask=ffffffff\r\n", 0xFFFFFFFF},
      {"dbg- default", 0x800, "New gDebugMask=4000800\r\n", d},
      {"dbg clear", d, "", 0},
      {"dbg ktd", d, "New gDebugMask=44000800\r\n", 0x44000800},
      {"dbg list", d,
       "[flag] \r\nkcommon kapcpif kcam kmpeg kflash kpte ktsd kevent \r\n"
       "kcas kserial kmusic kwdt ktestmode kaudio \r\n"
       "kfilemgr ktaskinfo kerror kdvbh kheap kmsgrouter kvm\r\n",
       d},
      {"dbg", d, "", d},
      {"shell", d, "[SHELL] Enable Serial Shell!\r\n", 0x800},
      {"exit", 0x1, "[SHELL] Disable Serial Shell!\r\n", d},  // the mask the last "shell" kept
      {"epol", d, "[STATE] Enable Policy Checking!\r\n", d},
      {"dpol", d, "[STATE] Disable Policy Checking!\r\n", d},
      {"leak", d, "", d},
      {"ndump 0x10 32", d, "", d},
      {"rdump " + bytes + " 0", d, DumpRow(gBytes) + "\r\n", d},
      {"rdump " + bytes + " 32", d, DumpRow(gBytes) + DumpRow(gBytes + 16) + DumpRow(gBytes + 32) + "\r\n", d},
      {"rdump " + bytes, d, "", d},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    OldMask = DEFAULT_DEBUG_MASK;
    EXPECT_EQ(Answer(c.line, c.mask_before), c.answer);
    EXPECT_EQ(mask_after_, c.mask_after);
  }
}

TEST_F(NodeTest, ServiceCommandsAnswerFromTheirServices) {
  constexpr UINT32 kUart0Mode = 0x00030304;
  UINT16 mode = 0;
  struct Case {
    const char* line;
    std::function<std::string()> expected;  // a part of the answer
  };
  const Case kCases[] = {
      {"rget 30304", [&] {
         char text[80];
         std::snprintf(text, sizeof text, "Get  Register  0x%x value ===>  0x%x\r\n", kUart0Mode, mode);
         return std::string(text);
       }},
      {"ui_state", [] { return "TheState:  " + State::CState::GetStateName(SYSTEM_IDLE) + "\r\n"; }},
      {"key", [] { return std::string("[Key string list]\r\nSHELL_TEST\r\n"); }},
      // The firmware's own heaps, never the host's: the database heap, untouched here.
      {"free", [] { return std::string("[DB Heap] 2097152 bytes, 0 in use, 0 at most\r\n"); }},
      {"mem", [] { return std::string("[DB Heap] every block head is sound\r\n"); }},
      {"ts", [] { return std::string("TEST"); }},
      {"label", [] { return std::string("CPNCommon::Parser()"); }},  // the node's own label
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    StartFresh();
    Awake([&] {
      TheState.m_pCS = new CCriticalSection("STATELOCK", 0);
      TheState.history = {SYSTEM_IDLE};
      TheKey.Create();
      TheKey.SetDWORDValue("SHELL_TEST", 1);
      mode = REG16(kUart0Mode);
      CSerialParser parser;
      CPNCommon common;
      parser.Bind(&common);
      parser.Parser(c.line);
    });
    // With panic handling disarmed, as here, the label list goes to the message history.
    std::string seen = Uart0Text();
    for (const std::string& t : boot_test::HistoryTexts()) seen += t;
    EXPECT_NE(seen.find(c.expected()), std::string::npos) << seen;
  }
}

TEST_F(NodeTest, RebootAsksTheModemSideToRestartBothProcessors) {
  StartFresh();
  std::vector<modem::Message> sent;
  Awake([&] {
    testsupport::TheModemLink().Start();
    testsupport::TheModemLink().Clear();
    CSerialParser parser;
    CPNCommon common;
    parser.Bind(&common);
    parser.Parser("reboot");
    sent = testsupport::TheModemLink().Sent();
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].main, 1u);
  EXPECT_EQ(sent[0].sub, 11);
  EXPECT_EQ(sent[0].payload, std::vector<uint8_t>{1});
}

TEST_F(NodeTest, ShellThenExitGiveTheMaskBack) {
  Answer("dbg kcommon");
  StartFresh();
  Awake([] {
    CSleepManager::getInstance()->registerException("SERIAL", false);
    CSerialParser parser;
    CPNCommon common;
    parser.Bind(&common);
    gDebugMask = 0x04000801;
    parser.Parser("shell");
    EXPECT_TRUE(CSleepManager::getInstance()->sleepException["SERIAL"]);
    parser.Parser("exit");
    EXPECT_FALSE(CSleepManager::getInstance()->sleepException["SERIAL"]);
    EXPECT_EQ(gDebugMask, 0x04000801u);
  });
}

TEST_F(NodeTest, ListShowsWordsWithTheirDisassembly) {
  const std::string at = "0x" + Hex(PTR_TO_U32(gCode));
  const std::string header =
      "============================================\r\n"
      "ADDR     :      ML         ASM\r\n"
      "============================================\r\n";
  auto row = [](int i, const std::string& text) {
    char word[16];
    std::snprintf(word, sizeof word, "%.8X", gCode[i]);
    return Address(&gCode[i]) + " : " + word + "   " + text + "\r\n";
  };
  const std::string self = "B 0x" + Address(&gCode[1]);  // a branch to itself shows its address
  struct Case {
    std::string line;
    UINT32 mask;
    std::string answer;
  };
  const Case kCases[] = {
      {"list " + at + " 16", DEFAULT_DEBUG_MASK,
       header + row(0, "NOP") + row(1, self) + row(2, "BX LR") + row(3, "SWI 0x123456")},
      {"list " + std::to_string(PTR_TO_U32(gCode)) + " 0x8", DEFAULT_DEBUG_MASK,
       header + row(0, "NOP") + row(1, self)},
      {"list " + at + " 7", DEFAULT_DEBUG_MASK, header + row(0, "NOP")},
      {"list " + at + " 3", DEFAULT_DEBUG_MASK, header},
      {"list " + at, DEFAULT_DEBUG_MASK, ""},
      {"list " + at + " 16 2", DEFAULT_DEBUG_MASK, ""},
      {"list " + at + " 16", KERROR, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Answer(c.line, c.mask), c.answer);
  }
}

TEST_F(NodeTest, HelpListsTheBlocksInBindOrder) {
  const std::string text = Answer("help");
  const size_t common = text.find("\t[========== Common Node ==========]\r\n");
  const size_t debugger = text.find("\t[==========MiniDebugger Node ==========]\r\n\tlist [addr] [size]\r\n}\r\n");
  EXPECT_EQ(text.rfind("[SA Command ver.1.0.0]  \r\n{\r\n\thelp \r\n", 0), 0u);
  ASSERT_NE(common, std::string::npos);
  ASSERT_NE(debugger, std::string::npos);
  EXPECT_LT(common, debugger);
  EXPECT_NE(text.find("\tuldown : download file from host to target\r\n"), std::string::npos);
}

}  // namespace
