// Working buffers the FAT core holds for the length of one call. The working-buffer stack takes
// blocks back newest first only, so a call declares them in the order it takes them and they
// go back, in reverse, when the call returns by whatever path. Every buffer the FAT core takes
// from the stack is one of these: none is paired by hand.

#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_volume.h"

// The stack's blocks start on a 32-bit word, no more.
constexpr std::size_t kKfatWorkAlign = 4;

class KfatWork {
 public:
  explicit KfatWork(t_uint32 dwSize, bool bClear = true)
      : size_(dwSize), block_(_ess_pstack_get(dwSize, bClear ? QNV5_TRUE : QNV5_FALSE)) {}
  ~KfatWork() {
    if (block_ != nullptr) _ess_pstack_put(block_, size_);
  }
  KfatWork(const KfatWork&) = delete;
  KfatWork& operator=(const KfatWork&) = delete;

  bool ok() const { return block_ != nullptr; }
  // The block as bytes, words or records of words. A record that wants more alignment (one
  // holding a pointer or a 64-bit field) is a KfatWorkRecord instead.
  template <typename T>
  T* as() const {
    if constexpr (!std::is_void_v<T>) static_assert(alignof(T) <= kKfatWorkAlign, "use KfatWorkRecord for this type");
    return static_cast<T*>(block_);
  }

 private:
  t_uint32 size_;
  void* block_;
};

// One record of type T among the working buffers, on the alignment T needs: the block is that
// much larger and the record sits on the first boundary inside it.
template <typename T>
class KfatWorkRecord {
 public:
  explicit KfatWorkRecord(bool bClear = true) : work_(sizeof(T) + kSlack, bClear) {
    if (!work_.ok()) return;
    const auto at = reinterpret_cast<std::uintptr_t>(work_.as<void>());
    constexpr std::uintptr_t kAlign = alignof(T);
    record_ = reinterpret_cast<T*>((at + kAlign - 1) & ~(kAlign - 1));
  }
  bool ok() const { return record_ != nullptr; }
  T* get() const { return record_; }
  T* operator->() const { return record_; }
  T& operator*() const { return *record_; }

 private:
  static constexpr t_uint32 kSlack = alignof(T) > kKfatWorkAlign ? alignof(T) - kKfatWorkAlign : 0;
  KfatWork work_;
  T* record_ = nullptr;
};

// A file-table entry among the working buffers. It starts cleared, with its lists empty.
class KfatWorkEntry {
 public:
  KfatWorkEntry() {
    if (!entry_.ok()) return;
    std::memset(static_cast<void*>(entry_.get()), 0, sizeof(t_file_table_entry));
    t_list_init(&entry_->stList);
    t_list_init(&entry_->stListBCE);
  }
  bool ok() const { return entry_.ok(); }
  t_file_table_entry* get() const { return entry_.get(); }
  t_file_table_entry* operator->() const { return entry_.get(); }

 private:
  KfatWorkRecord<t_file_table_entry> entry_{false};
};
