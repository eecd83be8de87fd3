// The print functions as callers rely on them: which sink each reaches, how lines are cut,
// and which lines the debug mask lets through at power-on.

#include "base/DBGUTL/debug.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/base/board_fixture.h"

#pragma GCC diagnostic ignored "-Wformat-security"  // formats built by the tests

namespace {

using boot_test::BoardTest;

class DebugOutputTest : public BoardTest {
 protected:
  // Runs `prints` in a task with the debug port open and waits until the UART is idle.
  void Print(std::function<void()> prints) {
    RunBoardTask(&BoardTest::OpenDebugPort, [prints] {
      prints();
      NU_Sleep(100);  // 256 characters take 22 ms at 115200 baud
    });
  }

  static std::string HistoryText() {
    std::string all;
    for (const std::string& t : boot_test::HistoryTexts()) all += t;
    return all;
  }
};

TEST(DebugMask, AtPowerOnOnlyErrorsAndTheSerialShellPrint) {
  const UINT32 bits[] = {KCOMMON, KRESERVED3, KAPCPIF, KCAM, KMTP, KMPEG, KFLASH, KPTE,
                         KTSD, KEVENT, KUMS, KSERIAL, KMUSIC, KWDT, KRESERVED1, KTESTMODE,
                         KBLUETOOTH, KFILEMGR, KVIRTUAL_MEMORY, KAUDIO, KAUDIO_DRV, KGRAFIX,
                         KIMG_DECODE, KTASKINFO, KRESERVED4, KMSGROUTER, KERROR, KTOUCHKEY,
                         KDVBH, KHEAP, KTOUCHKEY_DIFF};
  EXPECT_EQ(gDebugMask, 0x04000800u);
  for (UINT32 bit : bits) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(DBG_ON(bit), bit == KERROR || bit == KSERIAL);
  }
}

TEST_F(DebugOutputTest, EachPrintReachesItsOwnSinks) {
  struct Case {
    const char* name;
    void (*print)();
    const char* uart;     // what the UART sent
    const char* history;  // what the message history holds
  };
  const Case cases[] = {
      {"sprintln", [] { sprintln("line %d", 1); }, "line 1\r\n", "line 1\r\n"},
      {"sprint", [] { sprint("part %d", 2); }, "part 2", "part 2"},
      {"dprint", [] { dprint("kept %d", 3); }, "", "kept 3"},
      {"uprint", [] { uprint("shown %d", 4); }, "shown 4", ""},
      {"fprint", [] { fprint(nullptr, "shown %d", 5); }, "shown 5", ""},
      {"print", [] { print("as is %d"); }, "as is %d", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFresh();
    Print(c.print);
    EXPECT_EQ(Uart0Text(), c.uart);
    EXPECT_EQ(HistoryText(), c.history);
  }
}

TEST_F(DebugOutputTest, ALongLineIsCutButKeepsItsLineEnd) {
  const std::string long_text(300, 'x');
  Print([&] { sprintln("%s", long_text.c_str()); });
  const std::string expected = std::string(253, 'x') + "\r\n";
  EXPECT_EQ(Uart0Text(), expected);
  EXPECT_EQ(HistoryText(), expected);
}

TEST_F(DebugOutputTest, AFormatOf256CharactersIsRefusedByName) {
  struct Case {
    std::size_t format_length;
    std::string expected;
  };
  const Case cases[] = {
      {255, std::string(253, 'f') + "\r\n"},  // used, and cut like any long line
      {256, "Err Too long category name\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format_length);
    StartFresh();
    const std::string format(c.format_length, 'f');
    Print([&] { sprintln(format.c_str()); });
    EXPECT_EQ(Uart0Text(), c.expected);
    EXPECT_EQ(HistoryText(), c.expected);
  }
}

TEST_F(DebugOutputTest, LinesFromSeveralTasksStayWhole) {
  // Two tasks of equal priority print 40 lines each, sliced every tick, more than the
  // driver's ring holds: writers wait for room in the middle of a line, yet no line is torn.
  Print([this] {
    for (const char* name : {"AAAA", "BBBB"}) {
      Spawn(name, 20, [name] {
        const std::string tail(60, name[0]);
        for (int i = 0; i < 40; ++i) sprintln("%s %02d %s", name, i, tail.c_str());
      }, NU_PREEMPT, 1);
    }
    NU_Sleep(700);
  });
  ASSERT_EQ(Uart0Lines().size(), 80u);
  for (const auto& line : Uart0Lines()) {
    SCOPED_TRACE(line.text);
    const char who = line.text[0];
    EXPECT_EQ(line.text, std::string(4, who) + line.text.substr(4, 4) + std::string(60, who));
  }
}

TEST_F(DebugOutputTest, NothingReachesTheUartBeforeThePortIsOpen) {
  RunBoardTask([] {
    boot_test::OpenHistory();
    SystemMemory_Init();
  }, [] {
    sprintln("too early");
    DBG_Init();
    sprintln("on time");
    NU_Sleep(20);
  });
  EXPECT_EQ(Uart0Text(), "on time\r\n");
  EXPECT_EQ(HistoryText(), "too early\r\non time\r\n");
}

TEST(Snscanf, ScansOnlyTheGivenPrefix) {
  struct Case {
    const char* text;
    UINT32 size;
    int matched;
    int value;
  };
  const Case cases[] = {
      {"12345", 6, 1, 12345},
      {"12345", 3, 1, 12},   // size - 1 characters
      {"12345", 1, -1, 0},   // nothing to scan
      {"12345", 0, 0, 0},    // refused (an assertion, inert before arming)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    int value = 0;
    EXPECT_EQ(snscanf(c.text, c.size, "%d", &value), c.matched);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
