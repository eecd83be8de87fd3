// Power loss at every sector write of a few transactions (an insert, an update, a delete and
// one of several statements), through the database task on a /c/ drive. The drive takes N
// sectors and refuses every write after them; the file system and the database are then
// started again as after a reset, and judged: a page file the transaction changed is only found
// beside its journal, the database opens, the engine's integrity check says "ok", and the
// transaction the loss cut short is wholly there or wholly absent.

#include <cstring>
#include <map>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "fsdb_fixture.h"
#include "memory_drive.h"

namespace {

using namespace fsdbtest;

const std::vector<std::string> kWorkload = {
    "INSERT INTO Music VALUES(4, 'Fourth', 'Artist D');",
    "UPDATE Music SET Title = 'First, retitled' WHERE FileID = 1;",
    "DELETE FROM Music WHERE FileID = 2;",
    // Several statements in one transaction: a big row that spills onto new pages among them.
    "INSERT INTO Music VALUES(5, 'Fifth', 'Artist E');|UPDATE Music SET Artist = 'Someone' WHERE FileID = 3;|"
    "INSERT INTO Music VALUES(6, printf('%.9000c', 'x'), 'Long');",
};

// One transaction of the workload; 0, or the first failing code.
FSDB_UINT16 Perform(const std::string& work) {
  FSDB_Fsdb db = nullptr;
  FSDB_Connect(&db);
  FSDB_UINT16 rc = FSDB_Begin(db);
  size_t at = 0;
  while (rc == 0 && at < work.size()) {
    const size_t bar = work.find('|', at);
    const std::string sql = work.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    at = bar == std::string::npos ? work.size() : bar + 1;
    Sql(sql, &rc);
  }
  rc = rc == 0 ? FSDB_Commit(db) : (FSDB_Rollback(db), rc);
  FSDB_Disconnect(&db);
  return rc;
}

// The page files on the drive, by name.
using Pages = std::map<std::u16string, std::string>;
Pages ReadPages() {
  Pages pages;
  std::vector<std::u16string> names;
  t_DIR* d = qnv5_opendir(u"/c/M_FSDB");
  while (const t_dirent* e = d == nullptr ? nullptr : qnv5_readdir(d)) {
    const std::u16string name(reinterpret_cast<const char16_t*>(e->d_name));
    if (name != u"." && name != u"..") names.push_back(name);
  }
  qnv5_closedir(d);
  for (const std::u16string& name : names) {
    const std::u16string path = u"/c/M_FSDB/" + name;
    const t_int32 fd = qnv5_open(reinterpret_cast<const t_char*>(path.c_str()), O_RDONLY);
    char buf[4096];
    for (t_int32 n; fd >= 0 && (n = qnv5_read(fd, buf, sizeof buf)) > 0;) pages[name].append(buf, static_cast<size_t>(n));
    qnv5_close(fd);
  }
  return pages;
}

bool JournalOnDrive() {
  t_stat st{};
  return qnv5_stat(u"/c/J_FSDB/00001", &st) == 0;
}

class FsdbPowerLoss : public FsdbTest {
 protected:
  void StartFileSystem() {
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    ASSERT_GE(qnv5_pdev_reg(&drive_->op(), QNV5_TRUE, QNV5_TRUE), 0);
  }
  static void Mount() { ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno(); }
  // A reset: what the database and the file system hold in memory is gone.
  void Reset() {
    FSDB_Shutdown("fsdb.db");
    qnv5_terminate();
    drive_->refuse_writes_after(UINT64_MAX);
    StartFileSystem();
  }
  std::vector<uint8_t> ReadImage() {
    std::ifstream in(card_path_, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::unique_ptr<MemoryDrive> drive_;
};

TEST_F(FsdbPowerLoss, EveryCutPointOfAFewTransactions) {
  constexpr uint32_t kSectors = 8192;  // 4 MB, FAT12 with 2 KB clusters
  MakeCard(kSectors, "-F 12 -s 4");
  drive_ = std::make_unique<MemoryDrive>(ReadImage());
  uint64_t tried = 0;
  Run(
      [&] {
        ASSERT_GE(qnv5_pdev_reg(&drive_->op(), QNV5_TRUE, QNV5_TRUE), 0);
        Mount();
        StartTask();
        ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
        Sql("CREATE TABLE Music(FileID INTEGER PRIMARY KEY, Title VARCHAR(30), Artist VARCHAR(30));");
        Sql("INSERT INTO Music VALUES(1, 'First', 'Artist A'); INSERT INTO Music VALUES(2, 'Second', 'Artist B');"
            "INSERT INTO Music VALUES(3, 'Third', 'Artist C');");
        const std::string kRows = "SELECT FileID, Title, Artist FROM Music ORDER BY FileID;";
        std::vector<Rows> states = {Sql(kRows)};
        ASSERT_EQ(FSDB_Shutdown("fsdb.db"), 0);
        ASSERT_EQ(qnv5_umount(u"/c/"), 0);
        const std::vector<uint8_t> fresh = drive_->bytes();

        // Without a loss: the states after each transaction, their page files, and the sectors
        // they write. No journal is left behind.
        Mount();
        std::vector<Pages> pages = {ReadPages()};
        ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
        const uint64_t before = drive_->sectors_written();
        for (const std::string& work : kWorkload) {
          ASSERT_EQ(Perform(work), 0) << work;
          states.push_back(Sql(kRows));
          pages.push_back(ReadPages());
          EXPECT_FALSE(JournalOnDrive());
        }
        const uint64_t total = drive_->sectors_written() - before;
        ASSERT_EQ(FSDB_Shutdown("fsdb.db"), 0);
        ASSERT_EQ(qnv5_umount(u"/c/"), 0);

        int failures = 0;
        for (uint64_t cut = 0; cut < total && failures < 3; ++cut) {
          SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
          drive_->bytes() = fresh;
          Mount();
          ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
          drive_->refuse_writes_after(cut);
          size_t at = 0;
          while (at < kWorkload.size()) {
            const FSDB_UINT16 rc = Perform(kWorkload[at]);
            if (drive_->refused()) break;
            EXPECT_EQ(rc, 0) << "transaction " << at << " without a power loss";
            ++at;
          }
          Reset();
          ++tried;
          if (at == kWorkload.size()) continue;

          Mount();
          // A page file changed by the transaction cut short, while the transaction's pages are
          // not all written, means the journal reached the drive first.
          const Pages now = ReadPages();
          if (now != pages[at] && now != pages[at + 1] && !JournalOnDrive()) {
            ++failures;
            ADD_FAILURE() << "transaction " << at << ": pages rewritten without a journal on the drive";
          }
          FSDB_UINT16 rc = FSDB_Startup("fsdb.db");
          const Rows check = rc == 0 ? Sql("PRAGMA integrity_check;", &rc) : Rows{};
          const Rows rows = rc == 0 ? Sql(kRows, &rc) : Rows{};
          const bool ok = rc == 0 && check == Rows{{"ok"}} && (rows == states[at] || rows == states[at + 1]);
          if (!ok) {
            ++failures;
            ADD_FAILURE() << "transaction " << at << " cut short: rc " << rc << ", check "
                          << (check.empty() || check[0].empty() ? "-" : check[0][0]) << ", " << rows.size()
                          << " rows";
          }
          EXPECT_EQ(FSDB_Shutdown("fsdb.db"), 0);
          EXPECT_EQ(qnv5_umount(u"/c/"), 0);
        }
        std::cout << "[ POWER    ] database transactions on /c/: " << tried << " cut points of " << total
                  << " sectors\n";
      },
      600 * sim::kSecond);
  EXPECT_GT(tried, 50u);
}

}  // namespace
