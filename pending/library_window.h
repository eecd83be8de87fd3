// STAND-IN, replaced by the players' library window, which owns the deletion flag. Delete
// this file when it lands.

#pragma once

#include "base/types.h"

// Set to 1 by the players' library window after it deleted a row; the next left step down
// reads and clears it.
inline UINT8 mDelete = 0;
