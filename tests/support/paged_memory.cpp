#include "support/paged_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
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
    const UINT32 base = at & ~(kPage - 1);
    std::vector<uint8_t>& page = pages_[base];
    if (page.empty()) {
      page.resize(kPage);
      CopyBacked(base, page.data(), kPage);  // a write over a backing file keeps its other bytes
    }
    std::memcpy(page.data() + (at & (kPage - 1)), in + done, n);
    done += n;
  }
}

void RamPageStore::Back(UINT32 flashAddress, const char* path) {
  // One mapping per file for the program's life: tests load the same image again and again.
  static std::map<std::string, std::pair<const uint8_t*, size_t>> mapped;
  auto it = mapped.find(path);
  if (it == mapped.end()) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
      std::fprintf(stderr, "test page store: cannot read %s\n", path);
      std::abort();
    }
    void* at = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) {
      std::fprintf(stderr, "test page store: cannot map %s\n", path);
      std::abort();
    }
    it = mapped.emplace(path, std::make_pair(static_cast<const uint8_t*>(at),
                                             static_cast<size_t>(st.st_size)))
             .first;
  }
  backings_.push_back({flashAddress, it->second.first, it->second.second});
}

void RamPageStore::CopyBacked(UINT32 at, uint8_t* out, size_t n) const {
  std::memset(out, 0, n);
  for (const Backing& b : backings_) {
    const uint64_t begin = std::max<uint64_t>(at, b.flashAddress);
    const uint64_t end = std::min<uint64_t>(uint64_t{at} + n, uint64_t{b.flashAddress} + b.size);
    if (begin < end) std::memcpy(out + (begin - at), b.bytes + (begin - b.flashAddress), end - begin);
  }
}

std::vector<uint8_t> RamPageStore::Get(UINT32 flashAddress, size_t size) const {
  std::vector<uint8_t> out(size, 0);
  for (size_t done = 0; done < size;) {
    const UINT32 at = flashAddress + static_cast<UINT32>(done);
    const size_t n = std::min<size_t>(size - done, kPage - (at & (kPage - 1)));
    const auto it = pages_.find(at & ~(kPage - 1));
    if (it != pages_.end()) {
      std::memcpy(out.data() + done, it->second.data() + (at & (kPage - 1)), n);
    } else {
      CopyBacked(at, out.data() + done, n);
    }
    done += n;
  }
  return out;
}

void RamPageStore::Clear() {
  pages_.clear();
  backings_.clear();
  reads.clear();
  writes.clear();
  failing_reads.clear();
  failing_writes.clear();
}

RamPageStore& TestPageStore() {
  static RamPageStore store;
  return store;
}

void PutResourceImage(const char* path) { TestPageStore().Back(0x00F00000, path); }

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
  // The pool's lock holds a semaphore of the machine that made it, which a panic's print of the
  // pool would take on the next machine. Dropped without a release: that would take the old
  // collector's lock too.
  new (&VirtualMemoryPool.m_pCS) SmartPtr<CCriticalSection>();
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
