// What the database adds around the SQL engine: result tables built whole or one row at a
// time, the wide-text conversions behind "%w"/"%W", dates of our own, run-time measurement and
// the collating compare.

#pragma once

#include <cstdarg>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// Result tables: an array of NUL-terminated UTF-8 texts (null for SQL NULL) behind one hidden
// word that holds the number of entries; everything from the engine's memory.
// Runs every statement of `sql`; a whole table with the column names first.
int fsdb_get_table(sqlite3* db, const char* sql, char*** table, int* nRow, int* nColumn, char** errMsg);
// Steps once; on a row, a table of that row's cells only (nRow is then 2).
int fsdb_get_table_step(sqlite3_stmt* vm, char*** table, int* nRow, int* nColumn, char** errMsg);
// Steps to the end; a whole table with the column names stored with the first row.
int fsdb_get_table_stepall(sqlite3_stmt* vm, char*** table, int* nRow, int* nColumn, char** errMsg);
void fsdb_free_table(char** table);
// A copy of the connection's error text (or the code's text) in the engine's memory.
char* fsdb_error_copy(sqlite3* db, int rc);

// Wide texts (UCS-2, each unit on its own) and UTF-8.
uint32_t fsdb_Ucs2utf8_strlen(const char16_t* text);
char* FSDB_UCS2toUTF8(char* out, const char16_t* text);
void fsdbUTF8toUCS2(char16_t* out, const char* text);
// The engine's formatter with "%w"/"%W" in front of it; a text from the engine's memory.
char* fsdb_vmprintf(const char* format, va_list ap);
char* fsdb_mprintf(const char* format, ...);

// Dates: the engine's date-and-time record, parsed and shifted by our own code.
struct fsdbDateTime {
  double rJD;  // Julian day number
  int Y, M, D;
  int h, m;
  int tz;
  double s;
  int weekday;  // 0 Sunday
  bool validYMD, validHMS, validJD;
};
enum DATEVALUE_TYPE {
  DATEVALUE_NONE = 0,
  DATEVALUE_SECOND,
  DATEVALUE_MINUTE,
  DATEVALUE_HOUR,
  DATEVALUE_DAY,
  DATEVALUE_WEEK,
  DATEVALUE_MONTH,
  DATEVALUE_YEAR,
};
int fsdbStrToDate(const char* text, fsdbDateTime* p);
int fsdbStrToTime(const char* text, fsdbDateTime* p);
int fsdbStrToDateTime(const char* text, fsdbDateTime* p);
void fsdbDateTimeCompute(fsdbDateTime* p, DATEVALUE_TYPE type, double amount);
// Julian day from the calendar and clock fields, and back.
void fsdbComputeJD(fsdbDateTime* p);
void fsdbComputeYMDHMS(fsdbDateTime* p);

// Run-time measurement for the serial shell.
int fsdbInitRunTimeHash();
uint32_t fsdbStartRunTime(uint32_t* id);
int fsdbPickupRunTime(uint32_t id, uint32_t* seconds, uint32_t* milliseconds);

// The library's sort order: letters without case before digits before marks.
int fsdb_cmp(const char* a, const char* b);
// Registers fsdb_cmp as the collation "fsdb_cmp" on a connection.
int fsdbRegisterCollation(sqlite3* db);
