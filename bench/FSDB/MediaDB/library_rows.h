// What the library benchmarks share: filling the table classes' text fields, and the host's
// SQLite file with the phone's schema that runs the same statements as the anchor.

#pragma once

#include <sqlite3.h>

#include <chrono>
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

// Song i of a library of `count`: 50 artists, 200 albums, 12 genres, the titles and file names
// spread over the whole library, each in its album's folder below `drive`.
inline Music_t Song(int i, int count, const std::string& drive) {
  Music_t m{};
  Put(m.Title, "Song " + std::to_string((i * 7919) % count));
  Put(m.Artist, "Artist " + std::to_string(i % 50));
  Put(m.Album, "Album " + std::to_string(i % 200));
  Put(m.Genre, "Genre " + std::to_string(i % 12));
  Put(m.FileName, "Track " + std::to_string((i * 4271) % count) + ".mp3");
  Put(m.Location, drive + "Music/Album " + std::to_string(i % 200) + "/");
  Put(m.Format, "MP3");
  m.FileSize = 3000000 + i;
  m.Duration = 180 + i % 120;
  m.CreatedDate = m.ModifiedDate = 1200000000 + i;
  return m;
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

// Host milliseconds the host's SQLite takes to read a SELECT's rows whole.
inline double HostSelect(sqlite3* db, const std::string& sql) {
  const auto t0 = std::chrono::steady_clock::now();
  char** table = nullptr;
  int rows = 0, cols = 0;
  sqlite3_get_table(db, sql.c_str(), &table, &rows, &cols, nullptr);
  sqlite3_free_table(table);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1000;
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
