// The embedded flash as the paged window's backing store: pages move through the flash block
// calls, or, for a task that already holds the file system's lock, straight over the bus that
// task owns.

#pragma once

#include "base/page_store.h"

class CFlashPageStore final : public MPageStore {
 public:
  bool BeginPaging() override;
  void EndPaging(bool taken) override;
  INT32 ReadPage(UINT32 flashAddress, void* buffer, UINT32 size) override;
  INT32 WritePage(UINT32 flashAddress, const void* buffer, UINT32 size) override;
};

extern CFlashPageStore TheFlashPageStore;
