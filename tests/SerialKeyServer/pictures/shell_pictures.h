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
#include "tests/VOZarod/picture_board.h"
#include "tests/support/rgb565.h"

namespace shell_pictures {

using dsp_test::PictureBoard;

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

class ShellPictureBoard : public PictureBoard {
 protected:
  void SetUp() override {
    PictureBoard::SetUp();
    resizer.attach();
  }
  void TearDown() override {
    PictureBoard::TearDown();
    resizer.detach();
  }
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
  dm340::Resizer resizer{sim::events()};
};

}  // namespace shell_pictures
