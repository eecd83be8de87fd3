// How every table class talks to the database: one DbCall is one conversation (connect, format,
// run, read, close, disconnect) or a series of statements on one connection inside a
// transaction. Failures are logged under the class's bit of gDebugMask as the statement and a
// line naming the operation with its code; the code is what the operation returns.

#pragma once

#include <cstddef>
#include <string>

#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "FSDB/port/fsdb.h"
#include "base/base/types.h"

// Debug-mask bits of the table classes.
enum : UINT32 {
  KDB_FOLDER = 0x1,
  KDB_LISTBY = 0x20,
  KDB_CAMERA = 0x8,
  KDB_VIDEO = 0x20,  // the video player's and the album's tables share one bit
  KDB_ALBUM = 0x20,
  KDB_MUSIC = 0x1000,
  KDB_SETTING = 0x200000,
};

class DbCall {
 public:
  // On `db` when given (the caller's connection and transaction), else connects for itself.
  DbCall(UINT32 mask, const char* name, FSDB_Fsdb db = nullptr);
  ~DbCall();
  DbCall(const DbCall&) = delete;
  DbCall& operator=(const DbCall&) = delete;

  // A statement that changes data / a query that collects every row. Each run closes what the
  // previous one left open. "%W" takes a wide text, "%q" an 8-bit one, both with quotes doubled.
  UINT16 Update(const char* fmt, ...);
  UINT16 Query(const char* fmt, ...);
  // The next row of the last query.
  bool Next();
  FSDB_ResultSet* rs() const { return rs_; }
  // The last query's result set for the caller, who walks and closes it.
  FSDB_ResultSet* Take();
  // One query on a connection of its own, every row handed to the caller in *result.
  static UINT16 List(UINT32 mask, const char* name, FSDB_ResultSet** result, const char* fmt, ...);
  // The name on the failure lines of the next statements.
  void Name(const char* name) { name_ = name; }

  UINT16 Begin();
  UINT16 Commit();
  UINT16 Rollback();
  // Ends the transaction: commit when rc is 0, else roll back; gives rc (or the commit's code).
  UINT16 End(UINT16 rc);
  // Rows changed by the last update.
  INT32 Changed();
  FSDB_Fsdb db() const { return db_; }

  // Typed reads of the current row; each writes only when the cell holds a value.
  void U8(int col, UINT8* v) const;
  void I8(int col, INT8* v) const;
  void U16(int col, UINT16* v) const;
  void U32(int col, UINT32* v) const;
  void I32(int col, INT32* v) const;
  // A wide text cut to `cap` units with the terminator; NULL leaves the buffer as it was.
  void Str(int col, UNICHAR* out, size_t cap) const;
  bool Str(int col, std::u16string* out) const;
  bool Utf8(int col, std::string* out) const;

 private:
  UINT16 Run(bool query, const char* fmt, va_list ap);
  void Close();

  UINT32 mask_;
  const char* name_;
  FSDB_Fsdb db_ = nullptr;
  bool own_ = false;
  FSDB_Statement* stmt_ = nullptr;
  FSDB_ResultSet* rs_ = nullptr;
  char* sql_ = nullptr;
};

// A formatted SQL text as a string (the engine's memory freed).
std::string Format(const char* fmt, ...);

// The current row's FileName, Location, Title, Format, FileSize, Duration (as its decimal text),
// BTVisible, CreatedDate and Locked, in columns 0 to 8, into a detail record.
void ReadTagDetail(const DbCall& c, TagDetail* d);

// Wide texts and UTF-8.
std::string WideToUtf8(const UNICHAR* text);
std::u16string Utf8ToWide(const char* text);
// Copies at most cap - 1 units and terminates; a null text gives the empty one.
void CopyBounded(UNICHAR* out, size_t cap, const UNICHAR* text);
size_t WideLen(const UNICHAR* text);

// SQL that holds for a row whose `column` is the folder or lies below it: the folder with a
// closing "/" compared with the start of the column, whole characters, letters without regard
// to case as the FAT file system names them; no wildcard of the folder's text has a meaning.
std::string FolderMatch(const char* column, const UNICHAR* folder);
// The folder with one closing "/", as UTF-8.
std::string FolderUtf8(const UNICHAR* folder);

// One-row settings tables: an UPDATE without WHERE and a one-byte SELECT.
UINT16 SetByte(UINT32 mask, const char* name, const char* fmt, int value);
UINT16 GetByte(UINT32 mask, const char* name, const char* sql, UINT8* value);
UINT16 GetWord(UINT32 mask, const char* name, const char* sql, UINT16* value);
UINT16 SetText(UINT32 mask, const char* name, const char* fmt, const UNICHAR* text);
UINT16 GetText(UINT32 mask, const char* name, const char* sql, UNICHAR* out, size_t cap);

// `work` on the row `fileID`, on a connection of this call's own inside one transaction:
// committed when it answers 0, else rolled back.
UINT16 InTransaction(UINT32 mask, const char* name, UINT16 (*work)(FSDB_Fsdb db, UINT32 fileID), UINT32 fileID);

// A number column of one row of a table of files, by FileID; the read writes only when the row
// exists.
UINT16 SetFileColumn(UINT32 mask, const char* name, const char* table, const char* column, UINT32 fileID, int value);
UINT16 GetFileColumn(UINT32 mask, const char* name, const char* table, const char* column, UINT32 fileID, char* value);
