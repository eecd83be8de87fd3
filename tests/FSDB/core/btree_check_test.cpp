// The integrity check and the orphan repair on page files damaged on purpose, judged by the
// sqlite3 tool on the joined page files; the right-most split of rows appended in key order,
// seen through SQLite's dbstat table.

#include <sqlite3.h>

#include <cstring>

#include <gtest/gtest.h>

#include "FSDB/core/fsdb_btree_check.h"
#include "FSDB/port/fsdb_qnv5.h"
#include "FSDB/port/fsdb_task.h"
#include "fsdb_fixture.h"

namespace {

using namespace fsdbtest;

std::u16string PageFile(uint32_t pgno) {
  char name[32];
  std::snprintf(name, sizeof name, "/c/M_FSDB/%05u", pgno);
  return std::u16string(name, name + std::strlen(name));
}

void Overwrite(uint32_t pgno, uint32_t offset, const std::string& bytes) {
  const t_int32 fd = qnv5_open(reinterpret_cast<const t_char*>(PageFile(pgno).c_str()), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(qnv5_lseek(fd, offset, SEEK_SET), static_cast<off_t>(offset));
  ASSERT_EQ(qnv5_write(fd, bytes.data(), static_cast<t_uint32>(bytes.size())), static_cast<t_int32>(bytes.size()));
  ASSERT_EQ(qnv5_close(fd), 0);
}

uint32_t Number(const Rows& rows) { return rows.empty() ? 0 : static_cast<uint32_t>(std::stoul(rows[0][0])); }

TEST(PageList, IsAStackThatIgnoresPageZero) {
  PGList* list = nullptr;
  for (uint32_t p : {3u, 0u, 7u}) fsdbBtreePgListPush(&list, p);
  EXPECT_EQ(fsdbBtreePgListPop(&list), 7u);
  EXPECT_EQ(fsdbBtreePgListPop(&list), 3u);
  EXPECT_EQ(fsdbBtreePgListPop(&list), 0u);
  fsdbBtreePgListPush(&list, 9);
  fsdbBtreePgListDelete(&list);
  EXPECT_EQ(list, nullptr);
}

TEST(RecordCheck, HeaderAndSerialTypesMustDescribeTheBody) {
  struct Case {
    std::vector<uint8_t> record;
    int result;
  } const kCases[] = {
      {{3, 1, 0x0F, 7, 'a'}, 0},         // an 8-bit integer and a one-character text
      {{2, 0x0D}, 0},                    // an empty text
      {{3, 1, 0x0F, 7}, FSDB_CORRUPT},   // the text's byte is missing
      {{3, 1, 0x0F, 7, 'a', 'b'}, FSDB_CORRUPT},
      {{2, 10}, FSDB_CORRUPT},           // a reserved serial type
      {{9, 1}, FSDB_CORRUPT},            // a header longer than the record
      {{}, FSDB_CORRUPT},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(fsdbBtreeCheckPayload(c.record.data(), static_cast<uint32_t>(c.record.size())), c.result);
  }
}

TEST_F(FsdbTest, DamagedAndOrphanPagesAreErasedAndTheFileIsWholeForSqlite) {
  uint32_t zeroed = 0;
  uint32_t cut = 0;
  std::vector<uint32_t> orphans;
  int check = -1;
  int second_check = -1;
  int repair = -1;
  Rows after;
  RunDb([&] {
    Sql("CREATE TABLE t(n INTEGER PRIMARY KEY, s TEXT);");
    Sql("CREATE TABLE big(b BLOB);");
    Sql("CREATE TABLE gone(s TEXT);");
    Sql("BEGIN;");
    for (int i = 1; i <= 400; ++i) {
      Sql("INSERT INTO t(s) VALUES(printf('%0150d', " + std::to_string(i) + "));");
    }
    Sql("INSERT INTO big VALUES(zeroblob(30000));");
    for (int i = 1; i <= 120; ++i) Sql("INSERT INTO gone VALUES(printf('%0150d', 1));");
    Sql("COMMIT;");
    Sql("DELETE FROM gone;");
    const Rows leaves = Sql("SELECT pageno FROM dbstat WHERE name='t' AND pagetype='leaf' ORDER BY pageno;");
    ASSERT_GE(leaves.size(), 6u);
    zeroed = static_cast<uint32_t>(std::stoul(leaves[1][0]));
    cut = static_cast<uint32_t>(std::stoul(leaves[3][0]));
    ASSERT_GT(Number(Sql("PRAGMA freelist_count;")), 2u);
    const uint32_t lost = Number(Sql("SELECT sum(ncell) FROM dbstat WHERE pageno IN (" +
                                     leaves[1][0] + "," + leaves[3][0] + ");"));

    // A page zeroed, a page file cut short, and the free list lost: its pages are orphans.
    FSDB_Fsdb db = fsdbDb_task;
    sqlite3_db_cacheflush(db);
    Overwrite(zeroed, 0, std::string(FSDB_PAGE_SIZE, '\0'));
    ASSERT_EQ(qnv5_truncate(reinterpret_cast<const t_char*>(PageFile(cut).c_str()), 3000), 0);
    Overwrite(1, 32, std::string(8, '\0'));

    std::vector<uint32_t> roots;
    ASSERT_EQ(fsdbSchemaRoots(db, &roots), 0);
    EXPECT_EQ(roots.size(), 4u) << "sqlite_schema and the three tables";
    check = fileBtreeCheckIntegrity(db, roots.data(), static_cast<int>(roots.size()));
    repair = fileBtreeFixOrphanPages(db, 0, roots.data(), static_cast<int>(roots.size()));
    second_check = fileBtreeCheckIntegrity(db, roots.data(), static_cast<int>(roots.size()));
    Sql("REINDEX;");
    after = Sql("PRAGMA integrity_check;");
    EXPECT_EQ(Sql("SELECT length(b) FROM big;"), (Rows{{"30000"}}));
    const uint32_t rows = Number(Sql("SELECT count(*) FROM t;"));
    EXPECT_EQ(rows, 400u - lost) << "the rows of the two erased leaves are gone, and only those";
    Sql("INSERT INTO t(s) VALUES('after the repair');");
  });
  EXPECT_EQ(check, FSDB_CORRUPT);
  EXPECT_EQ(repair, 0);
  EXPECT_EQ(second_check, 0) << "nothing damaged is left in the trees";
  EXPECT_EQ(after, (Rows{{"ok"}}));
  std::vector<size_t> sizes;
  const std::string joined = JoinedDatabase(&sizes);
  for (size_t s : sizes) EXPECT_EQ(s, FSDB_PAGE_SIZE);
  EXPECT_EQ(Sqlite3(joined, "'pragma integrity_check'"), "ok\n");
  EXPECT_EQ(Sqlite3(joined, "\"select s from t where s = 'after the repair'\""), "after the repair\n");
}

TEST_F(FsdbTest, RowsAppendedInKeyOrderSplitOnlyTheRightMostLeaf) {
  Rows loose;
  Rows leaves;
  RunDb([&] {
    Sql("CREATE TABLE t(n INTEGER PRIMARY KEY, s TEXT);");
    Sql("BEGIN;");
    for (int i = 1; i <= 1500; ++i) Sql("INSERT INTO t(s) VALUES(printf('%090d', " + std::to_string(i) + "));");
    Sql("COMMIT;");
    leaves = Sql("SELECT count(*) FROM dbstat WHERE name='t' AND pagetype='leaf';");
    // A leaf with room for another row was left behind by a split that moved rows.
    loose = Sql("SELECT count(*) FROM dbstat WHERE name='t' AND pagetype='leaf' AND unused > 110;");
  });
  ASSERT_GT(Number(leaves), 10u);
  EXPECT_EQ(loose, (Rows{{"1"}})) << "only the right-most leaf has room";
}

}  // namespace
