// STAND-IN, replaced by the data manager. Delete this file when it merges.

#include "pending/fsdb.h"

#include "pending/pending.h"

void Application_Initialize_DBInsert() { PendingLog("Application_Initialize_DBInsert"); }
