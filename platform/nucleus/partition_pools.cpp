// Partition pools: fixed-size partitions carved out of the creator's memory, each behind a
// 16-byte header in that memory, handed out from a free list.

#include <cstring>

#include "platform/nucleus/kernel.h"
#include "platform/port/addr.h"

namespace nucleus::detail {

namespace {

struct Header {
  UNSIGNED next_free;  // the next free partition, 0 at the end of the list
  UNSIGNED pool;       // the pool control block
  UNSIGNED state;      // kBlockUsed or kBlockFree
  UNSIGNED reserved;
};
constexpr UNSIGNED kHeader = sizeof(Header);

struct PartitionPool {
  PartitionPool(NU_PARTITION_POOL* c, bool fifo) : cb(c), waiters(fifo, &c->pm_tasks_waiting) {}
  NU_PARTITION_POOL* cb;
  WaitQueue waiters;
  UNSIGNED first = 0;  // the first partition's header
  UNSIGNED stride = 0;
  UNSIGNED count = 0;
  UNSIGNED free_list = 0;
};

Header* at(UNSIGNED addr) { return U32_TO_PTR(Header*, addr); }

PartitionPool* pool_of(NU_PARTITION_POOL* cb) {
  if (!is_live(cb) || cb->pm_id != PM_PARTITION_ID) return nullptr;
  return static_cast<PartitionPool*>(cb->pm_kernel);
}

UNSIGNED take(PartitionPool* p) {
  const UNSIGNED block = p->free_list;
  if (!block) return 0;
  Header* h = at(block);
  p->free_list = h->next_free;
  h->state = kBlockUsed;
  h->next_free = 0;
  --p->cb->pm_available;
  ++p->cb->pm_allocated;
  return block + kHeader;
}

}  // namespace

void forget_partition_pool(NU_PARTITION_POOL* cb) {
  delete static_cast<PartitionPool*>(cb->pm_kernel);
}

}  // namespace nucleus::detail

using namespace nucleus::detail;

STATUS NU_Create_Partition_Pool(NU_PARTITION_POOL* pool, CHAR* name, VOID* start_address,
                                UNSIGNED pool_size, UNSIGNED partition_size,
                                OPTION suspend_type) {
  const KernelCall call;
  if (!pool || is_live(pool)) return NU_INVALID_POOL;
  if (!start_address) return NU_INVALID_MEMORY;
  if (suspend_type != NU_FIFO && suspend_type != NU_PRIORITY) return NU_INVALID_SUSPEND;
  const UNSIGNED start = PTR_TO_U32(start_address);
  const UNSIGNED first = round_up(start, kPoolAlign);
  if (partition_size == 0 || uint64_t{start} + pool_size > 0xFFFFFFFFu) return NU_INVALID_SIZE;
  const UNSIGNED stride = kHeader + round_up(partition_size, kPoolAlign);
  const UNSIGNED usable = pool_size > first - start ? pool_size - (first - start) : 0;
  const UNSIGNED count = usable / stride;
  if (count == 0) return NU_INVALID_SIZE;
  CHAR copied[NU_MAX_NAME];
  copy_name(copied, name);
  Kernel& k = kernel();
  std::memset(pool, 0, sizeof *pool);
  std::memcpy(pool->pm_name, copied, sizeof copied);
  pool->pm_fifo_suspend = suspend_type == NU_FIFO ? NU_TRUE : NU_FALSE;
  pool->pm_start_address = start_address;
  pool->pm_pool_size = pool_size;
  pool->pm_partition_size = partition_size;
  pool->pm_available = count;
  auto* p = new PartitionPool(pool, suspend_type == NU_FIFO);
  p->first = first;
  p->stride = stride;
  p->count = count;
  // The free list runs in address order, so partitions are handed out from the start.
  for (UNSIGNED i = count; i-- > 0;) {
    const UNSIGNED block = first + i * stride;
    Header* h = at(block);
    h->next_free = p->free_list;
    h->pool = PTR_TO_U32(pool);
    h->state = kBlockFree;
    h->reserved = 0;
    p->free_list = block;
  }
  pool->pm_kernel = p;
  pool->pm_id = PM_PARTITION_ID;
  k.live.insert(pool);
  k.partition_pools.push_back(pool);
  return NU_SUCCESS;
}

STATUS NU_Delete_Partition_Pool(NU_PARTITION_POOL* pool) {
  const KernelCall call;
  PartitionPool* p = pool_of(pool);
  if (!p) return NU_INVALID_POOL;
  resume_all(p->waiters, NU_POOL_DELETED);
  forget(kernel().partition_pools, pool);
  pool->pm_id = 0;
  pool->pm_kernel = nullptr;
  delete p;
  dispatch_if_needed();
  return NU_SUCCESS;
}

STATUS NU_Allocate_Partition(NU_PARTITION_POOL* pool, VOID** return_pointer, UNSIGNED suspend) {
  const KernelCall call;
  PartitionPool* p = pool_of(pool);
  if (!p) return NU_INVALID_POOL;
  if (!return_pointer) return NU_INVALID_POINTER;
  if (suspend != NU_NO_SUSPEND && !may_suspend()) return NU_INVALID_SUSPEND;
  if (const UNSIGNED got = take(p)) {
    *return_pointer = U32_TO_PTR(VOID*, got);
    return NU_SUCCESS;
  }
  if (suspend == NU_NO_SUSPEND) return NU_NO_PARTITION;
  Task* t = calling_task();
  t->alloc_result = nullptr;
  const STATUS s = suspend_calling(t, NU_PARTITION_SUSPEND, &p->waiters, suspend);
  if (s == NU_SUCCESS) *return_pointer = t->alloc_result;
  return s;
}

STATUS NU_Deallocate_Partition(VOID* partition) {
  const KernelCall call;
  if (!partition) return NU_INVALID_POINTER;
  const uintptr_t where = reinterpret_cast<uintptr_t>(partition);
  Kernel& k = kernel();
  for (NU_PARTITION_POOL* cb : k.partition_pools) {
    PartitionPool* p = static_cast<PartitionPool*>(cb->pm_kernel);
    const uintptr_t lo = uintptr_t{p->first} + kHeader;
    const uintptr_t hi = uintptr_t{p->first} + uintptr_t{p->count} * p->stride;
    if (where < lo || where >= hi || (where - lo) % p->stride) continue;
    const UNSIGNED block = static_cast<UNSIGNED>(where) - kHeader;
    Header* h = at(block);
    if (h->state != kBlockUsed || h->pool != PTR_TO_U32(cb)) return NU_INVALID_POINTER;
    if (Task* t = p->waiters.front()) {
      // Straight to the first waiter: the partition never goes back on the list.
      t->alloc_result = partition;
      resume_waiter(t, NU_SUCCESS);
      dispatch_if_needed();
      return NU_SUCCESS;
    }
    h->state = kBlockFree;
    h->next_free = p->free_list;
    p->free_list = block;
    ++cb->pm_available;
    --cb->pm_allocated;
    return NU_SUCCESS;
  }
  return NU_INVALID_POINTER;
}

UNSIGNED NU_Established_Partition_Pools(VOID) {
  const KernelCall call;
  return static_cast<UNSIGNED>(kernel().partition_pools.size());
}

STATUS NU_Partition_Pool_Information(NU_PARTITION_POOL* pool, CHAR* name,
                                     VOID** start_address, UNSIGNED* pool_size,
                                     UNSIGNED* partition_size, UNSIGNED* available,
                                     UNSIGNED* allocated, OPTION* suspend_type,
                                     UNSIGNED* tasks_waiting, NU_TASK** first_task) {
  const KernelCall call;
  PartitionPool* p = pool_of(pool);
  if (!p) return NU_INVALID_POOL;
  if (name) std::memcpy(name, pool->pm_name, NU_MAX_NAME);
  if (start_address) *start_address = pool->pm_start_address;
  if (pool_size) *pool_size = pool->pm_pool_size;
  if (partition_size) *partition_size = pool->pm_partition_size;
  if (available) *available = pool->pm_available;
  if (allocated) *allocated = pool->pm_allocated;
  if (suspend_type) *suspend_type = pool->pm_fifo_suspend ? NU_FIFO : NU_PRIORITY;
  if (tasks_waiting) *tasks_waiting = static_cast<UNSIGNED>(p->waiters.size());
  if (first_task) *first_task = p->waiters.empty() ? nullptr : p->waiters.front()->cb;
  return NU_SUCCESS;
}

UNSIGNED NU_Partition_Pool_Pointers(NU_PARTITION_POOL** pointer_list, UNSIGNED maximum_pointers) {
  const KernelCall call;
  return list_pointers(kernel().partition_pools, pointer_list, maximum_pointers);
}
