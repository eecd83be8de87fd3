// Working buffers the FAT core holds for the length of one call. The working-buffer stack takes
// blocks back newest first only, so a call declares them in the order it takes them and they
// go back, in reverse, when the call returns by whatever path.

#pragma once

#include <cstdint>
#include <cstring>

#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_volume.h"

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
  template <typename T>
  T* as() const {
    return static_cast<T*>(block_);
  }

 private:
  t_uint32 size_;
  void* block_;
};

// A file-table entry among the working buffers. The stack's blocks are word-aligned and the
// entry holds pointers, so it sits on the next pointer boundary of a slightly larger block.
// It starts cleared, with its block-cache list empty.
class KfatWorkEntry {
 public:
  KfatWorkEntry() : work_(sizeof(t_file_table_entry) + alignof(t_file_table_entry)) {
    if (!work_.ok()) return;
    const auto at = reinterpret_cast<std::uintptr_t>(work_.as<void>());
    constexpr std::uintptr_t kAlign = alignof(t_file_table_entry);
    entry_ = reinterpret_cast<t_file_table_entry*>((at + kAlign - 1) & ~(kAlign - 1));
    std::memset(static_cast<void*>(entry_), 0, sizeof *entry_);
    t_list_init(&entry_->stList);
    t_list_init(&entry_->stListBCE);
  }
  bool ok() const { return entry_ != nullptr; }
  t_file_table_entry* get() const { return entry_; }
  t_file_table_entry* operator->() const { return entry_; }

 private:
  KfatWork work_;
  t_file_table_entry* entry_ = nullptr;
};
