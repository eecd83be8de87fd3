// Dynamic memory pools. Allocations are carved out of the memory the creator gives (for the
// system pool, SDRAM at 0x00C80000), first fit, each block behind a 16-byte header kept in the
// pool's own memory; neighbouring free blocks merge when released. Blocks are 8-byte aligned.
//
// A release checks that the pointer lies inside a pool and that its header is one of ours, so a
// stray or repeated free is refused with NU_INVALID_POINTER instead of corrupting the pool.

#include <cstring>

#include "platform/nucleus/kernel.h"
#include "platform/port/addr.h"

namespace nucleus::detail {

namespace {

struct Header {
  UNSIGNED next;      // the next block in address order, 0 after the last
  UNSIGNED previous;  // the previous block, 0 before the first
  UNSIGNED pool;      // the pool control block
  UNSIGNED state;     // kBlockUsed or kBlockFree
};
constexpr UNSIGNED kHeader = sizeof(Header);
static_assert(kHeader % kPoolAlign == 0);

struct Pool {
  Pool(NU_MEMORY_POOL* c, bool fifo) : cb(c), waiters(fifo, &c->dm_tasks_waiting) {}
  NU_MEMORY_POOL* cb;
  WaitQueue waiters;
  UNSIGNED first = 0;  // address of the first block
  UNSIGNED end = 0;    // one past the pool's usable memory
  UNSIGNED min = 0;    // smallest block, rounded to the alignment
};

Header* at(UNSIGNED addr) { return U32_TO_PTR(Header*, addr); }

UNSIGNED block_size(const Pool* p, UNSIGNED block) {
  const Header* h = at(block);
  return (h->next ? h->next : p->end) - block - kHeader;
}

Pool* pool_of(NU_MEMORY_POOL* cb) {
  if (!is_live(cb) || cb->dm_id != DM_DYNAMIC_ID) return nullptr;
  return static_cast<Pool*>(cb->dm_kernel);
}

// Splits a free block so that it keeps exactly `size` bytes, when the rest can make a block.
void split(Pool* p, UNSIGNED block, UNSIGNED size) {
  Header* h = at(block);
  const UNSIGNED have = block_size(p, block);
  if (have < size + kHeader + p->min) return;
  const UNSIGNED rest = block + kHeader + size;
  Header* r = at(rest);
  r->next = h->next;
  r->previous = block;
  r->pool = PTR_TO_U32(p->cb);
  r->state = kBlockFree;
  if (h->next) at(h->next)->previous = rest;
  h->next = rest;
  p->cb->dm_available -= kHeader;
}

// Finds and takes a block of `size` bytes whose data is aligned to `alignment`; 0 if none.
UNSIGNED allocate(Pool* p, UNSIGNED size, UNSIGNED alignment) {
  size = round_up(size < p->min ? p->min : size, kPoolAlign);
  for (UNSIGNED block = p->first; block; block = at(block)->next) {
    if (at(block)->state != kBlockFree) continue;
    UNSIGNED data = block + kHeader;
    UNSIGNED aligned = round_up(data, alignment);
    // An unaligned start leaves a free block in front, which needs room for itself.
    while (aligned != data && aligned - data < kHeader + p->min) aligned += alignment;
    const uint64_t limit = uint64_t{block} + kHeader + block_size(p, block);
    if (uint64_t{aligned} + size > limit) continue;
    if (aligned != data) {
      split(p, block, aligned - data - kHeader);
      block = at(block)->next;
    }
    split(p, block, size);
    Header* h = at(block);
    h->state = kBlockUsed;
    p->cb->dm_available -= block_size(p, block);
    return block + kHeader;
  }
  return 0;
}

void release(Pool* p, UNSIGNED block) {
  Header* h = at(block);
  h->state = kBlockFree;
  p->cb->dm_available += block_size(p, block);
  // Merge with the free neighbours; their header becomes free space.
  if (h->next && at(h->next)->state == kBlockFree) {
    const UNSIGNED gone = h->next;
    h->next = at(gone)->next;
    if (h->next) at(h->next)->previous = block;
    at(gone)->state = 0;
    p->cb->dm_available += kHeader;
  }
  if (h->previous && at(h->previous)->state == kBlockFree) {
    const UNSIGNED keep = h->previous;
    at(keep)->next = h->next;
    if (h->next) at(h->next)->previous = keep;
    h->state = 0;
    p->cb->dm_available += kHeader;
  }
}

// Released memory goes to the waiting tasks first, in their order, as long as it serves them.
void serve_waiters(Pool* p) {
  while (Task* t = p->waiters.front()) {
    const UNSIGNED got = allocate(p, t->alloc_size, t->alloc_alignment);
    if (!got) break;
    t->alloc_result = U32_TO_PTR(VOID*, got);
    resume_waiter(t, NU_SUCCESS);
  }
}

STATUS allocate_call(NU_MEMORY_POOL* pool, VOID** return_pointer, UNSIGNED size,
                     UNSIGNED alignment, UNSIGNED suspend) {
  const KernelCall call;
  Pool* p = pool_of(pool);
  if (!p) return NU_INVALID_POOL;
  if (!return_pointer) return NU_INVALID_POINTER;
  if (size == 0 || size > pool->dm_pool_size) return NU_INVALID_SIZE;
  if (alignment < kPoolAlign) alignment = kPoolAlign;
  if (alignment & (alignment - 1)) return NU_INVALID_SIZE;
  if (suspend != NU_NO_SUSPEND && !may_suspend()) return NU_INVALID_SUSPEND;
  // Behind tasks already waiting, a request waits too: the first in line is served first.
  if (p->waiters.empty()) {
    if (const UNSIGNED got = allocate(p, size, alignment)) {
      *return_pointer = U32_TO_PTR(VOID*, got);
      return NU_SUCCESS;
    }
  }
  if (suspend == NU_NO_SUSPEND) return NU_NO_MEMORY;
  Task* t = calling_task();
  t->alloc_size = size;
  t->alloc_alignment = alignment;
  t->alloc_result = nullptr;
  const STATUS s = suspend_calling(t, NU_MEMORY_SUSPEND, &p->waiters, suspend);
  if (s == NU_SUCCESS) *return_pointer = t->alloc_result;
  return s;
}

}  // namespace

void forget_memory_pool(NU_MEMORY_POOL* cb) { delete static_cast<Pool*>(cb->dm_kernel); }

}  // namespace nucleus::detail

using namespace nucleus::detail;

STATUS NU_Create_Memory_Pool(NU_MEMORY_POOL* pool, CHAR* name, VOID* start_address,
                             UNSIGNED pool_size, UNSIGNED min_allocation, OPTION suspend_type) {
  const KernelCall call;
  if (!pool || is_live(pool)) return NU_INVALID_POOL;
  if (!start_address) return NU_INVALID_MEMORY;
  if (suspend_type != NU_FIFO && suspend_type != NU_PRIORITY) return NU_INVALID_SUSPEND;
  const UNSIGNED start = PTR_TO_U32(start_address);
  const uint64_t end64 = uint64_t{start} + pool_size;
  const UNSIGNED first = round_up(start, kPoolAlign);
  const UNSIGNED end = static_cast<UNSIGNED>(end64 > 0xFFFFFFFFu ? 0 : end64) & ~(kPoolAlign - 1);
  const UNSIGNED min = round_up(min_allocation ? min_allocation : 1, kPoolAlign);
  if (min_allocation == 0 || end64 > 0xFFFFFFFFu || end <= first ||
      end - first < kHeader + min || min_allocation > pool_size)
    return NU_INVALID_SIZE;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(pool, 0, sizeof *pool);
  std::memcpy(pool->dm_name, copied, sizeof copied);
  pool->dm_fifo_suspend = suspend_type == NU_FIFO ? NU_TRUE : NU_FALSE;
  pool->dm_start_address = start_address;
  pool->dm_pool_size = pool_size;
  pool->dm_min_allocation = min_allocation;
  auto* p = new Pool(pool, suspend_type == NU_FIFO);
  p->first = first;
  p->end = end;
  p->min = min;
  Header* h = at(first);
  h->next = 0;
  h->previous = 0;
  h->pool = PTR_TO_U32(pool);
  h->state = kBlockFree;
  pool->dm_available = end - first - kHeader;
  pool->dm_kernel = p;
  pool->dm_id = DM_DYNAMIC_ID;
  k.live.insert(pool);
  k.memory_pools.push_back(pool);
  return NU_SUCCESS;
}

STATUS NU_Delete_Memory_Pool(NU_MEMORY_POOL* pool) {
  const KernelCall call;
  Pool* p = pool_of(pool);
  if (!p) return NU_INVALID_POOL;
  resume_all(p->waiters, NU_POOL_DELETED);
  forget(kernel().memory_pools, pool);
  pool->dm_id = 0;
  pool->dm_kernel = nullptr;
  delete p;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Allocate_Memory(NU_MEMORY_POOL* pool, VOID** return_pointer, UNSIGNED size,
                          UNSIGNED suspend) {
  return allocate_call(pool, return_pointer, size, 0, suspend);
}

STATUS NU_Allocate_Aligned_Memory(NU_MEMORY_POOL* pool, VOID** return_pointer, UNSIGNED size,
                                  UNSIGNED alignment, UNSIGNED suspend) {
  return allocate_call(pool, return_pointer, size, alignment, suspend);
}

STATUS NU_Deallocate_Memory(VOID* memory) {
  const KernelCall call;
  if (!memory) return NU_INVALID_POINTER;
  const uintptr_t where = reinterpret_cast<uintptr_t>(memory);
  Kernel& k = kernel();
  for (NU_MEMORY_POOL* cb : k.memory_pools) {
    Pool* p = static_cast<Pool*>(cb->dm_kernel);
    if (where < uintptr_t{p->first} + kHeader || where >= p->end || where % kPoolAlign) continue;
    const UNSIGNED block = static_cast<UNSIGNED>(where) - kHeader;
    const Header* h = at(block);
    if (h->state != kBlockUsed || h->pool != PTR_TO_U32(cb)) return NU_INVALID_POINTER;
    release(p, block);
    serve_waiters(p);
    dispatch_if_needed();
    return NU_SUCCESS;
  }
  return NU_INVALID_POINTER;
}

UNSIGNED NU_Established_Memory_Pools(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().memory_pools.size());
}

STATUS NU_Memory_Pool_Information(NU_MEMORY_POOL* pool, CHAR* name, VOID** start_address,
                                  UNSIGNED* pool_size, UNSIGNED* min_allocation,
                                  UNSIGNED* available, OPTION* suspend_type,
                                  UNSIGNED* tasks_waiting, NU_TASK** first_task) {
  const KernelCall call;
  Pool* p = pool_of(pool);
  if (!p) return NU_INVALID_POOL;
  if (name) std::memcpy(name, pool->dm_name, NU_MAX_NAME);
  if (start_address) *start_address = pool->dm_start_address;
  if (pool_size) *pool_size = pool->dm_pool_size;
  if (min_allocation) *min_allocation = pool->dm_min_allocation;
  if (available) *available = pool->dm_available;
  if (suspend_type) *suspend_type = pool->dm_fifo_suspend ? NU_FIFO : NU_PRIORITY;
  if (tasks_waiting) *tasks_waiting = static_cast<UNSIGNED>(p->waiters.size());
  if (first_task) *first_task = p->waiters.empty() ? nullptr : p->waiters.front()->cb;
  return NU_SUCCESS;
}

UNSIGNED NU_Memory_Pool_Pointers(NU_MEMORY_POOL** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().memory_pools, pointer_list, maximum_pointers);
}
