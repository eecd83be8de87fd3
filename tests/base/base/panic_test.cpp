// The panic service: when assertions act, what a panic leaves in the history and the record,
// what it tells the modem side, pointer checks and memory-fault names.

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/panic.h"
#include "platform/nucleus/machine.h"
#include "base/state.h"
#include "base/system_label.h"
#include "MsgRouter/inc/msgrouter.h"
#include "support/modem_link.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class PanicTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    TheSystemLabel.Init();  // the labels a panic prints exist from start-up on
    std::memset(ThePanic.m_PanicBlock.Code, 0, sizeof(ThePanic.m_PanicBlock.Code));
    ThePanic.m_PanicBlock.Magic = 0;
    ThePanic.m_PanicBlock.Ver = 0;
    ThePanic.m_PanicBlock.StateQueue[0] = 0;
    testsupport::TheModemLink().Start();
    TheState.GetHistory().clear();
    TheState.GetTick().clear();
  }
  // Each case of a table its own panic: the service is armed again with an empty history.
  void Again() {
    ThePanic.m_PanicMode = true;
    delete ThePanic.m_pPanicMessage;
    ThePanic.m_pPanicMessage = nullptr;
    ThePanic.Create();
    StartInTask();
  }
  const UINT8* Code() const { return ThePanic.m_PanicBlock.Code; }
};

TEST_F(PanicTest, AssertionsDoNothingWhileDisarmedOrDuringAPanic) {
  Run([&] {
    ThePanic.m_PanicMode = true;  // disarmed, and likewise from SaveReg of a running panic on
    EXPECT_FALSE(IsPanicMode());
    EXPECT_FALSE(Panics([] { ASSERT(false); }));
    EXPECT_FALSE(Panics([] { AssertCStub("x.cpp", 1); }));
    EXPECT_FALSE(Panics([] { CP_FAULT(); }));
    EXPECT_FALSE(Panics([] { SYS_CHECK(nullptr); }));
    EXPECT_FALSE(Panics([] { cphold(); }));
    EXPECT_FALSE(Panics([] { ERC_System_Error(NU_STACK_OVERFLOW); }));
    EXPECT_TRUE(testsupport::TheModemLink().Sent().empty());

    ThePanic.m_PanicMode = false;
    EXPECT_TRUE(IsPanicMode());
    EXPECT_FALSE(Panics([] { ASSERT(1 + 1 == 2); }));
  });
}

TEST_F(PanicTest, AFailedAssertionReportsRecordsAndAsksForAReset) {
  Run([&] {
    EXPECT_TRUE(Panics([] { AssertCStub("base/key.cpp", 77); }));

    EXPECT_TRUE(HistoryHas("ASSERT Error( File:base/key.cpp, Line:77)"));
    for (const char* section : {"[Heap Information]", "[Nucleus Information]",
                                "[Power Management Information]",
                                "[Virtual Memory Information]", "[Label Stack]"}) {
      EXPECT_TRUE(HistoryHas(section)) << section;
    }
    // The firmware's own heap figures, which repeat from run to run, not the host's.
    EXPECT_TRUE(HistoryHas("[DB Heap] 2097152 bytes, "));
    const CPanicBlock& r = ThePanic.m_PanicBlock;
    EXPECT_STREQ(r.FName, "base/key.cpp");
    EXPECT_EQ(r.Line, 77u);
    EXPECT_EQ(Code()[0], R_ASSERT);
    EXPECT_EQ(Code()[1], S_UNKNOWN);
    EXPECT_EQ(r.Magic, CPanic::PANIC_MAGIC);
    EXPECT_EQ(r.Ver, CPanic::PANIC_DUMP_VER);
    // The panic stands: further assertions do nothing until the phone is reset.
    EXPECT_FALSE(IsPanicMode());

    ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 1u);
    const modem::Message& m = testsupport::TheModemLink().Sent()[0];
    EXPECT_EQ(m.main, 1u);
    EXPECT_EQ(m.sub, 11);
    EXPECT_EQ(m.payload, std::vector<UINT8>{1});
  });
}

bool g_board_told = false;
void BoardHalt() {
  g_board_told = true;
  nucleus::machine::request_stop();
}

// As phonesim runs it: the board's halt routine stops the run, and the machine stays halted.
TEST_F(PanicTest, APanicStopsEveryTaskAndTellsTheBoard) {
  int rounds = 0;
  NU_TASK* panicker = nullptr;
  Boot([&] {
    StartServices();
    SetPanicHaltRoutine(&BoardHalt);
    g_board_told = false;
    Spawn("WORKER", 20, [&] {
      for (;;) {
        ++rounds;
        NU_Sleep(1);
      }
    });
    panicker = Spawn("T_CAMERA", 10, [] {
      NU_Sleep(5);
      hold();
    });
  });
  ASSERT_EQ(nucleus::machine::run_until(sim::kSecond), nucleus::machine::Stop::kStopRequested);
  EXPECT_TRUE(g_board_told);
  EXPECT_GE(rounds, 4);
  EXPECT_TRUE(HistoryHas("ASSERT Error( File:"));

  const int at_panic = rounds;
  nucleus::machine::run_for(100 * sim::kMilli);
  EXPECT_EQ(rounds, at_panic);
  EXPECT_EQ(panicker->tc_status, NU_PURE_SUSPEND);
}

TEST_F(PanicTest, EachEntryPointGivesItsReasonAndState) {
  struct Case { const char* name; void (*raise)(); UINT8 reason; UINT8 state; const char* line; };
  const Case kCases[] = {
      {"assert with a state", [] { ASSERT_S(false, S_MUSIC); }, R_ASSERT, S_MUSIC,
       "ASSERT Error( File:"},
      {"modem-side fault", [] { CP_FAULT(); }, R_CP_FAULT, S_UNKNOWN,
       "FATAL ERROR :: CP FAULT !!!!!!!!!!!!!!!!!!!"},
      {"invalid pointer", [] { SYS_CHECK(U32_TO_PTR(void*, 0x04900001)); }, R_ASSERT,
       S_UNKNOWN, "[SysCheck] Error :: Invalid pointer: 0x4900001 File:"},
      {"kernel error", [] { ERC_System_Error(NU_STACK_OVERFLOW); }, R_ASSERT, S_UNKNOWN,
       "ASSERT Error( File:erc.c, Line:154)"},
      // The processor's exceptions go straight to the run: no assertion line, same dumps.
      {"undefined instruction", [] { UndefinedException(); }, R_UNDEFINED_EXCEPTION,
       S_UNKNOWN, "[Label Stack]"},
      {"data abort", [] { DataAbortException(); }, R_DATA_ABORT_EXCEPTION, S_UNKNOWN,
       "[Label Stack]"},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Again();
      EXPECT_TRUE(Panics(c.raise));
      EXPECT_EQ(Code()[0], c.reason);
      EXPECT_EQ(Code()[1], c.state);
      EXPECT_TRUE(HistoryHas(c.line));
      EXPECT_EQ(testsupport::TheModemLink().Sent().size(), 1u);
    }
  });
}

TEST_F(PanicTest, AModemSidePanicStoresNothingAndSendsNothingButHalts) {
  Run([&] {
    EXPECT_TRUE(Panics([] { cphold(); }));
    EXPECT_TRUE(HistoryHas("CP Panic ( File:"));
    EXPECT_EQ(ThePanic.m_PanicBlock.Magic, 0u);
    EXPECT_EQ(Code()[0], 0);
    EXPECT_TRUE(testsupport::TheModemLink().Sent().empty());
  });
}

TEST_F(PanicTest, TheRecordKeepsTheStateHistoryOldestFirstAndEmptiesIt) {
  Run([&] {
    auto& history = TheState.GetHistory();
    auto& ticks = TheState.GetTick();
    history.assign({SYSTEM_IDLE, UI_MAIN_MENU_START, UI_MUSIC_START});
    ticks.assign({5, 70, 900});
    EXPECT_TRUE(Panics([] { hold(); }));
    const CPanicBlock& r = ThePanic.m_PanicBlock;
    EXPECT_EQ(r.StateQueue[0], 0x2400);
    EXPECT_EQ(r.StateQueue[1], 3);
    EXPECT_EQ(r.StateQueue[2], SYSTEM_IDLE);
    EXPECT_EQ(r.StateQueue[4], UI_MUSIC_START);
    EXPECT_EQ(r.StateQueueTime[2], 5u);
    EXPECT_EQ(r.StateQueueTime[4], 900u);
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(ticks.empty());
  });
}

TEST_F(PanicTest, PointersMustLieInRamOrThePagedWindow) {
  struct Case { UINT32 address; bool valid; };
  const Case kCases[] = {
      {0x00900000, true}, {0x04900000, true}, {0x50000000, true}, {0x52BFFFFF, true},
      {0x008FFFFF, false}, {0x04900001, false}, {0x52C00000, false}, {0, false},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.address);
      Again();
      EXPECT_EQ(Panics([&] { SYS_CHECK(U32_TO_PTR(void*, c.address)); }), !c.valid);
    }
    // The board port's heap, image and task stacks are RAM too.
    Again();
    void* heap = std::malloc(16);
    int local = 0;
    EXPECT_FALSE(Panics([&] { SYS_CHECK(heap); }));
    EXPECT_FALSE(Panics([&] { SYS_CHECK(&ThePanic); }));
    EXPECT_FALSE(Panics([&] { SYS_CHECK(&local); }));
    std::free(heap);
  });
}

TEST_F(PanicTest, MemoryFaultsAreNamedByTheirStatus) {
  struct Case { UNSIGNED exception; const char* name; UINT32 status; bool fetch; };
  const Case kCases[] = {
      {7, "Translation (Page)", 7, false},
      {23, "Translation (Page) EXE", 7, true},
      {0, "Verctor Execption", 0, false},
      {16, "Verctor Execption EXE", 0, true},
      {1, "Alignment", 1, false},
      {3, "Alignment", 3, false},
      {10, "External Abort on Non-linefetch (Page)", 10, false},
      {15, "Permission (Page)", 15, false},
      {31, "Permission (Page) EXE", 15, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.exception);
    CPanic::MMUExceptionEntry(nullptr, c.exception);
    EXPECT_STREQ(CPanic::GetAbortName(), c.name);
    EXPECT_EQ(ThePanic.m_MmuFaultNum, c.status);
    EXPECT_EQ(ThePanic.IsPrefetch, c.fetch);
  }
}

TEST_F(PanicTest, ReportsGoToTheObserverAndStopNothing) {
  Run([&] {
    EXPECT_FALSE(Panics([] { ReportCStub("a.cpp", 3, -24); }));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].file, "a.cpp");
    EXPECT_EQ(reports()[0].code, -24);
    // Without an observer (no self-test robot) a report has no effect at all.
    SetReportObserver(nullptr);
    EXPECT_FALSE(Panics([] { ReportPanic(900); }));
    EXPECT_EQ(reports().size(), 1u);
  });
}

TEST_F(PanicTest, ThePanicsOwnProgressLinesStayOutOfTheHistory) {
  Run([&] {
    EXPECT_TRUE(Panics([] { hold(); }));
    EXPECT_FALSE(HistoryHas("[PANIC]"));
  });
}

}  // namespace
