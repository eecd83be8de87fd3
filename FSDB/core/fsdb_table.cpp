// Result tables. They are allocated once (200 entries whole, 20 for one row), grown
// geometrically and trimmed to their exact size, so a large library query keeps no slack in
// the database heap. Cell texts are copies: the engine's own go away at the next step.

#include <sqlite3.h>

#include <cstring>

#include "FSDB/core/fsdb_core.h"
#include "FSDB/port/fsdb.h"

namespace {

struct TableBuilder {
  char** azResult = nullptr;  // entry 0 is the hidden count word
  uint32_t nAlloc = 0;
  uint32_t nData = 1;  // entries in use, the hidden word included
  int nRow = 0;
  int nColumn = 0;
  int rc = SQLITE_OK;

  bool Reserve(uint32_t need) {
    if (nData + need < nAlloc) return true;
    const uint32_t grown = nAlloc * 2 + need + 1;
    auto* bigger = static_cast<char**>(sqlite3_realloc(azResult, static_cast<int>(grown * sizeof(char*))));
    if (bigger == nullptr) return false;
    azResult = bigger;
    nAlloc = grown;
    return true;
  }
  bool Put(const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
      const size_t n = std::strlen(text) + 1;
      copy = static_cast<char*>(sqlite3_malloc(static_cast<int>(n)));
      if (copy == nullptr) return false;
      std::memcpy(copy, text, n);
    }
    azResult[nData++] = copy;
    return true;
  }
  // One row of the program's output; the names come with the first row when asked for.
  bool AddRow(sqlite3_stmt* vm, bool withNames) {
    const int n = sqlite3_column_count(vm);
    const bool names = withNames && nRow == 0;
    if (nColumn == 0) nColumn = n;
    if (!Reserve(static_cast<uint32_t>(names ? 2 * n : n))) return false;
    if (names) {
      for (int i = 0; i < n; ++i) {
        if (!Put(sqlite3_column_name(vm, i))) return false;
      }
    }
    for (int i = 0; i < n; ++i) {
      if (!Put(reinterpret_cast<const char*>(sqlite3_column_text(vm, i)))) return false;
    }
    ++nRow;
    return true;
  }
  // The hidden word, the array cut to its size; the table as callers see it.
  char** Finish() {
    azResult[0] = reinterpret_cast<char*>(static_cast<uintptr_t>(nData));
    if (nAlloc > nData) {
      auto* exact = static_cast<char**>(sqlite3_realloc(azResult, static_cast<int>(nData * sizeof(char*))));
      if (exact != nullptr) azResult = exact;
    }
    char** table = azResult + 1;
    azResult = nullptr;
    return table;
  }
  void Discard() {
    if (azResult == nullptr) return;
    azResult[0] = reinterpret_cast<char*>(static_cast<uintptr_t>(nData));
    fsdb_free_table(azResult + 1);
    azResult = nullptr;
  }
  bool Start(uint32_t entries) {
    azResult = static_cast<char**>(sqlite3_malloc(static_cast<int>(entries * sizeof(char*))));
    nAlloc = entries;
    return azResult != nullptr;
  }
};

void SetError(char** errMsg, char* text) {
  if (errMsg == nullptr) {
    sqlite3_free(text);
    return;
  }
  sqlite3_free(*errMsg);
  *errMsg = text;
}

}  // namespace

char* fsdb_error_copy(sqlite3* db, int rc) {
  const char* text = db != nullptr && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : fsdb_error_string(rc);
  return sqlite3_mprintf("%s", text);
}

void fsdb_free_table(char** table) {
  if (table == nullptr) return;
  char** base = table - 1;
  const auto n = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base[0]));
  for (uint32_t i = 1; i < n; ++i) sqlite3_free(base[i]);
  sqlite3_free(base);
}

int fsdb_get_table(sqlite3* db, const char* sql, char*** table, int* nRow, int* nColumn, char** errMsg) {
  if (table == nullptr) return SQLITE_ERROR;
  *table = nullptr;
  *nRow = *nColumn = 0;
  TableBuilder b;
  if (!b.Start(200)) return SQLITE_NOMEM;
  int rc = SQLITE_OK;
  const char* rest = sql;
  while (rc == SQLITE_OK && rest != nullptr && *rest != 0) {
    sqlite3_stmt* vm = nullptr;
    rc = sqlite3_prepare_v2(db, rest, -1, &vm, &rest);
    if (rc != SQLITE_OK || vm == nullptr) break;  // an error, or only blanks and comments left
    while ((rc = sqlite3_step(vm)) == SQLITE_ROW) {
      if (!b.AddRow(vm, true)) {
        rc = SQLITE_NOMEM;
        break;
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    const int fin = sqlite3_finalize(vm);
    if (rc == SQLITE_OK) rc = fin;
  }
  rc &= 0xFF;
  if (rc != SQLITE_OK) {
    SetError(errMsg, fsdb_error_copy(db, rc));
    b.Discard();
    return rc;
  }
  *nRow = b.nRow;
  *nColumn = b.nColumn;
  *table = b.Finish();
  return SQLITE_OK;
}

int fsdb_get_table_step(sqlite3_stmt* vm, char*** table, int* nRow, int* nColumn, char** errMsg) {
  if (table == nullptr) return SQLITE_ERROR;
  *table = nullptr;
  int rc = sqlite3_step(vm);
  if (rc == SQLITE_ROW) {
    TableBuilder b;
    b.nRow = 1;  // no names: only the row's cells
    if (!b.Start(20) || !b.AddRow(vm, false)) {
      b.Discard();
      return SQLITE_NOMEM;
    }
    *nColumn = b.nColumn;
    *nRow = b.nRow;
    *table = b.Finish();
    return SQLITE_ROW;
  }
  rc &= 0xFF;
  if (rc != SQLITE_DONE) SetError(errMsg, fsdb_error_copy(sqlite3_db_handle(vm), rc));
  return rc;
}

int fsdb_get_table_stepall(sqlite3_stmt* vm, char*** table, int* nRow, int* nColumn, char** errMsg) {
  if (table == nullptr) return SQLITE_ERROR;
  *table = nullptr;
  TableBuilder b;
  if (!b.Start(200)) return SQLITE_NOMEM;
  int rc;
  while ((rc = sqlite3_step(vm)) == SQLITE_ROW) {
    if (!b.AddRow(vm, true)) {
      b.Discard();
      return SQLITE_NOMEM;
    }
  }
  rc &= 0xFF;
  if (rc != SQLITE_DONE) {
    SetError(errMsg, fsdb_error_copy(sqlite3_db_handle(vm), rc));
    b.Discard();
    return rc;
  }
  *nRow = b.nRow;
  *nColumn = b.nColumn;
  *table = b.Finish();
  return SQLITE_OK;
}
