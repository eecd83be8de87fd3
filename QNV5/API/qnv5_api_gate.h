// The gate every API call runs: the file system must be up (and, for all but the start-up
// calls, its code page loaded); a negative internal result becomes -1 (or null) and the
// calling task's error number.

#pragma once

#include "QNV5/API/qnv5.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "QNV5/OAL/qnv5_oal.h"

namespace qnv5api {

inline t_int32 fail(t_int32 dwCode) {
  qnv5_err_set_errno(dwCode);
  return -1;
}

template <typename T>
T* fail_null(t_int32 dwCode) {
  qnv5_err_set_errno(dwCode);
  return nullptr;
}

inline t_int32 result(t_int32 dwResult) { return dwResult < 0 ? fail(dwResult) : dwResult; }

inline bool up() { return bIsQNV5Intialized; }
inline bool ready() { return bIsQNV5Intialized && bIsDynamicUnicodeLoadingInitialized; }

}  // namespace qnv5api
