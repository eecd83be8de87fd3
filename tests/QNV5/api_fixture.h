// The file system through its API, started as the phone's start-up starts it: qnv5_init, the
// flash "/dev/mmc" with its code-page area registered, the start-up code page loaded. Cards
// ("/dev/sd") are image files made by mkfs.fat and filled with mtools, registered and mounted
// on "/b/" (their first partition, or the whole image without a table).
//
// The FAT core's write side reaches the file system through slots of its operation table; a
// test of a path that needs one of them runs only when the mounted volume has it, and is
// skipped (with the slot's name) until then.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/FAL/qnv5_fm.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "image_device.h"
#include "panic_arming.h"
#include "platform/nucleus/testing/kernel_test.h"
#include "tests/support/file_system_stop.h"

namespace qnv5test {

// Slots of the FAT core's write side.
enum WriteSlot : unsigned {
  kCreate = 1,
  kWrite = 2,
  kTruncate = 4,
  kUnlink = 8,
  kRename = 16,
  kMkdir = 32,
  kRmdir = 64,
  kAccess = 128,
  kCleandir = 256,
};

// The flash with the code-page area the firmware starts with, made once per test program.
inline const std::string& codepage_flash() {
  static const std::string path = [] {
    const std::string p = testsupport::ProgramDir() / "flash.img";
    make_image(p, (uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512);
    run("dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
        " if=" QNV5_CODEPAGE_AREA " of=" + p);
    return p;
  }();
  return path;
}

// Bytes no two places of a file share, so a read from the wrong place shows.
inline std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 7;
  for (auto& ch : s) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 16);
  }
  return s;
}

inline std::u16string w(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline const t_char* c(const std::u16string& s) { return reinterpret_cast<const t_char*>(s.c_str()); }

class ApiTest : public nucleus::testing::KernelTest {
 protected:
  void TearDown() override {
    testsupport::StopFileSystem();
    arm_panic(false);
    KernelTest::TearDown();
  }

  // The body runs in a task with the file system up and its code page loaded; the file system
  // is stopped afterwards.
  void Run(std::function<void()> body, sim::Nanos limit = 60 * sim::kSecond) {
    if (ran_) KernelTest::TearDown();  // a test's second run is a new machine
    ran_ = true;
    RunInTask(
        [&] {
          arm_panic(true);
          ASSERT_EQ(qnv5_init(), 0);
          ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
          ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
          body();
          EXPECT_EQ(ess_pstack_usage(), 0u) << "working buffers not given back";
          EXPECT_EQ(qnv5_terminate(), 0);
        },
        10, limit);
  }

  // Runs the body only when the card's volume has every slot asked for: false when it was
  // skipped for want of one (the test then calls GTEST_SKIP).
  bool RunWith(unsigned slots, std::function<void()> body) {
    bool ran = false;
    Run([&] {
      Mount();
      if (!Has(slots)) return;
      ran = true;
      body();
    });
    return ran;
  }

  // A card of `sectors` sectors formatted by mkfs.fat with `options`; `script` are mtools
  // commands (without "-i"), run with the image as the drive "::".
  void MakeCard(uint32_t sectors, const std::string& options, const std::vector<std::string>& script = {}) {
    card_path_ = tmp_ / ("card" + std::to_string(++cards_) + ".img");
    make_image(card_path_, uint64_t{sectors} * 512);
    run("mkfs.fat " + options + " '" + card_path_ + "' >/dev/null");
    for (const std::string& line : script) Mtools(line);
    card_ = std::make_unique<ImageDevice>(card_path_, u"/dev/sd", sectors);
  }
  // One mtools command on the card ("mcopy", "mmd", "mdir" ... followed by its arguments).
  std::string Mtools(const std::string& line) {
    const size_t space = line.find(' ');
    return run("MTOOLS_SKIP_CHECK=1 " + line.substr(0, space) + " -i '" + card_path_ + "'" +
               (space == std::string::npos ? "" : line.substr(space)));
  }
  // A host file with these bytes, for mcopy.
  std::string HostFile(const std::string& name, const std::string& bytes) {
    return tmp_.WriteFile(name, bytes);
  }

  // Registers the card and mounts it on /b/.
  void Mount() {
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
  }

  static t_volume_table_entry& VolumeOf(const t_char* psDrive) {
    return stVolumeTable[qnv5_vm_get_volume_id(psDrive)];
  }

  // Whether /b/'s volume has every slot asked for; the missing ones are named for the skip.
  bool Has(unsigned slots) {
    const t_filesystem_operation& op = VolumeOf(u"/b/").fsOp;
    const struct {
      unsigned bit;
      bool present;
      const char* name;
    } kSlots[] = {
        {kCreate, op.fOp.pfCreat != nullptr, "pfCreat"},       {kWrite, op.fOp.pfWrite != nullptr, "pfWrite"},
        {kTruncate, op.fOp.pfTruncate != nullptr, "pfTruncate"}, {kUnlink, op.fOp.pfUnlink != nullptr, "pfUnlink"},
        {kRename, op.fOp.pfRename != nullptr, "pfRename"},     {kMkdir, op.dOp.pfMkdir != nullptr, "pfMkdir"},
        {kRmdir, op.dOp.pfRmdir != nullptr, "pfRmdir"},        {kAccess, op.fOp.pfAccess != nullptr, "pfAccess"},
        {kCleandir, op.dOp.pfCleandir != nullptr, "pfCleandir"},
    };
    missing_.clear();
    for (const auto& s : kSlots) {
      if ((slots & s.bit) && !s.present) missing_ += std::string(missing_.empty() ? "" : ", ") + s.name;
    }
    return missing_.empty();
  }
  std::string SkipReason() const { return "the FAT core has no " + missing_ + " yet (its write side)"; }

  // Every name a listing of the path gives, in order; a failure ends it with a test failure.
  static std::vector<std::string> List(const t_char* psPath) {
    std::vector<std::string> names;
    t_DIR* d = qnv5_opendir(psPath);
    if (d == nullptr) {
      ADD_FAILURE() << "opendir: " << qnv5_get_errno();
      return names;
    }
    while (const t_dirent* e = qnv5_readdir(d)) {
      std::string n;
      for (const t_char* p = e->d_name; *p != 0; ++p) n += static_cast<char>(*p);
      names.push_back(n);
    }
    EXPECT_EQ(qnv5_get_errno(), QNV5_ENOENT);
    EXPECT_EQ(qnv5_closedir(d), 0);
    return names;
  }

  // The whole content of a file read through the API, or a failure.
  static std::string ReadAll(const t_char* psPath) {
    const t_int32 fd = qnv5_open(psPath, O_RDONLY);
    if (fd < 0) {
      ADD_FAILURE() << "open: " << qnv5_get_errno();
      return {};
    }
    std::string out;
    char buf[700];
    for (t_int32 n; (n = qnv5_read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(qnv5_close(fd), 0);
    return out;
  }

  TempDir tmp_;
  ImageDevice flash_{codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::string card_path_;
  std::unique_ptr<ImageDevice> card_;
  int cards_ = 0;
  bool ran_ = false;
  std::string missing_;
};

}  // namespace qnv5test
