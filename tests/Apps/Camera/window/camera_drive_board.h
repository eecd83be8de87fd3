// The camera window's board with drives: one card image of two FAT partitions made by sfdisk
// and mkfs.fat, the first mounted as the phone's /a/ (where clips and photos go) and the
// second as /c/ (the name counters). The first has 512-byte clusters, so its free space can be
// brought to within a cluster of any figure. The movie control task's queue is there for the
// recording interface to post to (nobody takes from it).

#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Apps/Common/inc/ControlFiles.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "VOZarod/src/movf.h"
#include "api_fixture.h"
#include "base/base/platform.h"
#include "sfdisk.h"
#include "tests/Apps/Camera/window/camera_window_board.h"
#include "tests/support/file_system_stop.h"

namespace camera_test {

class CameraDriveBoard : public CameraWindowBoard {
 protected:
  static constexpr uint32_t kASectors = 8192;  // about 4 MB: enough for a clip's start

  void SetUp() override {
    CameraWindowBoard::SetUp();
    card_path_ = tmp_ / "drives.img";
    qnv5test::make_image(card_path_, uint64_t{2048 + kASectors + 4096} * 512);
    qnv5test::sfdisk_write(card_path_, "start=2048, size=" + std::to_string(kASectors) + ", type=6\nstart=" +
                                           std::to_string(2048 + kASectors) + ", size=4096, type=6");
    qnv5test::run("mkfs.fat -s 1 --offset 2048 '" + card_path_ + "' " + std::to_string(kASectors / 2) + " >/dev/null");
    qnv5test::run("mkfs.fat --offset " + std::to_string(2048 + kASectors) + " '" + card_path_ + "' 2048 >/dev/null");
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", 2048 + kASectors + 4096);
  }
  // The body runs with /a/ and /c/ mounted; they are gone afterwards.
  void RunWithDrives(std::function<void()> body) {
    Run([&, body] {
      ASSERT_EQ(qnv5_init(), 0);
      ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
      ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
      ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/a/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
      ThePlatform.Create();
      ASSERT_NE(CreateQueue(Q_MOVCTRL), nullptr);
      Cam_ResetState();
      body();
      Cam_ResetState();
    });
  }
  void TearDown() override {
    testsupport::StopFileSystem();
    CameraWindowBoard::TearDown();
  }

  // Fills /a/ with one file until exactly `free` bytes (a whole number of clusters) are left.
  static void LeaveFree(UINT32 free) {
    const UINT32 now = GetFreeMemSize();
    ASSERT_GT(now, free);
    const t_int32 fd = qnv5_open(u"/a/filler.bin", O_RDWR | O_CREAT);
    ASSERT_GE(fd, 0);
    std::vector<char> chunk(64 * 1024, 'x');
    for (UINT32 left = now - free; left > 0;) {
      const UINT32 n = std::min<UINT32>(left, static_cast<UINT32>(chunk.size()));
      ASSERT_EQ(qnv5_write(fd, chunk.data(), n), static_cast<t_int32>(n));
      left -= n;
    }
    ASSERT_EQ(qnv5_close(fd), 0);
    ASSERT_EQ(GetFreeMemSize(), free);
  }

  // The counter's next clip name of the type, given back at once (so the counter is unchanged).
  static std::u16string NextName(int aContentType) {
    unsigned short name[260] = {};
    unsigned short base[31] = {};
    if (Generate_File_Name(name, aContentType, base, 0) < 0) return u"";
    Cancel_File_Name(aContentType);
    return std::u16string(reinterpret_cast<const char16_t*>(name));
  }

  testsupport::TempDir tmp_;
  std::string card_path_;
  std::unique_ptr<qnv5test::ImageDevice> card_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
};

}  // namespace camera_test
