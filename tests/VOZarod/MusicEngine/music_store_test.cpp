// The music engine's access-unit store (units in order, the frame-based form the DSP takes,
// the ring's wrap, the refusal of a unit that would overwrite undecoded ones, and a request
// never writing past the decoder's buffer) and its
// play-time updater (whole seconds in either direction, the 1000-tick timer base).

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/MusicEngine/MPEAUBufferMgr.h"
#include "VOZarod/src/movie_engine.h"
#include "platform/nucleus/testing/kernel_test.h"

namespace {

// The movie engine's audio receive buffer: larger than the ring, as on the phone.
alignas(8) UINT8 gReceiveBuffer[0x100000];

class MusicStoreTest : public nucleus::testing::KernelTest {
 protected:
  void SetUp() override {
    MovPtr.ARxBuff = gReceiveBuffer;
    CAUBufferMgr::InitAUBuffer();
  }
  UINT32 bi_ = 0, di_ = 0;
};

std::vector<UINT8> Unit(UINT32 size, UINT8 seed) {
  std::vector<UINT8> u(size);
  for (UINT32 i = 0; i < size; ++i) u[i] = static_cast<UINT8>(seed + i * 7);
  return u;
}

TEST_F(MusicStoreTest, UnitsComeOutInOrderInEitherForm) {
  const std::vector<UINT8> a = Unit(417, 1), b = Unit(300, 2);
  ASSERT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, a.data(), 417, 0));
  ASSERT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, b.data(), 300, 26));
  ASSERT_TRUE(CAUBufferMgr::SetEmptyAU(&bi_, 2, 100, 52));
  EXPECT_EQ(bi_, 4u);
  EXPECT_EQ(CAUBufferMgr::GetFrameDTS(1), 26u);
  std::vector<UINT8> out(2000, 0xEE);
  // Frame-based: a 417-byte unit is the word count 209 (D1 00) and 418 bytes.
  EXPECT_EQ(CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 1, TRUE), 3);
  EXPECT_EQ(out[0], 0xD1);
  EXPECT_EQ(out[1], 0x00);
  EXPECT_EQ(std::memcmp(out.data() + 2, a.data(), 417), 0);
  // Then the zero word count the decoder stops at, and nothing more.
  EXPECT_EQ(out[2 + 418], 0);
  EXPECT_EQ(out[2 + 419], 0);
  EXPECT_EQ(out[2 + 420], 0xEE);
  // Stream form: the bytes alone, silent units as zeros.
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 3, FALSE), 0);
  EXPECT_EQ(std::memcmp(out.data(), b.data(), 300), 0);
  EXPECT_EQ(out[300], 0);
  EXPECT_EQ(out[499], 0);
  EXPECT_EQ(out[500], 0xEE);
  EXPECT_EQ(di_, 4u);
  // Taking from an empty store takes nothing.
  EXPECT_EQ(CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 1, TRUE), 0);
  EXPECT_EQ(di_, 4u);
}

TEST_F(MusicStoreTest, AUnitThatDoesNotFitBeforeTheEndStartsTheRingAgain) {
  // 262,000 bytes stored and taken, then a 300-byte unit: it goes to offset 0.
  std::vector<UINT8> out(0x10000);
  const std::vector<UINT8> big = Unit(26200, 3);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, big.data(), 26200, 0));
    CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 1, FALSE);
  }
  const std::vector<UINT8> u = Unit(300, 4);
  ASSERT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, u.data(), 300, 0));
  EXPECT_EQ(std::memcmp(gReceiveBuffer, u.data(), 300), 0);
}

TEST_F(MusicStoreTest, TheWriterNeverOverwritesUnitsNotYetTaken) {
  std::vector<UINT8> out(0x10000);
  // The ARM path's 4608-byte units: 56 fit in the ring; the 57th would land on the first.
  const std::vector<UINT8> pcm = Unit(4608, 5);
  int stored = 0;
  while (CAUBufferMgr::SetAUFromFile(&bi_, pcm.data(), 4608, 0)) ++stored;
  EXPECT_EQ(stored, 56);
  EXPECT_EQ(bi_, 56u);
  EXPECT_EQ(std::memcmp(gReceiveBuffer, pcm.data(), 4608), 0) << "the oldest unit was overwritten";
  // Once the decoder took the oldest, the refused unit goes in.
  CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 1, FALSE);
  EXPECT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, pcm.data(), 4608, 0));
  EXPECT_FALSE(CAUBufferMgr::SetAUFromFile(&bi_, pcm.data(), 4608, 0));
  // The descriptors run out at 1500 units, however small.
  CAUBufferMgr::InitAUBuffer();
  bi_ = di_ = 0;
  int small = 0;
  while (small < 2000 && CAUBufferMgr::SetAUFromFile(&bi_, pcm.data(), 1, 0)) ++small;
  EXPECT_EQ(small, 1500);
  EXPECT_FALSE(CAUBufferMgr::SetEmptyAU(&bi_, 1, 1, 0));
  // Past slot 1499 the count of units left stays right.
  EXPECT_EQ(CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 200, FALSE), 1300);
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, pcm.data(), 1, 0));
  EXPECT_EQ(CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), static_cast<UINT32>(out.size()), 1, FALSE), 1449);
  EXPECT_EQ(bi_, 1650u);
}

TEST_F(MusicStoreTest, ARequestTakesOnlyTheWholeUnitsItsBufferHolds) {
  // A 6400-byte DSP buffer followed by guard bytes; units that do not fit wait for the next
  // request, and one larger than the whole buffer is dropped as damage.
  constexpr UINT32 kBuffer = 6400, kGuard = 64;
  struct Case {
    const char* name;
    std::vector<UINT32> sizes;  // the units stored, in order
    BOOL framed;
    std::vector<UINT32> taken;  // units taken by each request of four, until the store is empty
  } const kCases[] = {
      {"four free-format frames", {2881, 2881, 2881, 2881}, TRUE, {2, 2}},
      {"four 320 kbit/s 32 kHz frames fit", {1441, 1440, 1441, 1441}, TRUE, {4}},
      {"exactly full", {1598, 1598, 1598, 1598}, TRUE, {4}},
      {"one byte over", {1598, 1598, 1598, 1599}, TRUE, {3, 1}},
      {"too large ever", {7000, 300, 300}, TRUE, {3}},
      {"stream form", {4000, 2400, 1}, FALSE, {2, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CAUBufferMgr::InitAUBuffer();
    bi_ = di_ = 0;
    std::vector<std::vector<UINT8>> units;
    for (UINT32 size : c.sizes) {
      units.push_back(Unit(size, static_cast<UINT8>(units.size() * 40 + 1)));
      ASSERT_TRUE(CAUBufferMgr::SetAUFromFile(&bi_, units.back().data(), size, 0));
    }
    UINT32 next = 0;  // the first unit the next request should carry
    for (UINT32 want : c.taken) {
      std::vector<UINT8> out(kBuffer + kGuard, 0xEE);
      const UINT32 before = di_;
      CAUBufferMgr::GetAUFromAUBuffer(&di_, out.data(), kBuffer, 4, c.framed);
      EXPECT_EQ(di_ - before, want);
      for (UINT32 k = kBuffer; k < out.size(); ++k) ASSERT_EQ(out[k], 0xEE) << "written past the buffer at " << k;
      // The units that fit come out whole and in order; a dropped one leaves no trace.
      UINT32 pos = 0;
      for (; next < di_; ++next) {
        const std::vector<UINT8>& u = units[next];
        if (2 + u.size() > kBuffer) continue;
        if (c.framed) {
          const UINT32 words = (static_cast<UINT32>(u.size()) + 1) / 2;
          ASSERT_EQ(out[pos] | out[pos + 1] << 8, static_cast<int>(words));
          pos += 2;
          EXPECT_EQ(std::memcmp(out.data() + pos, u.data(), u.size()), 0);
          pos += 2 * words;
        } else {
          EXPECT_EQ(std::memcmp(out.data() + pos, u.data(), u.size()), 0);
          pos += static_cast<UINT32>(u.size());
        }
      }
      // The decoder stops at a zero word count.
      if (c.framed && pos + 2 <= kBuffer) {
        EXPECT_EQ(out[pos] | out[pos + 1], 0);
      }
    }
    EXPECT_EQ(CAUBufferMgr::Pending(), 0u);
  }
}

std::vector<UINT32> gNotified;
void Record(UINT32 t) { gNotified.push_back(t); }

TEST_F(MusicStoreTest, TheUpdaterOffersWholeSecondsInTheDirectionOfPlay) {
  RunInTask([&] {
    gNotified.clear();
    CTimeUpdater::InitNewUpdater(DTS_BASE, 60000);
    CTimeUpdater::SetNotifyFunc(Record);
    struct Step {
      UINT8 direction;
      UINT32 offered, now;
      bool notified;
    } const kSteps[] = {
        {FOLLOW_TIME, 5000, 5000, true},   {FOLLOW_TIME, 5999, 5000, false}, {FOLLOW_TIME, 6000, 6000, true},
        {FOLLOW_TIME, 20400, 20000, true}, {FOLLOW_TIME, 3000, 20000, false}, {REVERSE_TIME, 12500, 12000, true},
        {REVERSE_TIME, 12999, 12000, false}, {REVERSE_TIME, 0, 0, true},
    };
    for (const Step& s : kSteps) {
      SCOPED_TRACE(s.offered);
      gNotified.clear();
      CTimeUpdater::SetDirection(s.direction);
      CTimeUpdater::UpdateCurTime(s.offered);
      EXPECT_EQ(CTimeUpdater::GetCurrentTime(), s.now);
      EXPECT_EQ(gNotified, s.notified ? std::vector<UINT32>{s.now} : std::vector<UINT32>{});
    }
  });
}

TEST_F(MusicStoreTest, TheTimerBaseCountsSecondsUpToTheEnd) {
  RunInTask([&] {
    gNotified.clear();
    CTimeUpdater::InitNewUpdater(TIMER_BASE, 3500);
    CTimeUpdater::SetNotifyFunc(Record);
    CTimeUpdater::RunUpdate(FOLLOW_TIME);
    NU_Sleep(1500);
    // Stopped, the time stands; run again, it goes on from there.
    CTimeUpdater::StopUpdate();
    NU_Sleep(3000);
    EXPECT_EQ(gNotified, (std::vector<UINT32>{0, 1000}));
    CTimeUpdater::RunUpdate(FOLLOW_TIME);
    NU_Sleep(4200);
    CTimeUpdater::StopUpdate();
    EXPECT_EQ(gNotified, (std::vector<UINT32>{0, 1000, 2000, 3000, 3500, 3500}));
    EXPECT_EQ(CTimeUpdater::GetCurrentTime(), 3500u);
  });
}

}  // namespace
