// The memory map in a test machine: the protection map, the paged window and its page pool, as
// start-up sets them up, with the MMU model following the tables. The window's pages live in a
// store in RAM unless the test names another (the flash, a store that fails).
//
//   RunBoardTask([] { testsupport::PagedMemoryUp(); ... }, [] { ...ThePlatform.CreateTask... });
//
// The firmware's memory singletons outlive a machine; PagedMemoryDown (after the machine is
// gone) puts them back as static construction left them.

#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/page_store.h"
#include "platform/nucleus/nucleus.h"

namespace testsupport {

// Pages kept in RAM by flash address; a page never written reads as zeroes. Reads and writes
// are recorded, and any page may be made to fail: a number of times, or for good (kAlways).
class RamPageStore final : public MPageStore {
 public:
  bool BeginPaging() override;
  void EndPaging(bool taken) override;
  INT32 ReadPage(UINT32 flashAddress, void* buffer, UINT32 size) override;
  INT32 WritePage(UINT32 flashAddress, const void* buffer, UINT32 size) override;

  void Put(UINT32 flashAddress, const void* bytes, size_t size);
  // A file's bytes from `flashAddress` on, read only where no page was Put or written: the
  // file is mapped, not copied, so a test pays only for the pages it touches.
  void Back(UINT32 flashAddress, const char* path);
  std::vector<uint8_t> Get(UINT32 flashAddress, size_t size) const;
  void Clear();

  std::vector<UINT32> reads;   // flash addresses, in order
  std::vector<UINT32> writes;
  std::map<UINT32, int> failing_reads;  // flash address of a page: failures still to come
  std::map<UINT32, int> failing_writes;
  static constexpr int kAlways = -1;
  static constexpr INT32 kFailure = -9;

 private:
  struct Backing {
    UINT32 flashAddress;
    const uint8_t* bytes;
    size_t size;
  };
  // `n` bytes at `at` as the backing files give them (zeroes outside every one).
  void CopyBacked(UINT32 at, uint8_t* out, size_t n) const;

  std::map<UINT32, std::vector<uint8_t>> pages_;
  std::vector<Backing> backings_;
};

// The store PagedMemoryUp uses when it is given none; emptied at each PagedMemoryUp.
RamPageStore& TestPageStore();
// The resource image file at its flash place (0x00F00000) in the test store, as the factory
// writes it; LoadVirtualImage then finds it in the paged pool's first block. The file is
// mapped once per program and shared by every test.
void PutResourceImage(const char* path);

// Inside the machine (its initialisation or a task).
void PagedMemoryUp(MPageStore* store = nullptr);
// After the machine is gone.
void PagedMemoryDown();

// A whole machine for one task with the memory map up (page faults taken by the kernel's abort
// path): the task runs until it stops the machine or `seconds` of simulated time pass, then
// the machine and the memory map go. For benchmarks that time a body inside the firmware.
void RunPagedTask(NU_TASK* task, void (*entry)(UNSIGNED, VOID*), void* stack, UNSIGNED stack_size,
                  unsigned seconds);

}  // namespace testsupport
