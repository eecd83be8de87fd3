// STAND-IN, replaced by the media-library database work. Delete this file when it merges.
//
// FSDB_Init creates its platform queues and task as the real one does, so that the tables'
// queue slots and the task slot are in use as they will be; the task itself waits forever.

#include "pending/fsdb.h"

#include <cstdio>

#include "base/platform.h"
#include "base/task_entries.h"
#include "pending/pending.h"

void FSDB_Init() {
  QUEINFO* query = CreateQueue(Q_FSDB_QUERY);
  QUEINFO* result = CreateQueue(Q_FSDB_RESULT);
  SYSINFO* task = CreateTask(T_FSDB, 1);
  char line[96];
  std::snprintf(line, sizeof line, "FSDB_Init: queues '%s' '%s', task '%s'", query->qname,
                result->qname, task != nullptr ? task->name : "");
  PendingLog(line);
}

void MetaDB::Prepare() { PendingLog("MetaDB::Prepare"); }
void Application_Initialize_DBInsert() { PendingLog("Application_Initialize_DBInsert"); }

PENDING_TASK_ENTRY(FSDBMain)
