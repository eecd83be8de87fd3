// The application tables on a fresh /c/ drive: the database started and the tables created as
// the phone's start-up does it, then the body.

#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "FSDB/MediaDB/MetaDB.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/types.h"
#include "fsdb_fixture.h"
#include "tests/support/music_engine_stop.h"

namespace tablestest {

using fsdbtest::Rows;
using fsdbtest::Sql;

class TablesTest : public fsdbtest::FsdbTest {
 protected:
  void RunTables(std::function<void()> body) {
    RunDb([&] {
      MetaDB::Prepare();
      InitMusicEngine();
      body();
    });
  }
};

// Rows as one text: cells joined by "|", rows by "\n".
inline std::string Text(const Rows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out += (i == 0 ? "" : "|") + row[i];
    out += "\n";
  }
  return out;
}

inline std::string Q(const std::string& sql) { return Text(Sql(sql)); }

// A wide text into a fixed field, cut to it with its terminator.
template <size_t N>
void Put(UNICHAR (&field)[N], const std::u16string& text) {
  size_t i = 0;
  for (; i < text.size() && i + 1 < N; ++i) field[i] = text[i];
  field[i] = 0;
}

inline void CopyName(UNICHAR* field, const std::u16string& name) {
  size_t i = 0;
  for (; i < name.size() && i < 29; ++i) field[i] = name[i];
  field[i] = 0;
}

// A list handed over by a table class: the given columns of each row, joined by "|", closed.
inline std::vector<std::string> Walk(FSDB_ResultSet* rs, std::initializer_list<int> columns) {
  std::vector<std::string> rows;
  while (rs != nullptr && FSDB_Next(rs) == FSDB_ROW) {
    std::string row;
    for (int col : columns) {
      char* cell = nullptr;
      FSDB_GetStr(rs, static_cast<FSDB_UINT16>(col), &cell);
      row += (row.empty() ? "" : "|") + std::string(cell == nullptr ? "NULL" : cell);
    }
    rows.push_back(row);
  }
  if (rs != nullptr) FSDB_CloseResultSet(&rs);
  return rows;
}

// Makes statements on `table` of the kind `event` ("DELETE", "UPDATE", "INSERT") fail from now
// on, as a full drive or a damaged page would.
inline void Break(const std::string& table, const std::string& event) {
  Sql("CREATE TRIGGER break_" + table + "_" + event + " BEFORE " + event + " ON " + table +
      " BEGIN SELECT RAISE(ABORT, 'injected'); END");
}

}  // namespace tablestest
