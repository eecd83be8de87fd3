// System labels: each task's stack prints most recent first, older ones indented; a task with
// no labels left is clean and leaves the map; unbalanced pops and deletions are assertions.

#include <gtest/gtest.h>

#include "base/panic.h"
#include "base/system_label.h"
#include "DBGUTL/debug.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class LabelTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    TheSystemLabel.Init();
    TheSystemLabel.m_mSLC.clear();
    ThePanic.m_pPanicMessage->Reset();
  }
  void PushAt(UNSIGNED tick, const char* label, UINT32 line) {
    NU_Sleep(tick - TMT_Retrieve_Clock());
    TheSystemLabel.Push("main.cpp", line, label);
  }
};

TEST_F(LabelTest, PrintsMostRecentFirstEachOlderOneIndentedFurther) {
  Run([&] {
    PushAt(10, "one", 1);
    PushAt(20, "two", 2);
    PushAt(30, "three", 3);
    PrintLabel();
    const std::vector<std::string> expected = {
        "[SystemLabel] Task: TEST",
        "<three> main.cpp, 3 T:30",
        "    <two> main.cpp, 2 T:20",
        "        <one> main.cpp, 1 T:10",
        "            ",
    };
    EXPECT_EQ(HistoryLines(), expected);
  });
}

TEST_F(LabelTest, AnEmptyStackPrintsItsTaskAndALineEnd) {
  Run([&] {
    PushLabel("loop");
    PopLabel();
    PrintLabel();
    EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"[SystemLabel] Task: TEST", ""}));
  });
}

TEST_F(LabelTest, ACleanTaskLeavesTheMap) {
  Run([&] {
    PushLabel("loop");
    EXPECT_FALSE(TheSystemLabel.IsTaskClean(NU_Current_Task_Pointer()));
    EXPECT_TRUE(Panics([] { CheckTaskLabel(NU_Current_Task_Pointer()); }));

    StartInTask();
    ThePanic.m_PanicMode = false;
    PushLabel("loop");
    PopLabel();
    EXPECT_TRUE(TheSystemLabel.IsTaskClean(NU_Current_Task_Pointer()));
    EXPECT_TRUE(TheSystemLabel.m_mSLC.empty());
    PrintLabel();
    EXPECT_TRUE(HistoryLines().empty());
    EXPECT_FALSE(Panics([] { CheckTaskLabel(NU_Current_Task_Pointer()); }));
  });
}

TEST_F(LabelTest, APopWithoutItsPushIsAnAssertion) {
  Run([&] {
    EXPECT_TRUE(Panics([] { PopLabel(); }));  // never pushed

    StartInTask();
    ThePanic.m_PanicMode = false;
    PushLabel("loop");
    PopLabel();
    EXPECT_TRUE(Panics([] { PopLabel(); }));  // entry there, stack empty

    StartInTask();
    ThePanic.m_PanicMode = false;
    PushLabel("loop");
    PopLabel();
    TheSystemLabel.IsTaskClean(NU_Current_Task_Pointer());
    EXPECT_TRUE(Panics([] { PopLabel(); }));  // entry erased
    // The panic could still print every task: the failing pop gave the lock back.
    EXPECT_TRUE(HistoryHas("[Label Stack]"));
    EXPECT_EQ(TheSystemLabel.m_pCS->m_FlowCtrl.sm_semaphore_count, 1u);
  });
}

TEST_F(LabelTest, DuringAPanicLabelsPrintEvenWhileTheLockIsHeld) {
  Run([&] {
    PushLabel("loop");
    TheSystemLabel.m_pCS->Lock();  // the task that died held it
    ThePanic.m_PanicMode = true;
    PrintLabel();
    EXPECT_TRUE(HistoryHas("[SystemLabel] Task: TEST"));
    EXPECT_TRUE(HistoryHas("<loop> "));
    TheSystemLabel.m_pCS->Unlock();
  });
}

TEST_F(LabelTest, NothingPrintsWithoutTheSerialBit) {
  Run([&] {
    PushLabel("loop");
    const UINT32 mask = gDebugMask;
    gDebugMask = KERROR;
    PrintLabel();
    gDebugMask = mask;
    EXPECT_TRUE(HistoryLines().empty());
  });
}

}  // namespace
