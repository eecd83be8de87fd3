// The database API. Calls that need the engine become requests to the database task under
// "FSDBLock"; calls that only read a result set already delivered run in the caller's task.
//
// One connection serves every task, so a transaction is the whole connection's: a task that
// opens one holds the transaction lock "FSDBTran" until its COMMIT or ROLLBACK, and other
// tasks' requests wait for it. Otherwise one task's COMMIT would end another's transaction,
// and a ROLLBACK would take other tasks' changes with it.

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "FSDB/core/fsdb_core.h"
#include "FSDB/port/fsdb.h"
#include "FSDB/port/fsdb_alloc.h"
#include "FSDB/port/fsdb_os.h"
#include "FSDB/port/fsdb_task.h"

namespace {

NU_SEMAPHORE FSDBLock;
NU_SEMAPHORE FSDBTran;
bool locksMade = false;
NU_TASK* transactionOwner = nullptr;
FSDB_Fsdb fsdbDb = nullptr;

// The row id and change count of each task's own last statement, captured by the database task
// with the statement's result: another task's statement in between does not change them.
struct TaskOutcome {
  NU_TASK* task;
  int32_t lastRowid;
  int32_t changes;
};
constexpr int kOutcomeSlots = 16;
TaskOutcome outcomes[kOutcomeSlots];
int nextOutcomeSlot = 0;

TaskOutcome* OutcomeOf(NU_TASK* task, bool make) {
  for (TaskOutcome& o : outcomes) {
    if (o.task == task) return &o;
  }
  if (!make) return nullptr;
  TaskOutcome* o = &outcomes[nextOutcomeSlot];
  nextOutcomeSlot = (nextOutcomeSlot + 1) % kOutcomeSlots;
  *o = {task, 0, 0};
  return o;
}

struct Locked {
  Locked() { NU_Obtain_Semaphore(&FSDBLock, NU_SUSPEND); }
  ~Locked() { NU_Release_Semaphore(&FSDBLock); }
};

// Walking a whole table already delivered runs nothing in the engine.
bool TouchesEngine(int16_t prim, void* in) {
  if (prim == FSDB_REQ_NEXT && in != nullptr &&
      static_cast<FSDB_ResultSet*>(in)->statmentType == FSDB_StatementTypes_Statement) {
    return false;
  }
  return prim >= FSDB_REQ_EXECUTE && prim <= FSDB_REQ_ROLLBACK;
}

// One request: the transaction lock first (unless this task holds it), then "FSDBLock".
uint16_t Request(int16_t prim, void* in, void** out) {
  NU_TASK* self = TCC_Current_Task_Pointer();
  const bool gated = TouchesEngine(prim, in);
  const bool owner = gated && transactionOwner == self;
  if (gated && !owner) NU_Obtain_Semaphore(&FSDBTran, NU_SUSPEND);
  uint16_t rc;
  bool inTransaction;
  {
    Locked lock;
    rc = FSDB_ExecuteByMessage(in, out, prim);
    inTransaction = fsdbLastOutcome.inTransaction;
    // Moving in a whole table runs no statement: the task's outcome of it is not kept.
    const bool ranStatement = (prim >= FSDB_REQ_EXECUTE && prim <= FSDB_REQ_PREPARE) ||
                              (prim == FSDB_REQ_NEXT && in != nullptr &&
                               static_cast<FSDB_ResultSet*>(in)->statmentType != FSDB_StatementTypes_Statement);
    if (ranStatement) {
      TaskOutcome* o = OutcomeOf(self, true);
      o->lastRowid = fsdbLastOutcome.lastRowid;
      o->changes = fsdbLastOutcome.changes;
    }
  }
  if (!gated) return rc;
  if (inTransaction) {
    transactionOwner = self;  // a transaction begun by this request stays this task's
  } else {
    transactionOwner = nullptr;
    NU_Release_Semaphore(&FSDBTran);
  }
  return rc;
}

uint16_t ZeroRowDone(uint16_t rc) { return rc == FSDB_ROW || rc == FSDB_DONE ? 0 : rc; }

// Requests 8 to 11: the result set goes to the caller's slot whenever one was made, also on
// failure, so the caller closes it in every case.
uint16_t Execution(int16_t prim, FSDB_Statement* stmt, FSDB_ResultSet** rslt) {
  void* out = nullptr;
  const uint16_t rc = Request(prim, stmt, &out);
  if (rslt != nullptr) *rslt = static_cast<FSDB_ResultSet*>(out);
  return ZeroRowDone(rc);
}

// The cell of the current row, or the getters' common errors.
uint16_t Cell(FSDB_ResultSet* rs, FSDB_UINT16 field, const char** cell) {
  *cell = nullptr;
  if (rs == nullptr || rs->magic != FSDB_RESULTSET_MAGIC) return FSDB_NULLRESULT;
  if (field >= rs->nbColumns) return FSDB_OUT_OF_RESULT_FIELD;
  if (rs->data == nullptr) return FSDB_NULLSTR;
  *cell = rs->data[rs->cRowPosition + field];
  return *cell == nullptr ? FSDB_NULLSTR : 0;
}

// Decimal text: leading blanks and a sign, digits up to the first other character.
long long Decimal(const char* s) {
  if (s == nullptr) return 0;
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    if (v < (1LL << 40)) v = v * 10 + (*s - '0');
  }
  return negative ? -v : v;
}

template <typename T>
uint16_t GetRanged(FSDB_ResultSet* rs, FSDB_UINT16 field, T* value, long long low, long long high) {
  if (value != nullptr) *value = 0;
  const char* cell;
  const uint16_t rc = Cell(rs, field, &cell);
  if (rc != 0) return rc;
  const long long v = Decimal(cell);
  if (v < low || v > high) return FSDB_INVALID_VALUE;
  if (value != nullptr) *value = static_cast<T>(v);
  return 0;
}

uint16_t GetParsed(FSDB_ResultSet* rs, FSDB_UINT16 field, const void* out, fsdbDateTime* d) {
  const char* cell;
  const uint16_t rc = Cell(rs, field, &cell);
  if (rc != 0) return rc;
  if (out == nullptr) return FSDB_INVALID_VALUE;
  return static_cast<uint16_t>(fsdbStrToDateTime(cell, d));
}

void ToDate(const fsdbDateTime& d, FSDB_Date* out) {
  out->Year = static_cast<FSDB_UINT16>(d.Y);
  out->Month = static_cast<FSDB_UINT8>(d.M);
  out->Day = static_cast<FSDB_UINT8>(d.D);
  out->DayOfWeek = static_cast<FSDB_UINT8>(d.weekday);
}
void ToTime(const fsdbDateTime& d, FSDB_Time* out) {
  out->Hours = static_cast<FSDB_UINT8>(d.h);
  out->Minutes = static_cast<FSDB_UINT8>(d.m);
  out->Seconds = static_cast<FSDB_UINT8>(d.s);
}

uint16_t Bind(FSDB_Statement* stmt, FSDB_UINT16 index, const char* text) {
  if (stmt == nullptr) return FSDB_STMT_ERROR;
  if (stmt->pVDBE == nullptr) return FSDB_VDBE_NULL;
  Locked lock;
  const int rc = text == nullptr ? sqlite3_bind_null(stmt->pVDBE, index)
                                 : sqlite3_bind_text(stmt->pVDBE, index, text, -1, SQLITE_TRANSIENT);
  return static_cast<uint16_t>(rc & 0xFF);
}

bool GoodConnection(FSDB_Fsdb db) { return db != nullptr && db == fsdbDb_task; }

// Runs a setting on the connection in the caller's task: holding "FSDBLock" means the database
// task is idle, so the engine is not entered twice.
uint16_t RunSetting(FSDB_Fsdb db, const char* sql, int* value) {
  if (!GoodConnection(db)) return FSDB_ERROR;
  Locked lock;
  sqlite3_stmt* vm = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &vm, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(vm);
    if (rc == SQLITE_ROW && value != nullptr) *value = sqlite3_column_int(vm, 0);
    rc = sqlite3_finalize(vm);
  }
  return static_cast<uint16_t>(rc & 0xFF);
}

// The numbered settings the interface counts from 1 where the engine counts from 0 (`shift` 1)
// or takes the engine's number as it is (`shift` 0).
FSDB_UINT16 SetPragma(FSDB_Fsdb db, const char* name, FSDB_INT32 value, int shift) {
  char sql[48];
  sqlite3_snprintf(sizeof sql, sql, "PRAGMA %s=%d;", name, static_cast<int>(value - shift));
  return RunSetting(db, sql, nullptr);
}

FSDB_UINT16 GetPragma(FSDB_Fsdb db, const char* name, FSDB_INT32* value, int shift) {
  if (value == nullptr) return FSDB_INVALID_VALUE;
  char sql[48];
  sqlite3_snprintf(sizeof sql, sql, "PRAGMA %s;", name);
  int v = 0;
  const uint16_t rc = RunSetting(db, sql, &v);
  *value = v + shift;
  return rc;
}

}  // namespace

FSDB_UINT16 FSDB_Startup(const FSDB_CHAR* dbName) {
  if (!locksMade) {
    if (NU_Create_Semaphore(&FSDBLock, const_cast<CHAR*>("FSDBLock"), 1, NU_FIFO) != NU_SUCCESS) return FSDB_ERROR;
    NU_Create_Semaphore(&FSDBTran, const_cast<CHAR*>("FSDBTran"), 1, NU_FIFO);
    locksMade = true;
  }
  FSDBHeapLockCreate();
  transactionOwner = nullptr;
  std::memset(outcomes, 0, sizeof outcomes);
  void* out = nullptr;
  const uint16_t rc = Request(FSDB_REQ_STARTUP, const_cast<FSDB_CHAR*>(dbName), &out);
  fsdbDb = static_cast<FSDB_Fsdb>(out);
  return rc;
}

FSDB_UINT16 FSDB_Shutdown(const FSDB_CHAR* dbName) {
  if (!locksMade) return FSDB_ERROR;
  void* out = nullptr;
  const uint16_t rc = Request(FSDB_REQ_SHUTDOWN, const_cast<FSDB_CHAR*>(dbName), &out);
  fsdbDb = nullptr;
  FSDBHeapLockDelete();
  locksMade = false;
  const bool deleted = NU_Delete_Semaphore(&FSDBLock) == NU_SUCCESS;
  NU_Delete_Semaphore(&FSDBTran);
  return deleted ? rc : static_cast<uint16_t>(FSDB_ERROR);
}

FSDB_UINT16 FSDB_Connect(FSDB_Fsdb* db) {
  void* out = nullptr;
  const uint16_t rc = Request(FSDB_REQ_CONNECT, nullptr, &out);
  if (db != nullptr) *db = static_cast<FSDB_Fsdb>(out);
  return rc;
}

FSDB_UINT16 FSDB_Disconnect(FSDB_Fsdb* db) {
  void* out = nullptr;
  const uint16_t rc = Request(FSDB_REQ_DISCONNECT, nullptr, &out);
  if (db != nullptr) *db = nullptr;
  return rc;
}

FSDB_UINT16 FSDB_Begin(FSDB_Fsdb) {
  void* out = nullptr;
  return Request(FSDB_REQ_BEGIN, const_cast<char*>("BEGIN;"), &out);
}
FSDB_UINT16 FSDB_Commit(FSDB_Fsdb) {
  void* out = nullptr;
  return Request(FSDB_REQ_COMMIT, const_cast<char*>("COMMIT;"), &out);
}
FSDB_UINT16 FSDB_Rollback(FSDB_Fsdb) {
  void* out = nullptr;
  return Request(FSDB_REQ_ROLLBACK, const_cast<char*>("ROLLBACK;"), &out);
}

FSDB_UINT16 FSDB_Prepare(FSDB_Fsdb, FSDB_Statement* stmt, FSDB_CHAR** zErrMsg) {
  void* out = nullptr;
  const uint16_t rc = Request(FSDB_REQ_PREPARE, stmt, &out);
  if (zErrMsg != nullptr) {
    *zErrMsg = static_cast<FSDB_CHAR*>(out);
  } else {
    sqlite3_free(out);
  }
  return ZeroRowDone(rc);
}

FSDB_UINT16 FSDB_Execute(FSDB_Statement* stmt, FSDB_ResultSet** rslt) {
  return Execution(FSDB_REQ_EXECUTE, stmt, rslt);
}
FSDB_UINT16 FSDB_ExecuteQueryAll(FSDB_Statement* stmt, FSDB_ResultSet** rslt) {
  return Execution(FSDB_REQ_QUERY_ALL, stmt, rslt);
}
FSDB_UINT16 FSDB_ExecuteQuery(FSDB_Statement* stmt, FSDB_ResultSet** rslt) {
  return Execution(FSDB_REQ_QUERY, stmt, rslt);
}
FSDB_UINT16 FSDB_ExecuteUpdate(FSDB_Statement* stmt, FSDB_ResultSet** rslt) {
  return Execution(FSDB_REQ_UPDATE, stmt, rslt);
}

FSDB_UINT16 FSDB_Next(FSDB_ResultSet* rslt) {
  void* out = nullptr;
  return Request(FSDB_REQ_NEXT, rslt, &out);
}

FSDB_UINT16 FSDB_CreateStatement(FSDB_Fsdb db, FSDB_Statement** stmt, const FSDB_CHAR* sql) {
  Locked lock;
  return fsdbCreateStatement(db, stmt, sql);
}

FSDB_UINT16 FSDB_CloseStatement(FSDB_Statement** stmt) {
  Locked lock;
  return fsdbCloseStatement(stmt);
}

FSDB_UINT16 FSDB_CloseResultSet(FSDB_ResultSet** rslt) {
  Locked lock;
  return fsdbCloseResultSet(rslt);
}

FSDB_UINT16 FSDB_SetMaxRow(FSDB_Statement* stmt, FSDB_UINT16 maxRow) {
  if (stmt == nullptr || stmt->sql == nullptr) return FSDB_STMT_ERROR;
  const char* semicolon = std::strchr(stmt->sql, ';');
  const int keep = static_cast<int>(semicolon == nullptr ? std::strlen(stmt->sql) : semicolon - stmt->sql);
  // The statement's earlier replacement text (if any) is ours to free.
  char* limited = sqlite3_mprintf("%.*s LIMIT %d;", keep, stmt->sql, static_cast<int>(maxRow));
  if (limited == nullptr) return FSDB_NOMEM;
  stmt->sql = limited;
  return 0;
}

FSDB_UINT16 FSDB_Cancel(FSDB_Statement*) { return 0; }
FSDB_UINT16 FSDB_SetTimeOut(FSDB_Statement*, FSDB_UINT32) { return 0; }

FSDB_UINT16 FSDB_vvmprintf(FSDB_CHAR** sql, const FSDB_CHAR* sqlFormat, va_list ap) {
  if (sql == nullptr) return FSDB_INVALID_VALUE;
  Locked lock;
  *sql = fsdb_vmprintf(sqlFormat, ap);
  return 0;
}

FSDB_UINT16 FSDB_vmprintf(FSDB_CHAR** sql, const FSDB_CHAR* sqlFormat, ...) {
  va_list ap;
  va_start(ap, sqlFormat);
  const uint16_t rc = FSDB_vvmprintf(sql, sqlFormat, ap);
  va_end(ap);
  return rc;
}

FSDB_UINT16 FSDB_FreeMemoryPtr(FSDB_MemoryPtr* ptr) {
  Locked lock;
  fsdbFreeMemoryPtr(ptr);
  return 0;
}

FSDB_UINT16 FSDB_First(FSDB_ResultSet* rslt) {
  if (rslt == nullptr || rslt->statmentType != FSDB_StatementTypes_Statement) return FSDB_NULLRESULT;
  rslt->cRowIdx = 1;
  rslt->cRowPosition = static_cast<uint32_t>(rslt->nbColumns);
  return 0;
}

FSDB_UINT16 FSDB_Last(FSDB_ResultSet* rslt) {
  if (rslt == nullptr || rslt->statmentType != FSDB_StatementTypes_Statement) return FSDB_NULLRESULT;
  rslt->cRowIdx = static_cast<uint32_t>(rslt->nbRows);
  rslt->cRowPosition = static_cast<uint32_t>(rslt->nbRows * rslt->nbColumns);
  return 0;
}

FSDB_UINT16 FSDB_Previous(FSDB_ResultSet* rslt) {
  if (rslt == nullptr || rslt->statmentType != FSDB_StatementTypes_Statement) return FSDB_NULLRESULT;
  if (rslt->cRowIdx <= 1) return FSDB_OUT_OF_RESULT_ROW;
  --rslt->cRowIdx;
  rslt->cRowPosition -= static_cast<uint32_t>(rslt->nbColumns);
  return 0;
}

FSDB_UINT16 FSDB_GotoRow(FSDB_ResultSet* rslt, FSDB_UINT32 row) {
  if (rslt == nullptr) return FSDB_NULLRESULT;
  if (row > static_cast<uint32_t>(rslt->nbRows)) return FSDB_OUT_OF_RESULT_ROW;
  rslt->cRowIdx = row;
  rslt->cRowPosition = row * static_cast<uint32_t>(rslt->nbColumns);
  return 0;
}

FSDB_UINT16 FSDB_GetUInt8(FSDB_ResultSet* r, FSDB_UINT16 f, FSDB_UINT8* v) { return GetRanged(r, f, v, 0, 255); }
FSDB_UINT16 FSDB_GetInt8(FSDB_ResultSet* r, FSDB_UINT16 f, FSDB_INT8* v) { return GetRanged(r, f, v, -128, 127); }
FSDB_UINT16 FSDB_GetUInt16(FSDB_ResultSet* r, FSDB_UINT16 f, FSDB_UINT16* v) { return GetRanged(r, f, v, 0, 65535); }
FSDB_UINT16 FSDB_GetInt16(FSDB_ResultSet* r, FSDB_UINT16 f, FSDB_INT16* v) {
  return GetRanged(r, f, v, -32768, 32767);
}
FSDB_UINT16 FSDB_GetUInt32(FSDB_ResultSet* r, FSDB_UINT16 f, FSDB_UINT32* v) {
  return GetRanged(r, f, v, -(1LL << 41), 1LL << 41);
}
FSDB_UINT16 FSDB_GetInt32(FSDB_ResultSet* r, FSDB_UINT16 f, FSDB_INT32* v) {
  return GetRanged(r, f, v, -(1LL << 41), 1LL << 41);
}

FSDB_UINT16 FSDB_GetStr(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_CHAR** value) {
  const char* cell;
  uint16_t rc = Cell(rslt, fieldIndex, &cell);
  if (rc == FSDB_OUT_OF_RESULT_FIELD) rc = FSDB_NULLSTR;
  if (value != nullptr) *value = const_cast<char*>(cell);
  return rc;
}

FSDB_UINT16 FSDB_GetStrW(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_WCHAR* value) {
  const char* cell;
  const uint16_t rc = Cell(rslt, fieldIndex, &cell);
  if (rc != 0) return rc;
  if (value == nullptr) return FSDB_NULLSTR;
  fsdbUTF8toUCS2(value, cell);
  return 0;
}

FSDB_UINT16 FSDB_GetDate(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_Date* value) {
  fsdbDateTime d{};
  const uint16_t rc = GetParsed(rslt, fieldIndex, value, &d);
  if (rc == 0) ToDate(d, value);
  return rc;
}

FSDB_UINT16 FSDB_GetTime(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_Time* value) {
  fsdbDateTime d{};
  const uint16_t rc = GetParsed(rslt, fieldIndex, value, &d);
  if (rc == 0) ToTime(d, value);
  return rc;
}

FSDB_UINT16 FSDB_GetDateTime(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_DateTime* value) {
  fsdbDateTime d{};
  const uint16_t rc = GetParsed(rslt, fieldIndex, value, &d);
  if (rc == 0) {
    ToDate(d, &value->Date);
    ToTime(d, &value->Time);
  }
  return rc;
}

FSDB_UINT16 FSDB_GetFieldName(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_CHAR** value) {
  if (rslt == nullptr || rslt->magic != FSDB_RESULTSET_MAGIC) return FSDB_NULLRESULT;
  if (fieldIndex >= rslt->nbColumns) return FSDB_OUT_OF_RESULT_FIELD;
  if (rslt->fieldName == nullptr) return FSDB_NULLSTR;
  if (value != nullptr) *value = rslt->fieldName[fieldIndex];
  return 0;
}

FSDB_UINT16 FSDB_GetStringByName(FSDB_ResultSet* rslt, const FSDB_CHAR* fieldName, FSDB_CHAR** value) {
  if (rslt == nullptr || rslt->magic != FSDB_RESULTSET_MAGIC) return FSDB_NULLRESULT;
  for (int i = 0; rslt->fieldName != nullptr && fieldName != nullptr && i < rslt->nbColumns; ++i) {
    if (std::strcmp(rslt->fieldName[i], fieldName) == 0) return FSDB_GetStr(rslt, static_cast<FSDB_UINT16>(i), value);
  }
  return FSDB_NOTFOUND;
}

FSDB_UINT16 FSDB_GetIntByName(FSDB_ResultSet* rslt, const FSDB_CHAR* fieldName, FSDB_INT32* value) {
  char* cell = nullptr;
  const uint16_t rc = FSDB_GetStringByName(rslt, fieldName, &cell);
  if (rc == FSDB_NULLSTR) {
    if (value != nullptr) *value = 0;
    return 0;
  }
  if (rc != 0) return rc;
  if (value != nullptr) *value = static_cast<FSDB_INT32>(Decimal(cell));
  return 0;
}

FSDB_UINT32 FSDB_StrToUInt(const FSDB_CHAR* str) { return static_cast<FSDB_UINT32>(Decimal(str)); }
FSDB_INT32 FSDB_StrToInt(const FSDB_CHAR* str) { return static_cast<FSDB_INT32>(Decimal(str)); }
long FSDB_StrToLong(const FSDB_CHAR* str) { return static_cast<long>(Decimal(str)); }
float FSDB_StrToFloat(const FSDB_CHAR* str) { return str == nullptr ? 0.0f : std::strtof(str, nullptr); }

// The number texts come from the engine's memory, which the heap's lock guards in any task.
FSDB_CHAR* FSDB_IntToStr(FSDB_INT32 value) {
  if (value < 0) return nullptr;  // a negative value binds as NULL
  return sqlite3_mprintf("%d", static_cast<int>(value));
}
FSDB_CHAR* FSDB_LongToStr(long value) { return sqlite3_mprintf("%ld", value); }
FSDB_CHAR* FSDB_FloatToStr(float value) { return sqlite3_mprintf("%f", static_cast<double>(value)); }

FSDB_UINT16 FSDB_DateToDbStr(const FSDB_Date* date, FSDB_CHAR* out) {
  if (date == nullptr || out == nullptr) return FSDB_INVALID_VALUE;
  sqlite3_snprintf(11, out, "%04d-%02d-%02d", date->Year, date->Month, date->Day);
  return 0;
}
FSDB_UINT16 FSDB_TimeToDbStr(const FSDB_Time* time, FSDB_CHAR* out) {
  if (time == nullptr || out == nullptr) return FSDB_INVALID_VALUE;
  sqlite3_snprintf(9, out, "%02d:%02d:%02d", time->Hours, time->Minutes, time->Seconds);
  return 0;
}
FSDB_UINT16 FSDB_DateTimeToDbStr(const FSDB_DateTime* dt, FSDB_CHAR* out) {
  if (dt == nullptr || out == nullptr) return FSDB_INVALID_VALUE;
  sqlite3_snprintf(20, out, "%04d-%02d-%02d %02d:%02d:%02d", dt->Date.Year, dt->Date.Month, dt->Date.Day,
                   dt->Time.Hours, dt->Time.Minutes, dt->Time.Seconds);
  return 0;
}

FSDB_UINT16 FSDB_DateTimeCompute(FSDB_DateTime* datetime, FSDB_DateCompute type, FSDB_INT32 value) {
  if (datetime == nullptr) return FSDB_INVALID_VALUE;
  fsdbDateTime d{};
  d.Y = datetime->Date.Year;
  d.M = datetime->Date.Month;
  d.D = datetime->Date.Day;
  d.h = datetime->Time.Hours;
  d.m = datetime->Time.Minutes;
  d.s = datetime->Time.Seconds;
  d.validYMD = d.validHMS = true;
  fsdbComputeJD(&d);
  fsdbDateTimeCompute(&d, static_cast<DATEVALUE_TYPE>(type), value);
  const FSDB_UINT8 weekday = datetime->Date.DayOfWeek;
  ToDate(d, &datetime->Date);
  ToTime(d, &datetime->Time);
  datetime->Date.DayOfWeek = weekday;
  return 0;
}

FSDB_UINT16 FSDB_TrimBoth(FSDB_CHAR* str) {
  if (str == nullptr) return FSDB_NULLSTR;
  size_t start = 0;
  while (str[start] == ' ') ++start;
  size_t end = std::strlen(str);
  while (end > start && str[end - 1] == ' ') --end;
  std::memmove(str, str + start, end - start);
  str[end - start] = 0;
  return 0;
}

FSDB_UINT16 FSDB_BindInt(FSDB_Statement* stmt, FSDB_UINT16 index, FSDB_INT32 value) {
  char* text = FSDB_IntToStr(value);
  const uint16_t rc = Bind(stmt, index, text);
  sqlite3_free(text);
  return rc;
}
FSDB_UINT16 FSDB_BindLong(FSDB_Statement* stmt, FSDB_UINT16 index, long value) {
  char* text = FSDB_LongToStr(value);
  const uint16_t rc = Bind(stmt, index, text);
  sqlite3_free(text);
  return rc;
}
FSDB_UINT16 FSDB_BindFloat(FSDB_Statement* stmt, FSDB_UINT16 index, float value) {
  char* text = FSDB_FloatToStr(value);
  const uint16_t rc = Bind(stmt, index, text);
  sqlite3_free(text);
  return rc;
}
FSDB_UINT16 FSDB_BindString(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_CHAR* value) {
  if (value == nullptr) return FSDB_NULLSTR;
  return Bind(stmt, index, value);
}
FSDB_UINT16 FSDB_BindDate(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_Date* value) {
  char text[24];
  if (FSDB_DateToDbStr(value, text) != 0) return FSDB_INVALID_VALUE;
  return Bind(stmt, index, text);
}
FSDB_UINT16 FSDB_BindTime(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_Time* value) {
  char text[24];
  if (FSDB_TimeToDbStr(value, text) != 0) return FSDB_INVALID_VALUE;
  return Bind(stmt, index, text);
}
FSDB_UINT16 FSDB_BindDateTime(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_DateTime* value) {
  char text[24];
  if (FSDB_DateTimeToDbStr(value, text) != 0) return FSDB_INVALID_VALUE;
  return Bind(stmt, index, text);
}
FSDB_UINT16 FSDB_BindNull(FSDB_Statement* stmt, FSDB_UINT16 index) { return Bind(stmt, index, nullptr); }

FSDB_INT32 FSDB_GetLastInsertRowId(FSDB_Fsdb db, FSDB_UINT16* rc) {
  if (!GoodConnection(db)) {
    if (rc != nullptr) *rc = FSDB_ERROR;
    return -1;
  }
  Locked lock;
  const TaskOutcome* o = OutcomeOf(TCC_Current_Task_Pointer(), false);
  const int32_t v = o == nullptr ? 0 : o->lastRowid;
  if (rc != nullptr) *rc = v < 0 ? FSDB_INVALID_VALUE : 0;
  return v < 0 ? -1 : v;
}

FSDB_INT32 FSDB_GetNbUpdateRows(FSDB_Fsdb db, FSDB_UINT16* rc) {
  if (!GoodConnection(db)) {
    if (rc != nullptr) *rc = FSDB_ERROR;
    return -1;
  }
  Locked lock;
  const TaskOutcome* o = OutcomeOf(TCC_Current_Task_Pointer(), false);
  const int32_t v = o == nullptr ? 0 : o->changes;
  if (rc != nullptr) *rc = v < 0 ? FSDB_INVALID_VALUE : 0;
  return v;
}

FSDB_UINT16 FSDB_SetCacheSize(FSDB_Fsdb db, FSDB_INT32 size) {
  if (size == 0) return FSDB_INVALID_VALUE;
  return SetPragma(db, "cache_size", size, 0);
}
FSDB_UINT16 FSDB_GetCacheSize(FSDB_Fsdb db, FSDB_INT32* size) { return GetPragma(db, "cache_size", size, 0); }

FSDB_UINT16 FSDB_SetSyncLevel(FSDB_Fsdb db, FSDB_INT32 level) {
  if (level < 1 || level > 3) return FSDB_INVALID_VALUE;
  const uint16_t rc = SetPragma(db, "synchronous", level, 1);
  if (rc == 0) fsdbSyncLevel = level;
  return rc;
}
FSDB_UINT16 FSDB_GetSyncLevel(FSDB_Fsdb db, FSDB_INT32* level) { return GetPragma(db, "synchronous", level, 1); }

// 1 default (memory here), 2 file, 3 memory, as the engine numbers them plus one.
FSDB_UINT16 FSDB_SetTempStore(FSDB_Fsdb db, FSDB_INT32 mode) {
  if (mode < 1 || mode > 3) return FSDB_INVALID_VALUE;
  return SetPragma(db, "temp_store", mode, 1);
}
FSDB_UINT16 FSDB_GetTempStore(FSDB_Fsdb db, FSDB_INT32* mode) { return GetPragma(db, "temp_store", mode, 1); }

FSDB_UINT16 FSDB_Vacuum(FSDB_Fsdb db) { return RunSetting(db, "VACUUM;", nullptr); }

FSDB_UINT16 FSDB_SetEncodType(FSDB_Fsdb, FSDB_INT32) { return 0; }
FSDB_UINT16 FSDB_GetEncodType(FSDB_Fsdb, const FSDB_CHAR** name) {
  if (name == nullptr) return FSDB_NULLSTR;
  *name = "UTF-8";
  return 0;
}
FSDB_UINT16 FSDB_Version(const FSDB_CHAR** version) {
  if (version != nullptr) *version = FSDB_VERSION;
  return 0;
}

// The database task is idle while the caller holds "FSDBLock"; callers connect again afterwards.
FSDB_UINT16 FSDB_Recovery(const FSDB_CHAR*) {
  Locked lock;
  fsdb_recovery();
  fsdbDb = fsdbDb_task;
  return 0;
}

FSDB_UINT16 FSDB_GetErrorLog(FSDB_CHAR* ppErrorMsg) {
  if (ppErrorMsg == nullptr) return FSDB_NULLSTR;
  Locked lock;
  return static_cast<uint16_t>(fsdbOsGetErrorLog(ppErrorMsg));
}

FSDB_UINT16 FSDB_SetErrorLog(const FSDB_CHAR* format, ...) {
  va_list ap;
  va_start(ap, format);
  Locked lock;
  char* text = fsdb_vmprintf(format, ap);
  va_end(ap);
  if (text == nullptr) return FSDB_NOMEM;
  const int rc = fsdbOsSetErrorLog(text);
  sqlite3_free(text);
  return static_cast<uint16_t>(rc);
}

FSDB_UINT16 CheckValidStatment(const FSDB_Statement* stmt) {
  return stmt != nullptr && stmt->magic == FSDB_STATEMENT_MAGIC ? 0 : FSDB_INVALID_VALUE;
}
FSDB_UINT16 CheckValidResultSet(const FSDB_ResultSet* rslt) {
  return rslt != nullptr && rslt->magic == FSDB_RESULTSET_MAGIC ? 0 : FSDB_INVALID_VALUE;
}
