// The FIFO burst loops against a register that records every word access, and the colour-keyed
// pixel copy against its key.

#include "SysUtil/copy_loops.h"

#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dm340/bus.h"

namespace {

// One 32-bit FIFO register: writes are kept in order, reads hand out 1, 2, 3...
class FifoRegister : public dm340::BusDevice {
 public:
  static constexpr uint32_t kAddr = 0x000A0000;
  FifoRegister() { dm340::bus_attach(kAddr, dm340::kBusGranule, this); }
  ~FifoRegister() override { dm340::bus_detach(this); }
  const char* name() const override { return "fifo"; }
  uint16_t read16(uint32_t) override { return 0; }
  void write16(uint32_t, uint16_t) override { ++narrow_accesses; }
  uint32_t read32(uint32_t) override { return ++reads; }
  void write32(uint32_t, uint32_t v) override { written.push_back(v); }

  std::vector<uint32_t> written;
  uint32_t reads = 0;
  int narrow_accesses = 0;
};

TEST(FifoLoops, WriteMovesWholeWordsAndLeavesTheTailToTheCaller) {
  struct Case {
    const char* name;
    INT32 bytes;
    size_t words;
    INT32 left;
  };
  const Case kCases[] = {
      {"one burst, tail of 3", 43, 10, 3},
      {"one burst, one word, tail of 3", 47, 11, 3},
      {"two bursts exactly", 80, 20, 0},
      {"single words only", 12, 3, 0},
      {"less than a word", 3, 0, 3},
      {"nothing", 0, 0, 0},
  };
  std::array<UINT32, 32> source;
  for (UINT32 i = 0; i < source.size(); ++i) source[i] = 0x1000 + i;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FifoRegister fifo;
    INT32 remaining = c.bytes;
    const UINT32* end = FifoWrite(source.data(), &remaining, FifoRegister::kAddr);
    EXPECT_EQ(remaining, c.left);
    EXPECT_EQ(end, source.data() + c.words);
    ASSERT_EQ(fifo.written.size(), c.words);
    for (size_t i = 0; i < c.words; ++i) EXPECT_EQ(fifo.written[i], source[i]);
    EXPECT_EQ(fifo.narrow_accesses, 0);
  }
}

TEST(FifoLoops, ReadFillsWholeWordsInOrderAndStopsBeforeTheTail) {
  struct Case {
    INT32 bytes;
    size_t words;
    INT32 left;
  };
  const Case kCases[] = {{3, 0, 3}, {44, 11, 0}, {87, 21, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    FifoRegister fifo;
    std::array<UINT32, 32> dest{};
    INT32 remaining = c.bytes;
    UINT32* end = FifoRead(dest.data(), &remaining, FifoRegister::kAddr);
    EXPECT_EQ(remaining, c.left);
    EXPECT_EQ(end, dest.data() + c.words);
    EXPECT_EQ(fifo.reads, c.words);
    for (size_t i = 0; i < dest.size(); ++i) EXPECT_EQ(dest[i], i < c.words ? i + 1 : 0u) << i;
  }
}

// 14 pixels a block; the destination starts as 0x1111 everywhere.
TEST(ColorKeyMemcpy, KeyPixelsKeepTheDestinationAndOthersAreCopied) {
  constexpr UINT16 K = COLOR_KEY_RGB565;
  struct Case {
    const char* name;
    std::vector<unsigned> key_at;  // pixel positions holding the key
  };
  const Case kCases[] = {
      {"no key: the whole block", {}},
      {"one key: the other 13 pixels", {5}},
      {"key in both halves of a word", {8, 9}},
      {"first and last pixel", {0, 13}},
      {"every pixel the key: nothing stored", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    alignas(4) std::array<UINT16, 28> src;  // two blocks; the second one without keys
    alignas(4) std::array<UINT16, 30> dst;  // two blocks and a guard word
    for (unsigned i = 0; i < src.size(); ++i) src[i] = static_cast<UINT16>(0x2000 + i);
    for (unsigned k : c.key_at) src[k] = K;
    dst.fill(0x1111);
    ColorKeyMemcpy(dst.data(), src.data(), 56);
    for (unsigned i = 0; i < 28; ++i) {
      const bool key = src[i] == K;
      EXPECT_EQ(dst[i], key ? 0x1111 : src[i]) << "pixel " << i;
    }
    EXPECT_EQ(dst[28], 0x1111);
    EXPECT_EQ(dst[29], 0x1111);
  }
}

TEST(ColorKeyMemcpy, AShortTailIsNotCopiedOrOverrun) {
  alignas(4) std::array<UINT16, 28> src;
  alignas(4) std::array<UINT16, 28> dst;
  src.fill(0x0F0F);
  dst.fill(0x1111);
  ColorKeyMemcpy(dst.data(), src.data(), 30);  // one block and two stray bytes
  for (unsigned i = 0; i < 14; ++i) EXPECT_EQ(dst[i], 0x0F0F);
  for (unsigned i = 14; i < 28; ++i) EXPECT_EQ(dst[i], 0x1111) << i;
}

}  // namespace
