// The file system's clock: FAT time stamps of the system clock's current time.

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "QNV5/OAL/qnv5_oal.h"
#include "base/Settings/sys_time.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

class Clock : public nucleus::testing::KernelTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    TheSystemTime.last_cp_time = 0;  // as at power-on: no time from the modem side yet
    TheSystemTime.last_ap_tick = 0;
  }
};

// The system clock is the modem side's last time plus the ticks since it came.
TEST_F(Clock, CurrentTimeAsFatDateAndTime) {
  RunInTask([&] {
    struct tm sent = {};
    sent.tm_year = 2007 - 1900;
    sent.tm_mon = 2;
    sent.tm_mday = 5;
    sent.tm_hour = 14;
    sent.tm_min = 7;
    sent.tm_sec = 9;
    TheSystemTime.setTime(&sent);
    NU_Sleep(1999);
    t_uint16 date = 0, time = 0;
    t_uint8 hundredths = 99;
    qnv5_get_time(&date, &time, &hundredths);
    EXPECT_EQ(date, (27 << 9) | (3 << 5) | 5);
    EXPECT_EQ(time, (14 << 11) | (7 << 5) | 5);  // 14:07:10, in two-second steps
    EXPECT_EQ(hundredths, 0);
    const struct tm* now = qnv5_localtime();
    EXPECT_EQ(now->tm_mday, 5);
    EXPECT_EQ(now->tm_mon, 2);
    NU_Sleep(2000);  // two seconds later: one step of the two-second FAT time
    qnv5_get_time(&date, &time, nullptr);
    EXPECT_EQ(time, (14 << 11) | (7 << 5) | 6);
    struct timeval tv = {5, 5};
    EXPECT_EQ(qnv5_gettimeofday(&tv), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
  });
}

// Until the modem side sends the time the clock counts from 1970, which the FAT date cannot
// hold: files made then carry the FAT epoch, not a date wrapped into the next century.
TEST_F(Clock, AClockNotYetSetStampsTheFatEpoch) {
  RunInTask([&] {
    NU_Set_Clock(((40u * 86400 + 13 * 3600 + 14 * 60 + 15) * 1000u) + 999);
    EXPECT_EQ(qnv5_time(nullptr), 40 * 86400 + 13 * 3600 + 14 * 60 + 15);
    t_uint16 date = 0, time = 0;
    qnv5_get_time(&date, &time, nullptr);
    EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(time, 0);
  });
}

}  // namespace
