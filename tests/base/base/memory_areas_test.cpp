// The fixed working-memory areas and their holders: every area lies in the SDRAM, and every
// pair of holders whose areas share a byte is kept apart at run time: a claim while the other
// holds is refused in either order, an application does not start while a holder that is no
// application keeps its memory, and the claims give way once the other lets go.

#include <gtest/gtest.h>

#include <string>

#include "base/base/memory_areas.h"

namespace {

UINT32 g_running = 0;
UINT32 Running() { return g_running; }

class MemoryAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    g_running = 0;
    InstallRunningApplicationHolders(&Running);
    ReleaseSdramAreas(~0u);
  }
  void TearDown() override {
    ReleaseSdramAreas(~0u);
    InstallRunningApplicationHolders(nullptr);
  }
  // Takes `holder` the way it takes it at run time: an application by running, anything else
  // by a claim. False when refused.
  static bool Take(UINT32 holder) {
    if (holder & kApplicationHolders) {
      if (!AppMayStart(holder)) return false;
      g_running |= holder;
      return true;
    }
    return ClaimSdramAreas(holder) == 0;
  }
  static void Give(UINT32 holder) {
    g_running &= ~holder;
    ReleaseSdramAreas(holder);
  }
};

TEST_F(MemoryAreas, EveryAreaLiesInTheSdram) {
  for (const SdramArea& a : kSdramAreas) {
    SCOPED_TRACE(a.name);
    EXPECT_GE(a.base, kSdramBase);
    EXPECT_LE(a.base + a.size, kSdramEnd);
    EXPECT_NE(a.holder, 0u);
    EXPECT_EQ(a.holder & (a.holder - 1), 0u);  // one holder per row
  }
}

// Every pair of holders, in both orders. Two applications that share memory are kept apart by
// the application manager, which runs one at a time; every other pair that shares memory must
// be refused at run time whichever comes first, and may go on once the first lets go.
TEST_F(MemoryAreas, EveryPairThatSharesMemoryIsKeptApartInEitherOrder) {
  int shared_pairs = 0;
  for (UINT32 i = 0; i < kSdramHolderCount; ++i) {
    for (UINT32 j = 0; j < kSdramHolderCount; ++j) {
      if (i == j) continue;
      const UINT32 first = 1u << i, second = 1u << j;
      SCOPED_TRACE(std::string(SdramHolderName(first)) + " then " + SdramHolderName(second));
      const bool share = SdramHoldersShare(first, second);
      EXPECT_EQ(share, SdramHoldersShare(second, first));
      const bool both_applications = (first & kApplicationHolders) && (second & kApplicationHolders);
      ASSERT_TRUE(Take(first));
      EXPECT_EQ(SdramAreasHeld() & first, first);
      if (share && !both_applications) {
        ++shared_pairs;
        EXPECT_FALSE(Take(second));
        EXPECT_EQ(SdramAreasHeld() & second, 0u);  // a refused claim takes nothing
        Give(first);
        EXPECT_TRUE(Take(second));
      } else if (!share) {
        EXPECT_TRUE(Take(second));
      }
      Give(first);
      Give(second);
      EXPECT_EQ(SdramAreasHeld(), 0u);
    }
  }
  // The MTP session shares its memory with every application's holder.
  EXPECT_EQ(shared_pairs, 2 * 6);
}

// A holder that holds already may claim again (the documents viewer's kit inside its running
// application), and a release gives back only what it names.
TEST_F(MemoryAreas, AHolderIsNotInItsOwnWayAndReleasesOnlyItself) {
  g_running = kHeldByDocuments;
  EXPECT_EQ(ClaimSdramAreas(kHeldByDocuments), 0u);
  EXPECT_EQ(ClaimSdramAreas(kHeldByMtpSession), kHeldByDocuments);
  ReleaseSdramAreas(kHeldByDocuments);
  g_running = 0;
  EXPECT_EQ(ClaimSdramAreas(kHeldByMtpSession), 0u);
  EXPECT_EQ(ClaimSdramAreas(kHeldByMtpSession), 0u);
  ReleaseSdramAreas(kHeldByDocuments);
  EXPECT_EQ(SdramAreasHeld(), kHeldByMtpSession);
  EXPECT_EQ(std::string(SdramHolderName(SdramAreasInTheWay(kHeldByMusicPlayer))), "MTP session");
}

}  // namespace
