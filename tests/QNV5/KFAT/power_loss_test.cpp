// Power loss at every sector write. A workload of creations, writes, appends, truncations,
// renames, deletions and directory changes over a few dozen files runs on a small volume whose
// device takes N sectors and refuses every write after them; the caches are dropped as a power
// loss drops them, the volume is mounted again (the metadata log is replayed), and the volume
// is judged: fsck.fat finds nothing to say, the operation the loss cut short is either wholly
// done or wholly absent, and every other file and directory is exactly as the operations
// before it left it. N runs over every sector the whole workload writes.
//
// The replay at the next mount is cut short too, at every sector it writes, for every cut of
// the workload: a replay must be repeatable after a loss of its own, so the mount after it
// still finds one operation wholly done or wholly absent, and the FAT copies alike. An append
// cut short anywhere leaves only bytes written to the file.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "fat_ops.h"
#include "power_loss_model.h"

namespace {

using namespace qnv5test::power;
using qnv5test::FatOps;
using qnv5test::Medium;

std::vector<Op> workload() {
  std::vector<Op> w = {
      mkdir(u"docs"),
      mkdir(u"Music Collection"),
      mkdir(u"Music Collection/Albums of the year"),
      create(u"readme.txt"),
      write(u"readme.txt", 0, pattern(300, 1)),
      create(u"docs/Meeting notes for the whole team.txt"),
      write(u"docs/Meeting notes for the whole team.txt", 0, pattern(2000, 2)),
      create(u"docs/a.bin"),
      write(u"docs/a.bin", 0, pattern(5000, 3)),
      create(u"Music Collection/Albums of the year/Track 01 - Opening.mp3"),
      write(u"Music Collection/Albums of the year/Track 01 - Opening.mp3", 0, pattern(9000, 4)),
  };
  // Enough long names in one folder to make it grow, several sizes among them.
  const t_uint32 sizes[] = {0, 40, 513, 1500, 4096, 700, 0, 2048, 100, 3000, 10, 1025, 64, 0, 900, 5, 1536, 300};
  for (int i = 0; i < 18; ++i) {
    const std::u16string name = u"docs/report number " + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".dat";
    w.push_back(create(name));
    if (sizes[i] != 0) w.push_back(write(name, 0, pattern(sizes[i], 10 + i)));
  }
  const std::vector<Op> rest = {
      write(u"docs/a.bin", 5000, pattern(3000, 30)),          // append
      write(u"readme.txt", 100, "overwritten in place"),       // overwrite
      create(u"docs/hole.bin"),
      write(u"docs/hole.bin", 3000, "end of a hole"),          // a hole before the data
      write(u"docs/report number b.dat", 1200, "past the end"),  // a hole inside the last cluster
      truncate(u"docs/a.bin", 1000),                           // shrink
      truncate(u"readme.txt", 2500),                           // grow
      truncate(u"docs/report number d.dat", 0),                // to nothing
      rename(u"readme.txt", u"README.md"),                     // same folder
      rename(u"docs/Meeting notes for the whole team.txt", u"Music Collection/notes.txt"),  // move
      rename(u"docs/report number c.dat", u"docs/report number e.dat"),  // over another file
      rename(u"Music Collection/Albums of the year", u"albums"),         // a folder moves
      rename(u"albums", u"Albums"),                                      // only the case
      unlink(u"docs/report number f.dat"),
      unlink(u"docs/a.bin"),
      mkdir(u"docs/empty folder"),
      rmdir(u"docs/empty folder"),
      mkdir(u"tmp"),
      create(u"tmp/x"),
      write(u"tmp/x", 0, pattern(1600, 40)),
      unlink(u"tmp/x"),
      rmdir(u"tmp"),
      create(u"SHORT.TXT"),
      write(u"SHORT.TXT", 0, pattern(200, 60)),
      rename(u"SHORT.TXT", u"docs/no longer a short name.txt"),
      rename(u"docs/report number m.dat", u"report m moved to the root.dat"),
      create(u"last file with a long name.txt"),
      write(u"last file with a long name.txt", 0, pattern(777, 50)),
  };
  w.insert(w.end(), rest.begin(), rest.end());
  return w;
}

t_int32 perform(FatOps& fs, const Op& op) {
  switch (op.kind) {
    case kMkdir: return fs.mkdir(op.path);
    case kRmdir: return fs.rmdir(op.path);
    case kCreate: return fs.create(op.path);
    case kWrite: return fs.write(op.path, op.offset, op.data);
    case kTruncate: return fs.truncate(op.path, op.offset);
    case kRename: return fs.rename(op.path, op.to);
    case kUnlink: return fs.unlink(op.path);
  }
  return QNV5_EPROG;
}

// The whole tree as the volume shows it, the log file aside.
t_int32 read_tree(FatOps& fs, const std::u16string& dir, Tree* out) {
  FatOps::Entry d;
  t_int32 r = fs.find(dir, &d);
  if (r < 0) return r;
  t_uint32 offset = 0;
  for (;;) {
    t_dirent de{};
    t_stat st{};
    r = fs.op().dOp.pfReaddir_stat(d.get(), offset, &de, &st);
    if (r == QNV5_ENOENT) return QNV5_OK;
    if (r <= 0) return r < 0 ? r : QNV5_EPROG;
    offset += static_cast<t_uint32>(r);
    const std::u16string name = qnv5test::u16(de.d_name);
    if (name == u"." || name == u".." || (dir.empty() && name == u"qnv5_160.ess")) continue;
    const std::u16string path = dir.empty() ? name : dir + u"/" + name;
    if (st.st_mode & enuFAT_ATTR_DIR) {
      (*out)[path] = {true, ""};
      r = read_tree(fs, path, out);
    } else {
      std::string data;
      r = fs.read(path, &data);
      (*out)[path] = {false, data};
    }
    if (r < 0) return r;
  }
}

// The bytes of the listed sectors of an image, one after the other.
std::string sectors_of(const std::string& image, const std::vector<uint32_t>& list) {
  std::ifstream in(image, std::ios::binary);
  std::string out(list.size() * 512, '\0');
  for (size_t i = 0; i < list.size(); ++i) {
    in.seekg(static_cast<std::streamoff>(list[i]) * 512);
    in.read(&out[i * 512], 512);
  }
  return out;
}

// Whether every FAT copy of the image holds the same bytes.
bool fats_equal(const std::string& image) {
  const std::vector<uint8_t> boot = qnv5test::read_sectors(image, 0, 1);
  const uint32_t reserved = boot[14] | boot[15] << 8;
  const uint32_t copies = boot[16];
  uint32_t size = boot[22] | boot[23] << 8;
  if (size == 0) size = boot[36] | boot[37] << 8 | boot[38] << 16 | static_cast<uint32_t>(boot[39]) << 24;
  const std::vector<uint8_t> first = qnv5test::read_sectors(image, uint64_t{reserved} * 512, size);
  for (uint32_t n = 1; n < copies; ++n) {
    if (qnv5test::read_sectors(image, (uint64_t{reserved} + n * size) * 512, size) != first) return false;
  }
  return true;
}

// A medium put back into a state kept in memory by rewriting only the sectors its device wrote
// since: a FAT32 volume is too large to copy whole at every cut point.
class Snapshot {
 public:
  explicit Snapshot(Medium& m) : m_(m), bytes_(qnv5test::read_sectors(m.image, 0, m.sectors)) {
    m.device->take_written();
  }
  // The sectors that differ from the snapshot now, as the image holds them.
  std::map<uint32_t, std::string> changes() {
    note_written();
    std::map<uint32_t, std::string> out;
    std::ifstream in(m_.image, std::ios::binary);
    for (uint32_t s : changed_) {
      std::string sector(512, '\0');
      in.seekg(static_cast<std::streamoff>(s) * 512);
      in.read(sector.data(), 512);
      out[s] = sector;
    }
    return out;
  }
  // The snapshot's state, with `on_top` (sectors that changes() gave) over it.
  void restore(const std::map<uint32_t, std::string>& on_top = {}) {
    note_written();
    for (const auto& [s, bytes] : on_top) changed_.insert(s);
    std::fstream out(m_.image, std::ios::binary | std::ios::in | std::ios::out);
    for (uint32_t s : changed_) {
      const auto over = on_top.find(s);
      out.seekp(static_cast<std::streamoff>(s) * 512);
      out.write(over != on_top.end() ? over->second.data() : reinterpret_cast<const char*>(&bytes_[size_t{s} * 512]), 512);
    }
    changed_.clear();
    for (const auto& [s, bytes] : on_top) changed_.insert(s);
  }

 private:
  void note_written() {
    const std::set<uint32_t> written = m_.device->take_written();
    changed_.insert(written.begin(), written.end());
  }
  Medium& m_;
  std::vector<uint8_t> bytes_;
  std::set<uint32_t> changed_;  // sectors that may differ from the snapshot
};

class PowerLoss : public qnv5test::FatTest {
 protected:
  // The sectors fsck.fat judges a volume by: the reserved sectors, the FATs and the FAT12/16
  // root, and the clusters of every directory of the tree.
  std::vector<uint32_t> metadata_sectors(FatOps& fs, const Tree& t) {
    const t_kfat_boot_record& k = stVolumeTable[0].stBootRecord.u.kbr;
    std::vector<uint32_t> out;
    for (uint32_t s = 0; s < qnv5_fs_kfat_hw_sector(&k, k.dwFirstDataSector); ++s) out.push_back(s);
    for (const auto& [path, node] : t) {
      FatOps::Entry d;
      if (!node.dir || fs.find(path, &d) != 0) continue;
      for (t_uint32 c : fs.chain(d->dwMe)) {
        const t_uint32 first = qnv5_fs_kfat_cluster_to_hw_sector(&k, c);
        for (t_uint32 i = 0; i < k.dwClusterSizeByte / 512; ++i) out.push_back(first + i);
      }
    }
    return out;
  }

  // Runs the workload until the device refuses a write; the index of the operation that was
  // cut short, or the workload's length when none was.
  size_t run(Medium& m, const std::vector<Op>& ops) {
    EXPECT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps fs(stVolumeTable[0]);
    for (size_t i = 0; i < ops.size(); ++i) {
      const t_int32 r = perform(fs, ops[i]);
      if (m.device->refused()) return i;
      EXPECT_GE(r, 0) << "operation " << i << " without a power loss";
    }
    return ops.size();
  }

  // After a power loss: the volume mounted again (its log replayed), its tree read and, while
  // it is mounted, `also` run; then fsck.fat's verdict, asked once for each distinct set of
  // FATs and directories (many cut points end in alike volumes, and fsck.fat reads nothing
  // else).
  struct Judged {
    t_int32 read = 0;
    Tree tree;
    bool clean = false;
    std::string report;
  };
  Judged judge(Medium& m, uint32_t sectors, std::set<size_t>* judged,
               const std::function<void(FatOps&)>& also = [](FatOps&) {}) {
    Judged j;
    EXPECT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps fs(stVolumeTable[0]);
    j.read = read_tree(fs, u"", &j.tree);
    also(fs);
    const std::vector<uint32_t> structure = metadata_sectors(fs, j.tree);
    unmount();
    (void)sectors;
    std::string key = sectors_of(m.image, structure);
    int status = 0;
    if (judged->insert(std::hash<std::string>{}(key)).second) j.report = qnv5test::fsck(m, scratch("fsck.img"), &status);
    j.clean = fsck_clean(j.report, status);
    return j;
  }

  void write_image(const Medium& m, const std::vector<uint8_t>& bytes) {
    std::ofstream(m.image, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Every cut point of the workload on one volume, which holds a file of `kept` bytes that
  // another system wrote; the number of cut points tried.
  uint64_t every_cut(const char* mkfs_options, uint32_t sectors, size_t kept) {
    Medium& m = medium(sectors);
    mkfs(m, mkfs_options);
    const std::string photo = pattern(kept, 99);
    std::ofstream(scratch("photo"), std::ios::binary) << photo;
    qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("photo") + "' ::PHOTO.JPG");
    const std::vector<Op> ops = workload();
    std::vector<Tree> states = {Tree{{u"PHOTO.JPG", {false, photo}}}};
    for (const Op& op : ops) states.push_back(apply(states.back(), op));
    uint64_t tried = 0;
    RunFat([&] {
      attach(m);
      // The volume as it first comes to the phone: its log made by the first mount.
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      unmount();
      const std::vector<uint8_t> fresh = qnv5test::read_sectors(m.image, 0, sectors);

      // Volumes fsck.fat has judged already: many cut points end in volumes whose FATs and
      // directories are alike (fsck.fat reads nothing else).
      std::set<size_t> judged;

      // Without a loss: the whole workload, and the count of sectors it writes.
      const uint64_t written_before = m.device->sectors_written();
      ASSERT_EQ(run(m, ops), ops.size());
      unmount();
      const uint64_t total = m.device->sectors_written() - written_before;
      {
        ASSERT_EQ(mount(m), 0);
        FatOps fs(stVolumeTable[0]);
        Tree t;
        ASSERT_EQ(read_tree(fs, u"", &t), 0);
        EXPECT_EQ(t, states.back()) << describe(t);
        unmount();
      }

      int failures = 0;
      for (uint64_t cut = 0; cut < total && failures < 5; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
        write_image(m, fresh);
        m.device->refuse_writes_after(cut);
        const size_t at = run(m, ops);
        power_loss(m);
        m.device->refuse_writes_after(UINT64_MAX);
        ++tried;
        if (at == ops.size()) continue;  // the budget outlasted the workload

        const Judged j = judge(m, sectors, &judged);
        const bool whole = j.read == 0 && wholly_before_or_after(j.tree, states[at], states[at + 1], ops[at]);
        if (!j.clean || !whole) {
          ++failures;
          ADD_FAILURE() << "operation " << at << " (" << qnv5test::narrow(ops[at].path) << ") cut short:\n"
                        << (j.clean ? "" : j.report) << (whole ? "" : "volume:\n" + describe(j.tree) + "before:\n" +
                                                                        describe(states[at]) + "after:\n" +
                                                                        describe(states[at + 1]));
        }
      }
    });
    return tried;
  }
};

// A shorter workload for cuts inside the replay on the larger FAT32 volume: folders made,
// moved and removed, files created, appended to, moved and deleted.
std::vector<Op> replay_workload() {
  return {
      mkdir(u"docs"),
      mkdir(u"docs/sub folder"),
      create(u"docs/notes of the meeting.txt"),
      write(u"docs/notes of the meeting.txt", 0, pattern(1500, 1)),
      write(u"docs/notes of the meeting.txt", 1500, pattern(700, 2)),  // an append
      create(u"a.bin"),
      write(u"a.bin", 0, pattern(3000, 3)),
      rename(u"docs/notes of the meeting.txt", u"docs/sub folder/notes.txt"),
      rename(u"docs/sub folder", u"Folder moved"),
      unlink(u"a.bin"),
      mkdir(u"tmp"),
      rmdir(u"tmp"),
      create(u"last file with a long name.txt"),
      write(u"last file with a long name.txt", 0, pattern(600, 4)),
  };
}

class ReplayPowerLoss : public PowerLoss {
 protected:
  struct Tried {
    uint64_t workload = 0, replay = 0;
  };
  // Every cut point of the first replay, for every cut point of the workload: the volume cut
  // short at the workload's N-th sector write is mounted with the card taking only R more
  // sectors, for every R below what that mount's replay writes, and then mounted once more
  // without a loss and judged. Both FAT copies must then be alike as well.
  Tried every_replay_cut(const char* mkfs_options, uint32_t sectors, const std::vector<Op>& ops) {
    Medium& m = medium(sectors);
    mkfs(m, mkfs_options);
        std::vector<Tree> states = {Tree{}};
    for (const Op& op : ops) states.push_back(apply(states.back(), op));
    Tried tried;
    RunFat([&] {
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      unmount();
      Snapshot fresh(m);
      std::set<size_t> judged;
      const uint64_t written_before = m.device->sectors_written();
      ASSERT_EQ(run(m, ops), ops.size());
      unmount();
      const uint64_t total = m.device->sectors_written() - written_before;

      int failures = 0;
      for (uint64_t cut = 0; cut < total && failures < 5; ++cut) {
        fresh.restore();
        m.device->refuse_writes_after(cut);
        const size_t at = run(m, ops);
        power_loss(m);
        m.device->refuse_writes_after(UINT64_MAX);
        ++tried.workload;
        if (at == ops.size()) continue;
        const std::map<uint32_t, std::string> cut_short = fresh.changes();
        const uint64_t replay_before = m.device->sectors_written();
        EXPECT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
        const uint64_t replay = m.device->sectors_written() - replay_before;
        power_loss(m);

        for (uint64_t second = 0; second < replay && failures < 5; ++second) {
          SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors, replay cut after " + std::to_string(second));
          fresh.restore(cut_short);
          m.device->refuse_writes_after(second);
          mount(m, 0, QNV5_MOUNT_FAT_MIRROR);  // whatever the replay managed
          power_loss(m);
          m.device->refuse_writes_after(UINT64_MAX);
          ++tried.replay;
          const Judged j = judge(m, sectors, &judged);
          const bool whole = j.read == 0 && wholly_before_or_after(j.tree, states[at], states[at + 1], ops[at]);
          const bool alike = fats_equal(m.image);
          if (!j.clean || !whole || !alike) {
            ++failures;
            ADD_FAILURE() << "operation " << at << " (" << qnv5test::narrow(ops[at].path) << ") cut short"
                          << (alike ? "" : ", the FAT copies differ") << ":\n"
                          << (j.clean ? "" : j.report)
                          << (whole ? "" : "volume:\n" + describe(j.tree) + "before:\n" + describe(states[at]) +
                                               "after:\n" + describe(states[at + 1]));
          }
        }
      }
    });
    return tried;
  }
};

TEST_F(ReplayPowerLoss, EveryCutPointOfTheReplayOnFat16) {
  const Tried tried = every_replay_cut("-F 16 -s 1", 8400, workload());
  std::cout << "[ POWER    ] replay, FAT16: " << tried.workload << " workload cut points, " << tried.replay
            << " replay cut points\n";
  EXPECT_GT(tried.replay, 800u);
}

TEST_F(ReplayPowerLoss, EveryCutPointOfTheReplayOnFat32) {
  const Tried tried = every_replay_cut("-F 32 -s 1", 72000, replay_workload());
  std::cout << "[ POWER    ] replay, FAT32: " << tried.workload << " workload cut points, " << tried.replay
            << " replay cut points\n";
  EXPECT_GT(tried.replay, 100u);
}

// An append cut short at every sector write: 1,300 bytes in 260-byte pieces to a 3,000-byte
// file through one open, on a card where a deleted file's bytes fill the clusters behind it.
// Whatever size the file is left with, it holds its old bytes and then a prefix of the appended
// ones, never the deleted file's.
TEST_F(PowerLoss, AnAppendCutShortShowsOnlyBytesWrittenToTheFile) {
  Medium& m = medium(8400);
  mkfs(m, "-F 16 -s 1");
  const std::string old = pattern(3000, 5);
  const std::string secret(8192, '#');
  std::ofstream(scratch("old"), std::ios::binary) << old;
  std::ofstream(scratch("secret"), std::ios::binary) << secret;
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("old") + "' ::LOG.TXT");
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("secret") + "' ::SECRET.TXT");
  qnv5test::run("mdel -i " + m.mtools() + " ::SECRET.TXT");
  const std::string appended = pattern(1300, 6);
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    unmount();
    Snapshot fresh(m);
    auto append = [&](FatOps& fs) {
      FatOps::Entry file;
      ASSERT_EQ(fs.open(u"LOG.TXT", &file), 0);
      for (t_uint32 at = 0; at < appended.size(); at += 260) {
        if (fs.op().fOp.pfWrite(file.get(), 3000 + at, reinterpret_cast<const t_uint8*>(appended.data() + at), 260) != 260) break;
      }
      fs.close(file.get());
    };
    const uint64_t written_before = m.device->sectors_written();
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    {
      FatOps fs(stVolumeTable[0]);
      append(fs);
    }
    unmount();
    const uint64_t total = m.device->sectors_written() - written_before;
    std::set<size_t> sizes;
    for (uint64_t cut = 0; cut < total; ++cut) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
      fresh.restore();
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      m.device->refuse_writes_after(cut);
      {
        FatOps fs(stVolumeTable[0]);
        append(fs);
      }
      power_loss(m);
      m.device->refuse_writes_after(UINT64_MAX);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      std::string got;
      {
        FatOps fs(stVolumeTable[0]);
        ASSERT_GE(fs.read(u"LOG.TXT", &got), 0);
      }
      unmount();
      sizes.insert(got.size());
      ASSERT_GE(got.size(), old.size());
      ASSERT_LE(got.size(), old.size() + appended.size());
      const std::string wanted = (old + appended).substr(0, got.size());
      const auto differ = std::mismatch(got.begin(), got.end(), wanted.begin());
      EXPECT_TRUE(differ.first == got.end())
          << got.size() << " bytes, not the file's own from " << differ.first - got.begin()
          << (got.find('#') != std::string::npos ? ": the deleted file's" : "");
    }
    EXPECT_GT(sizes.size(), 2u) << "the cuts leave the file at several sizes";
    std::cout << "[ POWER    ] append: " << total << " cut points, " << sizes.size() << " sizes\n";
  });
}

// On FAT12 the file already there ends just before cluster 341, whose FAT entry straddles two
// FAT sectors: the workload's first allocations store it.
TEST_F(PowerLoss, EveryCutPointOfAWorkloadOnFat12) {
  const uint64_t tried = every_cut("-F 12 -s 1", 2048, 328 * 512);
  std::cout << "[ POWER    ] FAT12: " << tried << " cut points\n";
  EXPECT_GT(tried, 300u);
}

TEST_F(PowerLoss, EveryCutPointOfAWorkloadOnFat16) {
  const uint64_t tried = every_cut("-F 16 -s 1", 4400, 5000);
  std::cout << "[ POWER    ] FAT16: " << tried << " cut points\n";
  EXPECT_GT(tried, 300u);
}

// A compaction cut short at every sector write: of a folder whose first cluster holds a gap
// (rewritten whole, its subfolders' ".." repointed) and of one whose gap lies behind two full
// clusters. After the remount the volume is exactly as before (compaction changes no file),
// fsck.fat finds nothing to say and both folders' links check out.
TEST_F(PowerLoss, EveryCutPointOfACompaction) {
  Medium& m = medium(2048);
  mkfs(m, "-F 12 -s 1");
  const std::u16string folders[] = {u"whole", u"tail"};
  uint64_t tried = 0;
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    {
      FatOps fs(stVolumeTable[0]);
      for (const std::u16string& f : folders) {
        ASSERT_EQ(fs.mkdir(f), 0);
        ASSERT_EQ(fs.mkdir(f + u"/inner folder"), 0);
        ASSERT_EQ(fs.create(f + u"/inner folder/deep.txt"), 0);
        ASSERT_EQ(fs.write(f + u"/inner folder/deep.txt", 0, pattern(700, 1)), 700);
        for (int i = 0; i < 20; ++i) {
          const std::u16string name = f + u"/entry with a long name " + std::u16string(1, static_cast<char16_t>(u'a' + i));
          ASSERT_EQ(fs.create(name), 0);
          ASSERT_EQ(fs.write(name, 0, pattern(100 + 50 * static_cast<size_t>(i), i)), 100 + 50 * i);
        }
      }
      // 3 entries a file, 16 a cluster: "whole" loses files from its first cluster on, "tail"
      // from its third, 18 entries each.
      for (const int i : {1, 2, 3, 5, 7, 9}) ASSERT_EQ(fs.unlink(u"whole/entry with a long name " + std::u16string(1, static_cast<char16_t>(u'a' + i))), 0);
      for (const int i : {11, 12, 14, 16, 17, 19}) ASSERT_EQ(fs.unlink(u"tail/entry with a long name " + std::u16string(1, static_cast<char16_t>(u'a' + i))), 0);
    }
    Tree before;
    {
      FatOps fs(stVolumeTable[0]);
      ASSERT_EQ(read_tree(fs, u"", &before), 0);
    }
    unmount();
    const std::vector<uint8_t> fresh = qnv5test::read_sectors(m.image, 0, 2048);

    auto compact_all = [&](FatOps& fs, t_uint32 command) -> t_int32 {
      for (const std::u16string& f : folders) {
        FatOps::Entry parent, dir;
        t_int32 r = fs.split(f, &parent, &dir);
        if (r == 0) {
          t_fsctl_fill_parent pair = {parent.get(), dir.get()};
          r = qnv5_fs_kfat_fsctl(&stVolumeTable[0], command, &pair);
        }
        if (r < 0) return r;
      }
      return QNV5_OK;
    };
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    const uint64_t written_before = m.device->sectors_written();
    {
      FatOps fs(stVolumeTable[0]);
      const t_uint32 free_before = fs.free_clusters();
      ASSERT_EQ(compact_all(fs, QNV5_FSCTL_COMPACT_DIRECTORY), 0);
      EXPECT_EQ(fs.free_clusters(), free_before + 2) << "each folder gave back a cluster";
    }
    unmount();
    const uint64_t total = m.device->sectors_written() - written_before;

    std::set<size_t> judged;
    int failures = 0;
    for (uint64_t cut = 0; cut <= total && failures < 5; ++cut) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " sectors");
      write_image(m, fresh);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      m.device->refuse_writes_after(cut);
      {
        FatOps fs(stVolumeTable[0]);
        const t_int32 r = compact_all(fs, QNV5_FSCTL_COMPACT_DIRECTORY);
        EXPECT_TRUE(r == 0 || m.device->refused()) << r;
      }
      power_loss(m);
      m.device->refuse_writes_after(UINT64_MAX);
      ++tried;
      t_int32 links = QNV5_EPROG;
      const Judged j = judge(m, 2048, &judged, [&](FatOps& fs) { links = compact_all(fs, QNV5_FSCTL_CHECK_COMPACTDIR); });
      if (!j.clean || j.read != 0 || j.tree != before || links != 0) {
        ++failures;
        ADD_FAILURE() << j.report << "links " << links << "\nvolume:\n" << describe(j.tree) << "before:\n" << describe(before);
      }
    }
  });
  std::cout << "[ POWER    ] compaction: " << tried << " cut points\n";
  EXPECT_GT(tried, 20u);
}

}  // namespace
