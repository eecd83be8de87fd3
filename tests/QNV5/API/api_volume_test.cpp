// The API's gate and its volume calls: the order start-up must follow, mounting and
// unmounting with their errors, a forced unmount under open files and directories, volume
// status and information, the device controls, and shut-down.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/FAL/qnv5_pcm.h"
#include "api_fixture.h"

namespace {

using namespace qnv5test;

class ApiVolumeTest : public ApiTest {
 protected:
  void SetUp() override {
    MakeCard(32768, "-F 16 -n PHONECARD", {"mcopy " + HostFile("a.txt", "abc") + " ::A.TXT", "mmd ::Photos"});
  }
};

// Every gated call, made once: the result it gives when the gate refuses it.
struct GatedCall {
  const char* name;
  bool null_result;  // a pointer call: null instead of -1
  std::function<long()> call;
};

std::vector<GatedCall> GatedCalls() {
  static t_stat st;
  static t_statfs sfs;
  static t_volume_ex_info vi;
  static t_pinfo pi;
  static char buf[4];
  return {
      {"mount", false, [] { return long{qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr)}; }},
      {"umount", false, [] { return long{qnv5_umount(u"/b/")}; }},
      {"statfs", false, [] { return long{qnv5_statfs(u"/b/", &sfs)}; }},
      {"volume info", false, [] { return long{qnv5_get_volume_info(u"/b/", &vi)}; }},
      {"format", false, [] { return long{qnv5_format(u"/dev/sd0", u"ZUZARU", u"FAT16", 4)}; }},
      {"chkdsk", false, [] { return long{qnv5_chkdsk(u"/dev/sd0", u"ZUZARU", enuCHKDSK_SHOW)}; }},
      {"ioctl", false, [] { return long{qnv5_ioctl(nullptr, QNV5_IOCTL_FLUSH_CACHE, nullptr)}; }},
      {"chcp", false, [] { return long{qnv5_chcp(1252)}; }},
      {"partition info", false, [] { return long{qnv5_get_partition_info(u"/dev/mmc0", &pi)}; }},
      {"open", false, [] { return long{qnv5_open(u"/b/A.TXT", O_RDONLY)}; }},
      {"read", false, [] { return long{qnv5_read(0, buf, 1)}; }},
      {"lseek", false, [] { return long{qnv5_lseek(0, 0, SEEK_SET)}; }},
      {"stat", false, [] { return long{qnv5_stat(u"/b/A.TXT", &st)}; }},
      {"unlink", false, [] { return long{qnv5_unlink(u"/b/A.TXT")}; }},
      {"mkdir", false, [] { return long{qnv5_mkdir(u"/b/New", 0)}; }},
      {"closeall", false, [] { return long{qnv5_closeall()}; }},
      {"opendir", true, [] { return qnv5_opendir(u"/b/") == nullptr ? 0L : 1L; }},
      {"readdir", true, [] { return qnv5_readdir(&stDIRs[0]) == nullptr ? 0L : 1L; }},
  };
}

TEST_F(ApiVolumeTest, EveryCallWaitsForTheFileSystemAndItsCodePage) {
  RunInTask([&] {
    arm_panic(true);
    for (int stage = 0; stage < 2; ++stage) {
      SCOPED_TRACE(stage == 0 ? "before qnv5_init" : "up, no code page yet");
      for (const GatedCall& g : GatedCalls()) {
        SCOPED_TRACE(g.name);
        qnv5_set_errno(0);
        EXPECT_EQ(g.call(), g.null_result ? 0L : -1L);
        EXPECT_EQ(qnv5_get_errno(), QNV5_EINIT);
      }
      if (stage == 0) {
        EXPECT_EQ(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), -1);
        EXPECT_EQ(qnv5_get_errno(), QNV5_EINIT);
        ASSERT_EQ(qnv5_init(), 0);
        EXPECT_EQ(qnv5_init(), QNV5_EINIT_ALREADY) << "the code itself, not -1";
        EXPECT_EQ(qnv5_get_errno(), QNV5_EINIT_ALREADY);
        ASSERT_EQ(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0) << "allowed before the code page";
      }
    }
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    EXPECT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0);
    EXPECT_EQ(ReadAll(u"/b/A.TXT"), "abc");
    // Shut-down brings everything back to the start.
    EXPECT_EQ(qnv5_terminate(), 0);
    EXPECT_EQ(qnv5_open(u"/b/A.TXT", O_RDONLY), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINIT);
    ASSERT_EQ(qnv5_init(), 0) << "the file system starts again";
    EXPECT_EQ(qnv5_terminate(), 0);
  });
}

TEST_F(ApiVolumeTest, MountAndUnmountRefuseWhatTheyCannotDo) {
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    struct Case {
      const char* name;
      const char16_t* device;
      const char16_t* volume;
      const char16_t* type;
      t_uint32 flags;
      t_int32 error;
    };
    const Case kRefused[] = {
        {"the lock-free flag is not the caller's", u"/dev/sd0", u"/b/", u"ZUZARU", QNV5_MOUNT_NOLOCK, QNV5_EINVALID},
        {"a flag outside the mask", u"/dev/sd0", u"/b/", u"ZUZARU", 0x0800, QNV5_EINVALID},
        {"an unknown type", u"/dev/sd0", u"/b/", u"VFAT", 0, QNV5_EINVALID},
        {"more than a drive", u"/dev/sd0", u"/b/x", u"ZUZARU", 0, QNV5_EINVALID},
        {"no slash before the letter", u"/dev/sd0", u"b/", u"ZUZARU", 0, QNV5_EINVALIDPATH},
        {"a letter outside a..z", u"/dev/sd0", u"/[/", u"ZUZARU", 0, QNV5_EINVALIDPATH},
        {"an unknown device", u"/dev/usb0", u"/b/", u"ZUZARU", 0, QNV5_ENODEV},
        {"a partition the card does not have", u"/dev/sd1", u"/b/", u"ZUZARU", 0, QNV5_ENODEV},
    };
    for (const Case& k : kRefused) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(qnv5_mount(k.device, k.volume, k.type, k.flags, nullptr), -1);
      EXPECT_EQ(qnv5_get_errno(), k.error);
    }
    t_uint32 files = 0, descriptors = 0;
    qnv5_fm_get_free_count(&files, &descriptors);
    EXPECT_EQ(files, 32u) << "a refused mount leaves no root entry behind";

    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/B/", u"zuzaru", 0, nullptr), 0) << "letter and type in any case";
    EXPECT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY);
    EXPECT_EQ(qnv5_mount(u"/dev/sd0", u"/e/", u"ZUZARU", 0, nullptr), -1) << "the device is mounted elsewhere";
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY);
    EXPECT_EQ(qnv5_format(u"/dev/sd0", u"ZUZARU", u"FAT16", 4), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY) << "a mounted device is not formatted";
    EXPECT_EQ(qnv5_format(u"/dev/sd0", u"zuzaru", u"FAT16", 4), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID) << "the type name of a format is exact";

    EXPECT_EQ(qnv5_umount(u"/e/"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_umount(u"e/"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALIDPATH);
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
    EXPECT_EQ(qnv5_stat(u"/b/A.TXT", nullptr), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    t_stat st{};
    EXPECT_EQ(qnv5_stat(u"/b/A.TXT", &st), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS) << "the letter is free again";
    EXPECT_EQ(stFilesystemTable[0].wCount, 0u);
  });
}

TEST_F(ApiVolumeTest, AForcedUnmountEjectsWhatIsOpenUntilItIsClosed) {
  Run([&] {
    Mount();
    const t_int32 fd = qnv5_open(u"/b/A.TXT", O_RDONLY);
    ASSERT_GE(fd, 0);
    t_DIR* dir = qnv5_opendir(u"/b/Photos");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(qnv5_umount(u"/b/"), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBUSY) << "open descriptors keep a volume mounted";
    ASSERT_EQ(qnv5_umount2(u"/b/", QNV5_MOUNT_FORCE), 0);

    char buf[4];
    t_stat st{};
    struct Use {
      const char* name;
      std::function<long()> call;
    };
    const Use kUses[] = {
        {"read", [&] { return long{qnv5_read(fd, buf, 1)}; }},
        {"lseek", [&] { return long{qnv5_lseek(fd, 0, SEEK_SET)}; }},
        {"ftell", [&] { return long{qnv5_ftell(fd)}; }},
        {"fstat", [&] { return long{qnv5_fstat(fd, &st)}; }},
        {"readdir", [&] { return qnv5_readdir(dir) == nullptr ? -1L : 0L; }},
        {"rewinddir", [&] { return long{qnv5_rewinddir(dir)}; }},
    };
    for (const Use& u : kUses) {
      SCOPED_TRACE(u.name);
      EXPECT_EQ(u.call(), -1);
      EXPECT_EQ(qnv5_get_errno(), QNV5_EEJECT);
    }
    EXPECT_EQ(qnv5_close(fd), 0) << "closing an ejected descriptor only frees it";
    EXPECT_EQ(qnv5_closedir(dir), 0);
    EXPECT_EQ(qnv5_fm_get_num_openfiles(), 0u);

    // Mounted again: the same names open afresh, and no old descriptor sees it.
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0);
    EXPECT_EQ(ReadAll(u"/b/A.TXT"), "abc");
    EXPECT_EQ(qnv5_read(fd, buf, 1), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EBADF);
  });
}

TEST_F(ApiVolumeTest, PullingTheCardUnmountsItByForce) {
  Run([&] {
    Mount();
    const t_int32 fd = qnv5_open(u"/b/A.TXT", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_pdev_unreg(u"/dev/sd0", QNV5_TRUE, QNV5_TRUE), 0);
    char b;
    EXPECT_EQ(qnv5_read(fd, &b, 1), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EEJECT);
    EXPECT_EQ(qnv5_opendir(u"/b/"), nullptr);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS);
    EXPECT_EQ(qnv5_close(fd), 0);
  });
}

TEST_F(ApiVolumeTest, StatusAndVolumeInformation) {
  Run([&] {
    Mount();
    t_statfs s{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &s), 0);
    EXPECT_EQ(s.f_type, 0x16u);
    EXPECT_EQ(s.f_fsid, 0x46415446);
    EXPECT_GT(s.f_bfree, 0u);
    EXPECT_LT(s.f_bfree, s.f_blocks);
    EXPECT_EQ(s.f_namelen, 255);
    EXPECT_EQ(qnv5_statfs(u"/e/", &s), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS);

    t_volume_ex_info v{};
    ASSERT_EQ(qnv5_get_volume_info(u"/b/", &v), 0);
    EXPECT_TRUE(v.bFormatted);
    EXPECT_TRUE(v.bMounted);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(v.sVolLab)), u"PHONECARD  ");
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(v.sFileSysType)), u"FAT16   ");
    EXPECT_EQ(qnv5_get_volume_info(u"/e/", &v), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALIDPATH);

    // What the device control reports of the tables, and its flush.
    const t_int32 fd = qnv5_open(u"/b/A.TXT", O_RDONLY);
    t_DIR* dir = qnv5_opendir(u"/b/");
    t_filesystem_info info{};
    ASSERT_EQ(qnv5_ioctl(nullptr, QNV5_IOCTL_QNV5_GET_INFO, &info), 0);
    EXPECT_EQ(info.wNumVolumes, 1u);
    EXPECT_EQ(info.wVolumeMap, 1u);
    EXPECT_EQ(info.wMaxFiles, 30u) << "the root (also open as a directory) and the file";
    EXPECT_EQ(info.wMaxOpenFiles, 46u);
    EXPECT_EQ(info.wMaxOpenDirs, 15u);
    EXPECT_EQ(qnv5_ioctl(nullptr, QNV5_IOCTL_QNV5_GET_INFO, nullptr), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_ioctl(nullptr, QNV5_IOCTL_FLUSH_CACHE, nullptr), 0) << "no device needed";
    t_physical_device_info pdi{};
    ASSERT_EQ(qnv5_ioctl(u"/dev/sd", QNV5_IOCTL_PDEV_STAT, &pdi), 0);
    EXPECT_EQ(pdi.dwSectorCount, 32768u);
    EXPECT_EQ(qnv5_closedir(dir), 0);
    EXPECT_EQ(qnv5_close(fd), 0);
  });
}

// A mount that asks for it makes the hidden area, whose tree no listing shows; a mount that
// does not ask is refused; a mount that asks to show it turns it into an ordinary folder, which
// fsck.fat and mtools then read like any other.
TEST_F(ApiVolumeTest, AHiddenAreaIsMadeAndShownOnlyWhenAMountAsks) {
  const auto mount = [](t_uint32 flags) { return qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", flags, nullptr); };
  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(mount(QNV5_MOUNT_HDIR_CREATE), 0) << qnv5_get_errno();
    ASSERT_EQ(qnv5_mkdir(u"/b/__hidden__/Notes", 0), 0) << qnv5_get_errno();
    const t_int32 fd = qnv5_open(u"/b/__hidden__/Notes/secret.txt", O_CREAT | O_WRONLY);
    ASSERT_GE(fd, 0) << qnv5_get_errno();
    EXPECT_EQ(qnv5_write(fd, "the secret", 10), 10);
    EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(List(u"/b/"), (std::vector<std::string>{"A.TXT", "Photos", "qnv5_160.ess"}));
    EXPECT_EQ(List(u"/b/__hidden__"), (std::vector<std::string>{".", "..", "Notes"}));
    t_statfs s{};
    ASSERT_EQ(qnv5_statfs(u"/b/", &s), 0);
    EXPECT_GT(s.f_blocks_hidden, 0u);
    EXPECT_EQ(s.f_bused_hidden, 5u) << "info, bitmap, root, Notes and the file";
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);

    EXPECT_EQ(mount(0), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EACCESS);
    ASSERT_EQ(mount(QNV5_MOUNT_HDIR_SHOW), 0) << qnv5_get_errno();
    EXPECT_EQ(List(u"/b/"), (std::vector<std::string>{"A.TXT", "Photos", "qnv5_160.ess", "__hidden__"}));
    EXPECT_EQ(ReadAll(u"/b/__hidden__/Notes/secret.txt"), "the secret");
    ASSERT_EQ(qnv5_statfs(u"/b/", &s), 0);
    EXPECT_EQ(s.f_blocks_hidden, 0u);
    ASSERT_EQ(qnv5_umount(u"/b/"), 0);
    EXPECT_EQ(mount(0), 0) << "shown, the volume is an ordinary one";
  });
  run("fsck.fat -n '" + card_path_ + "'");
  EXPECT_EQ(Mtools("mtype ::__hidden__/Notes/secret.txt"), "the secret");
}

// Check disk through the API: a card with clusters no file reaches is refused while it is not
// mounted, mended when it is, and fsck.fat finds it clean afterwards.
TEST_F(ApiVolumeTest, CheckDiskMendsAMountedCard) {
  // Two clusters near the card's end taken in both FATs, by no file.
  std::vector<uint8_t> boot(512);
  std::FILE* f = std::fopen(card_path_.c_str(), "r+be");
  ASSERT_EQ(std::fread(boot.data(), 1, 512, f), 512u);
  const uint32_t reserved = boot[14] | boot[15] << 8, fat_size = boot[22] | boot[23] << 8;
  for (uint32_t copy = 0; copy < boot[16]; ++copy) {
    const uint8_t lost[] = {0xF1, 0x0F, 0xFF, 0xFF};  // 0xFF0 -> 0xFF1 -> end of chain
    std::fseek(f, static_cast<long>((reserved + copy * fat_size) * 512 + 0xFF0 * 2), SEEK_SET);
    std::fwrite(lost, 1, sizeof lost, f);
  }
  std::fclose(f);
  int status = 0;
  FILE* p = ::popen(("fsck.fat -n '" + card_path_ + "' >/dev/null 2>&1").c_str(), "r");
  status = ::pclose(p);
  EXPECT_NE(status, 0) << "the damage is real";

  Run([&] {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    EXPECT_EQ(qnv5_chkdsk(u"/dev/sd0", u"ZUZARU", enuCHKDSK_REPAIR), -1) << "not mounted";
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENODEV);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0);
    EXPECT_EQ(qnv5_chkdsk(u"/dev/sd0", u"ZUZARU", 8), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(qnv5_chkdsk(u"/dev/sd0", u"ZUZARU", enuCHKDSK_REPAIR), 0) << qnv5_get_errno();
    EXPECT_EQ(ReadAll(u"/b/A.TXT"), "abc");
  });
  run("fsck.fat -n '" + card_path_ + "'");
}

TEST_F(ApiVolumeTest, CloseAllEndsEveryDescriptorAndHandle) {
  Run([&] {
    Mount();
    ASSERT_GE(qnv5_open(u"/b/A.TXT", O_RDONLY), 0);
    ASSERT_NE(qnv5_opendir(u"/b/Photos"), nullptr);
    ASSERT_EQ(qnv5_closeall(), 0);
    EXPECT_EQ(qnv5_fm_get_num_openfiles(), 0u);
    for (const t_DIR& d : stDIRs) EXPECT_EQ(d.fd, -1);
    EXPECT_EQ(qnv5_umount(u"/b/"), 0) << "nothing holds the volume any more";
  });
}

TEST_F(ApiVolumeTest, TheCodePageChangesFromTheFlashItCameFrom) {
  Run([&] {
    ASSERT_EQ(qnv5_chcp(1251), 0);
    EXPECT_EQ(cptable->info.codepage, 1251u);
    EXPECT_EQ(qnv5_chcp(4242), -1);
    EXPECT_EQ(qnv5_get_errno(), QNV5_EINVALID);
    EXPECT_EQ(cptable->info.codepage, 1251u) << "a refused change keeps the current page";
    ASSERT_EQ(qnv5_chcp(28591), 0);
  });
}

}  // namespace
