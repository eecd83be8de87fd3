// Power loss at every sector write, through the file system's public calls: a short workload of
// folders, creations, writes, an append, truncations, renames and deletions runs on a small
// card with qnv5_open, qnv5_write, qnv5_close, qnv5_truncate, qnv5_rename, qnv5_unlink,
// qnv5_mkdir and qnv5_rmdir, so that what the layers above the FAT core add (the closing "OK"
// records, the parent entries they build for each call) is cut short too. The card takes N
// sectors and refuses every write after them; the file system is then shut down and started
// again as after a reset, the card mounted (its log replayed), and judged: fsck.fat finds
// nothing to say and the call the loss cut short is wholly done or wholly absent.

#include <fstream>

#include <gtest/gtest.h>

#include "api_fixture.h"
#include "power_loss_model.h"

namespace {

using namespace qnv5test;
using namespace qnv5test::power;

std::vector<Op> workload() {
  return {
      mkdir(u"docs"),
      create(u"docs/notes of the meeting.txt"),
      write(u"docs/notes of the meeting.txt", 0, pattern(1500, 1)),
      write(u"docs/notes of the meeting.txt", 1500, pattern(700, 2)),  // an append
      create(u"readme.txt"),
      write(u"readme.txt", 0, pattern(300, 3)),
      truncate(u"readme.txt", 2000),
      truncate(u"docs/notes of the meeting.txt", 100),
      rename(u"readme.txt", u"docs/README.md"),
      mkdir(u"tmp"),
      create(u"tmp/x"),
      write(u"tmp/x", 0, pattern(600, 4)),
      unlink(u"tmp/x"),
      rmdir(u"tmp"),
      rename(u"docs", u"Documents"),
      create(u"last file with a long name.txt"),
      write(u"last file with a long name.txt", 0, pattern(777, 5)),
  };
}

std::u16string on_card(const std::u16string& path) { return u"/b/" + path; }

// One call of the workload (a write opens, writes and closes); 0, or the failed call's code.
t_int32 perform(const Op& op) {
  const std::u16string path = on_card(op.path);
  auto failed = [] { return qnv5_get_errno(); };
  switch (op.kind) {
    case Kind::kMkdir: return qnv5_mkdir(c(path), 0) == 0 ? 0 : failed();
    case Kind::kRmdir: return qnv5_rmdir(c(path)) == 0 ? 0 : failed();
    case Kind::kUnlink: return qnv5_unlink(c(path)) == 0 ? 0 : failed();
    case Kind::kTruncate: return qnv5_truncate(c(path), op.offset) == 0 ? 0 : failed();
    case Kind::kRename: return qnv5_rename(c(path), c(on_card(op.to))) == 0 ? 0 : failed();
    case Kind::kCreate:
    case Kind::kWrite: {
      const bool fresh = op.kind == Kind::kCreate;
      // The workload's one write at an offset is an append, made through O_APPEND.
      const bool append = !fresh && op.offset > 0;
      const t_int32 fd = qnv5_open(c(path), fresh ? O_CREAT | O_EXCL | O_WRONLY : append ? O_WRONLY | O_APPEND : O_WRONLY);
      if (fd < 0) return failed();
      t_int32 r = 0;
      if (!fresh && qnv5_write(fd, op.data.data(), static_cast<t_uint32>(op.data.size())) != static_cast<ssize_t>(op.data.size())) {
        r = failed();
      }
      if (qnv5_close(fd) != 0 && r == 0) r = failed();
      return r;
    }
  }
  return QNV5_EPROG;
}

// The card's tree as the calls show it, the log file aside.
t_int32 read_tree(const std::u16string& dir, Tree* out) {
  t_DIR* d = qnv5_opendir(c(on_card(dir)));
  if (d == nullptr) return qnv5_get_errno();
  std::vector<std::pair<std::u16string, bool>> entries;
  t_stat st{};
  while (const t_dirent* e = qnv5_readdir_stat(d, &st)) {
    const std::u16string name(reinterpret_cast<const char16_t*>(e->d_name));
    if (name == u"." || name == u".." || (dir.empty() && name == u"qnv5_160.ess")) continue;
    entries.emplace_back(dir.empty() ? name : dir + u"/" + name, (st.st_mode & 0x10) != 0);
  }
  const t_int32 end = qnv5_get_errno();
  qnv5_closedir(d);
  if (end != QNV5_ENOENT) return end;
  for (const auto& [path, is_dir] : entries) {
    (*out)[path] = {is_dir, ""};
    if (is_dir) {
      const t_int32 r = read_tree(path, out);
      if (r < 0) return r;
      continue;
    }
    const t_int32 fd = qnv5_open(c(on_card(path)), O_RDONLY);
    if (fd < 0) return qnv5_get_errno();
    char buf[512];
    for (ssize_t n; (n = qnv5_read(fd, buf, sizeof buf)) > 0;) (*out)[path].data.append(buf, static_cast<size_t>(n));
    qnv5_close(fd);
  }
  return QNV5_OK;
}

class ApiPowerLoss : public ApiTest {
 protected:
  // The file system as the phone starts it, with the card registered.
  void Start() {
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
  }
  // A reset: nothing the file system holds in memory survives, nothing more reaches the card.
  void Reset() {
    qnv5_terminate();
    card_->refuse_writes_after(UINT64_MAX);
    Start();
  }
  static t_int32 MountCard() { return qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr); }
  void WriteCard(const std::vector<uint8_t>& bytes) {
    std::ofstream(card_path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(ApiPowerLoss, EveryCutPointOfAWorkloadThroughTheCalls) {
  constexpr uint32_t kSectors = 2048;
  const std::string photo = pattern(5000, 9);
  MakeCard(kSectors, "-F 12 -s 1", {"mcopy " + HostFile("photo", photo) + " ::PHOTO.JPG"});
  const std::vector<Op> ops = workload();
  std::vector<Tree> states = {Tree{{u"PHOTO.JPG", {false, photo}}}};
  for (const Op& op : ops) states.push_back(apply(states.back(), op));
  uint64_t tried = 0;
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    // The card as it first comes to the phone: its log made by the first mount.
    ASSERT_EQ(MountCard(), 0);
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    const std::vector<uint8_t> fresh = read_sectors(card_path_, 0, kSectors);

    // Without a loss: the whole workload, and the sectors it writes.
    const uint64_t written_before = card_->sectors_written();
    ASSERT_EQ(MountCard(), 0);
    for (const Op& op : ops) ASSERT_EQ(perform(op), 0) << narrow(op.path);
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    const uint64_t total = card_->sectors_written() - written_before;
    {
      ASSERT_EQ(MountCard(), 0);
      Tree t;
      ASSERT_EQ(read_tree(u"", &t), 0);
      EXPECT_EQ(t, states.back()) << describe(t);
      ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    }

    Medium judged;
    judged.image = card_path_;
    int failures = 0;
    for (uint64_t cut = 0; cut < total && failures < 5; ++cut) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
      WriteCard(fresh);
      ASSERT_EQ(MountCard(), 0);
      card_->refuse_writes_after(cut);
      size_t at = 0;
      while (at < ops.size()) {
        const t_int32 r = perform(ops[at]);
        if (card_->refused()) break;
        EXPECT_EQ(r, 0) << "call " << at << " without a power loss";
        ++at;
      }
      Reset();
      ++tried;
      if (at == ops.size()) continue;  // the budget outlasted the workload

      ASSERT_EQ(MountCard(), 0) << qnv5_get_errno();
      Tree t;
      const t_int32 r = read_tree(u"", &t);
      EXPECT_EQ(qnv5_umount(u"/b/"), 0);
      int status = 0;
      const std::string report = fsck(judged, tmp_ / "fsck.img", &status);
      const bool clean = fsck_clean(report, status);
      const bool whole = r == 0 && wholly_before_or_after(t, states[at], states[at + 1], ops[at]);
      if (!clean || !whole) {
        ++failures;
        ADD_FAILURE() << "call " << at << " (" << narrow(ops[at].path) << ") cut short:\n"
                      << (clean ? "" : report)
                      << (whole ? "" : "card:\n" + describe(t) + "before:\n" + describe(states[at]) + "after:\n" +
                                           describe(states[at + 1]));
      }
    }
  });
  std::cout << "[ POWER    ] through the calls, FAT12: " << tried << " cut points\n";
  EXPECT_GT(tried, 80u);
}

}  // namespace
