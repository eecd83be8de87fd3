// The phone's own code inside the graphics toolkit: start-up defaults, the one-shot window
// set-up, window painting and the copy to the screen, the colour-keyed 16-bit blit, the screen
// target on the window system's frame, control painting and the event ring. The toolkit
// reaches all of it only through grafixVectors, which TK_Config fills in.
//
// Text: TK_Config calls InstallTextDrawing() (text_hooks.cpp), the one place where the
// wide-text drawing puts its string drawing, alignment step and font blit into grafixVectors
// (textDrawW, textAlignCR, textBlit); until then the toolkit's own fixed-cell drawing is used.

#pragma once

#include "UIFramework/inc/text_compose.h"
#include "base/GLib/event_ring.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"

// ---- Start-up ----

// The toolkit's settings for the 320 x 240 16-bit screen, and the hooks above.
void TK_Config();
void TK_NonNMI_Desktop_App_Defaults();
void TK_Desktop_App_Defaults();
void TK_Reset_GUI_Palette();
// Copies at most 256 entries of the system palette.
void CONFIG_Init_Default_System_Palette(INT32 count, palData* palette);
// Installs the wide-text drawing into grafixVectors.
void InstallTextDrawing();
// CharCountComposite, the characters the last text measurement's composition removed, is
// declared with the composition (text_compose.h).

// ---- Window set-up ----

struct WndSetUp {
  fontRcd* font;
  UINT32 addAttrib;
  UINT32 removeAttrib;  // 0xFFFFFFFF: unset
  INT32 cFore, cBack;
  BOOL cForeChangeFlag, cBackChangeFlag;
  INT32 wFore, wBack;
  BOOL wForeChangeFlag, wBackChangeFlag;
  RenderProc clientRenderProc, subTitleBarRenderProc, statusBarRenderProc, menuBarRenderProc,
      titleBarRenderProc;
  CustDrawProc customDrawProc;
  RenderProc windowFrameRenderProc, exitProc;
  INT16 btnWidth, btnHeight, sbHeight, stbHeight, mbHeight;  // -1: unset
  const UNICHAR* wTitle;
  const UNICHAR* wSubTitle;
};
extern WndSetUp theWndSetUp;

void TK_Init_Window_Setup();
// Applies every set field of theWndSetUp to the window and unsets the record; a null window
// only unsets it.
void TK_Window_Setup(TK_WINDOW window);

// ---- Window painting ----

void TK_Paint_Window(TK_WINDOW window);
void TK_Show_Window(TK_WINDOW window);
void WIND_Blit_Client(TK_WINDOW window);
// Copies r of the window's port to the screen port (clipped to the desk for the front window
// and the desk, else to the window's visible region) and pushes the screen to the display.
void GRAFIX_CopyToScreen(TK_WINDOW window, const rect& r);
// The 16-bit replace blit: 0xF81F source pixels leave the destination as it was.
void M16BD_RepDestM16Bit(const UINT16* src, INT32 srcBytes, UINT16* dst, INT32 dstBytes,
                         INT32 width, INT32 height);

// ---- Screen target ----

// The window system's frame, read by the screen manager and the main menu's overlay.
inline constexpr UINT32 GRAFIX_SCREEN_FRAME = 0x00A90000;
inline constexpr UINT32 GRAFIX_SCREEN_BYTES = 153600;
UINT8* SCREENT_GrafixInit(grafMap* map);
void SCREENT_ClearScreen();
void SCREENT_Wakeup();
void SCREENT_ReadHWPalette();
void SCREENT_WriteHWPalette();
void SCREENT_CheckDisplayEnabled();
void SCREENT_Shutdown();
void SCREENT_QuickEnd();

// ---- Control painting ----

inline constexpr INT32 CTRL_TEXT_CHARS = 511;  // drawn of one text
inline constexpr INT32 CTRL_TEXT_LINES = 100;  // lines of one text

void TK_Draw_Control(TK_WINDOW window, CTRL* control);
void CTRL_Paint_Control(CTRL* control);
void CTRL_Paint_Picture_Box(CTRL* control);
void CTRL_Paint_Picture_Button(CTRL* control);
void CTRL_Draw_Text_String(const rect* r, const UNICHAR* text);
void CTRL_Draw_Text_String_v2(const rect* r, const UNICHAR* text, INT32 leftOffset,
                              BOOL multiLine);
void CTRL_Draw_Border(UINT32 attrib, INT16 kind, const rect* r);
void TK_Draw_3D_Box(INT32 x, INT32 y, INT32 width, INT32 height, INT32 pen, INT32 back);
void TK_Fill_Control(TK_WINDOW window, CTRL* control);

// ---- Event ring ----
// EVENTH_StoreEvent, EVENTH_rsStoreEvent and EVENTH_KeyEvent: base/GLib/event_ring.h.
