// STAND-IN, replaced by the application tables and the data manager. Delete this file when
// they merge.

#include "pending/fsdb.h"

#include "pending/pending.h"

void MetaDB::Prepare() { PendingLog("MetaDB::Prepare"); }
void Application_Initialize_DBInsert() { PendingLog("Application_Initialize_DBInsert"); }
