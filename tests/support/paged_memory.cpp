#include "support/paged_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "GLib/bmp_holder.h"
#include "base/memory_map.h"
#include "base/memory_pool.h"
#include "base/smart_memory.h"
#include "base/virtual_memory.h"
#include "platform/arm926/cpu.h"
#include "platform/arm926/mmu.h"
#include "platform/nucleus/machine.h"

namespace testsupport {

namespace {
constexpr UINT32 kPage = 4096;

// Takes one failure of the page at `at`, if any is left.
bool Fails(std::map<UINT32, int>& failing, UINT32 at) {
  const auto it = failing.find(at);
  if (it == failing.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

}  // namespace

bool RamPageStore::BeginPaging() { return false; }
void RamPageStore::EndPaging(bool) {}

INT32 RamPageStore::ReadPage(UINT32 flashAddress, void* buffer, UINT32 size) {
  reads.push_back(flashAddress);
  if (Fails(failing_reads, flashAddress)) {
    std::memset(buffer, 0xEE, size);  // what a failed transfer may leave behind
    return kFailure;
  }
  const std::vector<uint8_t> bytes = Get(flashAddress, size);
  std::memcpy(buffer, bytes.data(), size);
  return 0;
}

INT32 RamPageStore::WritePage(UINT32 flashAddress, const void* buffer, UINT32 size) {
  writes.push_back(flashAddress);
  if (Fails(failing_writes, flashAddress)) return kFailure;
  Put(flashAddress, buffer, size);
  return 0;
}

void RamPageStore::Put(UINT32 flashAddress, const void* bytes, size_t size) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  for (size_t done = 0; done < size;) {
    const UINT32 at = flashAddress + static_cast<UINT32>(done);
    const size_t n = std::min<size_t>(size - done, kPage - (at & (kPage - 1)));
    std::vector<uint8_t>& page = pages_[at & ~(kPage - 1)];
    if (page.empty()) page.assign(kPage, 0);
    std::memcpy(page.data() + (at & (kPage - 1)), in + done, n);
    done += n;
  }
}

std::vector<uint8_t> RamPageStore::Get(UINT32 flashAddress, size_t size) const {
  std::vector<uint8_t> out(size, 0);
  for (size_t done = 0; done < size;) {
    const UINT32 at = flashAddress + static_cast<UINT32>(done);
    const size_t n = std::min<size_t>(size - done, kPage - (at & (kPage - 1)));
    const auto it = pages_.find(at & ~(kPage - 1));
    if (it != pages_.end()) std::memcpy(out.data() + done, it->second.data() + (at & (kPage - 1)), n);
    done += n;
  }
  return out;
}

void RamPageStore::Clear() {
  pages_.clear();
  reads.clear();
  writes.clear();
  failing_reads.clear();
  failing_writes.clear();
}

RamPageStore& TestPageStore() {
  static RamPageStore store;
  return store;
}

void PutResourceImage(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chunk(1 << 16);
  for (UINT32 at = 0x00F00000; in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) ||
                               in.gcount() > 0;
       at += static_cast<UINT32>(in.gcount())) {
    TestPageStore().Put(at, chunk.data(), static_cast<size_t>(in.gcount()));
  }
}

void PagedMemoryUp(MPageStore* store) {
  if (store == nullptr) {
    TestPageStore().Clear();
    store = &TestPageStore();
  }
  arm926::mmu_attach();
  SetProtection();
  SetVirtualMemory(store);
  CreateVirtualMemoryPool(kPagedWindow, kPagedWindowSize);
}

void PagedMemoryDown() {
  arm926::mmu_detach();
  for (CVirtualMemory* window : TheVirtualMemoryManager.m_lVm) delete window;
  TheVirtualMemoryManager.m_lVm.clear();
  VirtualMemoryPool.Destroy();
  for (NU_MEMORY_REGION* region : TheSmartMemory.m_lRegions) std::free(region);
  TheSmartMemory.m_lRegions.clear();
  CSmartMemory::m_Counter = 0;
  TheBmpHolder.m_BaseAddr = 0;
}

void RunPagedTask(NU_TASK* task, void (*entry)(UNSIGNED, VOID*), void* stack, UNSIGNED stack_size,
                  unsigned seconds) {
  namespace machine = nucleus::machine;
  const arm926::VectorHandler vectors[8] = {nullptr, nullptr, nullptr, nullptr,
                                            &TCT_Data_Abort, nullptr, nullptr, nullptr};
  arm926::install_vector_table(vectors);
  machine::start({}, [=] {
    PagedMemoryUp();
    *task = NU_TASK{};
    NU_Create_Task(task, const_cast<CHAR*>("BENCH"), entry, 0, nullptr, stack, stack_size, 10, 0,
                   NU_PREEMPT, NU_START);
  });
  machine::run_until(seconds * sim::kSecond);
  machine::shutdown();
  PagedMemoryDown();
}

}  // namespace testsupport
