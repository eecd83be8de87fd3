// The clock set of every application power mode, registered at start-up. Each row: the module
// clocks (CLKC_MOD0..2), PLL A and PLL B as multiplier / divider of the 27 MHz reference, the
// PLL of the AXL, SDRAM, ARM and DSP clocks, their dividers and the AHB divider, and the codes
// the modem side gets when the mode goes on and off.

#include "drivers/power/power_manager.h"

namespace {

using namespace Power;

constexpr CLKC_SOURCE_ID A = CLKC_PLLA_OUT;
constexpr CLKC_SOURCE_ID B = CLKC_PLLB_OUT;

struct ModeRow {
  APP_MODE mode;
  const char* name;
  UINT16 mod0, mod1, mod2;
  CLKC_ConfigData clock;
  MSG_FOR_BATTERY_LEVEL on, off;
};

// clang-format off
//  mode / name / MOD0 MOD1 MOD2 /
//  {A M, A N, B M, B N, AXL SDRAM ARM DSP sources, AXL SDRAM ARM DSP AHB dividers} / on, off
const ModeRow kModes[] = {
  {POWER_Idle, "IDLE", 0x0677, 0x0038, 0x4AA2,
   {8, 1, 12, 1, B, A, B, B, 8, 1, 5, 15, 1}, NO_MSG, NO_MSG},
  {POWER_PicSelView, "Pixel view", 0x1E77, 0x09FD, 0x4AA2,
   {8, 1, 12, 1, B, A, B, B, 2, 1, 3, 4, 1}, NO_MSG, NO_MSG},
  {POWER_USB, "USB", 0x0677, 0x0038, 0x4AA2,
   {8, 1, 8, 1, B, A, B, B, 2, 1, 1, 8, 2}, NO_MSG, NO_MSG},
  {POWER_Prev, "Camera preview", 0x1E77, 0x09FD, 0x48A2,
   {8, 1, 10, 1, B, A, B, B, 2, 1, 4, 5, 1}, CAMERA_PREVIEW, CAMERA_PREVIEW_END},
  {POWER_VT, "VT Call", 0x1E77, 0x099D, 0x48A2,
   {8, 1, 10, 1, B, A, B, B, 2, 1, 6, 8, 1}, NO_MSG, NO_MSG},
  {POWER_Img_Dec, "Image Decoding", 0x1E77, 0x39FD, 0x48A2,
   {8, 1, 12, 1, B, A, B, B, 2, 1, 2, 3, 1}, NO_MSG, NO_MSG},
  {POWER_GIF_Dec, "aGIF Decoding", 0x1E77, 0x39FD, 0x48A2,
   {8, 1, 12, 1, B, A, B, B, 2, 1, 2, 3, 1}, NO_MSG, NO_MSG},
  {POWER_PNG_Dec, "PNG Decoding", 0x1E77, 0x39FD, 0x48A2,
   {8, 1, 12, 1, B, A, B, B, 1, 1, 2, 3, 2}, NO_MSG, NO_MSG},
  {POWER_MP3Dec, "MP3 Decoding", 0x1E67, 0x0938, 0x48A2,
   {8, 1, 7, 1, A, A, A, A, 3, 1, 4, 3, 1}, MP3_PLAY, MP3_PLAY_END},
  {POWER_MP3Dec_ARM_MORE, "MP3_ARM_MORE", 0x1E67, 0x0938, 0x48A2,
   {8, 1, 7, 1, B, A, B, B, 3, 1, 3, 3, 1}, MP3_PLAY, MP3_PLAY_END},
  {POWER_MP3Dec_ARM_HIGH, "MP3_ARM_HIGH", 0x1E67, 0x0938, 0x48A2,
   {8, 1, 7, 1, B, A, B, B, 3, 1, 2, 3, 1}, MP3_PLAY, MP3_PLAY_END},
  {POWER_MP3Dec_ARMDSP_MORE, "MP3_ARMDSP_MORE", 0x1E67, 0x0938, 0x48A2,
   {8, 1, 7, 1, B, A, B, B, 3, 1, 2, 2, 1}, MP3_PLAY, MP3_PLAY_END},
  {POWER_MP3Dec_ARMDSP_HIGH, "MP3_ARMDSP_HIGH", 0x1E67, 0x0938, 0x48A2,
   {8, 1, 9, 1, B, A, B, B, 3, 1, 3, 2, 1}, MP3_PLAY, MP3_PLAY_END},
  {POWER_MPEG4Dec, "MPEG4 Decoding", 0x1E67, 0x09FD, 0x48A2,
   {8, 1, 12, 1, B, A, B, B, 2, 1, 6, 5, 1}, VIDEO_PLAY, VIDEO_PLAY_END},
  {POWER_MPEG4_ARM_MORE, "MPEG4_ARM_MORE", 0x1E67, 0x09FD, 0x48A2,
   {8, 1, 12, 1, B, A, B, B, 2, 1, 3, 8, 1}, VIDEO_PLAY, VIDEO_PLAY_END},
  {POWER_MPEG4_DSP_MORE, "MPEG4_DSP_MORE", 0x1E67, 0x09FD, 0x48A2,
   {8, 1, 13, 1, B, A, B, B, 2, 1, 6, 5, 1}, VIDEO_PLAY, VIDEO_PLAY_END},
  {POWER_MPEG4_ARMDSP_MORE, "MPEG4_ARMDSP_MORE", 0x1E67, 0x09FD, 0x48A2,
   {8, 1, 13, 1, B, A, B, B, 2, 1, 3, 3, 1}, VIDEO_PLAY, VIDEO_PLAY_END},
  {POWER_MPEG4_ARMDSP_HIGH, "MPEG4_ARMDSP_HIGH", 0x1E67, 0x09FD, 0x48A2,
   {8, 1, 12, 1, B, A, B, B, 2, 1, 2, 3, 1}, VIDEO_PLAY, VIDEO_PLAY_END},
  {POWER_MPEG4Enc, "MPEG4 Encoding", 0x1E77, 0x39FD, 0x48A2,
   {8, 1, 10, 1, B, A, B, B, 2, 1, 5, 4, 1}, CAMERA_REC, CAMERA_REC_END},
  {POWER_DVBH, "DVBH", 0x1FE7, 0x3FFF, 0xFFFF,
   {8, 1, 15, 1, B, A, B, B, 2, 1, 3, 4, 1}, DVB_H_START, DVB_H_END},
  {POWER_DB_UPDATE, "DB_Update", 0x0677, 0x0038, 0x4AA2,
   {8, 1, 8, 1, B, A, B, B, 1, 1, 1, 2, 2}, NO_MSG, NO_MSG},
  {POWER_STREAM, "StreamService", 0x1667, 0x0FFF, 0x6EE2,
   {8, 1, 7, 1, B, A, B, B, 2, 1, 5, 7, 1}, NO_MSG, NO_MSG},
  {POWER_FULL, "Power full", 0x1FE7, 0x3FFF, 0xFFFF,
   {8, 1, 8, 1, B, A, B, B, 1, 1, 1, 2, 2}, NO_MSG, NO_MSG},
};
// clang-format on

}  // namespace

void InitPowerMode() {
  CPowerManager* manager = CPowerManager::getInstance();
  for (const ModeRow& row : kModes) {
    manager->registerPowerMode(
        row.mode, CPowerModeClock(row.mod0, row.mod1, row.mod2, row.clock, row.name, row.on,
                                  row.off));
  }
}
