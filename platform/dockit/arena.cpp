// Block layout: a 16-byte header {size of the previous block when it is free, own size | flags},
// then the payload, 16-byte aligned. A free block keeps its list links in its payload; the
// header of the block after it carries its size, so a freed block finds a free neighbour on
// either side in constant time.

#include "platform/dockit/arena.h"

#include <cstring>

namespace dockit {

namespace {
constexpr size_t kHeader = 16;
constexpr size_t kMinBlock = 32;
constexpr size_t kInUse = 1;
constexpr size_t kPrevInUse = 2;
constexpr size_t kFlags = 15;
}  // namespace

struct Arena::Block {
  size_t prev_size;
  size_t head;
  Block* next;  // free blocks only
  Block* prev;

  size_t size() const { return head & ~kFlags; }
  bool used() const { return head & kInUse; }
  Block* after() { return reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(this) + size()); }
  void* payload() { return reinterpret_cast<uint8_t*>(this) + kHeader; }
  static Block* of(void* p) { return reinterpret_cast<Block*>(static_cast<uint8_t*>(p) - kHeader); }
};

bool Arena::Init(void* base, size_t bytes) {
  uintptr_t b = (reinterpret_cast<uintptr_t>(base) + 15) & ~uintptr_t{15};
  uintptr_t e = (reinterpret_cast<uintptr_t>(base) + bytes) & ~uintptr_t{15};
  *this = Arena();
  if (e <= b || e - b < kMinBlock + kHeader) return false;
  base_ = reinterpret_cast<uint8_t*>(b);
  end_ = reinterpret_cast<uint8_t*>(e);
  // One free block over everything but a used end marker, so merging never runs off the end.
  Block* first = reinterpret_cast<Block*>(base_);
  size_t size = (end_ - base_) - kHeader;
  first->prev_size = 0;
  first->head = size | kPrevInUse;
  Block* marker = first->after();
  marker->prev_size = size;
  marker->head = kInUse;  // size 0
  Link(first);
  return true;
}

bool Arena::Contains(const void* p) const {
  auto* q = static_cast<const uint8_t*>(p);
  return q >= base_ && q < end_;
}

int Arena::BinOf(size_t size) {
  if (size < 1024) return static_cast<int>(size >> 4);  // exact classes of 16 bytes
  int log = 63 - __builtin_clzll(size);                   // 10 and up
  int sub = static_cast<int>((size >> (log - 2)) & 3);    // quarters of each power of two
  int bin = 64 + (log - 10) * 4 + sub;
  return bin < kBins ? bin : kBins - 1;
}

void Arena::Link(Block* b) {
  int bin = BinOf(b->size());
  b->prev = nullptr;
  b->next = bins_[bin];
  if (b->next) b->next->prev = b;
  bins_[bin] = b;
  map_[bin >> 6] |= uint64_t{1} << (bin & 63);
}

void Arena::Unlink(Block* b) {
  int bin = BinOf(b->size());
  if (b->prev) b->prev->next = b->next;
  else bins_[bin] = b->next;
  if (b->next) b->next->prev = b->prev;
  if (!bins_[bin]) map_[bin >> 6] &= ~(uint64_t{1} << (bin & 63));
}

// Marks b used at `need` bytes and returns the rest of it to the free lists.
Arena::Block* Arena::Split(Block* b, size_t need) {
  size_t size = b->size();
  size_t flags = b->head & kPrevInUse;
  if (size - need >= kMinBlock) {
    b->head = need | kInUse | flags;
    Block* rest = b->after();
    rest->head = (size - need) | kPrevInUse;
    Block* next = rest->after();
    next->prev_size = size - need;
    next->head &= ~kPrevInUse;
    // The rest may border a free block when it came from shrinking a used one.
    if (!next->used()) {
      Unlink(next);
      rest->head += next->size();
      rest->after()->prev_size = rest->size();
    }
    Link(rest);
  } else {
    b->head = size | kInUse | flags;
    b->after()->head |= kPrevInUse;
  }
  return b;
}

void* Arena::Alloc(size_t n) {
  if (!base_ || n > static_cast<size_t>(end_ - base_)) return nullptr;
  size_t need = (n + kHeader + 15) & ~size_t{15};
  if (need < kMinBlock) need = kMinBlock;
  int bin = BinOf(need);
  Block* found = nullptr;
  for (Block* b = bins_[bin]; b; b = b->next)
    if (b->size() >= need) { found = b; break; }
  // Every block of a higher class is large enough: take the first of the next class in use.
  for (int i = bin + 1; !found && i < kBins;) {
    int w = i >> 6;
    uint64_t bits = map_[w] & (~uint64_t{0} << (i & 63));
    if (bits) {
      Block* b = bins_[w * 64 + __builtin_ctzll(bits)];
      if (b->size() >= need) found = b;
      i = w * 64 + __builtin_ctzll(bits) + 1;
    } else {
      i = (w + 1) * 64;
    }
  }
  if (!found) return nullptr;
  Unlink(found);
  Split(found, need);
  in_use_ += found->size();
  return found->payload();
}

void Arena::Free(void* p) {
  if (!p) return;
  Block* b = Block::of(p);
  in_use_ -= b->size();
  size_t size = b->size();
  size_t flags = b->head & kPrevInUse;
  Block* next = b->after();
  if (!next->used()) {
    Unlink(next);
    size += next->size();
  }
  if (!(flags & kPrevInUse)) {
    Block* prev = reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(b) - b->prev_size);
    Unlink(prev);
    size += prev->size();
    flags = prev->head & kPrevInUse;
    b = prev;
  }
  b->head = size | flags;
  Block* after = b->after();
  after->prev_size = size;
  after->head &= ~kPrevInUse;
  Link(b);
}

void* Arena::Resize(void* p, size_t n) {
  if (!p) return Alloc(n);
  if (n > static_cast<size_t>(end_ - base_)) return nullptr;
  Block* b = Block::of(p);
  size_t need = (n + kHeader + 15) & ~size_t{15};
  if (need < kMinBlock) need = kMinBlock;
  size_t have = b->size();
  if (need <= have) {
    in_use_ -= have;
    Split(b, need);
    in_use_ += b->size();
    return p;
  }
  Block* next = b->after();
  if (!next->used() && have + next->size() >= need) {
    in_use_ -= have;
    Unlink(next);
    b->head = (have + next->size()) | (b->head & kFlags);
    Split(b, need);
    in_use_ += b->size();
    return p;
  }
  void* q = Alloc(n);
  if (!q) return nullptr;
  std::memcpy(q, p, have - kHeader);
  Free(p);
  return q;
}

}  // namespace dockit
