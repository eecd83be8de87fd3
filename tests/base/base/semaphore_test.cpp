// The board semaphores: created once, taken and given back by index, with a second try for a
// caller that cannot wait, and non-fatal reports for every failure.

#include <string>

#include <gtest/gtest.h>

#include "base/semaphore.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class SemaphoreTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    bSemaInited = FALSE;  // a new machine: the old one's semaphores are gone
    ASSERT_EQ(Semaphore_Init(), 0);
  }
};

TEST_F(SemaphoreTest, TenNamedSemaphoresAreCreatedOnce) {
  Run([&] {
    const char* const kNames[SM_MAX_NUM] = {"I2C",      "CAM_I2C",  "SM_CP_CO", "SM_DSP",
                                            "SM_SETTI", "SM_AUDIO", "SM_TOUCH", "SM_GRAFI",
                                            "SM_GUI_E", "SM_SCREE"};
    for (int i = 0; i < SM_MAX_NUM; ++i) {
      EXPECT_EQ(SemaphoreInfo[i].smid.sm_id, SM_SEMAPHORE_ID) << i;
      EXPECT_EQ(std::string(SemaphoreInfo[i].smid.sm_name), kNames[i]);
      EXPECT_EQ(SemaphoreInfo[i].smid.sm_semaphore_count, 1u);
    }
    EXPECT_TRUE(bSemaInited);
    // A second set-up creates nothing (a second creation would be refused and reported).
    EXPECT_EQ(Semaphore_Init(), 0);
    EXPECT_TRUE(reports().empty());
  });
}

TEST_F(SemaphoreTest, ASecondUserWaitsForTheFirst) {
  Run([&] {
    std::string order;
    EXPECT_EQ(Semaphore_P(SM_I2C), 0);
    Spawn("CAMERA", 5, [&] {
      EXPECT_EQ(Semaphore_P(SM_I2C), 0);
      order += "camera ";
      Semaphore_V(SM_I2C);
    });
    NU_Sleep(5);
    order += "codec ";
    EXPECT_EQ(Semaphore_V(SM_I2C), 0);
    NU_Sleep(1);
    EXPECT_EQ(order, "codec camera ");
    EXPECT_EQ(SemaphoreInfo[SM_I2C].smid.sm_semaphore_count, 1u);
    EXPECT_TRUE(reports().empty());
  });
}

int g_first_try = -1;
int g_second_try = -1;
void ScreenLisr(INT) {
  g_first_try = Semaphore_P(SM_SCREEN);   // free: the second try gets it
  g_second_try = Semaphore_P(SM_SCREEN);  // held: the caller skips its work
  Semaphore_V(SM_SCREEN);
}

TEST_F(SemaphoreTest, ACallerThatCannotWaitTriesOnceMore) {
  Run([&] {
    VOID (*old)(INT) = nullptr;
    ASSERT_EQ(NU_Register_LISR(6, &ScreenLisr, &old), NU_SUCCESS);
    nucleus::testing::raise_interrupt(6);
    NU_Sleep(1);
    EXPECT_EQ(g_first_try, 0);
    EXPECT_EQ(g_second_try, NU_UNAVAILABLE);
    EXPECT_EQ(SemaphoreInfo[SM_SCREEN].smid.sm_semaphore_count, 1u);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].code, NU_INVALID_SUSPEND);
  });
}

TEST_F(SemaphoreTest, FailuresAreReportedAndReturnedNeverFatal) {
  Run([&] {
    EXPECT_FALSE(Panics([] {
      EXPECT_EQ(Semaphore_P(SM_MAX_NUM), NU_INVALID_SEMAPHORE);
      EXPECT_EQ(Semaphore_V(-1), NU_INVALID_SEMAPHORE);
    }));
    EXPECT_EQ(reports().size(), 2u);
  });
}

}  // namespace
