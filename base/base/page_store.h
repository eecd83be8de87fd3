// Where the paged window's pages live while they are not in RAM.
//
// The window reads and writes whole pages by flash byte address; the embedded flash is the
// store of the system's window, and tests give a window a store of their own.

#pragma once

#include "base/types.h"

class MPageStore {
 public:
  // 0 on success; any other value is the store's failure code.
  virtual INT32 ReadPage(UINT32 flashAddress, void* buffer, UINT32 size) = 0;
  virtual INT32 WritePage(UINT32 flashAddress, const void* buffer, UINT32 size) = 0;

 protected:
  ~MPageStore() = default;
};
