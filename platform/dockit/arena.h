// The kit's heap: every allocation of the renderer is carved out of the one arena the platform
// hands over at start, so the kit's whole footprint is fixed and dies with the arena.
// Boundary-tagged blocks with size-class free lists; neighbours merge when freed.

#pragma once

#include <cstddef>
#include <cstdint>

namespace dockit {

class Arena {
 public:
  // Takes [base, base + bytes); false when the region is too small to manage.
  bool Init(void* base, size_t bytes);
  void* Alloc(size_t n);
  void* Resize(void* p, size_t n);  // null and p untouched when it cannot grow
  void Free(void* p);
  size_t InUse() const { return in_use_; }
  size_t Bytes() const { return static_cast<size_t>(end_ - base_); }
  bool Contains(const void* p) const;

 private:
  struct Block;
  static constexpr int kBins = 128;
  static int BinOf(size_t size);
  void Link(Block* b);
  void Unlink(Block* b);
  Block* Split(Block* b, size_t need);

  uint8_t* base_ = nullptr;
  uint8_t* end_ = nullptr;
  Block* bins_[kBins] = {};
  uint64_t map_[2] = {};
  size_t in_use_ = 0;
};

}  // namespace dockit
