// The display output during a video call: the video encoder, which otherwise drives the LCD,
// sends video window 0 at the call's picture size to the modem side's camera input. Going
// back restores the encoder, the OSD and the windows' states as they were.

#include "BRISVEL/camera/Camera_Task.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "base/dm340_regs.h"
#include "drivers/lcd/lcd.h"
#include "drivers/video/osd.h"
#include "platform/dm340/bus.h"

CQCAM::VENC_DATA CQCAM::saveVENCData = {0};

namespace {

constexpr UINT16 kClkOsd = 0x8, kClkVenc = 0x10;
UINT8 bPrevVid0Status = 0, bPrevVid1Status = 0, bPrevOsd0Status = 0, bPrevOsd1Status = 0;
UINT32 iPrevVid0Addr = 0;
UINT16 uPrevClocks = 0;  // the OSD and encoder clock bits before the call took the output

struct Timing {
  UINT16 hspls, hstart, hvalid, hintvl, vspls, vstart, vvalid, vintvl;
};

void VencTiming(bool to_modem, const Timing& t, UINT16 dclkptn) {
  REG16(VENC_VMOD) = static_cast<UINT16>(REG16(VENC_VMOD) & ~1u);
  UINT16 vmod = REG16(VENC_VMOD);
  vmod = static_cast<UINT16>(to_modem ? (vmod & ~0x2000u) | 0x1000u : vmod | 0x3000u);
  REG16(VENC_VMOD) = vmod;
  REG16(VENC_VIOCTL) = static_cast<UINT16>(to_modem ? REG16(VENC_VIOCTL) | 0x4000u
                                                    : REG16(VENC_VIOCTL) & ~0x4000u);
  REG16(VENC_HSPLS) = t.hspls;
  REG16(VENC_HSTART) = t.hstart;
  REG16(VENC_HVALID) = t.hvalid;
  REG16(VENC_HINTVL) = t.hintvl;
  REG16(VENC_VSPLS) = t.vspls;
  REG16(VENC_VSTART) = t.vstart;
  REG16(VENC_VVALID) = t.vvalid;
  REG16(VENC_VINTVL) = t.vintvl;
  REG16(VENC_LCDOUT) = static_cast<UINT16>(to_modem ? REG16(VENC_LCDOUT) & ~2u
                                                    : REG16(VENC_LCDOUT) | 2u);
  if (to_modem) {
    REG16(VENC_DCLKCTL) = static_cast<UINT16>(REG16(VENC_DCLKCTL) | 0x800u);
    REG16(VENC_DCLKCTL) = static_cast<UINT16>(REG16(VENC_DCLKCTL) & ~0x3Fu);
  } else {
    REG16(VENC_DCLKCTL) = static_cast<UINT16>(REG16(VENC_DCLKCTL) & ~0x800u);
    REG16(VENC_DCLKCTL) = static_cast<UINT16>((REG16(VENC_DCLKCTL) & ~0x3Fu) | 7u);
  }
  REG16(VENC_DCLKPTN0) = dclkptn;
  REG16(VENC_DCLKPTN0A) = dclkptn;
  REG16(VENC_VMOD) = static_cast<UINT16>(REG16(VENC_VMOD) | 1u);
}

void SdramPriorities(UINT16 p5, UINT16 p3, UINT16 p2, UINT16 p4) {
  auto set = [](UINT32 reg, UINT16 v) {
    REG16(reg) = static_cast<UINT16>((REG16(reg) & 0xF000u) | (v & 0x0FFFu));
  };
  set(SDRC_SDPRTY5, p5);
  set(SDRC_SDPRTY3, p3);
  set(SDRC_SDPRTY2, p2);
  set(SDRC_SDPRTY4, p4);
  REG16(SDRC_SDPRTYON) = static_cast<UINT16>(REG16(SDRC_SDPRTYON) | 1u);
}

}  // namespace

void CQCAM::SaveCurrentOSDState() {
  bPrevVid0Status = H_OSD_GetWinActiveDeactive(OSD_VID_WIN0);
  bPrevVid1Status = H_OSD_GetWinActiveDeactive(OSD_VID_WIN1);
  bPrevOsd0Status = H_OSD_GetWinActiveDeactive(OSD_BMP_WIN0);
  bPrevOsd1Status = H_OSD_GetWinActiveDeactive(OSD_BMP_WIN1);
  iPrevVid0Addr = H_OSD_GetWinBuffAddr(OSD_VID_WIN0);
}

void CQCAM::RecoveryPrevOSDState() {
  H_OSD_SetWinBuffAddr(OSD_VID_WIN0, iPrevVid0Addr);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, bPrevOsd0Status);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, bPrevOsd1Status);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, bPrevVid0Status);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN1, bPrevVid1Status);
}

void CQCAM::VENCSettingToQCam(UINT16 width, UINT16 height) {
  const UINT16 w2 = static_cast<UINT16>(2 * width);
  VencTiming(true, {48, 48, w2, static_cast<UINT16>(w2 + 49), 402, 402, height,
                    static_cast<UINT16>(height + 403)}, 1);
  const UINT16 div3 = REG16(CLKC_DIV3);
  saveVENCData.venc_div = static_cast<USHORT>((div3 >> 8) & 0x1F);
  REG16(CLKC_DIV3) = static_cast<UINT16>(div3 | 0x1F00u);
}

void CQCAM::VENCSettingToLCD() {
  VencTiming(false, {32, 40, 1920, 1959, 1, 1, 320, 321}, 168);
  REG16(CLKC_DIV3) = static_cast<UINT16>((REG16(CLKC_DIV3) & ~0x1F00u) |
                                         ((saveVENCData.venc_div & 0x1Fu) << 8));
}

void CQCAM::OSDSettingToQCam(UINT16 width, UINT16 height) {
  OSDHandler clock;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN1, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0);
  H_OSD_SetWinBasePos(20, 402);
  H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, width, height);
  REG16(OSD_VIDWIN0OFST) = static_cast<UINT16>(2 * width / 32);
  H_OSD_SetWinZoom(OSD_VID_WIN0, 1, 1);
}

void CQCAM::OSDSettingToLCD() {
  OSDHandler clock;
  H_OSD_SetWinBasePos(20, 1);
  H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 960, 320);
  REG16(OSD_VIDWIN0OFST) = 15;
  H_OSD_SetWinZoom(OSD_VID_WIN0, 4, 1);
}

void CQCAM::LCDDataOutputToQcam(UINT16 width, UINT16 height) {
  CLCD::getSemaCLCD();
  DBG_LINE(KCOMMON, "[LCD] LCDDataOutputToQcam ");
  uPrevClocks = static_cast<UINT16>(REG16(CLKC_MOD1) & (kClkOsd | kClkVenc));
  REG16(CLKC_MOD1) = static_cast<UINT16>(REG16(CLKC_MOD1) | kClkOsd | kClkVenc);
  CLCD::restoreDM320LCDRegForPM();
  SaveCurrentOSDState();
  VENCSettingToQCam(width, height);
  OSDSettingToQCam(width, height);
  TheSuperPage.Camera.isVTCallOSDState = true;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  SdramPriorities(0x400, 0x200, 0x100, 0x080);
  CLCD::releaseSemaCLCD();
}

void CQCAM::LCDDataOutputToLCD() {
  CLCD::getSemaCLCD();
  DBG_LINE(KCOMMON, "[LCD] LCDDataOutputToLCD ");
  TheSuperPage.Camera.isVTCallOSDState = false;
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  OSDSettingToLCD();
  VENCSettingToLCD();
  SdramPriorities(0x080, 0x400, 0x200, 0x100);
  RecoveryPrevOSDState();
  // The encoder's LCD registers are kept for the panel's next standby; the panel itself is
  // still on, so its outputs and clocks go back to how the call found them (switching them
  // off here would leave the lit panel dark until its next standby and wake-up).
  CLCD::saveDM320LCDRegForPM();
  CLCD::restoreDM320LCDRegForPM();
  REG16(CLKC_MOD1) =
      static_cast<UINT16>((REG16(CLKC_MOD1) & ~(kClkOsd | kClkVenc)) | uPrevClocks);
  CLCD::releaseSemaCLCD();
}
