// Stand-in: the kernel object dumps are not built yet, so a panic record has no object lists.
// Replaced by the kernel object dumps (base/DBGUTL).

#include "pending/kernel_dumps.h"

void DBG_SaveOsInformation() {}
