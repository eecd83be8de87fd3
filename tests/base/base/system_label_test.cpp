// System labels: each task's stack prints most recent first, older ones indented; a task with
// no labels left is clean and leaves the map; unbalanced pops and deletions are assertions.

#include <gtest/gtest.h>

#include "base/panic.h"
#include "base/system_label.h"
#include "DBGUTL/debug.h"
#include "prekernel.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class LabelTest : public testsupport::FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    if (!TheSystemLabel.m_pCS.GetPtr()) TheSystemLabel.Init();
    TheSystemLabel.m_mSLC.clear();
  }
  void TearDown() override {
    TheSystemLabel.m_mSLC.clear();
    FirmwareTest::TearDown();
  }
  void PushAt(UNSIGNED tick, const char* label, UINT32 line) {
    prekernel::advance_clock(tick - TMT_Retrieve_Clock());
    TheSystemLabel.Push("main.cpp", line, label);
  }
};

TEST_F(LabelTest, PrintsMostRecentFirstEachOlderOneIndentedFurther) {
  PushAt(10, "one", 1);
  PushAt(20, "two", 2);
  PushAt(30, "three", 3);
  PrintLabel();
  const std::vector<std::string> expected = {
      "[SystemLabel] Task: tests",
      "<three> main.cpp, 3 T:30",
      "    <two> main.cpp, 2 T:20",
      "        <one> main.cpp, 1 T:10",
      "            ",
  };
  EXPECT_EQ(HistoryLines(), expected);
}

TEST_F(LabelTest, AnEmptyStackPrintsItsTaskAndALineEnd) {
  PushLabel("loop");
  PopLabel();
  PrintLabel();
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"[SystemLabel] Task: tests", ""}));
}

TEST_F(LabelTest, ACleanTaskLeavesTheMap) {
  PushLabel("loop");
  EXPECT_FALSE(TheSystemLabel.IsTaskClean(prekernel::main_task()));
  EXPECT_TRUE(Panics([] { CheckTaskLabel(prekernel::main_task()); }));

  SetUp();
  PushLabel("loop");
  PopLabel();
  EXPECT_TRUE(TheSystemLabel.IsTaskClean(prekernel::main_task()));
  EXPECT_TRUE(TheSystemLabel.m_mSLC.empty());
  PrintLabel();
  EXPECT_TRUE(HistoryLines().empty());
  EXPECT_FALSE(Panics([] { CheckTaskLabel(prekernel::main_task()); }));
}

TEST_F(LabelTest, APopWithoutItsPushIsAnAssertion) {
  EXPECT_TRUE(Panics([] { PopLabel(); }));  // never pushed

  SetUp();
  PushLabel("loop");
  PopLabel();
  EXPECT_TRUE(Panics([] { PopLabel(); }));  // entry there, stack empty

  SetUp();
  PushLabel("loop");
  PopLabel();
  TheSystemLabel.IsTaskClean(prekernel::main_task());
  EXPECT_TRUE(Panics([] { PopLabel(); }));  // entry erased
  // The panic could still print every task: the failing pop gave the lock back.
  EXPECT_TRUE(HistoryHas("[Label Stack]"));
  EXPECT_EQ(TheSystemLabel.m_pCS->m_FlowCtrl.sm_semaphore_count, 1u);
}

TEST_F(LabelTest, DuringAPanicLabelsPrintEvenWhileTheLockIsHeld) {
  PushLabel("loop");
  TheSystemLabel.m_pCS->Lock();  // the task that died held it
  ThePanic.m_PanicMode = true;
  PrintLabel();
  EXPECT_TRUE(HistoryHas("[SystemLabel] Task: tests"));
  EXPECT_TRUE(HistoryHas("<loop> "));
  TheSystemLabel.m_pCS->Unlock();
}

TEST_F(LabelTest, NothingPrintsWithoutTheSerialBit) {
  PushLabel("loop");
  const UINT32 mask = gDebugMask;
  gDebugMask = KERROR;
  PrintLabel();
  gDebugMask = mask;
  EXPECT_TRUE(HistoryLines().empty());
}

}  // namespace
