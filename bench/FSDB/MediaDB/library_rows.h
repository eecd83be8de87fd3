// What the library benchmarks share: filling the table classes' text fields, and the host's
// SQLite file with the phone's schema that runs the same statements as the anchor.

#pragma once

#include <sqlite3.h>

#include <string>

#include "FSDB/MediaDB/MetaDB.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "FSDB/core/fsdb_core.h"

namespace dbbench {

// An ASCII text into a fixed field, cut to fit with its end kept.
template <size_t N>
void Put(UNICHAR (&field)[N], const std::string& text) {
  size_t i = 0;
  for (; i < text.size() && i + 1 < N; ++i) field[i] = static_cast<UNICHAR>(text[i]);
  field[i] = 0;
}

// The host's library at `path`: the phone's tables and collation, empty; nullptr when SQLite
// could not open it.
inline sqlite3* OpenHostLibrary(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_shutdown();
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  fsdbRegisterCollation(db);
  for (int i = 0; kMetaCreate[i] != nullptr; ++i) sqlite3_exec(db, kMetaCreate[i], nullptr, nullptr, nullptr);
  return db;
}

// One song's row in the host's MusicFiles, as the phone's table class writes it.
inline void HostAddSong(sqlite3* db, const Music_t& m) {
  char* sql = fsdb_mprintf(
      "INSERT INTO MusicFiles VALUES(NULL, '%W', '%W', '%W', '%W', '%W', '%W', 0, 'MP3', %d, %d, 0, 0, 0, 0, "
      "%d, %d, 0, 0, 0, 0)",
      m.Title, m.Artist, m.Album, m.Genre, m.FileName, m.Location, m.FileSize, m.Duration, m.CreatedDate,
      m.ModifiedDate);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_free(sql);
}

}  // namespace dbbench
