// The database task T_FSDB and its request protocol: a caller sends a two-word request on
// Q_FSDB_QUERY and receives the two-word reply, tagged 17, on Q_FSDB_RESULT.

#pragma once

#include <cstdint>

#include "FSDB/port/fsdb.h"

// Request codes (the reply carries the tag FSDB_REPLY_TAG).
enum : int16_t {
  FSDB_REQ_STARTUP = 2,
  FSDB_REQ_SHUTDOWN = 3,
  FSDB_REQ_CONNECT = 6,
  FSDB_REQ_DISCONNECT = 7,
  FSDB_REQ_EXECUTE = 8,
  FSDB_REQ_QUERY_ALL = 9,
  FSDB_REQ_QUERY = 10,
  FSDB_REQ_UPDATE = 11,
  FSDB_REQ_PREPARE = 12,
  FSDB_REQ_NEXT = 13,
  FSDB_REQ_BEGIN = 14,
  FSDB_REQ_COMMIT = 15,
  FSDB_REQ_ROLLBACK = 16,
};
inline constexpr uint16_t FSDB_REPLY_TAG = 17;

// Two 32-bit words on the queue.
struct FSDB_Msg {
  uint16_t sessionID;   // the request code, or the reply tag
  uint16_t returnCode;  // the reply's result
  uint32_t pData;       // the request's argument, or the reply's output
};
static_assert(sizeof(FSDB_Msg) == 8);

// What the task learnt with the last request it served, read by the caller while it still holds
// "FSDBLock": the row id and change count of its statement, and whether a transaction is open.
struct FsdbRequestOutcome {
  int32_t lastRowid;
  int32_t changes;
  bool inTransaction;
};
extern FsdbRequestOutcome fsdbLastOutcome;

// The task's connection (null while no database is open).
extern FSDB_Fsdb fsdbDb_task;
// The safety level the next open uses (1 off, 2 normal, 3 full).
extern int fsdbSyncLevel;
// The heap's use once the engine has started, before anything is opened.
extern uint32_t fsdbHeapBaseline;

// Statement and result-set records, run in the caller's task under "FSDBLock".
uint16_t fsdbCreateStatement(FSDB_Fsdb db, FSDB_Statement** stmt, const char* sql);
uint16_t fsdbCloseStatement(FSDB_Statement** stmt);
uint16_t fsdbCloseResultSet(FSDB_ResultSet** rslt);
void fsdbFreeMemoryPtr(void** ptr);
// Deletes the database's files and opens it anew, empty (under "FSDBLock").
uint16_t fsdb_recovery();
uint32_t fsdbGetCurrentSessionId();
uint32_t fsdbGetCurrentJobId();
