// The toolkit set up for the phone: its settings for the 320 x 240 16-bit screen, the desk, the
// palettes and the one-shot window set-up record.

#include <cstring>

#include "UIFramework/inc/grafix_system.h"
#include "base/GLib/bmp_holder.h"

WndSetUp theWndSetUp;

namespace {

// The event ring holds one event less than its slots.
constexpr INT32 kEventSlots = 64;
constexpr INT32 kPaletteEntries = 256;
constexpr INT32 kQueryIndex = 15;  // the colour the desk's text uses

// The 16-entry default palette, 16-bit per channel.
constexpr palData kDefaultPalette[16] = {
    {0x0000, 0x0000, 0x0000}, {0x0000, 0x0000, 0xAAAA}, {0x0000, 0xAAAA, 0x0000},
    {0x0000, 0xAAAA, 0xAAAA}, {0xAAAA, 0x0000, 0x0000}, {0xAAAA, 0x0000, 0xAAAA},
    {0xAAAA, 0x5555, 0x0000}, {0xAAAA, 0xAAAA, 0xAAAA}, {0x5555, 0x5555, 0x5555},
    {0x5555, 0x5555, 0xFFFF}, {0x5555, 0xFFFF, 0x5555}, {0x5555, 0xFFFF, 0xFFFF},
    {0xFFFF, 0x5555, 0x5555}, {0xFFFF, 0x5555, 0xFFFF}, {0xFFFF, 0xFFFF, 0x5555},
    {0xFFFF, 0xFFFF, 0xFFFF}};
palData systemPalette[kPaletteEntries];

void CopyTitle(UNICHAR* to, const UNICHAR* from) {
  INT32 i = 0;
  for (; i < 63 && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

}  // namespace

void TK_Config() {
  GrafixConfig& c = grafixConfig;
  c.deskFont = c.inputFont = c.windowFont = c.dialogFont = c.textFont = c.viewerFont =
      c.menuFont = c.cursorFont = c.systemFont = SS_16d;
  c.defDrawingFore = 0x0000;
  c.defDrawingBack = 0xFFFF;
  c.defHilightFore = 0x0000;
  c.defHilightBack = 0x8410;
  c.defWndMinWidth = c.defWndMinHeight = 400;
  c.defWndButtonWidth = c.defWndButtonHeight = 14;
  c.defWndTitleHeight = c.defWndSubTitleHeight = c.defWndStatusbarHeight =
      c.defWndMenubarHeight = c.defSysMenubarHeight = 20;
  c.defScrollButtonWidth = c.defScrollButtonHeight = 14;
  c.defWndBorderWidth = 0;
  c.defWndXSpacing = c.defWndYSpacing = 20;
  c.deskPattern = 0;
  c.patternFore = 0xC618;
  c.patternBack = 0x0000;
  c.defWndColor = 0x0000;
  c.defWndBack = 0xC618;
  c.defClientColor = 0x0000;
  c.defClientBack = 0xFFFF;
  c.defTitleBackColor = 0x0010;
  c.defTitleForeColor = 0xFFFF;
  c.defControlForeColor = 0x0000;
  c.defControlBackColor = 0xFFFF;
  c.defButtonForeColor = 0x0000;
  c.defButtonBackColor = 0xC618;
  c.defDisableFore = 0x8410;
  c.defDisableBack = 0xC618;
  c.def3DShadow = 0x8410;
  c.def3DLtSource = 0xC618;
  c.mouseTrackScale = 1;
  c.mouseForeColor = 0x0000;
  c.mouseBackColor = 0xFFFF;
  c.defButtonStyle = 2;
  c.defControlFillColor = 0x001F;
  c.defControlFillPattern = 0;
  c.defDisplayMode = 1;
  c.defListDisplayCnt = 5;
  c.defTextExtra = 1;
  c.defCursorWidth = 2;
  c.cursorBlinkRate = 9;
  c.stickyMenus = c.autoHelp = c.tilePicture = c.showBackGnd = 0;
  c.deskTextFore = 0x0010;
  c.deskTextBack = 0xFFFF;
  c.deskState = 1;
  c.tabStop = 4;
  c.cursorStyle = 0;
  c.menuActive = 0;

  // The phone's own painting, blit, screen and events inside the toolkit.
  grafixVectors.paintWindow = TK_Paint_Window;
  grafixVectors.drawControl = TK_Draw_Control;
  grafixVectors.fillControl = TK_Fill_Control;
  grafixVectors.blitRep16 = M16BD_RepDestM16Bit;
  grafixVectors.keyEvent = EVENTH_KeyEvent;
  grafixVectors.screenInit = SCREENT_GrafixInit;
  grafixVectors.screenClear = SCREENT_ClearScreen;
  InstallTextDrawing();
  TK_Init_Window_Setup();
  TK_Init_Control_Setup();
}

void TK_NonNMI_Desktop_App_Defaults() {
  grafPort* port = thePort();
  if (port != &screenPort) screenPort = *port;
  grafixConfig.screenRect = screenPort.portRect;
  std::strcpy(grafixConfig.paletteName, "Default");
  SetPort(&screenPort);
  const rect& r = grafixConfig.screenRect;
  grafixConfig.screenCenter = {(r.Xmin + r.Xmax) / 2, (r.Ymin + r.Ymax) / 2};
  EVENTH_EventQueue(kEventSlots);
}

void TK_Desktop_App_Defaults() {
  RS_Pen_Setup(nullptr);
  PenColor(grafixConfig.patternFore);
  BackColor(grafixConfig.patternBack);
  const rect screen = grafixConfig.screenRect;
  DeskTop.deskRect = screen;
  OpenRegion();
  RS_Rectangle_Draw(ERASE, &screen, 0, 0);
  DestroyRegion(DeskTop.deskRegion);
  DeskTop.deskRegion = CloseRegion();
  ClipRegion(DeskTop.deskRegion);
  TK_Create_Window(DESKTOP, nullptr, screen.Xmin, screen.Ymin, screen.Xmax - screen.Xmin,
                   screen.Ymax - screen.Ymin, nullptr, 0);
  SetFont(grafixConfig.systemFont);
  const TextSetUp text{cProportional, alignLeft, alignBottom};
  RS_Text_Setup(&text);
  PenColor(grafixConfig.defDrawingFore);
  BackColor(grafixConfig.defDrawingBack);
  ClipRect(&screen);
  TK_Set_Focus(DeskTop.wLast != nullptr ? DeskTop.wLast->data : DeskTop.deskWindow);
}

void TK_Reset_GUI_Palette() {
  WritePalette(0, 0, 15, kDefaultPalette);
  const palData query = kDefaultPalette[kQueryIndex];
  for (INT32 i = 0; i < kPaletteEntries; ++i) {
    systemPalette[i] = i < 16 ? kDefaultPalette[i] : query;
  }
  WritePalette(0, 0, kPaletteEntries - 1, systemPalette);
  ReadPalette(0, 0, kPaletteEntries - 1, systemPalette);
}

void CONFIG_Init_Default_System_Palette(INT32 count, palData* palette) {
  if (count > kPaletteEntries) count = kPaletteEntries;
  for (INT32 i = 0; i < count; ++i) palette[i] = systemPalette[i];
}

// ---- The one-shot window set-up ----

void TK_Init_Window_Setup() {
  std::memset(&theWndSetUp, 0, sizeof theWndSetUp);
  theWndSetUp.removeAttrib = 0xFFFFFFFF;
  theWndSetUp.btnWidth = theWndSetUp.btnHeight = theWndSetUp.sbHeight = theWndSetUp.stbHeight =
      theWndSetUp.mbHeight = -1;
}

void TK_Window_Setup(TK_WINDOW w) {
  if (w != nullptr) {
    const WndSetUp& s = theWndSetUp;
    if (s.font != nullptr) w->font = s.font;
    w->wAttrib |= s.addAttrib;
    if (s.removeAttrib != 0xFFFFFFFF) w->wAttrib &= ~s.removeAttrib;
    if (s.cForeChangeFlag) w->cFore = s.cFore;
    if (s.cBackChangeFlag) w->cBack = s.cBack;
    if (s.wForeChangeFlag) w->wFore = s.wFore;
    if (s.wBackChangeFlag) w->wBack = s.wBack;
    if (s.clientRenderProc != nullptr) w->clientRenderProc = s.clientRenderProc;
    if (s.subTitleBarRenderProc != nullptr) w->subTitleBarRenderProc = s.subTitleBarRenderProc;
    if (s.statusBarRenderProc != nullptr) w->statusBarRenderProc = s.statusBarRenderProc;
    if (s.menuBarRenderProc != nullptr) w->menuBarRenderProc = s.menuBarRenderProc;
    if (s.titleBarRenderProc != nullptr) w->titleBarRenderProc = s.titleBarRenderProc;
    if (s.customDrawProc != nullptr) w->customDrawProc = s.customDrawProc;
    if (s.windowFrameRenderProc != nullptr) w->windowFrameRenderProc = s.windowFrameRenderProc;
    if (s.exitProc != nullptr) w->exitProc = s.exitProc;
    bool resized = false;
    const INT16 sizes[] = {s.btnWidth, s.btnHeight, s.sbHeight, s.stbHeight, s.mbHeight};
    INT16* fields[] = {&w->btnWidth, &w->btnHeight, &w->sbHeight, &w->stbHeight, &w->mbHeight};
    for (int i = 0; i < 5; ++i) {
      if (sizes[i] != -1) {
        *fields[i] = sizes[i];
        resized = true;
      }
    }
    // The phone's windows have no bars: the client area is the window less its border.
    if (resized) w->clientRect = w->wRect;
    if (s.wTitle != nullptr) CopyTitle(w->wTitle, s.wTitle);
    if (s.wSubTitle != nullptr) CopyTitle(w->wSubTitle, s.wSubTitle);
  }
  TK_Init_Window_Setup();
}
