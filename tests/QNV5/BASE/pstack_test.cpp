// The working-buffer stack: blocks go back newest first and only at their own size, a request
// that does not fit changes nothing, and an overrun past the data is caught when the block
// goes back.

#include <gtest/gtest.h>

#include "QNV5/BASE/qnv5_base.h"

namespace {

class PStack : public ::testing::Test {
 protected:
  void SetUp() override { ess_pstack_init(); }
};

TEST_F(PStack, BlocksAreWholeWordsAndGoBackAtTheirRoundedSize) {
  void* five = _ess_pstack_get(5, QNV5_FALSE);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(ess_pstack_usage(), 8u);
  EXPECT_EQ(_ess_pstack_put(five, 12), -1);  // three words: not this block
  EXPECT_EQ(ess_pstack_usage(), 8u);
  EXPECT_EQ(_ess_pstack_put(five, 8), 0);    // two words, as taken
  EXPECT_EQ(ess_pstack_usage(), 0u);
  EXPECT_EQ(ess_pstack_maximum_usage(), 8u);
}

TEST_F(PStack, OnlyTheNewestBlockGoesBack) {
  void* older = _ess_pstack_get(100, QNV5_FALSE);
  void* newer = _ess_pstack_get(40, QNV5_FALSE);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(static_cast<char*>(newer), static_cast<char*>(older) + 100);
  EXPECT_EQ(_ess_pstack_put(older, 100), -1);
  EXPECT_EQ(ess_pstack_usage(), 140u);  // both still taken
  EXPECT_EQ(_ess_pstack_put(newer, 40), 0);
  EXPECT_EQ(_ess_pstack_put(older, 100), 0);
  EXPECT_EQ(ess_pstack_free(), 19456u);
}

TEST_F(PStack, ARequestPastTheEndGetsNothingAndChangesNothing) {
  void* most = _ess_pstack_get(19456 - 16, QNV5_FALSE);
  ASSERT_NE(most, nullptr);
  EXPECT_EQ(_ess_pstack_get(17, QNV5_FALSE), nullptr);
  EXPECT_EQ(ess_pstack_free(), 16u);
  void* rest = _ess_pstack_get(16, QNV5_FALSE);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(ess_pstack_free(), 0u);
  EXPECT_EQ(_ess_pstack_get(1, QNV5_FALSE), nullptr);
  EXPECT_EQ(_ess_pstack_put(rest, 16), 0);
  EXPECT_EQ(_ess_pstack_put(most, 19456 - 16), 0);
}

TEST_F(PStack, ClearedBlocksAreZeroEvenWhereAnEarlierBlockWrote) {
  auto* first = static_cast<unsigned char*>(_ess_pstack_get(64, QNV5_FALSE));
  std::fill(first, first + 64, 0xAB);
  ASSERT_EQ(_ess_pstack_put(first, 64), 0);
  auto* again = static_cast<unsigned char*>(_ess_pstack_get(64, QNV5_TRUE));
  ASSERT_EQ(again, first);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(again[i], 0) << i;
  EXPECT_EQ(_ess_pstack_put(again, 64), 0);
}

TEST_F(PStack, AnOverrunPastTheDataIsRefusedWhenTheBlockGoesBack) {
  auto* all = static_cast<unsigned char*>(_ess_pstack_get(19456, QNV5_FALSE));
  ASSERT_NE(all, nullptr);
  all[19456] = 0;  // one byte too far: the upper guard
  EXPECT_EQ(_ess_pstack_put(all, 19456), -1);
}
}  // namespace
