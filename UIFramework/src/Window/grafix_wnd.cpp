// Window objects: a toolkit window with virtual procedures. The window's drawing goes to its
// top window's off-screen port; only the finished rectangle is copied to the screen port and
// pushed to the display, and only for the window the user sees in front.

#include "UIFramework/inc/grafix_wnd.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "drivers/video/screen_manager.h"
#include "base/init_order.h"
#include "base/panic.h"


SmartPtr<CCriticalSectionEx> TheUILock INIT_ORDER(INIT_PRIO_GRAFIX);

namespace {

constexpr UINT32 kUILockTimeout = 60000;
constexpr UNSIGNED kUpdateUILockTicks = 10;

bool Hidden(TK_WINDOW w) { return (w->wAttrib & HIDEATTR) != 0; }

TK_WINDOW DeskFront() { return DeskTop.wLast != nullptr ? DeskTop.wLast->data : nullptr; }

TK_WINDOW LastChild(TK_WINDOW w) { return w->cwLast != nullptr ? w->cwLast->data : nullptr; }

}  // namespace

void InitUILock() { TheUILock = new CCriticalSectionEx("UILOCK", kUILockTimeout); }

// ---- MGrafixProc ----

void MGrafixProc::ObtainUILock() { TheUILock->Lock(); }
void MGrafixProc::ReleaseUILock() { TheUILock->Unlock(); }

void MGrafixProc::UpdateUILock() {
  ReleaseUILock();
  NU_Sleep(kUpdateUILockTicks);
  ObtainUILock();
}

INT32 MGrafixProc::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  auto* ext = static_cast<CwExt*>(aWnd->wExt);
  if (ext == nullptr) {
    DBG_LINE(KGRAFIX, "[MGrafixProc] Grafix window object already destroyed.");
    return 0;
  }
  return ext->mInstance->GrafixWndProc(aWnd, pEvent, aCommand);
}

INT32 MGrafixProc::GrafixClientRenderProc(TK_WINDOW aWnd) {
  auto* ext = static_cast<CwExt*>(aWnd->wExt);
  return ext != nullptr ? ext->mInstance->GrafixClientRenderProc(aWnd) : 0;
}

INT32 MGrafixProc::GrafixExitProc(TK_WINDOW aWnd) {
  auto* ext = static_cast<CwExt*>(aWnd->wExt);
  return ext != nullptr ? ext->mInstance->GrafixExitProc(aWnd) : 0;
}

// ---- CGrafixWnd ----

CGrafixWnd::~CGrafixWnd() {
  if (mWindow != nullptr) CloseWindow(TRUE);
}

INT32 CGrafixWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  return WIND_Window_Proc(aWnd, pEvent, aCommand);
}

INT32 CGrafixWnd::GrafixClientRenderProc(TK_WINDOW aWnd) {
  return WIND_Default_Client_Render_Proc(aWnd);
}

INT32 CGrafixWnd::GrafixExitProc(TK_WINDOW) { return 0; }

TK_WINDOW CGrafixWnd::CreateWindow(CGrafixWnd* aParent, INT32 aWClass, const UNICHAR* pTtl,
                                   INT32 aX, INT32 aY, INT32 aW, INT32 aH, UNSIGNED aAttrib,
                                   INT32 aCbflag) {
  if (aParent != nullptr) {
    mWindow = TK_Create_Child_Window(aParent->mWindow, aWClass, pTtl, aX, aY, aW, aH,
                                     MGrafixProc::GrafixWndProc, aAttrib, aCbflag);
    mWindow->wPort = aParent->mWindow->wPort;
  } else {
    mWindow = TK_Create_Window(aWClass, pTtl, aX, aY, aW, aH, MGrafixProc::GrafixWndProc, aAttrib);
  }
  WIND_Order_Windows(mWindow);
  TK_Set_Focus(mWindow);
  mWindow->wExt = new CwExt{this, 0};
  return mWindow;
}

void CGrafixWnd::WindowSetup() { TK_Window_Setup(mWindow); }

void CGrafixWnd::OpenWindow() { TK_Open_Window(mWindow); }

// A window that has children must be closed after them: the children draw into its port.
void CGrafixWnd::CloseWindow(BOOL bUpdateBg) {
  if (mWindow == nullptr) return;
  TK_WINDOW parent = mWindow->wParent;
  if (parent == nullptr && mWindow->cwStart != nullptr) {
    DBG_LINE(KGRAFIX, 
        "[GrafixWnd] The window has client windows, these must be closed first using "
        "CGrafixWnd");
    ASSERT(FALSE);
  }
  WIND_Order_Windows(mWindow);

  TK_WINDOW target = parent;
  if (target == nullptr) {
    if (DeskFront() != mWindow) {
      target = DeskFront();
    } else {
      WIND_LIST* before = DeskTop.wLast->prev;
      target = before != nullptr ? before->data : mWindow;
    }
  }
  TK_Set_Focus(target);
  if (target->wParent != nullptr) TK_Set_Focus(GetActiveWindow(target));

  CTRL_Free_Controls(mWindow);
  if (bUpdateBg) {
    const rect area = mWindow->wRect;
    UpdateWindowRect(target, &area);
  }
  delete static_cast<CwExt*>(mWindow->wExt);
  mWindow->wExt = nullptr;
  if (parent != nullptr) mWindow->wPort = nullptr;
  TK_Delete_Window(mWindow);
  SetPort(&screenPort);
  mWindow = nullptr;
  mPortDepth = 0;
}

void CGrafixWnd::ShowWindow(const rect* aRect) {
  if (!IsTopParentWnd()) return;
  const rect area = aRect != nullptr ? *aRect : mWindow->wRect;
  SaveScrPort();
  ProtectRect(&area);
  const INT32 status = CopyBlit(mWindow->wPort, &screenPort, &area, &area);
  if (status == 0) {
    TheScreenManager.DisplayGrafix();
  } else {
    DBG_LINE(KGRAFIX, "[Grafix Window] Failed to display grafix window[%d]", status);
  }
  ProtectRect(nullptr);
  RestoreScrPort();
}

void CGrafixWnd::PaintFrameAndControls(TK_WINDOW aWnd) {
  WIND_Paint_Standard_Window(aWnd);
  CTRL_Paint_Controls(aWnd);
}

// No rectangle means the whole window, as it does for the clip rectangle; the toolkit's
// region is always built from a real one.
void CGrafixWnd::UpdateWindow(const rect* aClipRect) {
  if (!IsNowShowing()) return;
  const rect area = aClipRect != nullptr ? *aClipRect : mWindow->wRect;
  SaveScrPort();
  ClipRect(nullptr);
  ClipRegion(nullptr);
  region* clip = RectRegion(&area);
  ClipRect(&area);
  ClipRegion(clip);
  PaintFrameAndControls(mWindow);
  // A window with a visible child is covered by it: its port is brought up to date, the
  // screen is left to the child.
  if (IsActiveWnd()) ShowWindow(&area);
  ClipRect(nullptr);
  ClipRegion(nullptr);
  DestroyRegion(clip);
  RestoreScrPort();
}

// The focus target of a closing window may be another top window: it is painted in its own
// port. No rectangle means the whole target window.
void CGrafixWnd::UpdateWindowRect(TK_WINDOW aUpdateWnd, const rect* aRect) {
  ASSERT(aUpdateWnd != nullptr);
  if (aUpdateWnd == nullptr || Hidden(aUpdateWnd)) return;
  const rect area = aRect != nullptr ? *aRect : aUpdateWnd->wRect;
  grafPort* before = nullptr;
  GetPort(&before);
  SetPort(aUpdateWnd->wPort);
  ClipRect(nullptr);
  ClipRegion(nullptr);
  region* clip = RectRegion(&area);
  ClipRect(&area);
  ClipRegion(clip);
  PaintFrameAndControls(aUpdateWnd);
  for (WIND_LIST* i = aUpdateWnd->cwStart; i != nullptr; i = i->next) {
    if (!Hidden(i->data)) PaintFrameAndControls(i->data);
  }
  if (IsTopParentWnd()) TK_Show_Window(aUpdateWnd);
  ClipRect(nullptr);
  ClipRegion(nullptr);
  DestroyRegion(clip);
  SetPort(before);
}

void CGrafixWnd::UpdateWindowRect(const rect* aRect) {
  UpdateWindowRect(mWindow->wParent != nullptr ? mWindow->wParent : mWindow, aRect);
}

void CGrafixWnd::PaintWindow() {
  const rect area = mWindow->wRect;
  UpdateWindow(&area);
}

void CGrafixWnd::HideWindow() {
  if (!IsNowShowing()) return;
  SaveScrPort();
  TK_WINDOW parent = mWindow->wParent;
  if (parent == nullptr) {
    TK_Hide_Window(mWindow);
    TK_WINDOW focus = TK_Current_Window();
    if (focus != nullptr && TK_Top_Window(focus) == mWindow) {
      // The keys move on to the visible window in front.
      for (WIND_LIST* i = DeskTop.wLast; i != nullptr; i = i->prev) {
        if (!Hidden(i->data)) {
          TK_Set_Focus(GetActiveWindow(i->data));
          break;
        }
      }
    }
    RestoreScrPort();
    return;
  }
  mWindow->wAttrib |= HIDEATTR;
  for (WIND_LIST* i = parent->cwStart; i != nullptr; i = i->next) {
    if (!Hidden(i->data)) TK_Update_Window_Region(i->data);
  }
  WIND_LIST* last = parent->cwLast;
  for (WIND_LIST* i = last != nullptr ? last->prev : nullptr; i != nullptr; i = i->prev) {
    if (!Hidden(i->data)) {
      WIND_Order_Windows(i->data);
      break;
    }
  }
  const rect whole = parent->wRect;
  UpdateWindowRect(parent, &whole);
  // The keys go to the front visible child, or to the parent when none is left: never to the
  // window just hidden, which drops them.
  TK_Set_Focus(GetActiveWindow(parent));
  RestoreScrPort();
}

void CGrafixWnd::UnHideWindow(bool aUpdateFlag) {
  theWndSetUp.removeAttrib = HIDEATTR;
  TK_Window_Setup(mWindow);
  WIND_Order_Windows(mWindow);
  TK_WINDOW parent = mWindow->wParent;
  if (parent != nullptr) {
    for (WIND_LIST* i = parent->cwStart; i != nullptr; i = i->next)
      TK_Update_Window_Region(i->data);
    TK_Set_Focus(LastChild(parent));
    parent->cwCurr = parent->cwLast;
    if (!aUpdateFlag) return;
    for (WIND_LIST* i = parent->cwLast; i != nullptr; i = i->prev) {
      TK_Update_Window(i->data, &i->data->wRect);
    }
    return;
  }
  for (WIND_LIST* i = DeskTop.wStart; i != nullptr; i = i->next) TK_Update_Window_Region(i->data);
  TK_Set_Focus(DeskFront());
  DeskTop.wCurr = DeskTop.wLast;
  if (!aUpdateFlag) return;
  for (WIND_LIST* i = DeskTop.wLast; i != nullptr; i = i->prev) {
    TK_Update_Window(i->data, &i->data->wRect);
  }
}

void CGrafixWnd::MoveToFront() {
  TK_Set_Focus(mWindow);
  SaveScrPort();
  TK_WINDOW parent = mWindow->wParent;
  TK_WINDOW front = parent != nullptr ? LastChild(parent) : DeskFront();
  if (front != nullptr) {
    ClipRect(&front->wRect);
    WIND_Paint_Window_Borders(front);
    if (front->wClass == APPLICATION) {
      CTRL_Paint_Controls(front);
      CTRL_Fill_Controls(front);
    }
  }
  ClipRect(parent != nullptr ? &parent->clientRect : &grafixConfig.screenRect);
  WIND_Order_Windows(mWindow);
  if (parent == nullptr && mWindow->cwStart != nullptr) {
    WIND_Update_Child_Windows(mWindow, &mWindow->wRect);
  }
  RestoreScrPort();
}

bool CGrafixWnd::IsNowShowing() const { return mWindow != nullptr && !Hidden(mWindow); }

bool CGrafixWnd::IsTopParentWnd() const {
  return mWindow != nullptr && TK_Top_Window(mWindow) == DeskFront();
}

bool CGrafixWnd::IsActiveWnd() const {
  if (!IsNowShowing()) return false;
  TK_WINDOW parent = mWindow->wParent;
  if (parent != nullptr && (parent != DeskFront() || LastChild(parent) != mWindow)) return false;
  for (WIND_LIST* i = mWindow->cwStart; i != nullptr; i = i->next) {
    if (!Hidden(i->data)) return false;
  }
  return true;
}

TK_WINDOW CGrafixWnd::GetActiveWindow(TK_WINDOW aWnd) {
  for (WIND_LIST* i = aWnd->cwLast; i != nullptr; i = i->prev) {
    if (!Hidden(i->data)) return i->data;
  }
  return aWnd;
}

// The first save remembers the caller's port; saves inside a painting operation (a show at the
// end of an update) only count, so the last restore gives the caller its own port back.
void CGrafixWnd::SaveScrPort() {
  if (mPortDepth++ > 0) return;
  GetPort(&mScrPort);
  if (mScrPort != mWindow->wPort) SetPort(mWindow->wPort);
}

void CGrafixWnd::RestoreScrPort() {
  if (mPortDepth == 0 || --mPortDepth > 0) return;
  if (mWindow->wPort != mScrPort) SetPort(mScrPort);
}

// ---- Repainting part of the screen ----

namespace {

rect Extent(TK_WINDOW w) {
  rect r = w->wRect;
  if ((w->wAttrib & HASBORDER) != 0) {
    ++r.Xmax;  // the frame runs along the right and bottom edge
    ++r.Ymax;
  }
  return r;
}

bool Meet(const rect& a, const rect& b, rect* out) {
  out->Xmin = a.Xmin > b.Xmin ? a.Xmin : b.Xmin;
  out->Ymin = a.Ymin > b.Ymin ? a.Ymin : b.Ymin;
  out->Xmax = a.Xmax < b.Xmax ? a.Xmax : b.Xmax;
  out->Ymax = a.Ymax < b.Ymax ? a.Ymax : b.Ymax;
  return out->Xmin < out->Xmax && out->Ymin < out->Ymax;
}

// Paints the window within `area` into its port and lays what it drew over the screen before
// its children paint over it in the same port: a child's see-through pixels then show its
// parent, as they do when it opens.
void RepaintTree(TK_WINDOW w, const rect& area) {
  rect part;
  if (!Meet(Extent(w), area, &part)) return;
  if (w->wParent != nullptr && !Meet(part, w->wParent->clientRect, &part)) return;
  SetPort(w->wPort);
  PushGrafix();
  ClipRect(nullptr);
  ClipRegion(nullptr);
  region* clip = RectRegion(&part);
  ClipRect(&part);
  ClipRegion(clip);
  WIND_Paint_Standard_Window(w);
  CTRL_Paint_Controls(w);
  ClipRect(nullptr);
  ClipRegion(nullptr);
  DestroyRegion(clip);
  PopGrafix();
  if (w->wPort != &screenPort) {
    SetPort(&screenPort);
    PushGrafix();
    ClipRect(nullptr);
    ClipRegion(nullptr);
    RasterOp(zREPz);
    CopyBlit(w->wPort, &screenPort, &part, &part);
    PopGrafix();
  }
  for (WIND_LIST* i = w->cwStart; i != nullptr; i = i->next) {
    if (!Hidden(i->data)) RepaintTree(i->data, part);
  }
}

}  // namespace

void CGrafixWnd::RepaintScreenRect(const rect& aRect) {
  grafPort* before = nullptr;
  GetPort(&before);
  TK_Get_Screen_Semaphore();
  if (DeskTop.deskWindow != nullptr && !Hidden(DeskTop.deskWindow)) {
    RepaintTree(DeskTop.deskWindow, aRect);
  }
  for (WIND_LIST* i = DeskTop.wStart; i != nullptr; i = i->next) {
    if (!Hidden(i->data)) RepaintTree(i->data, aRect);
  }
  TK_Release_Screen_Semaphore();
  SetPort(before);
  TheScreenManager.DisplayGrafix();
}
