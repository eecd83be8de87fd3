// Window painting: a window is drawn into its off-screen port and the finished rectangle is
// copied to the screen port and handed to the screen manager, so the panel never shows a half
// drawn window. The 16-bit copy leaves 0xF81F pixels out, which lets windows and pictures see
// through to what lies behind them.

#include <cstdint>
#include <type_traits>

#include "UIFramework/inc/grafix_system.h"
#include "drivers/video/screen_manager.h"
#include "base/SysUtil/copy_loops.h"

namespace {

constexpr INT32 kKeyBlockPixels = 14;  // what ColorKeyMemcpy moves at once

template <typename T>
T* Row(T* base, INT32 bytes, INT32 y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const UINT8, UINT8>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<intptr_t>(y) * bytes);
}

bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// The desk's front window and the desk itself are clipped to the desk; the others to what of
// them is not covered.
region* ShowRegion(TK_WINDOW window) {
  const bool front = DeskTop.wLast != nullptr && DeskTop.wLast->data == window;
  if (front || window == DeskTop.deskWindow) return DeskTop.deskRegion;
  return window->wRegion;
}

}  // namespace

// Copies r of the window's port to the screen port and pushes the screen.
void GRAFIX_CopyToScreen(TK_WINDOW window, const rect& r) {
  grafPort* saved = thePort();
  TK_Get_Screen_Semaphore();
  ProtectRect(&r);
  if (window->wPort != &screenPort) {
    SetPort(&screenPort);
    PushGrafix();
    ClipRect(nullptr);
    ClipRegion(ShowRegion(window));
    RasterOp(zREPz);
    CopyBlit(window->wPort, &screenPort, &r, &r);
    PopGrafix();
  }
  ProtectRect(nullptr);
  TK_Release_Screen_Semaphore();
  SetPort(saved);
  ScreenManager_DisplayGrafix();
}

void M16BD_RepDestM16Bit(const UINT16* src, INT32 srcBytes, UINT16* dst, INT32 dstBytes,
                         INT32 width, INT32 height) {
  if (width <= 0 || height <= 0) return;
  // Within one bitmap a source above the destination (or left of it on the same row) would be
  // overwritten before it is read going forwards.
  if (src < dst) {
    for (INT32 y = height - 1; y >= 0; --y) {
      const UINT16* s = Row(src, srcBytes, y);
      UINT16* d = Row(dst, dstBytes, y);
      for (INT32 x = width - 1; x >= 0; --x) {
        if (s[x] != COLOR_KEY_RGB565) d[x] = s[x];
      }
    }
    return;
  }
  const bool blocks = Aligned(src) && Aligned(dst) && (srcBytes & 3) == 0 &&
                      (dstBytes & 3) == 0 && (width & 1) == 0;
  const INT32 fast = blocks ? width / kKeyBlockPixels * kKeyBlockPixels : 0;
  for (INT32 y = 0; y < height; ++y) {
    const UINT16* s = Row(src, srcBytes, y);
    UINT16* d = Row(dst, dstBytes, y);
    if (fast > 0) ColorKeyMemcpy(d, s, static_cast<UINT32>(fast) * 2);
    for (INT32 x = fast; x < width; ++x) {
      if (s[x] != COLOR_KEY_RGB565) d[x] = s[x];
    }
  }
}

void TK_Paint_Window(TK_WINDOW window) {
  if (window == nullptr) return;
  if ((window->wAttrib & HIDEATTR) != 0 && window->wPort == nullptr) return;
  window->wAttrib |= PAINTING;
  ProtectRect(&window->wRect);
  grafPort* saved = thePort();
  if (window->wPort != nullptr) SetPort(window->wPort);
  PushGrafix();
  if (window->customDrawProc != nullptr) {
    window->customDrawProc(window, nullptr);
  } else {
    WIND_Paint_Standard_Window(window);
    if (window->wClass == DESKTOP || window->wClass == MENUWND || window->wClass == DEFAULTWND) {
      CTRL_Paint_Controls(window);
    }
  }
  PopGrafix();
  SetPort(saved);
  if (window->wPort != nullptr) {
    TK_Show_Window(window);
  } else if (window->wClass == DEFAULTWND) {
    ScreenManager_DisplayGrafix();
  }
  ProtectRect(nullptr);
  window->wAttrib &= ~PAINTING;
}

void TK_Show_Window(TK_WINDOW window) {
  if (window == nullptr || window->wPort == nullptr || (window->wAttrib & HIDEATTR) != 0) return;
  rect r = window->wRect;
  if ((window->wAttrib & HASBORDER) != 0) {
    ++r.Xmax;  // the frame runs along the right and bottom edge
    ++r.Ymax;
  }
  GRAFIX_CopyToScreen(window, r);
}

// The toolkit hides a mouse cursor near the window meanwhile; the phone has none.
void WIND_Blit_Client(TK_WINDOW window) {
  if (window == nullptr || window->wPort == nullptr || (window->wAttrib & HIDEATTR) != 0) return;
  rect r = window->clientRect;
  ++r.Xmax;
  ++r.Ymax;
  GRAFIX_CopyToScreen(window, r);
}
