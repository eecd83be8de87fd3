// The message history's ring: lines are kept with their terminators, a line that does not fit
// at the end is split across the wrap, and the positions are kept in the area for a reader of
// the stored record.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/panic_record.h"

namespace {

struct Area {
  UINT8 bytes[8 + 16];
  UINT32 pos_in() const {
    UINT32 v;
    std::memcpy(&v, bytes, 4);
    return v;
  }
  INT32 pos_out() const {
    INT32 v;
    std::memcpy(&v, bytes + 4, 4);
    return v;
  }
  std::string ring() const { return std::string(reinterpret_cast<const char*>(bytes + 8), 16); }
};

TEST(MessageHistory, KeepsLinesWithTheirTerminatorsUntilTheRingIsFull) {
  Area a;
  std::memset(a.bytes, 'x', sizeof a.bytes);
  CMessageHistory h(a.bytes, sizeof a.bytes, CMessageHistory::A_WRITE);
  EXPECT_EQ(h.BufSize, 16u);
  EXPECT_EQ(a.pos_in(), 0u);
  h.SaveString("abc");
  h.SaveString("defghijklmn");  // exactly fills the ring: 4 + 12 bytes
  EXPECT_EQ(a.pos_in(), 16u);
  EXPECT_EQ(a.pos_out(), 0);
  EXPECT_EQ(a.ring(), std::string("abc\0defghijklmn\0", 16));
}

TEST(MessageHistory, ALineThatDoesNotFitIsSplitAcrossTheWrap) {
  Area a;
  CMessageHistory h(a.bytes, sizeof a.bytes, CMessageHistory::A_WRITE);
  h.SaveString("0123456789");  // 11 bytes
  h.SaveString("ABCDEFG");     // 8 bytes: 5 at the end, 3 at the start
  EXPECT_EQ(a.pos_in(), 3u);
  EXPECT_EQ(a.pos_out(), -1);
  EXPECT_EQ(a.ring(), std::string("FG\0" "3456789\0" "ABCDE", 16));

  // A reader of the stored area finds the same positions.
  CMessageHistory reader(a.bytes, sizeof a.bytes, CMessageHistory::A_READ);
  EXPECT_EQ(reader.PosIn, 3u);
  EXPECT_EQ(reader.PosOut, -1);
}

TEST(MessageHistory, SingleCharactersWrapToo) {
  Area a;
  CMessageHistory h(a.bytes, sizeof a.bytes, CMessageHistory::A_WRITE);
  for (int i = 0; i < 16; ++i) h.SaveChar('a');
  EXPECT_EQ(a.pos_out(), 0);
  h.SaveChar('b');
  EXPECT_EQ(a.pos_in(), 1u);
  EXPECT_EQ(a.pos_out(), -1);
  EXPECT_EQ(a.ring()[0], 'b');
  h.Reset();
  EXPECT_EQ(a.pos_in(), 0u);
  EXPECT_EQ(a.pos_out(), 0);
}

}  // namespace
