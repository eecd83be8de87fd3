// The video processor's on-screen display: the register layer over its two video windows, two
// bitmap windows and cursor. Every call holds the OSD clock on for its access (OSDHandler),
// because the LCD standby switches that clock off.

#pragma once

#include "base/memory_map.h"
#include "base/types.h"
#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"

enum OSD_WIN_ID : UINT8 {
  OSD_VID_WIN0 = 0,
  OSD_VID_WIN1 = 1,
  OSD_BMP_WIN0 = 2,
  OSD_BMP_WIN1 = 3,
  OSD_CURSOR = 4,
  OSD_WIN_MAX = 5,
};

enum M_FIELD_FRAME : UINT8 { M_FIELD = 0, M_FRAME = 1 };
enum RGB_MODE : UINT8 { BITMAP_MODE = 0, RGB565_MODE = 1 };
enum TRANS_MODE : UINT8 { TRANSPARENT_DISABLE = 0, TRANSPARENT_ENABLE = 1 };
enum BLEND_RATIO : UINT8 {
  BLEND_LEVEL_0 = 0, BLEND_LEVEL_1, BLEND_LEVEL_2, BLEND_LEVEL_3,
  BLEND_LEVEL_4, BLEND_LEVEL_5, BLEND_LEVEL_6, BLEND_LEVEL_7,
};
enum CLUT_SEL : UINT8 { ROM_LOOKUP_TABLE = 0, RAM_LOOKUP_TABLE = 1 };

inline constexpr UINT32 DM320_SDRAM_BASE = kSdramBase;
inline constexpr UINT32 OSD_REG_BASE = OSD_BASE;
inline constexpr UINT32 OSD_OSDWIN1_MODE = OSD_BMPWIN1MD;  // bitmap window 1 mode
// Clock gates of CLKC_MOD1.
inline constexpr UINT16 CLKC_MOD1_OSD = 0x0008;
inline constexpr UINT16 CLKC_MOD1_VENC = 0x0010;

// The OSD register block in the hardware's order, each a 16-bit register on the bus.
struct DM340_OSD_REGS_T {
  dm340::Reg16 osdmode{OSD_REG_BASE + 0x00};
  dm340::Reg16 vidwinmd{OSD_REG_BASE + 0x02};
  dm340::Reg16 bmpwin0md{OSD_REG_BASE + 0x04};
  dm340::Reg16 bmpwin1md{OSD_REG_BASE + 0x06};
  dm340::Reg16 rectcur{OSD_REG_BASE + 0x08};
  dm340::Reg16 rsv0{OSD_REG_BASE + 0x0A};
  dm340::Reg16 vidwin0ofst{OSD_REG_BASE + 0x0C};
  dm340::Reg16 vidwin1ofst{OSD_REG_BASE + 0x0E};
  dm340::Reg16 bmpwin0ofst{OSD_REG_BASE + 0x10};
  dm340::Reg16 bmpwin1ofst{OSD_REG_BASE + 0x12};
  dm340::Reg16 vidwinadh{OSD_REG_BASE + 0x14};
  dm340::Reg16 vidwin0adl{OSD_REG_BASE + 0x16};
  dm340::Reg16 vidwin1adl{OSD_REG_BASE + 0x18};
  dm340::Reg16 bmpwinadh{OSD_REG_BASE + 0x1A};
  dm340::Reg16 bmpwin0adl{OSD_REG_BASE + 0x1C};
  dm340::Reg16 bmpwin1adl{OSD_REG_BASE + 0x1E};
  dm340::Reg16 basex{OSD_REG_BASE + 0x20};
  dm340::Reg16 basey{OSD_REG_BASE + 0x22};
  dm340::Reg16 vidwin0xp{OSD_REG_BASE + 0x24};
  dm340::Reg16 vidwin0yp{OSD_REG_BASE + 0x26};
  dm340::Reg16 vidwin0xl{OSD_REG_BASE + 0x28};
  dm340::Reg16 vidwin0yl{OSD_REG_BASE + 0x2A};
  dm340::Reg16 vidwin1xp{OSD_REG_BASE + 0x2C};
  dm340::Reg16 vidwin1yp{OSD_REG_BASE + 0x2E};
  dm340::Reg16 vidwin1xl{OSD_REG_BASE + 0x30};
  dm340::Reg16 vidwin1yl{OSD_REG_BASE + 0x32};
  dm340::Reg16 bmpwin0xp{OSD_REG_BASE + 0x34};
  dm340::Reg16 bmpwin0yp{OSD_REG_BASE + 0x36};
  dm340::Reg16 bmpwin0xl{OSD_REG_BASE + 0x38};
  dm340::Reg16 bmpwin0yl{OSD_REG_BASE + 0x3A};
  dm340::Reg16 bmpwin1xp{OSD_REG_BASE + 0x3C};
  dm340::Reg16 bmpwin1yp{OSD_REG_BASE + 0x3E};
  dm340::Reg16 bmpwin1xl{OSD_REG_BASE + 0x40};
  dm340::Reg16 bmpwin1yl{OSD_REG_BASE + 0x42};
  dm340::Reg16 curxp{OSD_REG_BASE + 0x44};
  dm340::Reg16 curyp{OSD_REG_BASE + 0x46};
  dm340::Reg16 curxl{OSD_REG_BASE + 0x48};
  dm340::Reg16 curyl{OSD_REG_BASE + 0x4A};
};

extern const DM340_OSD_REGS_T* const g_osd_regs;

// Holds the OSD clock on for one access: switches it on when it was off (LCD standby) and off
// again at the end of the scope that switched it on. Nested scopes find it on and leave it.
class OSDHandler {
 public:
  OSDHandler();
  ~OSDHandler();
  OSDHandler(const OSDHandler&) = delete;
  OSDHandler& operator=(const OSDHandler&) = delete;

 private:
  bool is_OSD_off;
};

void H_OSD_SetWinActiveDeactive(OSD_WIN_ID win, UINT8 on);
UINT8 H_OSD_GetWinActiveDeactive(OSD_WIN_ID win);
void H_OSD_SetWinPosition(OSD_WIN_ID win, UINT16 x, UINT16 y, UINT16 xl, UINT16 yl);
void H_OSD_SetWinBasePos(UINT16 x, UINT16 y);
void H_OSD_SetWinZoom(OSD_WIN_ID win, UINT16 horizontal, UINT16 vertical);
void H_OSD_SetFieldFrame(OSD_WIN_ID win, M_FIELD_FRAME mode);
void H_OSD_SetWinBuffAddr(OSD_WIN_ID win, UINT32 address);
UINT32 H_OSD_GetWinBuffAddr(OSD_WIN_ID win);
void H_OSD_SetWinLineOffset(OSD_WIN_ID win, UINT16 pixels);
void H_OSD_Change_VideoWindow0_Size(UINT16 x, UINT16 y, UINT16 width, UINT16 height);
void H_OSD_Change_VideoWindow0_Size2(BOOL wide, UINT16 x, UINT16 y, UINT16 width, UINT16 height);

void H_OSD_Set_Bitmap_Transparency(OSD_WIN_ID win, TRANS_MODE mode);
void H_OSD_Set_Bitmap_BlendRatio(OSD_WIN_ID win, BLEND_RATIO ratio);
void H_OSD_Set_Bitmap_BitWidth(OSD_WIN_ID win, UINT8 bits);
void H_OSD_Select_BMP_CLUT(OSD_WIN_ID win, CLUT_SEL table);
void H_OSD_Set_RGB_Input(OSD_WIN_ID win, RGB_MODE mode);

void H_OSD_Set_OSDMode_BG_COLOR_CLUT(UINT8 index);
void H_OSD_Set_OSDMode_BG_CLUT_Sel(UINT8 on);
void H_OSD_Set_OSDMode_VIDWIN_H_Expansion(UINT8 on);
void H_OSD_Set_OSDMode_VIDWIN_V_Expansion(UINT8 on);
void H_OSD_Set_OSDMode_Exp_Filter(UINT8 on);
void H_OSD_Set_OSDMode_Field_Sig_Inversion(UINT8 on);
void H_OSD_Set_OSDMode_BMPWIN_V_Expansion(UINT8 on);
void H_OSD_Set_OSDMode_CBCR_Format(UINT8 on);

// The complete LCD layout in one call (nothing calls it; the screen manager and TV output lay
// the windows out with the calls above).
void OSDSetting(UINT32 videoAddress, UINT16 width, UINT16 height);
