// Check disk on damaged volumes: sizes that disagree with their chains, chains that share
// clusters, a chain that runs in a circle, starts that are no cluster, a wrong "..", a folder
// that names no cluster, and clusters no file reaches. Looking only, on a read-only volume and
// with nobody at the console, nothing changes; repairing, each problem gets its repair and
// fsck.fat finds nothing left to say. A folder whose chain runs in a circle ends the check.

#include <cstring>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "base/DBGUTL/dbg_port.h"
#include "fat_ops.h"

namespace {

using qnv5test::FatOps;
using qnv5test::Medium;

std::string data(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23);
  return s;
}

class CheckDisk : public qnv5test::FatOpsTest {
 protected:
  static constexpr t_uint32 kCluster = 2048;

  t_uint32 eoc() { return kbr().dwEOC; }
  void link(t_uint32 c, t_uint32 to) { ASSERT_EQ(qnv5_fs_kfat_cache_link_cluster(&vol(), c, to), 0); }
  t_uint32 free_cluster(t_uint32 hint) {
    t_uint32 c = 0;
    EXPECT_EQ(qnv5_fs_kfat_cache_get_free(&vol(), &c, hint, 0), 0);
    return c;
  }
  // Changes a file's short entry in place.
  void edit(FatOps& fs, const std::u16string& path, const std::function<void(t_dir_entry&)>& change) {
    FatOps::Entry e;
    ASSERT_EQ(fs.find(path, &e), 0);
    change(e->u.kfat.stDir);
    ASSERT_EQ(qnv5_fs_kfat_write_entry(&vol(), nullptr, e.get()), 0);
  }
  t_dir_entry entry(FatOps& fs, const std::u16string& path) {
    FatOps::Entry e;
    EXPECT_EQ(fs.find(path, &e), 0) << qnv5test::narrow(path);
    return e ? e->u.kfat.stDir : t_dir_entry{};
  }
  t_uint32 first_of(FatOps& fs, const std::u16string& path) {
    const t_dir_entry e = entry(fs, path);
    return qnv5_fs_kfat_get_first_cluster_of(&e);
  }

  // The damaged volume: files written as a phone would, then broken the way a power loss or
  // another system's bug leaves them.
  struct Damage {
    std::vector<t_uint32> five;  // "short chain.bin": 5000 bytes, chain cut to 2 clusters
    std::vector<t_uint32> lng;   // "long chain.bin": 5000 bytes, a 4th cluster behind the 3rd
    std::vector<t_uint32> shared;  // "second.bin"'s own chain, lost when it took first.bin's start
    std::vector<t_uint32> lost;  // a chain nobody reaches
    std::vector<t_uint32> loop;  // "circle.bin": two clusters linked in a circle, a huge size
  };
  Damage damage(FatOps& fs) {
    Damage d;
    for (const char16_t* dir : {u"folder", u"folder/sub", u"nowhere"}) EXPECT_EQ(fs.mkdir(dir), 0);
    const struct {
      const char16_t* path;
      size_t size;
    } kFiles[] = {{u"short chain.bin", 5000},    {u"long chain.bin", 5000}, {u"first.bin", 3000},
                  {u"second.bin", 3000},         {u"sizeless.bin", 100},    {u"bad start.bin", 100},
                  {u"circle.bin", 4000},         {u"folder/kept.txt", 700}, {u"folder/sub/deep.txt", 9000}};
    for (const auto& f : kFiles) {
      EXPECT_EQ(fs.create(f.path), 0);
      EXPECT_EQ(fs.write(f.path, 0, data(f.size, 'a')), static_cast<t_int32>(f.size));
    }
    FatOps::Entry e;
    EXPECT_EQ(fs.find(u"short chain.bin", &e), 0);
    d.five = fs.chain(e->dwMe);
    link(d.five[1], eoc());
    link(d.five[2], 0);
    d.five.resize(2);

    EXPECT_EQ(fs.find(u"long chain.bin", &e), 0);
    d.lng = fs.chain(e->dwMe);
    const t_uint32 extra = free_cluster(1000);
    link(extra, eoc());
    link(d.lng[2], extra);
    d.lng.push_back(extra);

    FatOps::Entry first;
    EXPECT_EQ(fs.find(u"first.bin", &first), 0);
    EXPECT_EQ(fs.find(u"second.bin", &e), 0);
    d.shared = fs.chain(e->dwMe);
    edit(fs, u"second.bin", [&](t_dir_entry& s) { qnv5_fs_kfat_set_first_cluster_of(&s, first->dwMe); });

    edit(fs, u"sizeless.bin", [&](t_dir_entry& s) {
      const t_uint32 c = qnv5_fs_kfat_get_first_cluster_of(&s);
      d.lost.push_back(c);  // its one cluster is lost once the entry forgets it
      qnv5_fs_kfat_set_first_cluster_of(&s, 0);
    });
    edit(fs, u"bad start.bin", [&](t_dir_entry& s) {
      d.lost.push_back(qnv5_fs_kfat_get_first_cluster_of(&s));
      qnv5_fs_kfat_set_first_cluster_of(&s, kbr().dwDataClusterCount + 5);
    });

    EXPECT_EQ(fs.find(u"circle.bin", &e), 0);
    d.loop = fs.chain(e->dwMe);
    link(d.loop[1], d.loop[0]);
    edit(fs, u"circle.bin", [](t_dir_entry& s) { s.dwDir_FileSize = 0x7FFFFFF0; });

    const t_uint32 a = free_cluster(1100), b = free_cluster(a + 1);
    link(a, b);
    link(b, eoc());
    d.lost.push_back(a);
    d.lost.push_back(b);

    // ".." of folder/sub names the root instead of folder; "nowhere" names no cluster at all.
    FatOps::Entry sub;
    EXPECT_EQ(fs.find(u"folder/sub", &sub), 0);
    sub->u.kfat.dwParentFirstCluster = 0;
    EXPECT_EQ(qnv5_fs_kfat_dir_update_dotdot(&vol(), sub.get()), 0);
    edit(fs, u"nowhere", [](t_dir_entry& s) { qnv5_fs_kfat_set_first_cluster_of(&s, 0); });
    return d;
  }

  bool still_damaged(FatOps& fs, const Damage& d) {
    FatOps::Entry e;
    return entry(fs, u"short chain.bin").dwDir_FileSize == 5000 &&
           first_of(fs, u"sizeless.bin") == 0 &&
           entry(fs, u"sizeless.bin").dwDir_FileSize == 100 && fs.chain(d.lost[2]).size() == 2 &&
           fs.find(u"nowhere", &e) == 0;
  }
};

TEST_F(CheckDisk, LookingChangesNothingRepairingMendsEveryProblem) {
  Medium& m = formatted(8000, "-F 12 -s 4");
  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    Damage d;
    {
      FatOps fs(vol());
      d = damage(fs);
    }
    ASSERT_EQ(unmount(), 0);
    int status = 0;
    qnv5test::fsck(m, scratch("fsck.img"), &status);
    EXPECT_NE(status, 0) << "the damage is real";
    // Looking only, read-only, or asking a console that is not there: nothing changes.
    struct Mode {
      const char* name;
      t_uint32 mount_flags;
      t_uint32 check;
    };
    const Mode kModes[] = {
        {"show", 0, enuCHKDSK_SHOW},
        {"read-only volume", QNV5_MOUNT_RDONLY, enuCHKDSK_REPAIR},
        {"interactive without a console", 0, enuCHKDSK_REPAIR_INTERACTIVE},
    };
    for (const Mode& mode : kModes) {
      SCOPED_TRACE(mode.name);
      ASSERT_EQ(mount(m, 0, mode.mount_flags), 0);
      FatOps fs(vol());
      EXPECT_EQ(qnv5_fs_kfat_chkdsk(0, mode.check), 0);
      EXPECT_TRUE(still_damaged(fs, d));
      unmount();
    }

    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    FatOps fs(vol());
    ASSERT_EQ(qnv5_fs_kfat_chkdsk(0, enuCHKDSK_REPAIR), 0);
    // A chain that ends early: the size follows it.
    FatOps::Entry e;
    ASSERT_EQ(fs.find(u"short chain.bin", &e), 0);
    EXPECT_EQ(e->dwSize, 2 * kCluster);
    EXPECT_EQ(fs.chain(e->dwMe), d.five);
    std::string got;
    EXPECT_EQ(fs.read(u"short chain.bin", &got), static_cast<t_int32>(2 * kCluster));
    EXPECT_EQ(got, data(5000, 'a').substr(0, 2 * kCluster));
    // A chain that goes on: it ends after the clusters the size needs, and the size is theirs.
    ASSERT_EQ(fs.find(u"long chain.bin", &e), 0);
    EXPECT_EQ(e->dwSize, 3 * kCluster);
    EXPECT_EQ(fs.chain(e->dwMe), std::vector<t_uint32>(d.lng.begin(), d.lng.begin() + 3));
    // Two files with one start: the one met first keeps it, the other is emptied.
    EXPECT_EQ(fs.read(u"first.bin", &got), 3000);
    EXPECT_EQ(got, data(3000, 'a'));
    EXPECT_EQ(entry(fs, u"second.bin").dwDir_FileSize, 0u);
    EXPECT_EQ(first_of(fs, u"second.bin"), 0u);
    // No start, or a start that is no cluster: emptied.
    for (const char16_t* f : {u"sizeless.bin", u"bad start.bin"}) {
      EXPECT_EQ(entry(fs, f).dwDir_FileSize, 0u) << qnv5test::narrow(f);
      EXPECT_EQ(first_of(fs, f), 0u);
    }
    // A circle: walked once round, cut where it came back.
    ASSERT_EQ(fs.find(u"circle.bin", &e), 0);
    EXPECT_EQ(fs.chain(e->dwMe), d.loop);
    EXPECT_EQ(e->dwSize, 2 * kCluster);
    // Folders: ".." set right, the one without a cluster gone, the rest untouched.
    FatOps::Entry folder;
    ASSERT_EQ(fs.find(u"folder", &folder), 0);
    EXPECT_EQ(fs.dotdot(u"folder/sub"), folder->dwMe);
    EXPECT_EQ(fs.find(u"nowhere", &e), QNV5_ENOENT);
    EXPECT_EQ(fs.read(u"folder/sub/deep.txt", &got), 9000);
    EXPECT_EQ(got, data(9000, 'a'));
    // Lost clusters are free again.
    t_uint32 v = 0;
    for (const std::vector<t_uint32>* chain : {&d.lost, &d.shared}) {
      for (t_uint32 c : *chain) {
        ASSERT_EQ(qnv5_fs_kfat_cache_get(&vol(), c, &v), 0);
        EXPECT_EQ(v, 0u) << c;
      }
    }
    ASSERT_EQ(qnv5_fs_kfat_cache_get(&vol(), d.lng[3], &v), 0);
    EXPECT_EQ(v, 0u);
    // A second check finds nothing to do.
    const uint64_t written = m.device->sectors_written();
    EXPECT_EQ(qnv5_fs_kfat_chkdsk(0, enuCHKDSK_REPAIR), 0);
    EXPECT_EQ(m.device->sectors_written(), written);
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
}

// A card damaged outside the phone: mtools wrote a three-cluster file, then its chain was made
// to run back from its third cluster to its second and its size was set to 1 MB. Reading it
// stops with the corruption error (in one call or sector by sector) instead of going round the
// circle; check disk then leaves the file as fsck.fat's own repair does.
TEST_F(CheckDisk, AChainThatRunsInACircleIsCorruptionToReadAndIsCutAsFsckCutsIt) {
  Medium& m = formatted(8400, "-F 16 -s 1");
  const std::string content = data(1536, 'k');
  std::ofstream(scratch("loop"), std::ios::binary) << content;
  qnv5test::run("mcopy -i " + m.mtools() + " '" + scratch("loop") + "' ::LOOP.BIN");
  {
    std::fstream img(m.image, std::ios::binary | std::ios::in | std::ios::out);
    auto word = [&](uint64_t at, int bytes) {
      uint8_t b[4] = {};
      img.seekg(static_cast<std::streamoff>(at));
      img.read(reinterpret_cast<char*>(b), bytes);
      return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    };
    auto put = [&](uint64_t at, uint32_t v, int bytes) {
      img.seekp(static_cast<std::streamoff>(at));
      img.write(reinterpret_cast<const char*>(&v), bytes);  // little-endian host
    };
    const uint32_t reserved = word(14, 2), fats = word(16, 1), fat_size = word(22, 2), root_entries = word(17, 2);
    const uint64_t root = (reserved + uint64_t{fats} * fat_size) * 512;
    uint64_t at = root;
    for (char name[11]; at < root + root_entries * 32u; at += 32) {
      img.seekg(static_cast<std::streamoff>(at));
      img.read(name, 11);
      if (std::memcmp(name, "LOOP    BIN", 11) == 0) break;
    }
    ASSERT_LT(at, root + root_entries * 32u);
    const uint32_t first = word(at + 26, 2);
    const uint32_t second = word(reserved * 512u + first * 2, 2);
    const uint32_t third = word(reserved * 512u + second * 2, 2);
    for (uint32_t n = 0; n < fats; ++n) put((reserved + uint64_t{n} * fat_size) * 512 + third * 2, second, 2);
    put(at + 28, 1u << 20, 4);
  }
  // fsck.fat's repair, on a copy.
  qnv5test::run("cp '" + m.image + "' '" + scratch("fsck-repaired.img") + "'");
  qnv5test::run("fsck.fat -a '" + scratch("fsck-repaired.img") + "' >/dev/null || true");
  const std::string by_fsck = qnv5test::run("mtype -i '" + scratch("fsck-repaired.img") + "' ::LOOP.BIN");
  ASSERT_EQ(by_fsck, content.substr(0, 1536));

  RunFat([&] {
    attach(m);
    ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
    {
      FatOps fs(vol());
      std::string got;
      EXPECT_EQ(fs.read(u"LOOP.BIN", &got), QNV5_EFAT);
      FatOps::Entry f;
      ASSERT_EQ(fs.open(u"LOOP.BIN", &f), 0);
      t_int32 r = 0;
      t_uint8 sector[512];
      for (t_uint32 at = 0; at < (1u << 20) && r >= 0; at += 512) r = fs.op().fOp.pfRead(f.get(), at, sector, 512);
      EXPECT_EQ(r, QNV5_EFAT);
      fs.close(f.get());
      ASSERT_EQ(qnv5_fs_kfat_chkdsk(0, enuCHKDSK_REPAIR), 0);
      EXPECT_EQ(fs.read(u"LOOP.BIN", &got), 1536);
    }
    ASSERT_EQ(unmount(), 0);
  });
  expect_fsck_clean(m);
  EXPECT_EQ(qnv5test::run("mtype -i " + m.mtools() + " ::LOOP.BIN"), by_fsck);
}

// What a person typed on the debug console, waiting in the UART driver's receive ring while
// check disk asks; the port counts as open only while this lives.
class TypedAnswers {
 public:
  explicit TypedAnswers(const std::string& typed) : saved_(NuSerialPort), was_open_(bUartInitialized) {
    ring_ = typed + '\0';  // the spare byte keeps a full ring apart from an empty one
    std::memset(&NuSerialPort, 0, sizeof NuSerialPort);
    NuSerialPort.sd_buffer_size = static_cast<UINT32>(ring_.size());
    NuSerialPort.rx_buffer = ring_.data();
    NuSerialPort.rx_buffer_write = static_cast<UINT32>(typed.size());
    NuSerialPort.rx_buffer_status = typed.empty() ? NU_BUFFER_EMPTY : NU_BUFFER_DATA;
    NuSerialPort.communication_mode = SERIAL_MODE;
    bUartInitialized = TRUE;
  }
  ~TypedAnswers() {
    NuSerialPort = saved_;
    bUartInitialized = was_open_;
  }
  UINT32 answered() const { return NuSerialPort.rx_buffer_read; }

 private:
  SD_PORT saved_;
  BOOL was_open_;
  std::string ring_;
};

// Asked on the console, check disk repairs what it is told "Y" for and nothing it is told
// "N" for; "A" at the first lost cluster frees every lost cluster with that one answer.
TEST_F(CheckDisk, AskedOnTheConsoleItRepairsOnYesAllOnAAndNothingOnNo) {
  struct Case {
    const char* name;
    char answer;
    bool only_lost;  // a volume whose only damage is lost clusters
  };
  const Case cases[] = {{"no", 'N', false}, {"yes", 'Y', false}, {"yes, lower case", 'y', false}, {"all", 'A', true}};
  std::vector<Medium*> media;
  for (size_t i = 0; i < std::size(cases); ++i) media.push_back(&formatted(8000, "-F 12 -s 4"));
  RunFat([&] {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      Medium& m = *media[i];
      SCOPED_TRACE(c.name);
      attach(m);
      ASSERT_EQ(mount(m, 0, QNV5_MOUNT_FAT_MIRROR), 0);
      {
        FatOps fs(vol());
        Damage d;
        if (c.only_lost) {
          for (t_uint32 n = 0; n < 3; ++n) {
            const t_uint32 a = free_cluster(1000 + 10 * n), b = free_cluster(a + 1);
            link(a, b);
            link(b, eoc());
          }
        } else {
          d = damage(fs);
        }
        const TypedAnswers typed(std::string(c.answer == 'A' ? 1 : 500, c.answer));
        EXPECT_EQ(qnv5_fs_kfat_chkdsk(0, enuCHKDSK_REPAIR_INTERACTIVE), 0);
        if (c.answer == 'A') {
          EXPECT_EQ(typed.answered(), 1u);
        }
        if (c.answer == 'N') {
          EXPECT_TRUE(still_damaged(fs, d));
        }
      }
      ASSERT_EQ(unmount(), 0);
      detach(m);
      if (c.answer == 'N') {
        int status = 0;
        qnv5test::fsck(m, scratch("fsck.img"), &status);
        EXPECT_NE(status, 0) << "nothing was repaired";
      } else {
        expect_fsck_clean(m);
      }
    }
  });
}

TEST_F(CheckDisk, RefusesAVolumeThatIsNotMountedAndATreeItCannotWalk) {
  Medium& m = formatted(8000, "-F 12 -s 4");
  RunMounted(m, [&](FatOps& fs) {
    EXPECT_EQ(qnv5_fs_kfat_chkdsk(1, enuCHKDSK_REPAIR), QNV5_EACCESS);
    // A folder whose chain comes back to its start.
    ASSERT_EQ(fs.mkdir(u"round"), 0);
    for (int i = 0; i < 70; ++i) {
      const std::u16string name = {u'F', static_cast<char16_t>(u'A' + i / 26), static_cast<char16_t>(u'A' + i % 26)};
      ASSERT_EQ(fs.create(u"round/" + name), 0);
    }
    FatOps::Entry round;
    ASSERT_EQ(fs.find(u"round", &round), 0);
    const auto chain = fs.chain(round->dwMe);
    ASSERT_EQ(chain.size(), 2u);
    link(chain[1], chain[0]);
    EXPECT_EQ(qnv5_fs_kfat_chkdsk(0, enuCHKDSK_REPAIR), QNV5_EPANIC);
  });
}

}  // namespace
