// The board of the shell's picture tests: the DSP's board with the resizer, the image service's
// lock, and what the screen's bitmap window 0 shows.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SerialKeyServer/inc/PNMusicPlayer.h"
#include "base/system_label.h"
#include "base/semaphore.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "platform/dm340/bus.h"
#include "platform/dm340/resizer.h"
#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "api_fixture.h"
#include "tests/VOZarod/picture_board.h"
#include "tests/support/mutate.h"
#include "tests/support/rgb565.h"

namespace shell_pictures {

using dsp_test::Magick;
using dsp_test::PictureBoard;
using dsp_test::ReadFile;
using dsp_test::ResizerBoard;
using dsp_test::Tool;
using testsupport::Mutate;
using testsupport::Rng;

inline constexpr UINT32 kTurnedArea = 0x02A93100;

// RGB565 pixels as 8-bit RGB, each channel widened by repeating its top bits.
inline std::vector<UINT8> Rgb565ToRgb(const UINT8* p, size_t pixels) { return testsupport::Rgb565ToRgb(p, pixels); }

// Bitmap window 0 as the OSD registers give it: its buffer and whether it is on.
struct Window0 {
  UINT32 address;
  bool active;
  bool operator==(const Window0&) const = default;
};
inline Window0 ReadWindow0() {
  const UINT32 high = REG16(0x0003069A) & 0x7F;  // BMPWINADH, window 0 in the low byte
  const UINT32 low = REG16(0x0003069C);           // BMPWIN0ADL
  return {((high << 16) | low) * 32 + 0x900000, (REG16(0x00030684) & 1) != 0};
}

class ShellPictureBoard : public ResizerBoard {
 protected:
  // Runs `body` with the image service ready and the music trace on.
  void RunShell(std::function<void()> body, sim::Nanos limit = 600 * sim::kSecond) {
    RunPictures([body] {
      bSemaInited = FALSE;
      Semaphore_Init();
      TheSystemLabel.Init();  // the parser labels its work
      // The picture tests switch their power modes, on a power manager of this machine.
      delete CPowerManager::_instance;
      CPowerManager::_instance = nullptr;
      InitPowerMode();
      gLevelDbgFlag = 1;
      gDebugMask = DEFAULT_DEBUG_MASK | KMUSIC;
      body();
      gDebugMask = DEFAULT_DEBUG_MASK;
      NU_Sleep(200);  // the port sends what was printed
    }, limit);
  }
};

// The shell's board with a card: the flash's code pages, and MountCard mounts a card device
// on /a/.
class ShellCardBoard : public ShellPictureBoard {
 protected:
  void MountCard(qnv5test::ImageDevice& device) {
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    ASSERT_GE(qnv5_pdev_reg(&device.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/a/", u"ZUZARU", 0, nullptr), 0);
  }
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
};

}  // namespace shell_pictures
