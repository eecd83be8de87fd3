// The file system's clock: FAT time stamps of the system clock's current time.

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "QNV5/OAL/qnv5_oal.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

class Clock : public nucleus::testing::KernelTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// Until the modem side sends the time, the system clock counts from the epoch: 40 days and
// some hours of ticks are 1970-02-10 13:14:15, a year the 7-bit FAT year holds as 118.
TEST_F(Clock, CurrentTimeAsFatDateAndTime) {
  RunInTask([&] {
    NU_Set_Clock(((40u * 86400 + 13 * 3600 + 14 * 60 + 15) * 1000u) + 999);
    t_uint16 date = 0, time = 0;
    t_uint8 hundredths = 99;
    qnv5_get_time(&date, &time, &hundredths);
    EXPECT_EQ(date, (118 << 9) | (2 << 5) | 10);
    EXPECT_EQ(time, (13 << 11) | (14 << 5) | 7);
    EXPECT_EQ(hundredths, 0);
    EXPECT_EQ(qnv5_time(nullptr), 40 * 86400 + 13 * 3600 + 14 * 60 + 15);
    const struct tm* now = qnv5_localtime();
    EXPECT_EQ(now->tm_mday, 10);
    EXPECT_EQ(now->tm_mon, 1);
    NU_Sleep(2000);  // two seconds later: one step of the two-second FAT time
    qnv5_get_time(&date, &time, nullptr);
    EXPECT_EQ(time, (13 << 11) | (14 << 5) | 8);

    struct timeval tv = {5, 5};
    EXPECT_EQ(qnv5_gettimeofday(&tv), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
  });
}

}  // namespace
