// The database task. It owns the one connection to "fsdb.db" and serves the requests strictly
// one after the other: every caller holds "FSDBLock" around its request, so each reply belongs
// to the one caller waiting for it. Statements and result sets are the callers' records; the
// task fills them while their owner waits.

#include "FSDB/port/fsdb_task.h"

#include <sqlite3.h>

#include <cstring>

#include "FSDB/core/fsdb_core.h"
#include "FSDB/core/fsdb_mempool.h"
#include "FSDB/port/fsdb_alloc.h"
#include "FSDB/port/fsdb_os.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"
#include "platform/port/addr.h"

FSDB_Fsdb fsdbDb_task = nullptr;
int fsdbSyncLevel = 2;
uint32_t fsdbHeapBaseline = 0;
FsdbRequestOutcome fsdbLastOutcome = {};

namespace {

uint32_t CurrentJobID = 0;

using Handler = uint16_t (*)(void* in, void** out);

bool IsOpen(FSDB_Fsdb db) { return db != nullptr && db == fsdbDb_task; }

uint16_t Code(int rc) { return static_cast<uint16_t>(rc & 0xFF); }

// Heap, engine, run-time table and page store, every time the database starts: the engine is
// stopped first so that nothing of it lives in the heap being laid out again.
int fsdbInitialize() {
  sqlite3_shutdown();
  FSDBInitHeap();
  fsdbInitRunTimeHash();
  if (fsdbInstallAllocator() != SQLITE_OK) return SQLITE_NOMEM;
  if (sqlite3_initialize() != SQLITE_OK) return SQLITE_NOMEM;
  fsdbHeapBaseline = FSDBGetCurrAllocMem();
  return fsdbOsInitialize();
}

// The connection's settings: the page size before the first table (8 KB, a page file each),
// the page cap, a small cache kept across transactions, a journal erased at each commit, and
// temporary data in memory rather than in files on the flash.
int ApplySettings(sqlite3* db) {
  char* sql = sqlite3_mprintf(
      "PRAGMA page_size=%u; PRAGMA max_page_count=%u; PRAGMA secure_delete=OFF; PRAGMA cache_size=10;"
      "PRAGMA journal_mode=DELETE; PRAGMA temp_store=MEMORY; PRAGMA synchronous=%d;",
      FSDB_PAGE_SIZE, FSDB_MAX_PAGES, fsdbSyncLevel - 1);
  if (sql == nullptr) return SQLITE_NOMEM;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_free(sql);
  if (rc == SQLITE_OK) rc = fsdbRegisterCollation(db);
  return rc;
}

uint16_t fsdbStartup(void* in, void** out) {
  *out = fsdbDb_task;
  // Laying out the heap again under an open connection would pull its memory away.
  if (fsdbDb_task != nullptr) return FSDB_ALREADYOPEN;
  int rc = fsdbInitialize();
  if (rc != SQLITE_OK) return Code(rc == SQLITE_NOMEM ? SQLITE_NOMEM : SQLITE_CANTOPEN);
  const auto* name = static_cast<const char*>(in);
  if (name == nullptr) return 0;
  sqlite3* db = nullptr;
  rc = sqlite3_open_v2(name, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kFsdbVfsName);
  if (rc == SQLITE_OK) rc = ApplySettings(db);
  if (rc == SQLITE_OK) {
    fsdbDb_task = db;
    *out = db;
    return 0;
  }
  sqlite3_close(db);
  db = nullptr;
  if (sqlite3_open_v2(name, &db, SQLITE_OPEN_READONLY, kFsdbVfsName) == SQLITE_OK) {
    fsdbDb_task = db;
    *out = db;
  } else {
    sqlite3_close(db);
  }
  return FSDB_CANTOPEN;
}

}  // namespace

// Deletes every file of the database and opens it again empty, for a library that must be
// rebuilt. The connection is closed first: its cache would otherwise outlive the files.
uint16_t fsdb_recovery() {
  if (fsdbDb_task != nullptr) {
    sqlite3_close(fsdbDb_task);
    fsdbDb_task = nullptr;
  }
  fsdbOsCleanFiles();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2("fsdb.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kFsdbVfsName);
  if (rc == SQLITE_OK) rc = ApplySettings(db);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return FSDB_CANTOPEN;
  }
  fsdbDb_task = db;
  return 0;
}

namespace {

uint16_t fsdbShutdown(void* in, void** out) {
  *out = nullptr;
  uint16_t rc = 0;
  if (in != nullptr) {
    if (fsdbDb_task == nullptr) {
      rc = FSDB_CANTCLOSE;
    } else {
      rc = Code(sqlite3_close(fsdbDb_task));
    }
  } else {
    fsdbOsCleanJournals();
    sqlite3_close(fsdbDb_task);
    sqlite3_shutdown();
  }
  fsdbDb_task = nullptr;
  return rc;
}

uint16_t fsdbConnect(void*, void** out) {
  *out = fsdbDb_task;
  return fsdbDb_task == nullptr ? FSDB_CANTOPEN : 0;
}

uint16_t fsdbDisconnect(void*, void** out) {
  *out = nullptr;
  return 0;
}

void CaptureOutcome(FSDB_Statement* stmt, int changesBefore) {
  stmt->lastRowid = static_cast<int32_t>(sqlite3_last_insert_rowid(fsdbDb_task));
  stmt->nbUpdateRows = sqlite3_total_changes(fsdbDb_task) - changesBefore;
  fsdbLastOutcome.lastRowid = stmt->lastRowid;
  fsdbLastOutcome.changes = stmt->nbUpdateRows;
}

// A failed execution keeps only its error text.
void ClearResult(FSDB_ResultSet* rs) {
  fsdb_free_table(rs->data);
  rs->data = rs->fieldName = nullptr;
  rs->statmentType = FSDB_StatementTypes_Statement;
  rs->rstState = Result_Ready;
  rs->nbRows = rs->nbColumns = 0;
  rs->cRowIdx = rs->cRowPosition = 0;
}

void Failed(FSDB_ResultSet* rs, FSDB_Statement* stmt) {
  ClearResult(rs);
  stmt->lastRowid = stmt->nbUpdateRows = 0;
}

// Fetches one row of a compiled program into the result set; the program is reset afterwards.
uint16_t StepOneRow(int16_t request, FSDB_Statement* stmt, FSDB_ResultSet* rs) {
  const int before = sqlite3_total_changes(fsdbDb_task);
  int nRow = 0;
  int nCol = 0;
  const int rc = fsdb_get_table_step(stmt->pVDBE, &rs->data, &nRow, &nCol, &rs->zErrMsg);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    rs->nbRows = nRow;
    rs->nbColumns = nCol;
    rs->rstState = rc == SQLITE_ROW ? Result_Populating : Result_Done;
    if (rc == SQLITE_ROW && request != FSDB_REQ_EXECUTE) rs->fieldName = rs->data;
    CaptureOutcome(stmt, before);
    return Code(sqlite3_reset(stmt->pVDBE));
  }
  Failed(rs, stmt);
  sqlite3_reset(stmt->pVDBE);
  return Code(rc);
}

uint16_t RunPlain(FSDB_Statement* stmt, FSDB_ResultSet* rs) {
  const int before = sqlite3_total_changes(fsdbDb_task);
  const int rc = fsdb_get_table(fsdbDb_task, stmt->sql, &rs->data, &rs->nbRows, &rs->nbColumns, &rs->zErrMsg);
  if (rc != SQLITE_OK) {
    Failed(rs, stmt);
    return Code(rc);
  }
  CaptureOutcome(stmt, before);
  rs->fieldName = rs->data;
  rs->rstState = Result_Done;
  rs->cRowIdx = rs->cRowPosition = 0;
  return 0;
}

uint16_t Compile(FSDB_Statement* stmt, char** errMsg) {
  const int rc = sqlite3_prepare_v2(fsdbDb_task, stmt->sql, -1, &stmt->pVDBE, nullptr);
  if (rc != SQLITE_OK) {
    *errMsg = fsdb_error_copy(fsdbDb_task, rc);
    stmt->pVDBE = nullptr;
    return Code(rc);
  }
  return 0;
}

// Requests 8 to 11.
uint16_t Execute(int16_t request, void* in, void** out) {
  auto* stmt = static_cast<FSDB_Statement*>(in);
  if (stmt == nullptr) return FSDB_STMT_ERROR;
  if (stmt->db == nullptr || !IsOpen(fsdbDb_task)) return FSDB_ERROR;
  if (stmt->type > FSDB_StatementTypes_StatementToPrepare) return FSDB_STMT_ERROR;
  if (stmt->type != FSDB_StatementTypes_Statement && stmt->pVDBE == nullptr) return FSDB_VDBE_NULL;
  auto* rs = static_cast<FSDB_ResultSet*>(sqlite3_malloc(sizeof(FSDB_ResultSet)));
  if (rs == nullptr) return FSDB_NOMEM;
  std::memset(rs, 0, sizeof *rs);
  rs->magic = FSDB_RESULTSET_MAGIC;
  rs->statmentType = stmt->type;
  rs->stmt = stmt;
  *out = rs;
  uint16_t rc;
  if (stmt->type == FSDB_StatementTypes_Statement) {
    if (request == FSDB_REQ_QUERY) {
      rc = Compile(stmt, &rs->zErrMsg);
      if (rc == 0) {
        stmt->type = rs->statmentType = FSDB_StatementTypes_StatementToPrepare;
        rs->rstState = Result_Ready;
      }
    } else {
      rc = RunPlain(stmt, rs);
    }
  } else if (request == FSDB_REQ_QUERY_ALL) {
    const int before = sqlite3_total_changes(fsdbDb_task);
    const int step = fsdb_get_table_stepall(stmt->pVDBE, &rs->data, &rs->nbRows, &rs->nbColumns, &rs->zErrMsg);
    if (step == SQLITE_OK) {
      CaptureOutcome(stmt, before);
      rs->fieldName = rs->data;
      rs->rstState = Result_Done;
    } else {
      Failed(rs, stmt);
    }
    const uint16_t reset = Code(sqlite3_reset(stmt->pVDBE));
    rc = step == SQLITE_OK ? reset : Code(step);
  } else {
    rc = StepOneRow(request, stmt, rs);
  }
  return rc == FSDB_ROW || rc == FSDB_DONE ? 0 : rc;
}

uint16_t fsdbExecuteSQL(void* in, void** out) { return Execute(FSDB_REQ_EXECUTE, in, out); }
uint16_t fsdbExecuteQueryAll(void* in, void** out) { return Execute(FSDB_REQ_QUERY_ALL, in, out); }
uint16_t fsdbExecuteQuery(void* in, void** out) { return Execute(FSDB_REQ_QUERY, in, out); }
uint16_t fsdbExecuteUpdate(void* in, void** out) { return Execute(FSDB_REQ_UPDATE, in, out); }

uint16_t fsdbExecutePrepare(void* in, void** out) {
  auto* stmt = static_cast<FSDB_Statement*>(in);
  *out = nullptr;
  if (stmt == nullptr || stmt->type != FSDB_StatementTypes_Statement) return FSDB_STMT_ERROR;
  if (stmt->db == nullptr || !IsOpen(fsdbDb_task)) return FSDB_ERROR;
  char* err = nullptr;
  const uint16_t rc = Compile(stmt, &err);
  if (rc == 0) stmt->type = FSDB_StatementTypes_PreparedStatement;
  *out = err;
  return rc;
}

// Moves a whole table's cursor; past the last row it goes back before the first.
uint16_t MoveInTable(FSDB_ResultSet* rs, uint16_t atEnd) {
  if (rs->nbRows >= 1 && rs->cRowIdx < static_cast<uint32_t>(rs->nbRows)) {
    ++rs->cRowIdx;
    rs->cRowPosition += static_cast<uint32_t>(rs->nbColumns);
    return FSDB_ROW;
  }
  rs->cRowIdx = rs->cRowPosition = 0;
  return atEnd;
}

uint16_t fsdbExecuteNext(void* in, void** out) {
  auto* rs = static_cast<FSDB_ResultSet*>(in);
  *out = rs;
  if (rs == nullptr || rs->magic != FSDB_RESULTSET_MAGIC) return FSDB_NULLRESULT;
  if (rs->statmentType == FSDB_StatementTypes_Statement) return MoveInTable(rs, FSDB_OUT_OF_RESULT_ROW);
  if (rs->statmentType > FSDB_StatementTypes_StatementToPrepare) return FSDB_STMT_ERROR;
  FSDB_Statement* stmt = rs->stmt;
  if (stmt == nullptr || stmt->pVDBE == nullptr) return FSDB_VDBE_NULL;
  if (rs->rstState == Result_Done) return MoveInTable(rs, FSDB_DONE);
  fsdb_free_table(rs->data);
  rs->data = rs->fieldName = nullptr;
  rs->nbRows = 0;
  const int before = sqlite3_total_changes(fsdbDb_task);
  int nCol = rs->nbColumns;
  const int rc = fsdb_get_table_step(stmt->pVDBE, &rs->data, &rs->nbRows, &nCol, &rs->zErrMsg);
  rs->nbColumns = nCol;
  rs->cRowIdx = rs->cRowPosition = 0;
  if (rc == SQLITE_ROW) {
    rs->rstState = Result_Populating;
    CaptureOutcome(stmt, before);
    return FSDB_ROW;
  }
  return Code(sqlite3_reset(stmt->pVDBE));
}

uint16_t RunText(void* in) {
  if (!IsOpen(fsdbDb_task)) return FSDB_ERROR;
  return Code(sqlite3_exec(fsdbDb_task, static_cast<const char*>(in), nullptr, nullptr, nullptr));
}
uint16_t fsdbExecuteBegin(void* in, void**) { return RunText(in); }
uint16_t fsdbExecuteCommit(void* in, void**) { return RunText(in); }
uint16_t fsdbExecuteRollback(void* in, void**) { return RunText(in); }

Handler HandlerOf(uint16_t code) {
  switch (code) {
    case FSDB_REQ_STARTUP: return fsdbStartup;
    case FSDB_REQ_SHUTDOWN: return fsdbShutdown;
    case FSDB_REQ_CONNECT: return fsdbConnect;
    case FSDB_REQ_DISCONNECT: return fsdbDisconnect;
    case FSDB_REQ_EXECUTE: return fsdbExecuteSQL;
    case FSDB_REQ_QUERY_ALL: return fsdbExecuteQueryAll;
    case FSDB_REQ_QUERY: return fsdbExecuteQuery;
    case FSDB_REQ_UPDATE: return fsdbExecuteUpdate;
    case FSDB_REQ_PREPARE: return fsdbExecutePrepare;
    case FSDB_REQ_NEXT: return fsdbExecuteNext;
    case FSDB_REQ_BEGIN: return fsdbExecuteBegin;
    case FSDB_REQ_COMMIT: return fsdbExecuteCommit;
    case FSDB_REQ_ROLLBACK: return fsdbExecuteRollback;
    default: return nullptr;  // 4, 5 and unknown codes are dropped without a reply
  }
}

NU_QUEUE* Queue(UINT32 id) { return &GetQueueInfoPtr(id)->queue; }

}  // namespace

VOID FSDBMain(UNSIGNED, VOID*) {
  NU_QUEUE* query = Queue(Q_FSDB_QUERY);
  NU_QUEUE* result = Queue(Q_FSDB_RESULT);
  for (;;) {
    FSDB_Msg msg{};
    UNSIGNED got = 0;
    if (NU_Receive_From_Queue(query, &msg, 2, &got, NU_SUSPEND) != NU_SUCCESS || got == 0) continue;
    const Handler handler = HandlerOf(msg.sessionID);
    if (handler == nullptr) continue;
    void* output = nullptr;
    fsdbLastOutcome.lastRowid = fsdbLastOutcome.changes = 0;
    const uint16_t rc = handler(U32_TO_PTR(void*, msg.pData), &output);
    fsdbLastOutcome.inTransaction = fsdbDb_task != nullptr && sqlite3_get_autocommit(fsdbDb_task) == 0;
    FSDB_Msg reply{FSDB_REPLY_TAG, rc, output == nullptr ? 0u : PTR_TO_U32(output)};
    NU_Send_To_Queue(result, &reply, 2, NU_SUSPEND);
  }
}

FSDB_UINT16 FSDB_ExecuteByMessage(void* InData, void** OutData, int16_t Prim) {
  FSDB_Msg request{static_cast<uint16_t>(Prim), 0, InData == nullptr ? 0u : PTR_TO_U32(InData)};
  NU_Send_To_Queue(Queue(Q_FSDB_QUERY), &request, 2, NU_SUSPEND);
  FSDB_Msg reply{};
  UNSIGNED got = 0;
  if (NU_Receive_From_Queue(Queue(Q_FSDB_RESULT), &reply, 2, &got, NU_SUSPEND) != NU_SUCCESS || got == 0 ||
      reply.sessionID != FSDB_REPLY_TAG) {
    return FSDB_ERROR;
  }
  if (OutData != nullptr) *OutData = U32_TO_PTR(void*, reply.pData);
  return reply.returnCode;
}

FSDB_UINT16 FSDB_Init(UNSIGNED) {
  CreateQueue(Q_FSDB_QUERY);
  CreateQueue(Q_FSDB_RESULT);
  CreateTask(T_FSDB, 1);
  return FSDB_Startup("fsdb.db");
}

void FSDB_Final() {
  FSDB_Shutdown("fsdb.db");
  DeleteTask(T_FSDB);
  DeleteQueue(Q_FSDB_QUERY);
  DeleteQueue(Q_FSDB_RESULT);
}

uint16_t fsdbCreateStatement(FSDB_Fsdb db, FSDB_Statement** stmt, const char* sql) {
  if (db == nullptr || sql == nullptr || stmt == nullptr || !IsOpen(db)) return FSDB_ERROR;
  if (*stmt != nullptr) fsdbCloseStatement(stmt);
  auto* s = static_cast<FSDB_Statement*>(sqlite3_malloc(sizeof(FSDB_Statement)));
  if (s == nullptr) return FSDB_NOMEM;
  std::memset(s, 0, sizeof *s);
  s->magic = FSDB_STATEMENT_MAGIC;
  s->db = db;
  s->sql = const_cast<char*>(sql);
  s->type = FSDB_StatementTypes_Statement;
  *stmt = s;
  return 0;
}

uint16_t fsdbCloseStatement(FSDB_Statement** stmt) {
  if (stmt == nullptr || *stmt == nullptr) return FSDB_STMT_ERROR;
  FSDB_Statement* s = *stmt;
  if (s->magic != FSDB_STATEMENT_MAGIC) return FSDB_INVALID_VALUE;
  uint16_t rc = 0;
  switch (s->type) {
    case FSDB_StatementTypes_Statement: sqlite3_finalize(s->pVDBE); break;
    case FSDB_StatementTypes_PreparedStatement:
    case FSDB_StatementTypes_StatementToPrepare: rc = Code(sqlite3_finalize(s->pVDBE)); break;
    default: return FSDB_STMT_ERROR;
  }
  s->magic = 0;
  sqlite3_free(s);
  *stmt = nullptr;
  return rc;
}

uint16_t fsdbCloseResultSet(FSDB_ResultSet** rslt) {
  if (rslt == nullptr || *rslt == nullptr) return FSDB_NULLRESULT;
  FSDB_ResultSet* rs = *rslt;
  if (rs->magic != FSDB_RESULTSET_MAGIC) return FSDB_INVALID_VALUE;
  fsdb_free_table(rs->data);
  sqlite3_free(rs->zErrMsg);
  rs->magic = 0;
  sqlite3_free(rs);
  *rslt = nullptr;
  return 0;
}

void fsdbFreeMemoryPtr(void** ptr) {
  if (ptr == nullptr || *ptr == nullptr) return;
  sqlite3_free(*ptr);
  *ptr = nullptr;
}

uint32_t fsdbGetCurrentSessionId() { return PTR_TO_U32(TCC_Current_Task_Pointer()); }

uint32_t fsdbGetCurrentJobId() {
  CurrentJobID = CurrentJobID >= 1000 ? 0 : CurrentJobID + 1;
  return CurrentJobID;
}
