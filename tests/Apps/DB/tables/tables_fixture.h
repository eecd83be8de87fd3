// The application tables on a fresh /c/ drive: the database started and the tables created as
// the phone's start-up does it, then the body.

#pragma once

#include <string>

#include "base/base/types.h"

#include "Apps/DB/MetaDB.h"
#include "fsdb_fixture.h"

namespace tablestest {

using fsdbtest::Rows;
using fsdbtest::Sql;

class TablesTest : public fsdbtest::FsdbTest {
 protected:
  void RunTables(std::function<void()> body) {
    RunDb([&] {
      MetaDB::Prepare();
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

// A wide name into a fixed field of 30 characters.
inline void CopyName(UNICHAR* field, const std::u16string& name) {
  size_t i = 0;
  for (; i < name.size() && i < 29; ++i) field[i] = name[i];
  field[i] = 0;
}

}  // namespace tablestest
