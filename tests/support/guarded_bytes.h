// Bytes that end exactly where an inaccessible page begins: a parser that reads one byte past
// its input stops the test with a fault there, instead of reading whatever follows in the heap.
//
//   testsupport::GuardedBytes g(4096);
//   const uint8_t* p = g.Place(input);   // input.size() bytes ending at the guard page
//   uint8_t* end = g.End();              // or n bytes written in place at end - n
//
// The bytes lie below 4 GB, so the firmware may hold their address in 32 bits.

#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testsupport {

class GuardedBytes {
 public:
  explicit GuardedBytes(size_t capacity) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    room_ = (capacity + page - 1) / page * page;
    size_ = room_ + page;
    void* m = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<uint8_t*>(m);
    if (mprotect(base_ + room_, page, PROT_NONE) != 0) throw std::runtime_error("mprotect");
  }
  ~GuardedBytes() { munmap(base_, size_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // Copies the bytes so that their last one is the last readable byte; at most the capacity.
  uint8_t* Place(const void* bytes, size_t n) {
    if (n > room_) throw std::length_error("GuardedBytes");
    uint8_t* at = base_ + room_ - n;
    if (n != 0) std::memcpy(at, bytes, n);
    return at;
  }
  uint8_t* Place(const std::string& s) { return Place(s.data(), s.size()); }
  // One past the last readable byte: the guard page's first.
  uint8_t* End() { return base_ + room_; }

 private:
  uint8_t* base_ = nullptr;
  size_t room_ = 0, size_ = 0;
};

}  // namespace testsupport
