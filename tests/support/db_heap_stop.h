// The database heap lives in SDRAM that each test machine clears, its bookkeeping and lock in
// firmware globals: a program whose cases start the database lets them go after every machine,
// or the next machine's heap reports count blocks that are no longer there.

#pragma once

#include "FSDB/port/fsdb_alloc.h"
#include "platform/nucleus/testing/after_each_machine.h"

namespace testsupport {

inline const bool kDbHeapGoesWithEachMachine = [] {
  nucleus::testing::AfterEachMachine(&FSDBDropHeap);
  return true;
}();

}  // namespace testsupport
