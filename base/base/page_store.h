// Where the paged window's pages live while they are not in RAM.
//
// The window reads and writes whole pages by flash byte address; the embedded flash is the
// store of the system's window, and tests give a window a store of their own.
//
// A page-in claims the store's medium before it takes the window's own lock and keeps it to the
// end: a task that holds the medium (a file-system call) may fault on a window page itself, and
// must then find the window's lock free, never held by a task that waits for the medium.

#pragma once

#include "base/types.h"

class MPageStore {
 public:
  // Makes the medium the calling task's for the page-in that follows. Returns whether this
  // call took it (and EndPaging must give it back); a task that holds it already keeps it.
  virtual bool BeginPaging() = 0;
  virtual void EndPaging(bool taken) = 0;

  // 0 on success; any other value is the store's failure code.
  virtual INT32 ReadPage(UINT32 flashAddress, void* buffer, UINT32 size) = 0;
  virtual INT32 WritePage(UINT32 flashAddress, const void* buffer, UINT32 size) = 0;

 protected:
  ~MPageStore() = default;
};
