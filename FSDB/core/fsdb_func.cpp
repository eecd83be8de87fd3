// The result codes' texts, the library's collating compare and the serial shell's run-time
// measurement.

#include <sqlite3.h>

#include <cstring>
#include <map>

#include "FSDB/core/fsdb_core.h"
#include "FSDB/port/fsdb.h"
#include "FSDB/port/fsdb_os.h"

const char* fsdb_error_string(int rc) {
  // The engine's codes keep the texts the phone has always shown beside them.
  static const char* const kEngine[] = {
      "not an error",
      "SQL logic error or missing database",
      "internal FSDB implementation flaw",
      "access permission denied",
      "callback requested query abort",
      "database is locked",
      "database table is locked",
      "out of memory",
      "attempt to write a readonly database",
      "interrupted",
      "disk I/O error",
      "database disk image is malformed",
      "table or record not found",
      "database is full",
      "unable to open database file",
      "database locking protocol failure",
      "table contains no data",
      "database schema has changed",
      "too much data for one table row",
      "constraint failed",
      "datatype mismatch",
      "library routine called out of sequence",
      "kernel lacks large file support",
      "authorization denied",
      "auxiliary database format error",
      "bind index out of range",
  };
  if (rc >= 0 && rc < static_cast<int>(sizeof kEngine / sizeof kEngine[0])) return kEngine[rc];
  switch (rc) {
    case FSDB_ALREADYOPEN: return "database is already open";
    case FSDB_CANTCLOSE: return "Unable to close the database file";
    case FSDB_INVALID_VALUE: return "Invalid Value";
    case FSDB_VDBE_NULL: return "VDBE is NULL";
    case FSDB_NULLSTR: return "NULL String";
    case FSDB_STMT_ERROR: return "Statement Error";
    case FSDB_OUT_OF_RESULT_FIELD: return "Result set field is out of range";
    case FSDB_OUT_OF_RESULT_ROW: return "Result set row is out of range";
    case FSDB_NULLRESULT: return "Result set is NULL";
    case FSDB_CANTFREE: return "A FSDBFree() faild";
    case FSDB_TOO_MANY_ROWS: return "too many rows";
    default: return "unknown error";
  }
}

namespace {

// Sort keys of the bytes below 0x80: letters of either case together, then digits, then marks.
unsigned char Key(unsigned char c) {
  if (c >= 0x80) return c;
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(33 + c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(33 + c - 'A');
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(85 + c - '0');
  if (c >= 0x21 && c <= 0x2F) return static_cast<unsigned char>(95 + c - 0x21);
  if (c >= 0x3A && c <= 0x40) return static_cast<unsigned char>(110 + c - 0x3A);
  if (c >= 0x5B && c <= 0x60) return static_cast<unsigned char>(117 + c - 0x5B);
  if (c == 0x7B || c == 0x7C) return 114;
  if (c == 0x7D || c == 0x7E) return 115;
  if (c == 28) return 103;
  if (c >= 29 && c <= 31) return 122;
  return c;
}

int CompareKeys(const unsigned char* a, int na, const unsigned char* b, int nb) {
  if (na == 0) return nb == 0 ? 0 : 1;  // empty texts sort last
  if (nb == 0) return -1;
  const int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    const int d = Key(a[i]) - Key(b[i]);
    if (d != 0) return d < 0 ? -1 : 1;
  }
  if (na != nb) return na < nb ? -1 : 1;
  const int raw = std::memcmp(a, b, static_cast<size_t>(n));
  return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

int Collate(void*, int na, const void* a, int nb, const void* b) {
  return CompareKeys(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
}

struct RunTime {
  uint32_t seconds;
  uint32_t milliseconds;
};
std::map<uint32_t, RunTime>* rtHash = nullptr;

}  // namespace

int fsdb_cmp(const char* a, const char* b) {
  const int na = a == nullptr ? 0 : static_cast<int>(std::strlen(a));
  const int nb = b == nullptr ? 0 : static_cast<int>(std::strlen(b));
  return CompareKeys(reinterpret_cast<const unsigned char*>(a), na, reinterpret_cast<const unsigned char*>(b), nb);
}

int fsdbRegisterCollation(sqlite3* db) {
  return sqlite3_create_collation(db, "fsdb_cmp", SQLITE_UTF8, nullptr, Collate);
}

int fsdbInitRunTimeHash() {
  if (rtHash == nullptr) rtHash = new std::map<uint32_t, RunTime>;
  rtHash->clear();
  return 0;
}

uint32_t fsdbStartRunTime(uint32_t* id) {
  if (rtHash == nullptr) fsdbInitRunTimeHash();
  uint32_t key = 0;
  do {
    sqlite3_randomness(sizeof key, &key);
  } while (rtHash->count(key) != 0);
  RunTime t{};
  fsdbOsGetTimerSecond(&t.seconds, &t.milliseconds);
  (*rtHash)[key] = t;
  if (id != nullptr) *id = key;
  return key;
}

int fsdbPickupRunTime(uint32_t id, uint32_t* seconds, uint32_t* milliseconds) {
  if (rtHash == nullptr) return 1;
  const auto it = rtHash->find(id);
  if (it == rtHash->end()) return 1;
  RunTime now{};
  fsdbOsGetTimerSecond(&now.seconds, &now.milliseconds);
  const uint32_t ms = (now.seconds * 1000 + now.milliseconds) - (it->second.seconds * 1000 + it->second.milliseconds);
  *seconds = ms / 1000;
  *milliseconds = ms % 1000;
  rtHash->erase(it);
  return 0;
}
