// The kit's heap against a model: random allocations, resizes and frees, every block filled
// with its own pattern, checked before it goes; everything merges back into one block.

#include "platform/dockit/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/support/guarded_bytes.h"

namespace {

struct Live {
  uint8_t* p;
  size_t n;
  uint8_t fill;
};

bool Intact(const Live& l) {
  for (size_t i = 0; i < l.n; ++i)
    if (l.p[i] != l.fill) return false;
  return true;
}

TEST(DockitArena, RandomUseKeepsEveryBlockIntactAndMergesBack) {
  constexpr size_t kBytes = 1u << 20;
  testsupport::GuardedBytes guard(kBytes);
  uint8_t* base = guard.Place(std::vector<uint8_t>(kBytes).data(), kBytes);
  dockit::Arena arena;
  ASSERT_TRUE(arena.Init(base, kBytes));
  std::mt19937 rng(7);
  std::vector<Live> live;
  for (int step = 0; step < 60000; ++step) {
    int op = rng() % 3;
    if (op == 0 || live.empty()) {
      size_t n = rng() % 4 == 0 ? rng() % 20000 : rng() % 200;
      auto* p = static_cast<uint8_t*>(arena.Alloc(n));
      if (!p) continue;  // full: a later free makes room
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
      ASSERT_TRUE(arena.Contains(p) && arena.Contains(p + (n ? n - 1 : 0)));
      uint8_t fill = static_cast<uint8_t>(rng());
      memset(p, fill, n);
      live.push_back({p, n, fill});
    } else {
      size_t i = rng() % live.size();
      ASSERT_TRUE(Intact(live[i])) << "block overwritten at step " << step;
      if (op == 1) {
        size_t n = rng() % 30000;
        auto* q = static_cast<uint8_t*>(arena.Resize(live[i].p, n));
        if (!q) continue;  // refused: the old block stays whole
        Live l = {q, n, live[i].fill};
        size_t keep = std::min(n, live[i].n);
        for (size_t k = 0; k < keep; ++k) ASSERT_EQ(q[k], l.fill);
        memset(q, l.fill, n);
        live[i] = l;
      } else {
        arena.Free(live[i].p);
        live[i] = live.back();
        live.pop_back();
      }
    }
  }
  for (const Live& l : live) {
    ASSERT_TRUE(Intact(l));
    arena.Free(l.p);
  }
  EXPECT_EQ(arena.InUse(), 0u);
  // Everything merged: nearly the whole arena is one block again.
  void* all = arena.Alloc(kBytes - 64);
  EXPECT_NE(all, nullptr);
  EXPECT_EQ(arena.Alloc(kBytes), nullptr);
}

}  // namespace
