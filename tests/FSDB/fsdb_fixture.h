// The media library database on a /c/ drive: a FAT16 image made by mkfs.fat with 8 KB
// clusters, mounted on "/c/" through the file system's API, the database task running on its
// queues, and the database started as the phone starts it. After the body the database is
// closed and the drive unmounted, so mtools and the sqlite3 tool can judge the image.

#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FSDB/port/fsdb.h"
#include "FSDB/port/fsdb_task.h"
#include "api_fixture.h"
#include "base/base/platform.h"
#include "base/base/task_entries.h"

namespace fsdbtest {

using qnv5test::run;

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// One statement through the API; its rows (without the names), and its code in *rc.
inline Rows Sql(const std::string& sql, FSDB_UINT16* rc = nullptr) {
  FSDB_Fsdb db = nullptr;
  EXPECT_EQ(FSDB_Connect(&db), 0);
  FSDB_Statement* stmt = nullptr;
  EXPECT_EQ(FSDB_CreateStatement(db, &stmt, sql.c_str()), 0);
  FSDB_ResultSet* rs = nullptr;
  const FSDB_UINT16 code = FSDB_ExecuteQueryAll(stmt, &rs);
  if (rc != nullptr) {
    *rc = code;
  } else {
    EXPECT_EQ(code, 0) << sql << ": " << (rs != nullptr && rs->zErrMsg != nullptr ? rs->zErrMsg : "");
  }
  Rows rows;
  while (code == 0 && FSDB_Next(rs) == FSDB_ROW) {
    Row row;
    for (int i = 0; i < rs->nbColumns; ++i) {
      char* cell = nullptr;
      FSDB_GetStr(rs, static_cast<FSDB_UINT16>(i), &cell);
      row.push_back(cell == nullptr ? "NULL" : cell);
    }
    rows.push_back(row);
  }
  EXPECT_EQ(FSDB_CloseResultSet(&rs), 0);
  EXPECT_EQ(FSDB_CloseStatement(&stmt), 0);
  EXPECT_EQ(FSDB_Disconnect(&db), 0);
  return rows;
}

// The database task's queues, made as FSDB_Init makes them from the platform's tables on the
// words kept in *words, and the task itself, spawned by the test fixture.
template <class Fixture>
void StartDatabaseTask(Fixture* fixture, std::vector<std::vector<UNSIGNED>>* words) {
  for (UINT32 id : {Q_FSDB_QUERY, Q_FSDB_RESULT}) {
    QUEINFO* q = GetQueueInfoPtr(id);
    words->emplace_back(q->queue_size);
    std::memset(&q->queue, 0, sizeof q->queue);
    ASSERT_EQ(NU_Create_Queue(&q->queue, q->qname, words->back().data(), q->queue_size, q->message_type,
                              q->message_size, q->suspend_type),
              NU_SUCCESS);
  }
  fixture->SpawnTask("T_FSDB", 120, [] { FSDBMain(0, nullptr); });
}

class FsdbTest : public qnv5test::ApiTest {
 public:
  NU_TASK* SpawnTask(const char* name, OPTION priority, std::function<void()> body) {
    return Spawn(name, priority, std::move(body));
  }

 protected:
  // A drive of `sectors` sectors for /c/.
  void MakeDrive(uint32_t sectors = 131072) { MakeCard(sectors, "-F 16 -s 16"); }

  // The body runs with /c/ mounted and, when `start`, the database open.
  void RunDb(std::function<void()> body, bool start = true, sim::Nanos limit = 60 * sim::kSecond) {
    if (card_ == nullptr) MakeDrive();
    Run(
        [&] {
          ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
          ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
          StartTask();
          if (start) {
            ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
          }
          body();
          if (fsdbDb_task != nullptr) {
            EXPECT_EQ(FSDB_Shutdown("fsdb.db"), 0);
          }
          EXPECT_EQ(qnv5_umount(u"/c/"), 0);
        },
        limit);
  }

  // The queues and the task, as FSDB_Init makes them from the platform's tables.
  void StartTask() { StartDatabaseTask(this, &queue_words_); }

  // The names in a folder of the (unmounted) drive, as mtools lists them, sorted.
  std::vector<std::string> DriveFolder(const std::string& folder) {
    const std::string out = run("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + card_path_ + "' ::" + folder + " 2>/dev/null || true");
    std::vector<std::string> names;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at);
      std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? out.size() : end + 1;
      const size_t slash = line.rfind('/');
      if (slash != std::string::npos) line = line.substr(slash + 1);
      if (!line.empty()) names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The page files copied off the drive with mcopy and joined, in page order, into one host
  // file that the sqlite3 tool opens; the page files' sizes in *sizes.
  std::string JoinedDatabase(std::vector<size_t>* sizes = nullptr) {
    const std::string dir = tmp_ / ("pages" + std::to_string(++joins_));
    run("mkdir -p '" + dir + "' && MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + card_path_ + "' '::M_FSDB/*' '" + dir + "/'");
    const std::string db = tmp_ / ("joined" + std::to_string(joins_) + ".db");
    std::ofstream out(db, std::ios::binary);
    for (const std::string& name : DriveFolder("M_FSDB")) {
      std::ifstream page(dir + "/" + name, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
      if (sizes != nullptr) sizes->push_back(bytes.size());
      out << bytes;
    }
    return db;
  }

  static std::string Sqlite3(const std::string& db, const std::string& command) {
    return run("sqlite3 '" + db + "' " + command);
  }

  std::vector<std::vector<UNSIGNED>> queue_words_;
  int joins_ = 0;
};

}  // namespace fsdbtest
