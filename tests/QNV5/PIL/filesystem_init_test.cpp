// The file system's start at boot on the real storage path (SD host model, embedded flash and
// card models) in simulated time: a blank flash is partitioned, formatted and mounted as sfdisk
// and fsck.fat see it; a second boot formats nothing; a broken system drive is rebuilt alone;
// the user's drive is formatted only when it holds no FAT volume. Then the memory card.

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/PIL/qnv5_filesystem_init.h"
#include "base/DBGUTL/debug.h"
#include "image_device.h"
#include "sfdisk.h"
#include "tests/drivers/NAND/storage_fixture.h"

namespace {

using namespace storage_test;

constexpr uint64_t kFsArea = 0x3C00000;  // flash byte of "/dev/mmc"'s sector 0
constexpr uint32_t kFsSectors = 0x19A00000 / 512;

struct Drive {
  const char16_t* path;
  uint32_t first;  // sectors of "/dev/mmc"
  uint32_t count;
  t_uint32 type;   // f_type of its status
  t_uint32 cluster;
};
const Drive kDrives[] = {
    {u"/a/", 1, 716799, 0x16, 16 * 512},
    {u"/c/", 716800, 20480, 0x12, 8 * 512},
    {u"/d/", 737280, 102400, 0x16, 4 * 512},
};

uint64_t ByteOf(uint32_t sector) { return kFsArea + uint64_t{sector} * 512; }

class StartUp : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    Provision();
  }
  // The flash as the factory leaves it: the code-page area in its place, nothing else.
  void Provision() {
    std::ifstream in(QNV5_CODEPAGE_AREA, std::ios::binary);
    const std::vector<uint8_t> area{std::istreambuf_iterator<char>(in), {}};
    PutFileBytes("flash.img", ByteOf(QNV5_CP_AREA_START), area);
  }

  // One boot's start of the file system, then `after` with it running, then shut-down. What
  // the start printed is kept.
  void Boot(std::function<void()> after = [] {}) {
    if (booted_) {
      // A power cycle: a new machine, the controller reset, the same flash.
      KernelTest::TearDown();
      REG16(SDIF_BASE + 0xE0) = 0;
      REG16(SDIF_BASE + 0xE0) = 3;
    }
    booted_ = true;
    forget_printed();
    Run([&] {
      ThePanic.m_PanicMode = FALSE;  // armed, as after start-up's arming
      gDebugMask |= KCOMMON;
      FileSystem_Init();
      after();
      EXPECT_EQ(qnv5_terminate(), 0);
    });
    log_.clear();
    for (const std::string& t : printed()) log_ += t;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = log_.find(text); at != std::string::npos; at = log_.find(text, at + 1)) ++n;
    return n;
  }

  // A partition cut out of the flash image, for fsck.fat and mtools.
  std::string Partition(const Drive& d) {
    const std::string out = path(std::string("part") + static_cast<char>(d.path[1]) + ".img");
    qnv5test::run("dd status=none conv=sparse bs=1M iflag=skip_bytes,count_bytes skip=" +
                  std::to_string(ByteOf(d.first)) + " count=" + std::to_string(512ull * d.count) + " if='" +
                  path("flash.img") + "' of='" + out + "'");
    return out;
  }
  // mtools on a drive of the flash image, in place.
  std::string Mtools(const Drive& d, const std::string& command, const std::string& args) {
    return qnv5test::run("MTOOLS_SKIP_CHECK=1 " + command + " -i '" + path("flash.img") + "@@" +
                         std::to_string(ByteOf(d.first)) + "' " + args);
  }
  std::string HostFile(const std::string& name, const std::string& bytes) {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // The byte of the flash where /a/'s root directory holds the entry of the log file.
  uint64_t LogEntryOfA() {
    const std::vector<uint8_t> boot = FileBytes("flash.img", ByteOf(1), 512);
    const uint32_t reserved = boot[14] | boot[15] << 8;
    const uint32_t fat_size = boot[22] | boot[23] << 8;
    const uint32_t entries = boot[17] | boot[18] << 8;
    const uint64_t root = ByteOf(1) + uint64_t{reserved + boot[16] * fat_size} * 512;
    const std::vector<uint8_t> dir = FileBytes("flash.img", root, entries * 32);
    for (uint32_t i = 0; i < entries; ++i) {
      if (std::memcmp(&dir[i * 32], "QNV5_160ESS", 11) == 0) return root + i * 32;
    }
    ADD_FAILURE() << "no log file on /a/";
    return 0;
  }

  static bool Mounted(const char16_t* drive) {
    t_stat st{};
    return qnv5_stat(drive, &st) == 0;
  }

  std::string log_;
  bool booted_ = false;
};

TEST_F(StartUp, ABlankFlashIsPartitionedFormattedAndMounted) {
  Boot([] {
    for (const Drive& d : kDrives) {
      SCOPED_TRACE(std::string(d.path, d.path + 3));
      t_statfs s{};
      ASSERT_EQ(qnv5_statfs(d.path, &s), 0);
      EXPECT_EQ(s.f_type, d.type);
      EXPECT_EQ(s.f_bsize, d.cluster);
    }
    EXPECT_EQ(cptable->info.codepage, 28591u);
  });
  EXPECT_EQ(Count("Try to mount a driver..."), 3);
  EXPECT_EQ(Count("[language]QNV5_CODEPAGE = 28591"), 1);
  EXPECT_EQ(Count("/a/ drive is mounted successfully"), 1);
  EXPECT_EQ(Count("/c/ drive is mounted successfully"), 1) << "a rebuilt drive's line has one blank";
  EXPECT_EQ(Count("cluster size : 16"), 1);

  // The table as sfdisk reads it (only the table sector matters; the rest stays a hole).
  const std::string table = path("table.img");
  qnv5test::make_image(table, uint64_t{kFsSectors} * 512);
  qnv5test::run("dd status=none conv=notrunc bs=512 count=1 skip=" + std::to_string(0x1E000) + " if='" +
                path("flash.img") + "' of='" + table + "'");
  const auto parts = qnv5test::sfdisk_dump(table);
  ASSERT_EQ(parts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i].start, kDrives[i].first);
    EXPECT_EQ(parts[i].size, kDrives[i].count);
    EXPECT_EQ(parts[i].type, 4);
    EXPECT_FALSE(parts[i].bootable);
  }
  for (const Drive& d : kDrives) {
    SCOPED_TRACE(std::string(d.path, d.path + 3));
    qnv5test::run("fsck.fat -n '" + Partition(d) + "'");
  }

  Boot();
  EXPECT_EQ(Count("Try to mount a driver..."), 0) << "a second boot formats nothing";
  EXPECT_EQ(Count("/a/ drive is mounted successfully"), 1);
  EXPECT_EQ(Count("/c/ drive  is mounted successfully"), 1);
  EXPECT_EQ(Count("/d/ drive  is mounted successfully"), 1);
}

// A drive that will not mount on the second boot: the system's drives are rebuilt, the user's
// only when it holds no FAT volume; a passing read error is outlived.
TEST_F(StartUp, OnlyWhatCannotBeRescuedIsRebuilt) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    bool a_mounted;
    int rebuilt;
    bool a_kept;  // the user's file is still on the flash afterwards
  };
  const Case kCases[] = {
      {"nothing wrong", [] {}, true, 0, true},
      {"/c/ lost its boot sector", [this] { PutFileBytes("flash.img", ByteOf(716800), std::vector<uint8_t>(512)); },
       true, 1, true},
      {"/a/ read fails twice, then works", [this] { flash->fail_reads_of(0x1E000 + 1, 2); }, true, 0, true},
      {"/a/ cannot be read at all", [this] { flash->fail_reads_of(0x1E000 + 1, 1000); }, false, 0, true},
      {"/a/ carries a FAT volume the FAT core refuses (its size says 10 sectors)",
       [this] { PutFileBytes("flash.img", ByteOf(1) + 32, {10, 0, 0, 0}); }, false, 0, true},
      {"/a/ holds no FAT volume", [this] { PutFileBytes("flash.img", ByteOf(1), std::vector<uint8_t>(512)); }, true, 1,
       false},
      // Its records cannot be read, so no mount replays the log; check disk empties the file
      // and frees its cluster, and the next mount makes the log again.
      {"/a/'s log file names no cluster", [this] { PutFileBytes("flash.img", LogEntryOfA() + 26, {0, 0}); }, true, 0,
       true},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Fresh();
    booted_ = false;
    Provision();
    Boot();
    Mtools(kDrives[0], "mcopy", HostFile("photo.jpg", "the user's photo") + " ::PHOTO.JPG");
    k.damage();
    bool a = false, c = false, d = false;
    Boot([&] {
      a = Mounted(u"/a/");
      c = Mounted(u"/c/");
      d = Mounted(u"/d/");
      if (a && k.a_kept) {
        const t_int32 fd = qnv5_open(u"/a/PHOTO.JPG", O_RDONLY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(qnv5_close(fd), 0);
      }
    });
    flash->clear_faults();
    EXPECT_EQ(a, k.a_mounted);
    EXPECT_TRUE(c);
    EXPECT_TRUE(d);
    EXPECT_EQ(Count("Try to mount a driver..."), k.rebuilt);
    EXPECT_EQ(Count("drive cannot be mounted"), k.a_mounted ? 0 : 1);
    if (!k.a_mounted) {
      // Nothing was written to the volume: with its size mended, a PC reads the photo.
      PutFileBytes("flash.img", ByteOf(1) + 32, {0xFF, 0xEF, 0x0A, 0});
      EXPECT_NE(Mtools(kDrives[0], "mtype", "::PHOTO.JPG").find("the user's photo"), std::string::npos);
    } else if (k.a_kept) {
      EXPECT_NE(Mtools(kDrives[0], "mtype", "::PHOTO.JPG").find("the user's photo"), std::string::npos);
      qnv5test::run("fsck.fat -n '" + Partition(kDrives[0]) + "'");
    }
  }
}

TEST(FormatInfo, VariantAndClusterSizeFollowThePartitionsSize) {
  const struct {
    uint32_t sectors;
    const char16_t* variant;
    t_uint32 per_cluster;
  } kCases[] = {
      {32767, u"FAT12", 8},          {32768, u"FAT16", 4},           {20480, u"FAT12", 8},
      {102400, u"FAT16", 4},         {716799, u"FAT16", 16},         {262143, u"FAT16", 4},
      {262144, u"FAT16", 8},         {1048576, u"FAT16", 32},        {2097152, u"FAT32", 8},
      {16777216, u"FAT32", 16},      {33554431, u"FAT32", 16},       {33554432, u"FAT32", 32},
      {67108863, u"FAT32", 32},      {67108864, u"FAT32", 64},       {0xFFFFFFFF, u"FAT32", 64},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.sectors);
    t_pinfo p{};
    p.dwNumSectors = k.sectors;
    t_char variant[8] = {};
    t_uint32 per_cluster = 0;
    ASSERT_EQ(getFormatInfo(p, variant, &per_cluster), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(variant)), k.variant);
    EXPECT_EQ(per_cluster, k.per_cluster);
  }
  t_pinfo p{};
  EXPECT_EQ(getFormatInfo(p, nullptr, nullptr), QNV5_EINVALID);
}

TEST_F(StartUp, ACardIsMountedFormattedOnRequestAndPulledByForce) {
  InsertCard();
  Boot([&] {
    ASSERT_EQ(BringUpCard(), 0);
    EXPECT_EQ(FileSystem_Init_SD(), -1) << "a blank card is not formatted here";
    EXPECT_LT(qnv5_pdm_get_device_id(u"/dev/sd"), 0) << "and its device goes again";
    ASSERT_EQ(format_SD(), 0);
    t_statfs s{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &s), 0);
    EXPECT_EQ(s.f_type, 0x12u);
    t_DIR* root = qnv5_opendir(u"/b/");
    ASSERT_NE(root, nullptr);
    FileSystem_Removed_SD();
    EXPECT_EQ(qnv5_readdir(root), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EEJECT);
    EXPECT_EQ(qnv5_closedir(root), 0);
    EXPECT_FALSE(Mounted(u"/b/"));
    // Registered and mounted again, as the card-watch task does on insertion.
    ASSERT_EQ(FileSystem_Init_SD(), 0);
    EXPECT_TRUE(Mounted(u"/b/"));
  });
  qnv5test::run("fsck.fat -n '" + path("card.img") + "'");
}

}  // namespace
