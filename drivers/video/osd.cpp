// The OSD register layer. A window number an operation does not handle makes it do nothing;
// every change is one read-modify-write of the 16-bit register (positions, offsets and
// addresses are plain writes).

#include "drivers/video/osd.h"

#include <initializer_list>

#include "base/superpage.h"
#include "DBGUTL/debug.h"
#include "base/panic.h"

namespace {

const DM340_OSD_REGS_T kOsdRegs;

bool is_video(OSD_WIN_ID win) { return win == OSD_VID_WIN0 || win == OSD_VID_WIN1; }
bool is_bitmap(OSD_WIN_ID win) { return win == OSD_BMP_WIN0 || win == OSD_BMP_WIN1; }

// The mode register of a bitmap window.
const dm340::Reg16& bitmap_mode(OSD_WIN_ID win) {
  return win == OSD_BMP_WIN0 ? kOsdRegs.bmpwin0md : kOsdRegs.bmpwin1md;
}

void change(const dm340::Reg16& reg, UINT16 mask, UINT16 value) {
  reg = static_cast<UINT16>((reg.read() & ~mask) | (value & mask));
}

void set_bit(const dm340::Reg16& reg, int bit, bool on) {
  change(reg, static_cast<UINT16>(1u << bit), on ? static_cast<UINT16>(1u << bit) : 0);
}

UINT16 zoom_code(UINT16 factor) {
  if (factor == 2) return 1;
  if (factor == 4) return 2;
  return 0;
}

// Position registers of a window: x position, y position, x length, y length.
const dm340::Reg16* position_regs(OSD_WIN_ID win) {
  switch (win) {
    case OSD_VID_WIN0: return &kOsdRegs.vidwin0xp;
    case OSD_VID_WIN1: return &kOsdRegs.vidwin1xp;
    case OSD_BMP_WIN0: return &kOsdRegs.bmpwin0xp;
    case OSD_BMP_WIN1: return &kOsdRegs.bmpwin1xp;
    case OSD_CURSOR: return &kOsdRegs.curxp;
    default: return nullptr;
  }
}

const dm340::Reg16* offset_reg(OSD_WIN_ID win) {
  switch (win) {
    case OSD_VID_WIN0: return &kOsdRegs.vidwin0ofst;
    case OSD_VID_WIN1: return &kOsdRegs.vidwin1ofst;
    case OSD_BMP_WIN0: return &kOsdRegs.bmpwin0ofst;
    case OSD_BMP_WIN1: return &kOsdRegs.bmpwin1ofst;
    default: return nullptr;
  }
}

}  // namespace

const DM340_OSD_REGS_T* const g_osd_regs = &kOsdRegs;

OSDHandler::OSDHandler() : is_OSD_off(false) {
  if (!(REG16(CLKC_MOD1) & CLKC_MOD1_OSD)) {
    REG16(CLKC_MOD1) |= CLKC_MOD1_OSD;
    is_OSD_off = true;
  }
}

OSDHandler::~OSDHandler() {
  if (is_OSD_off) REG16(CLKC_MOD1) &= static_cast<UINT16>(~CLKC_MOD1_OSD);
}

void H_OSD_SetWinActiveDeactive(OSD_WIN_ID win, UINT8 on) {
  OSDHandler clock;
  // A video call owns the screen: its picture in video window 0 stays, nothing covers it.
  if (TheSuperPage.Camera.isVTCallOSDState) {
    const bool covers = on && (win == OSD_VID_WIN1 || is_bitmap(win));
    const bool hides_call = !on && win == OSD_VID_WIN0;
    if (covers || hides_call) {
      sprintln("[OSD] ERROR : H_OSD_SetWinActiveDeactive(%d,%d) (current state is VT Call)", win,
               on);
      return;
    }
  }
  switch (win) {
    case OSD_VID_WIN0: set_bit(kOsdRegs.vidwinmd, 0, on); break;
    case OSD_VID_WIN1: set_bit(kOsdRegs.vidwinmd, 8, on); break;
    case OSD_BMP_WIN0:
    case OSD_BMP_WIN1: set_bit(bitmap_mode(win), 0, on); break;
    default: break;
  }
}

UINT8 H_OSD_GetWinActiveDeactive(OSD_WIN_ID win) {
  OSDHandler clock;
  switch (win) {
    case OSD_VID_WIN0: return kOsdRegs.vidwinmd & 1;
    case OSD_VID_WIN1: return (kOsdRegs.vidwinmd >> 8) & 1;
    case OSD_BMP_WIN0:
    case OSD_BMP_WIN1: return bitmap_mode(win) & 1;
    default: return 0;
  }
}

void H_OSD_SetWinPosition(OSD_WIN_ID win, UINT16 x, UINT16 y, UINT16 xl, UINT16 yl) {
  OSDHandler clock;
  const dm340::Reg16* r = position_regs(win);
  if (!r) return;
  r[0] = static_cast<UINT16>(x & 0x3FF);
  r[1] = static_cast<UINT16>(y & 0x1FF);
  r[2] = static_cast<UINT16>(xl & 0xFFF);
  r[3] = static_cast<UINT16>(yl & 0x7FF);
}

void H_OSD_SetWinBasePos(UINT16 x, UINT16 y) {
  OSDHandler clock;
  kOsdRegs.basex = static_cast<UINT16>(x & 0x3FF);
  kOsdRegs.basey = static_cast<UINT16>(y & 0x1FF);
}

void H_OSD_SetWinZoom(OSD_WIN_ID win, UINT16 horizontal, UINT16 vertical) {
  OSDHandler clock;
  const UINT16 h = zoom_code(horizontal), v = zoom_code(vertical);
  switch (win) {
    case OSD_VID_WIN0: change(kOsdRegs.vidwinmd, 0x003C, static_cast<UINT16>(h << 4 | v << 2)); break;
    case OSD_VID_WIN1: change(kOsdRegs.vidwinmd, 0x3C00, static_cast<UINT16>(h << 12 | v << 10)); break;
    case OSD_BMP_WIN0:
    case OSD_BMP_WIN1: change(bitmap_mode(win), 0x0F00, static_cast<UINT16>(h << 10 | v << 8)); break;
    default: break;
  }
}

void H_OSD_SetFieldFrame(OSD_WIN_ID win, M_FIELD_FRAME mode) {
  OSDHandler clock;
  const bool frame = mode == M_FRAME;
  switch (win) {
    case OSD_VID_WIN0: set_bit(kOsdRegs.vidwinmd, 1, frame); break;
    case OSD_VID_WIN1: set_bit(kOsdRegs.vidwinmd, 9, frame); break;
    case OSD_BMP_WIN0:
    case OSD_BMP_WIN1: set_bit(bitmap_mode(win), 1, frame); break;
    default: break;
  }
}

void H_OSD_SetWinBuffAddr(OSD_WIN_ID win, UINT32 address) {
  OSDHandler clock;
  if (address < DM320_SDRAM_BASE || !(is_video(win) || is_bitmap(win))) return;
  const UINT32 units = (address - DM320_SDRAM_BASE) / 32;
  const UINT16 high = static_cast<UINT16>((units >> 16) & 0x3F);
  const bool second = win == OSD_VID_WIN1 || win == OSD_BMP_WIN1;
  const dm340::Reg16& adh = is_video(win) ? kOsdRegs.vidwinadh : kOsdRegs.bmpwinadh;
  if (second) {
    change(adh, 0xFF00, static_cast<UINT16>(high << 8));
  } else {
    change(adh, 0x00FF, high);
  }
  const dm340::Reg16* adl[] = {&kOsdRegs.vidwin0adl, &kOsdRegs.vidwin1adl, &kOsdRegs.bmpwin0adl,
                               &kOsdRegs.bmpwin1adl};
  *adl[win] = static_cast<UINT16>(units & 0xFFFF);
}

UINT32 H_OSD_GetWinBuffAddr(OSD_WIN_ID win) {
  OSDHandler clock;
  if (!(is_video(win) || is_bitmap(win))) {
    ASSERT(false);
    return DM320_SDRAM_BASE;
  }
  const bool second = win == OSD_VID_WIN1 || win == OSD_BMP_WIN1;
  const UINT16 adh = is_video(win) ? kOsdRegs.vidwinadh : kOsdRegs.bmpwinadh;
  const UINT32 high = (second ? adh >> 8 : adh) & 0x7F;
  const dm340::Reg16* adl[] = {&kOsdRegs.vidwin0adl, &kOsdRegs.vidwin1adl, &kOsdRegs.bmpwin0adl,
                               &kOsdRegs.bmpwin1adl};
  return (high * 65536 + adl[win]->read()) * 32 + DM320_SDRAM_BASE;
}

void H_OSD_SetWinLineOffset(OSD_WIN_ID win, UINT16 pixels) {
  OSDHandler clock;
  const dm340::Reg16* r = offset_reg(win);
  if (!r) return;
  *r = static_cast<UINT16>(((pixels + 15) / 16) & 0x1FF);  // 32-byte units, rounded up
}

void H_OSD_Change_VideoWindow0_Size(UINT16 x, UINT16 y, UINT16 width, UINT16 height) {
  OSDHandler clock;
  const UINT16 xl = static_cast<UINT16>(TheSuperPage.TVout ? width * 2 : width * 4);
  H_OSD_SetWinPosition(OSD_VID_WIN0, x, y, xl, height);
  H_OSD_SetWinPosition(OSD_VID_WIN1, x, y, xl, height);
  H_OSD_SetWinLineOffset(OSD_VID_WIN0, width);
  H_OSD_SetWinLineOffset(OSD_VID_WIN1, width);
}

void H_OSD_Change_VideoWindow0_Size2(BOOL wide, UINT16 x, UINT16 y, UINT16 width,
                                     UINT16 height) {
  OSDHandler clock;
  UINT16 xl = static_cast<UINT16>(width * 4), yl = height;
  if (TheSuperPage.TVout) {
    xl = wide ? static_cast<UINT16>(width * 2) : width;
    if (!wide) yl = static_cast<UINT16>(height / 2);
  }
  H_OSD_SetWinPosition(OSD_VID_WIN0, x, y, xl, yl);
  H_OSD_SetWinPosition(OSD_VID_WIN1, x, y, xl, yl);
  H_OSD_SetWinLineOffset(OSD_VID_WIN0, width);
  H_OSD_SetWinLineOffset(OSD_VID_WIN1, width);
}

void H_OSD_Set_Bitmap_Transparency(OSD_WIN_ID win, TRANS_MODE mode) {
  OSDHandler clock;
  if (is_bitmap(win)) set_bit(bitmap_mode(win), 2, mode == TRANSPARENT_ENABLE);
}

void H_OSD_Set_Bitmap_BlendRatio(OSD_WIN_ID win, BLEND_RATIO ratio) {
  OSDHandler clock;
  if (is_bitmap(win)) change(bitmap_mode(win), 0x0038, static_cast<UINT16>((ratio & 7) << 3));
}

void H_OSD_Set_Bitmap_BitWidth(OSD_WIN_ID win, UINT8 bits) {
  OSDHandler clock;
  const UINT16 code = bits == 1 ? 0 : bits == 2 ? 1 : bits == 4 ? 2 : 3;
  if (is_bitmap(win)) change(bitmap_mode(win), 0x00C0, static_cast<UINT16>(code << 6));
}

void H_OSD_Select_BMP_CLUT(OSD_WIN_ID win, CLUT_SEL table) {
  OSDHandler clock;
  if (is_bitmap(win)) set_bit(bitmap_mode(win), 12, table == RAM_LOOKUP_TABLE);
}

void H_OSD_Set_RGB_Input(OSD_WIN_ID win, RGB_MODE mode) {
  OSDHandler clock;
  if (is_bitmap(win)) set_bit(bitmap_mode(win), 13, mode == RGB565_MODE);
}

void H_OSD_Set_OSDMode_BG_COLOR_CLUT(UINT8 index) {
  OSDHandler clock;
  change(kOsdRegs.osdmode, 0x00FF, index);
}

void H_OSD_Set_OSDMode_BG_CLUT_Sel(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 8, on); }
void H_OSD_Set_OSDMode_VIDWIN_H_Expansion(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 10, on); }
void H_OSD_Set_OSDMode_VIDWIN_V_Expansion(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 11, on); }
void H_OSD_Set_OSDMode_Exp_Filter(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 12, on); }
// Bit 13 is the chip's bitmap horizontal expansion, not its field inversion (bit 9); the
// system has always driven bit 13 through this call.
void H_OSD_Set_OSDMode_Field_Sig_Inversion(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 13, on); }
void H_OSD_Set_OSDMode_BMPWIN_V_Expansion(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 14, on); }
void H_OSD_Set_OSDMode_CBCR_Format(UINT8 on) { OSDHandler c; set_bit(kOsdRegs.osdmode, 15, on); }

void OSDSetting(UINT32 videoAddress, UINT16 width, UINT16 height) {
  OSDHandler clock;
  const OSD_WIN_ID windows[] = {OSD_VID_WIN0, OSD_VID_WIN1, OSD_BMP_WIN0, OSD_BMP_WIN1};
  for (OSD_WIN_ID w : windows) H_OSD_SetWinActiveDeactive(w, 0);
  H_OSD_SetWinBasePos(24, 9);
  // The LCD raster: 240 pixels of four encoder clocks each by 320 lines.
  for (OSD_WIN_ID w : windows) H_OSD_SetWinPosition(w, 0, 0, 960, 320);
  for (OSD_WIN_ID w : windows) H_OSD_SetWinLineOffset(w, 240);
  const UINT32 frame = 2u * width * height;
  H_OSD_SetWinBuffAddr(OSD_VID_WIN0, videoAddress);
  H_OSD_SetWinBuffAddr(OSD_VID_WIN1, videoAddress + frame);
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, videoAddress + 2 * frame);
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN1, videoAddress + 2 * frame + frame / 2);
  for (OSD_WIN_ID w : windows) {
    H_OSD_SetWinZoom(w, 4, 1);
    H_OSD_SetFieldFrame(w, M_FIELD);
  }
  for (OSD_WIN_ID w : {OSD_BMP_WIN0, OSD_BMP_WIN1}) {
    H_OSD_Select_BMP_CLUT(w, RAM_LOOKUP_TABLE);
    H_OSD_Set_Bitmap_BitWidth(w, 8);
    H_OSD_Set_Bitmap_BlendRatio(w, BLEND_LEVEL_0);
    H_OSD_Set_Bitmap_Transparency(w, TRANSPARENT_ENABLE);
  }
  H_OSD_Set_OSDMode_CBCR_Format(0);
  H_OSD_Set_OSDMode_BMPWIN_V_Expansion(0);
  H_OSD_Set_OSDMode_Field_Sig_Inversion(0);
  H_OSD_Set_OSDMode_Exp_Filter(0);
  H_OSD_Set_OSDMode_VIDWIN_V_Expansion(0);
  H_OSD_Set_OSDMode_VIDWIN_H_Expansion(0);
  H_OSD_Set_OSDMode_BG_CLUT_Sel(0);
  H_OSD_Set_OSDMode_BG_COLOR_CLUT(0);
  H_OSD_Set_RGB_Input(OSD_BMP_WIN0, RGB565_MODE);
}
