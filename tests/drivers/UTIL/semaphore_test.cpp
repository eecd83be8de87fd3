// The board semaphores: created once, taken and given back by index, with a second try for a
// caller that cannot wait, and non-fatal reports for every failure.

#include <gtest/gtest.h>

#include "drivers/UTIL/semaphore.h"
#include "prekernel.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class SemaphoreTest : public testsupport::FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    ASSERT_EQ(Semaphore_Init(), 0);
  }
  void TearDown() override {
    prekernel::set_current_task(prekernel::main_task());
    FirmwareTest::TearDown();
  }
};

TEST_F(SemaphoreTest, TenNamedSemaphoresAreCreatedOnce) {
  const char* const kNames[SM_MAX_NUM] = {"I2C", "CAM_I2C", "SM_CP_CO", "SM_DSP", "SM_SETTI",
                                          "SM_AUDIO", "SM_TOUCH", "SM_GRAFI", "SM_GUI_E",
                                          "SM_SCREE"};
  for (int i = 0; i < SM_MAX_NUM; ++i) {
    EXPECT_EQ(SemaphoreInfo[i].smid.sm_id, SM_SEMAPHORE_ID) << i;
    EXPECT_EQ(std::string(SemaphoreInfo[i].smid.sm_name), kNames[i]);
    EXPECT_EQ(SemaphoreInfo[i].smid.sm_semaphore_count, 1u);
  }
  EXPECT_TRUE(bSemaInited);
  // A second set-up creates nothing (a second creation would be refused and reported).
  EXPECT_EQ(Semaphore_Init(), 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SemaphoreTest, TakenAndGivenBackByIndex) {
  EXPECT_EQ(Semaphore_P(SM_I2C), 0);
  EXPECT_EQ(SemaphoreInfo[SM_I2C].smid.sm_semaphore_count, 0u);
  EXPECT_EQ(SemaphoreInfo[SM_CAM_I2C].smid.sm_semaphore_count, 1u);
  EXPECT_EQ(Semaphore_V(SM_I2C), 0);
  EXPECT_EQ(SemaphoreInfo[SM_I2C].smid.sm_semaphore_count, 1u);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SemaphoreTest, ACallerThatCannotWaitTriesOnceMore) {
  prekernel::set_current_task(nullptr);  // not a task
  EXPECT_EQ(Semaphore_P(SM_SCREEN), 0);   // free: the second try gets it
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].code, NU_INVALID_SUSPEND);
  EXPECT_EQ(Semaphore_P(SM_SCREEN), NU_UNAVAILABLE);  // held: the caller skips its work
  EXPECT_EQ(Semaphore_V(SM_SCREEN), 0);
}

TEST_F(SemaphoreTest, FailuresAreReportedAndReturnedNeverFatal) {
  EXPECT_FALSE(Panics([] {
    EXPECT_EQ(Semaphore_P(SM_MAX_NUM), NU_INVALID_SEMAPHORE);
    EXPECT_EQ(Semaphore_V(-1), NU_INVALID_SEMAPHORE);
  }));
  EXPECT_EQ(reports().size(), 2u);
}

}  // namespace
