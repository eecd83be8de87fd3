// The pool "QNV5_MEM": 512 KB of SDRAM below the system pool, from which check disk takes its
// tables. Nothing on the file paths allocates; those use the working-buffer stack.

#include "QNV5/OAL/qnv5_oal.h"

namespace {

NU_MEMORY_POOL gPool;
bool gCreated = false;

constexpr UNSIGNED kMinAllocation = 50;

}  // namespace

t_int32 qnv5_memory_init(void) {
  if (gCreated) return QNV5_EINIT_ALREADY;
  gPool = NU_MEMORY_POOL{};
  if (NU_Create_Memory_Pool(&gPool, const_cast<CHAR*>("QNV5_MEM"), U32_TO_PTR(VOID*, QNV5_MEM_ADDRESS),
                            QNV5_MEM_SIZE, kMinAllocation, NU_FIFO) != NU_SUCCESS) {
    return QNV5_EPANIC;
  }
  gCreated = true;
  return QNV5_OK;
}

t_int32 qnv5_memory_reset(void) {
  if (!gCreated) return QNV5_OK;
  gCreated = false;
  return NU_Delete_Memory_Pool(&gPool) == NU_SUCCESS ? QNV5_OK : QNV5_EPANIC;
}

void* qnv5_memory_alloc(t_uint32 dwSize) {
  if (!gCreated) return nullptr;
  VOID* p = nullptr;
  return NU_Allocate_Memory(&gPool, &p, dwSize, NU_NO_SUSPEND) == NU_SUCCESS ? p : nullptr;
}

void qnv5_memory_free(void* pMemory) {
  if (pMemory != nullptr) NU_Deallocate_Memory(pMemory);
}

t_int32 qnv5_is_valid_addr(const void* pMemory, t_uint32 dwSize) {
  if (pMemory == nullptr) return 0;
  const uintptr_t first = reinterpret_cast<uintptr_t>(pMemory);
  if (first % 4 != 0) return 0;
  const uintptr_t end = first + dwSize;
  return first >= QNV5_MEM_ADDRESS && end <= QNV5_MEM_ADDRESS + QNV5_MEM_SIZE ? 1 : 0;
}
