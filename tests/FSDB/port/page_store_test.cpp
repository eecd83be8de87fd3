// The page store on /c/: the database as 8 KB page files that the sqlite3 tool accepts once
// joined, the journal written ahead of the pages and erased after, truncation, the start-up
// scan, short and failed reads, the page cap and the error log.

#include <sqlite3.h>

#include <cstring>

#include <gtest/gtest.h>

#include "FSDB/port/fsdb_qnv5.h"
#include "fsdb_fixture.h"

namespace {

using namespace fsdbtest;

bool Exists(const char* path) {
  t_stat st{};
  std::u16string w(path, path + std::strlen(path));
  return qnv5_stat(reinterpret_cast<const t_char*>(w.c_str()), &st) == 0;
}

std::string Page(char fill) { return std::string(FSDB_PAGE_SIZE, fill); }

TEST_F(FsdbTest, PagesAreFilesOfEightKilobytesThatTheSqliteToolReadsJoined) {
  RunDb([&] {
    Sql("CREATE TABLE MusicFiles(FileID INTEGER PRIMARY KEY, Title VARCHAR(30), Artist VARCHAR(30));");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    ASSERT_EQ(FSDB_Begin(db), 0);
    for (int i = 1; i <= 300; ++i) {
      char* sql = nullptr;
      FSDB_vmprintf(&sql, "INSERT INTO MusicFiles(Title, Artist) VALUES('%W %d', '%W');", u"Song", i, u"O'Neil");
      Sql(sql);
      FSDB_FreeMemoryPtr(reinterpret_cast<FSDB_MemoryPtr*>(&sql));
    }
    ASSERT_EQ(FSDB_Commit(db), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM MusicFiles;"), (Rows{{"300"}}));
  });
  std::vector<size_t> sizes;
  const std::string joined = JoinedDatabase(&sizes);
  ASSERT_GE(sizes.size(), 2u);
  for (size_t s : sizes) EXPECT_EQ(s, FSDB_PAGE_SIZE);
  EXPECT_EQ(DriveFolder("M_FSDB").front(), "00001");
  EXPECT_EQ(Sqlite3(joined, "'pragma integrity_check'"), "ok\n");
  EXPECT_EQ(Sqlite3(joined, "'pragma page_size'"), "8192\n");
  const std::string dump = Sqlite3(joined, ".dump");
  EXPECT_NE(dump.find("INSERT INTO MusicFiles VALUES(300,'Song 300','O''Neil');"), std::string::npos) << dump;
  EXPECT_TRUE(DriveFolder("J_FSDB").empty()) << "the journal is erased at commit";
}

TEST_F(FsdbTest, TheJournalReachesTheDriveBeforeAPageAndIsErasedInOrder) {
  RunDb(
      [&] {
        ASSERT_EQ(fsdbQnv5Initialize(), 0);
        for (int n = 0; n < 6; ++n) {
          ASSERT_EQ(fsdbQnv5Write(DB_ID, Page(static_cast<char>('a' + n)).data(), FSDB_PAGE_SIZE, uint64_t(n) * FSDB_PAGE_SIZE), 0);
        }
        // A journal record is written in small pieces; the newest stays in memory...
        const std::string record(300, 'j');
        ASSERT_EQ(fsdbQnv5Write(JOURNAL_ID, record.data(), 300, 0), 0);
        EXPECT_FALSE(Exists(JOURNAL_PATH "/00001"));
        EXPECT_EQ(fsdbQnv5Exist("fsdb.db-journal"), 0);
        // ...until a page is about to change.
        ASSERT_EQ(fsdbQnv5Write(DB_ID, Page('X').data(), FSDB_PAGE_SIZE, 2 * FSDB_PAGE_SIZE), 0);
        EXPECT_TRUE(Exists(JOURNAL_PATH "/00001"));
        // A record across a piece boundary makes the second piece.
        const std::string more(9000, 'k');
        ASSERT_EQ(fsdbQnv5Write(JOURNAL_ID, more.data(), 9000, 300), 0);
        ASSERT_EQ(fsdbQnv5Sync(JOURNAL_ID), 0);
        EXPECT_TRUE(Exists(JOURNAL_PATH "/00002"));
        EXPECT_EQ(fsdbQnv5Size(JOURNAL_ID), 9300u);
        std::string back(9300, '\0');
        ASSERT_EQ(fsdbQnv5Read(JOURNAL_ID, back.data(), 9300, 0), 0);
        EXPECT_EQ(back, record + more);
        ASSERT_EQ(fsdbQnv5Delete("fsdb.db-journal"), 0);
        EXPECT_FALSE(Exists(JOURNAL_PATH "/00001"));
        EXPECT_FALSE(Exists(JOURNAL_PATH "/00002"));
        EXPECT_EQ(fsdbQnv5Exist("fsdb.db-journal"), 1);
      },
      false);
}

TEST_F(FsdbTest, TruncationErasesPageFilesAndReadsPastTheEndAreShort) {
  RunDb(
      [&] {
        ASSERT_EQ(fsdbQnv5Initialize(), 0);
        for (int n = 0; n < 10; ++n) {
          ASSERT_EQ(fsdbQnv5Write(DB_ID, Page(static_cast<char>('a' + n)).data(), FSDB_PAGE_SIZE, uint64_t(n) * FSDB_PAGE_SIZE), 0);
        }
        EXPECT_EQ(fsdbQnv5Truncate(DB_ID, 12 * FSDB_PAGE_SIZE), FSDB_QNV5_FAILURE) << "truncating to more pages";
        ASSERT_EQ(fsdbQnv5Truncate(DB_ID, 6 * FSDB_PAGE_SIZE), 0);
        EXPECT_TRUE(Exists(DB_PATH "/00006"));
        for (const char* gone : {DB_PATH "/00007", DB_PATH "/00010"}) EXPECT_FALSE(Exists(gone)) << gone;
        EXPECT_EQ(fsdbQnv5Size(DB_ID), 6u * FSDB_PAGE_SIZE);

        // A partial read of a page, and a read that runs past the end: zeros, and "short".
        char buf[16];
        ASSERT_EQ(fsdbQnv5Read(DB_ID, buf, 16, 5 * FSDB_PAGE_SIZE + 100), 0);
        EXPECT_EQ(std::string(buf, 16), std::string(16, 'f'));
        std::string tail(2 * FSDB_PAGE_SIZE, '?');
        EXPECT_EQ(fsdbQnv5Read(DB_ID, tail.data(), 2 * FSDB_PAGE_SIZE, 5 * FSDB_PAGE_SIZE), FSDB_QNV5_SHORT);
        EXPECT_EQ(tail, Page('f') + std::string(FSDB_PAGE_SIZE, '\0'));

        // A page file that exists but cannot be opened is an error, never another page's bytes.
        ASSERT_EQ(qnv5_unlink(u"/c/M_FSDB/00003"), 0);
        ASSERT_EQ(qnv5_mkdir(u"/c/M_FSDB/00003", 0), 0);
        std::string page(FSDB_PAGE_SIZE, '?');
        EXPECT_EQ(fsdbQnv5Read(DB_ID, page.data(), FSDB_PAGE_SIZE, 2 * FSDB_PAGE_SIZE), FSDB_QNV5_FAILURE);
        // A missing page inside the file reads as zeros, reported short.
        ASSERT_EQ(qnv5_unlink(u"/c/M_FSDB/00004"), 0);
        EXPECT_EQ(fsdbQnv5Read(DB_ID, page.data(), FSDB_PAGE_SIZE, 3 * FSDB_PAGE_SIZE), FSDB_QNV5_SHORT);
        EXPECT_EQ(page, std::string(FSDB_PAGE_SIZE, '\0'));
      },
      false);
}

TEST_F(FsdbTest, TheStartUpScanTakesTheHighestPageAndDropsAHalfErasedJournal) {
  RunDb(
      [&] {
        ASSERT_EQ(fsdbQnv5Initialize(), 0);
        EXPECT_EQ(fsdbQnv5Exist("fsdb.db"), 1) << "an empty drive";
        for (const char* folder : {"/c/M_FSDB", "/c/J_FSDB", "/c/C_FSDB", "/c/INFO_FSDB"}) EXPECT_TRUE(Exists(folder));
        // Pages 1, 2 and 7 (a gap is no reason to forget pages); an empty page file that an
        // interrupted create left; journal pieces 2 and 3 without their first.
        for (int n : {0, 1, 6}) {
          ASSERT_EQ(fsdbQnv5Write(DB_ID, Page('p').data(), FSDB_PAGE_SIZE, uint64_t(n) * FSDB_PAGE_SIZE), 0);
        }
        const t_int32 fd = qnv5_open(u"/c/M_FSDB/00009", O_CREAT | O_RDWR);
        ASSERT_GE(fd, 0);
        qnv5_close(fd);
        const std::string piece(FSDB_PAGE_SIZE, 'j');
        for (int n : {1, 2}) {
          ASSERT_EQ(fsdbQnv5Write(JOURNAL_ID, piece.data(), FSDB_PAGE_SIZE, uint64_t(n) * FSDB_PAGE_SIZE), 0);
        }
        ASSERT_EQ(fsdbQnv5Sync(JOURNAL_ID), 0);
        ASSERT_FALSE(Exists(JOURNAL_PATH "/00001"));

        ASSERT_EQ(fsdbQnv5Initialize(), 0);
        EXPECT_EQ(fsdbQnv5Size(DB_ID), 7u * FSDB_PAGE_SIZE);
        EXPECT_FALSE(Exists(DB_PATH "/00009"));
        EXPECT_EQ(fsdbQnv5Size(JOURNAL_ID), 0u);
        EXPECT_FALSE(Exists(JOURNAL_PATH "/00002"));
        EXPECT_FALSE(Exists(JOURNAL_PATH "/00003"));
      },
      false);
}

TEST_F(FsdbTest, TheDatabaseStopsAtPage65535) {
  RunDb([&] {
    EXPECT_EQ(Sql("PRAGMA max_page_count;"), (Rows{{"65535"}}));
    EXPECT_EQ(fsdbQnv5Write(DB_ID, Page('z').data(), FSDB_PAGE_SIZE, uint64_t{FSDB_MAX_PAGES} * FSDB_PAGE_SIZE),
              FSDB_QNV5_FULL);
    EXPECT_FALSE(Exists(DB_PATH "/65536"));
  });
}

TEST_F(FsdbTest, TheErrorLogAppendsCutsAndStartsAgainWhenFull) {
  RunDb([&] {
    char log[FSDB_ERROR_PAGE_SIZE];
    ASSERT_EQ(FSDB_GetErrorLog(log), 0);
    EXPECT_STREQ(log, "") << "no log yet";
    ASSERT_EQ(FSDB_SetErrorLog("rebuild %d", 1), 0);
    ASSERT_EQ(FSDB_SetErrorLog("page %W", u"7"), 0);
    ASSERT_EQ(FSDB_GetErrorLog(log), 0);
    EXPECT_STREQ(log, "rebuild 1\npage 7");
    // A message that does not fit behind the old text replaces the log.
    const std::string long_one(990, 'x');
    ASSERT_EQ(FSDB_SetErrorLog("%s", long_one.c_str()), 0);
    ASSERT_EQ(FSDB_GetErrorLog(log), 0);
    EXPECT_EQ(std::string(log), long_one);
    // One of the log's size or more is cut to fit.
    const std::string huge(1500, 'y');
    ASSERT_EQ(FSDB_SetErrorLog("%s", huge.c_str()), 0);
    ASSERT_EQ(FSDB_GetErrorLog(log), 0);
    EXPECT_EQ(std::string(log), std::string(FSDB_ERROR_PAGE_SIZE - 1, 'y'));
    t_stat st{};
    ASSERT_EQ(qnv5_stat(u"/c/INFO_FSDB/00002", &st), 0);
    EXPECT_EQ(st.st_size, FSDB_ERROR_PAGE_SIZE);
  });
}

}  // namespace

namespace {

using namespace fsdbtest;

int PageFiles() {
  int n = 0;
  t_DIR* d = qnv5_opendir(u"/c/M_FSDB");
  while (d != nullptr && qnv5_readdir(d) != nullptr) ++n;
  qnv5_closedir(d);
  return n - 2;  // "." and ".."
}

TEST_F(FsdbTest, VacuumGivesPagesBackAndRecoveryStartsEmpty) {
  RunDb([&] {
    Sql("CREATE TABLE t(b);");
    Sql("BEGIN; " + [] {
      std::string s;
      for (int i = 0; i < 100; ++i) s += "INSERT INTO t VALUES(randomblob(1000)); ";
      return s;
    }() + "COMMIT;");
    const int full = PageFiles();
    EXPECT_GT(full, 12);
    Sql("DELETE FROM t;");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    ASSERT_EQ(FSDB_Vacuum(db), 0);
    EXPECT_LE(PageFiles(), 3) << "the emptied pages' files are erased";
    EXPECT_EQ(Sql("PRAGMA integrity_check;"), (Rows{{"ok"}}));

    ASSERT_EQ(FSDB_Recovery("fsdb.db"), 0);
    EXPECT_EQ(PageFiles(), 0);
    FSDB_UINT16 rc = 0;
    Sql("SELECT * FROM t;", &rc);
    EXPECT_EQ(rc, FSDB_ERROR) << "no such table after the rebuild";
    Sql("CREATE TABLE again(x);");
    EXPECT_EQ(Sql("SELECT count(*) FROM again;"), (Rows{{"0"}}));
  });
}

TEST_F(FsdbTest, AFailedWriteEndsTheTransactionWhollyAndFreesItForOthers) {
  RunDb([&] {
    Sql("CREATE TABLE t(who, b);");
    Sql("INSERT INTO t VALUES('before', NULL);");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    ASSERT_EQ(FSDB_Begin(db), 0);
    card_->fail_writes(true);
    card_->fail_from(0);
    FSDB_UINT16 rc = 0;
    int statements = 0;
    // Rows until the cache must spill to the drive, which refuses.
    while (rc == 0 && statements < 200) {
      Sql("INSERT INTO t VALUES('lost', randomblob(2000));", &rc);
      ++statements;
    }
    EXPECT_TRUE(rc == FSDB_IOERR || rc == FSDB_FULL) << rc;
    card_->fail_from(UINT32_MAX);
    FSDB_Rollback(db);  // whether the engine already rolled back or not
    bool other_done = false;
    Spawn("OTHER", 10, [&] {
      Sql("INSERT INTO t VALUES('other', NULL);");
      other_done = true;
    });
    NU_Sleep(20);
    EXPECT_TRUE(other_done) << "the failed transaction still holds the database";
    EXPECT_EQ(Sql("SELECT who FROM t ORDER BY rowid;"), (Rows{{"before"}, {"other"}}));
    EXPECT_EQ(Sql("PRAGMA integrity_check;"), (Rows{{"ok"}}));
    FSDB_Disconnect(&db);
  });
}

TEST_F(FsdbTest, TheEngineSeesItsThreeKindsOfFileThroughTheFsdbVfs) {
  RunDb([&] {
    sqlite3_vfs* vfs = sqlite3_vfs_find("fsdb");
    ASSERT_NE(vfs, nullptr);
    EXPECT_EQ(vfs->iVersion, 1);
    std::vector<char> file(static_cast<size_t>(vfs->szOsFile));
    auto* f = reinterpret_cast<sqlite3_file*>(file.data());
    EXPECT_EQ(vfs->xOpen(vfs, "other.db", f, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, nullptr), SQLITE_CANTOPEN)
        << "only the library's own database";
    // A journal written through the engine's calls lands in the journal's folder.
    ASSERT_EQ(vfs->xOpen(vfs, "fsdb.db-journal", f, SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                         nullptr),
              SQLITE_OK);
    EXPECT_EQ(f->pMethods->iVersion, 1) << "no shared memory, no memory mapping";
    const std::string record(600, 'r');
    ASSERT_EQ(f->pMethods->xWrite(f, record.data(), 600, 0), SQLITE_OK);
    ASSERT_EQ(f->pMethods->xSync(f, SQLITE_SYNC_NORMAL), SQLITE_OK);
    EXPECT_TRUE(Exists(JOURNAL_PATH "/00001"));
    int exists = 0;
    vfs->xAccess(vfs, "fsdb.db-journal", SQLITE_ACCESS_EXISTS, &exists);
    EXPECT_EQ(exists, 1);
    char buf[700];
    EXPECT_EQ(f->pMethods->xRead(f, buf, 700, 0), SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(std::string(buf, 600), record);
    EXPECT_EQ(std::string(buf + 600, 100), std::string(100, '\0'));
    f->pMethods->xClose(f);
    std::vector<char> second(static_cast<size_t>(vfs->szOsFile));
    EXPECT_EQ(vfs->xOpen(vfs, "fsdb.db-journal", reinterpret_cast<sqlite3_file*>(second.data()),
                         SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                         nullptr),
              SQLITE_CANTOPEN)
        << "an exclusive open of a journal that exists";
    ASSERT_EQ(vfs->xDelete(vfs, "fsdb.db-journal", 0), SQLITE_OK);
    EXPECT_FALSE(Exists(JOURNAL_PATH "/00001"));
    // Any other name is the third file, kept in its own folder and gone when closed.
    ASSERT_EQ(vfs->xOpen(vfs, nullptr, f, SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                              SQLITE_OPEN_DELETEONCLOSE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(f->pMethods->xWrite(f, record.data(), 600, 8192), SQLITE_OK);
    ASSERT_EQ(f->pMethods->xSync(f, SQLITE_SYNC_NORMAL), SQLITE_OK);
    EXPECT_TRUE(Exists(CKPT_PATH "/00002"));
    f->pMethods->xClose(f);
    EXPECT_FALSE(Exists(CKPT_PATH "/00002"));
  });
}

}  // namespace
