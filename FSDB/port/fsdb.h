// The media library database as every other task sees it: the records, the result codes and
// the flat FSDB_ calls. All SQL runs in the database task T_FSDB over the one connection to
// "fsdb.db"; a caller holds "FSDBLock" around each request and waits for its reply. Result
// sets are walked and read in the caller's own task.

#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/nucleus/nucleus.h"

struct sqlite3;
struct sqlite3_stmt;

typedef char FSDB_CHAR;
typedef char16_t FSDB_WCHAR;
typedef uint8_t FSDB_UINT8;
typedef int8_t FSDB_INT8;
typedef uint16_t FSDB_UINT16;
typedef int16_t FSDB_INT16;
typedef uint32_t FSDB_UINT32;
typedef int32_t FSDB_INT32;
typedef void* FSDB_MemoryPtr;

// The one connection, owned by the database task; FSDB_Connect hands out a copy.
typedef sqlite3* FSDB_Fsdb;

#define FSDB_VERSION "FSDB10FF1"
#define FSDB_AT_VERSION "2.2"

// Result codes: the engine's 1 to 25, row and done, and the API's own.
enum {
  FSDB_OK = 0,
  FSDB_ERROR = 1,
  FSDB_INTERNAL = 2,
  FSDB_PERM = 3,
  FSDB_ABORT = 4,
  FSDB_BUSY = 5,
  FSDB_LOCKED = 6,
  FSDB_NOMEM = 7,
  FSDB_READONLY = 8,
  FSDB_INTERRUPT = 9,
  FSDB_IOERR = 10,
  FSDB_CORRUPT = 11,
  FSDB_NOTFOUND = 12,
  FSDB_FULL = 13,
  FSDB_CANTOPEN = 14,
  FSDB_PROTOCOL = 15,
  FSDB_EMPTY = 16,
  FSDB_SCHEMA = 17,
  FSDB_TOOBIG = 18,
  FSDB_CONSTRAINT = 19,
  FSDB_MISMATCH = 20,
  FSDB_MISUSE = 21,
  FSDB_NOLFS = 22,
  FSDB_AUTH = 23,
  FSDB_FORMAT = 24,
  FSDB_RANGE = 25,
  FSDB_ROW = 100,
  FSDB_DONE = 101,
  FSDB_ALREADYOPEN = 200,
  FSDB_CANTCLOSE = 201,
  FSDB_INVALID_VALUE = 202,
  FSDB_VDBE_NULL = 203,
  FSDB_NULLSTR = 206,
  FSDB_STMT_ERROR = 208,
  FSDB_OUT_OF_RESULT_FIELD = 209,
  FSDB_OUT_OF_RESULT_ROW = 210,
  FSDB_NULLRESULT = 211,
  FSDB_CANTFREE = 212,
  FSDB_TOO_MANY_ROWS = 213,
};

// The text of a result code ("unknown error" for numbers without one).
const char* fsdb_error_string(int rc);

typedef enum : uint8_t {
  FSDB_StatementTypes_Statement = 0,          // plain text, run whole
  FSDB_StatementTypes_PreparedStatement = 1,  // compiled, stepped
  FSDB_StatementTypes_StatementToPrepare = 2,  // compiled by a step-wise query
} FSDB_StatementTypes;

typedef enum : uint8_t { Result_Ready = 0, Result_Populating = 1, Result_Done = 2 } FSDB_ResultStat;

typedef enum { FSDB_ResultSetTypes_Oneway = 0, FSDB_ResultSetTypes_Scroll = 1 } FSDB_ResultSetTypes;

inline constexpr int32_t FSDB_STATEMENT_MAGIC = 7216;
inline constexpr int32_t FSDB_RESULTSET_MAGIC = 609;

typedef struct {
  int32_t magic;
  FSDB_Fsdb db;
  sqlite3_stmt* pVDBE;
  FSDB_CHAR* sql;  // the caller's text, not copied
  int32_t lastRowid;
  int32_t nbUpdateRows;
  FSDB_StatementTypes type;
} FSDB_Statement;

typedef struct {
  int32_t magic;
  FSDB_StatementTypes statmentType;
  FSDB_ResultStat rstState;
  int32_t nbRows;
  int32_t nbColumns;
  uint32_t cRowIdx;
  uint32_t cRowPosition;
  char** fieldName;
  char** data;
  FSDB_Statement* stmt;
  char* zErrMsg;
} FSDB_ResultSet;

typedef struct {
  FSDB_UINT8 DayOfWeek;  // 0 Sunday
  FSDB_UINT8 Day;
  FSDB_UINT8 Month;  // 1 to 12
  FSDB_UINT16 Year;
} FSDB_Date;

typedef struct {
  FSDB_UINT8 Seconds;
  FSDB_UINT8 Minutes;
  FSDB_UINT8 Hours;
} FSDB_Time;

typedef struct {
  FSDB_Time Time;
  FSDB_Date Date;
} FSDB_DateTime;

typedef enum {
  DATECOMPUTE_NONE = 0,
  DATECOMPUTE_SECOND,
  DATECOMPUTE_MINUTE,
  DATECOMPUTE_HOUR,
  DATECOMPUTE_DAY,
  DATECOMPUTE_WEEK,
  DATECOMPUTE_MONTH,
  DATECOMPUTE_YEAR,
} FSDB_DateCompute;

// Start-up and shutdown (system start-up only). FSDB_Init gives what FSDB_Startup gives.
FSDB_UINT16 FSDB_Init(UNSIGNED argc = 0);
void FSDB_Final();

// Requests to the database task.
FSDB_UINT16 FSDB_Startup(const FSDB_CHAR* dbName);
FSDB_UINT16 FSDB_Shutdown(const FSDB_CHAR* dbName);
FSDB_UINT16 FSDB_Connect(FSDB_Fsdb* db);
FSDB_UINT16 FSDB_Disconnect(FSDB_Fsdb* db);
FSDB_UINT16 FSDB_Begin(FSDB_Fsdb db);
FSDB_UINT16 FSDB_Commit(FSDB_Fsdb db);
FSDB_UINT16 FSDB_Rollback(FSDB_Fsdb db);
FSDB_UINT16 FSDB_Prepare(FSDB_Fsdb db, FSDB_Statement* stmt, FSDB_CHAR** zErrMsg);
FSDB_UINT16 FSDB_Execute(FSDB_Statement* stmt, FSDB_ResultSet** rslt);
FSDB_UINT16 FSDB_ExecuteQueryAll(FSDB_Statement* stmt, FSDB_ResultSet** rslt);
FSDB_UINT16 FSDB_ExecuteQuery(FSDB_Statement* stmt, FSDB_ResultSet** rslt);
FSDB_UINT16 FSDB_ExecuteUpdate(FSDB_Statement* stmt, FSDB_ResultSet** rslt);
FSDB_UINT16 FSDB_Next(FSDB_ResultSet* rslt);

// Statements and result sets (under "FSDBLock" in the caller's task).
FSDB_UINT16 FSDB_CreateStatement(FSDB_Fsdb db, FSDB_Statement** stmt, const FSDB_CHAR* sql);
FSDB_UINT16 FSDB_CloseStatement(FSDB_Statement** stmt);
FSDB_UINT16 FSDB_CloseResultSet(FSDB_ResultSet** rslt);
FSDB_UINT16 FSDB_SetMaxRow(FSDB_Statement* stmt, FSDB_UINT16 maxRow);
FSDB_UINT16 FSDB_Cancel(FSDB_Statement* stmt);
FSDB_UINT16 FSDB_SetTimeOut(FSDB_Statement* stmt, FSDB_UINT32 ms);

// Formatting and memory. "%w"/"%W" take a UCS-2 text and insert it as UTF-8 with single quotes
// doubled; the other conversions are the engine's.
FSDB_UINT16 FSDB_vmprintf(FSDB_CHAR** sql, const FSDB_CHAR* sqlFormat, ...);
FSDB_UINT16 FSDB_vvmprintf(FSDB_CHAR** sql, const FSDB_CHAR* sqlFormat, va_list ap);
FSDB_UINT16 FSDB_FreeMemoryPtr(FSDB_MemoryPtr* ptr);

// Row positioning and getters (caller's task, no lock).
FSDB_UINT16 FSDB_First(FSDB_ResultSet* rslt);
FSDB_UINT16 FSDB_Last(FSDB_ResultSet* rslt);
FSDB_UINT16 FSDB_Previous(FSDB_ResultSet* rslt);
FSDB_UINT16 FSDB_GotoRow(FSDB_ResultSet* rslt, FSDB_UINT32 row);
FSDB_UINT16 FSDB_GetUInt8(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_UINT8* value);
FSDB_UINT16 FSDB_GetInt8(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_INT8* value);
FSDB_UINT16 FSDB_GetUInt16(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_UINT16* value);
FSDB_UINT16 FSDB_GetInt16(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_INT16* value);
FSDB_UINT16 FSDB_GetUInt32(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_UINT32* value);
FSDB_UINT16 FSDB_GetInt32(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_INT32* value);
FSDB_UINT16 FSDB_GetStr(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_CHAR** value);
FSDB_UINT16 FSDB_GetStrW(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_WCHAR* value);
FSDB_UINT16 FSDB_GetDate(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_Date* value);
FSDB_UINT16 FSDB_GetTime(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_Time* value);
FSDB_UINT16 FSDB_GetDateTime(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_DateTime* value);
FSDB_UINT16 FSDB_GetFieldName(FSDB_ResultSet* rslt, FSDB_UINT16 fieldIndex, FSDB_CHAR** value);
FSDB_UINT16 FSDB_GetStringByName(FSDB_ResultSet* rslt, const FSDB_CHAR* fieldName, FSDB_CHAR** value);
FSDB_UINT16 FSDB_GetIntByName(FSDB_ResultSet* rslt, const FSDB_CHAR* fieldName, FSDB_INT32* value);

// Decimal and date texts.
FSDB_UINT32 FSDB_StrToUInt(const FSDB_CHAR* str);
FSDB_INT32 FSDB_StrToInt(const FSDB_CHAR* str);
long FSDB_StrToLong(const FSDB_CHAR* str);
float FSDB_StrToFloat(const FSDB_CHAR* str);
FSDB_CHAR* FSDB_IntToStr(FSDB_INT32 value);  // from the engine's memory; the caller frees it
FSDB_CHAR* FSDB_LongToStr(long value);
FSDB_CHAR* FSDB_FloatToStr(float value);
FSDB_UINT16 FSDB_DateToDbStr(const FSDB_Date* date, FSDB_CHAR* out);
FSDB_UINT16 FSDB_TimeToDbStr(const FSDB_Time* time, FSDB_CHAR* out);
FSDB_UINT16 FSDB_DateTimeToDbStr(const FSDB_DateTime* datetime, FSDB_CHAR* out);
FSDB_UINT16 FSDB_DateTimeCompute(FSDB_DateTime* datetime, FSDB_DateCompute type, FSDB_INT32 value);
FSDB_UINT16 FSDB_TrimBoth(FSDB_CHAR* str);

// Binding values to a prepared statement (a copy of the value's text).
FSDB_UINT16 FSDB_BindInt(FSDB_Statement* stmt, FSDB_UINT16 index, FSDB_INT32 value);
FSDB_UINT16 FSDB_BindLong(FSDB_Statement* stmt, FSDB_UINT16 index, long value);
FSDB_UINT16 FSDB_BindFloat(FSDB_Statement* stmt, FSDB_UINT16 index, float value);
FSDB_UINT16 FSDB_BindString(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_CHAR* value);
FSDB_UINT16 FSDB_BindDate(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_Date* value);
FSDB_UINT16 FSDB_BindTime(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_Time* value);
FSDB_UINT16 FSDB_BindDateTime(FSDB_Statement* stmt, FSDB_UINT16 index, const FSDB_DateTime* value);
FSDB_UINT16 FSDB_BindNull(FSDB_Statement* stmt, FSDB_UINT16 index);

// Connection settings (under "FSDBLock").
FSDB_INT32 FSDB_GetLastInsertRowId(FSDB_Fsdb db, FSDB_UINT16* rc);
FSDB_INT32 FSDB_GetNbUpdateRows(FSDB_Fsdb db, FSDB_UINT16* rc);
FSDB_UINT16 FSDB_SetCacheSize(FSDB_Fsdb db, FSDB_INT32 size);
FSDB_UINT16 FSDB_GetCacheSize(FSDB_Fsdb db, FSDB_INT32* size);
FSDB_UINT16 FSDB_SetSyncLevel(FSDB_Fsdb db, FSDB_INT32 level);
FSDB_UINT16 FSDB_GetSyncLevel(FSDB_Fsdb db, FSDB_INT32* level);
FSDB_UINT16 FSDB_SetTempStore(FSDB_Fsdb db, FSDB_INT32 mode);
FSDB_UINT16 FSDB_GetTempStore(FSDB_Fsdb db, FSDB_INT32* mode);
FSDB_UINT16 FSDB_Vacuum(FSDB_Fsdb db);
FSDB_UINT16 FSDB_SetEncodType(FSDB_Fsdb db, FSDB_INT32 type);
FSDB_UINT16 FSDB_GetEncodType(FSDB_Fsdb db, const FSDB_CHAR** name);
FSDB_UINT16 FSDB_Version(const FSDB_CHAR** version);

// Maintenance.
FSDB_UINT16 FSDB_Recovery(const FSDB_CHAR* dbName);
FSDB_UINT16 FSDB_GetErrorLog(FSDB_CHAR* ppErrorMsg);  // a buffer of 1000 bytes
FSDB_UINT16 FSDB_SetErrorLog(const FSDB_CHAR* format, ...);
FSDB_UINT16 CheckValidStatment(const FSDB_Statement* stmt);
FSDB_UINT16 CheckValidResultSet(const FSDB_ResultSet* rslt);

// The caller's side of the request protocol.
FSDB_UINT16 FSDB_ExecuteByMessage(void* InData, void** OutData, int16_t Prim);
