// The lowest layer of the window system: one toolkit window as an object with virtual
// procedures, drawn into its top window's off-screen port and copied to the screen port, and
// the first steps of the window system's start: the event group "EV_GRAFIX", the UI lock
// "UILOCK" and the toolkit's start.
//
// Every window operation runs under the UI lock; the operations here take no lock themselves
// and rely on the caller holding it. Lock order: the UI lock first, then the toolkit's
// "Display".

#pragma once

#include "UIFramework/inc/grafix_system.h"
#include "base/critical_section.h"
#include "base/grafix_events.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "platform/grafix/grafix.h"
#include "platform/nucleus/nucleus.h"

// ---- "EV_GRAFIX" ----

// The window system's event group evGrafixDefaultEvent and its own bits are declared below
// it, in base/grafix_events.h.
// "GrafixSemaphore", made by the window system's start.
extern NU_SEMAPHORE theGrafixSemaphore;

// ---- The UI lock ----

// "UILOCK": recursive, first-in-first-out, 60000-tick deadlock time-out.
extern SmartPtr<CCriticalSectionEx> TheUILock;
void InitUILock();

class CGrafixWnd;

// The procedures the toolkit calls for every window object, and the UI lock.
class MGrafixProc {
 public:
  static void ObtainUILock();
  static void ReleaseUILock();
  // Lets other tasks' window work run in the middle of a long operation.
  static void UpdateUILock();

  // Finds the object through the window's extension record; an event for a window whose
  // object is gone is dropped with 0.
  static INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  static INT32 GrafixClientRenderProc(TK_WINDOW aWnd);
  static INT32 GrafixExitProc(TK_WINDOW aWnd);
};

// Hung in the toolkit window's wExt from CreateWindow to CloseWindow.
struct CwExt {
  CGrafixWnd* mInstance;
  INT32 mPriority;  // always 0
};

// A rectangle by position and size.
class CRect {
 public:
  CRect() = default;
  CRect(INT32 x, INT32 y, UINT32 w, UINT32 h) : mXPos(x), mYPos(y), mWidth(w), mHeight(h) {}
  explicit CRect(const rect& r)
      : mXPos(r.Xmin),
        mYPos(r.Ymin),
        mWidth(static_cast<UINT32>(r.Xmax - r.Xmin)),
        mHeight(static_cast<UINT32>(r.Ymax - r.Ymin)) {}
  rect GetRect() const {
    return rect{mXPos, mYPos, mXPos + static_cast<INT32>(mWidth),
                mYPos + static_cast<INT32>(mHeight)};
  }

  INT32 mXPos = 0;
  INT32 mYPos = 0;
  UINT32 mWidth = 0;
  UINT32 mHeight = 0;
};

class CIndicatorContainer;

class CGrafixWnd {
 public:
  CGrafixWnd() = default;
  virtual ~CGrafixWnd();
  CGrafixWnd(const CGrafixWnd&) = delete;
  CGrafixWnd& operator=(const CGrafixWnd&) = delete;

  virtual void CloseWindow(BOOL bUpdateBg);
  virtual INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  virtual INT32 GrafixClientRenderProc(TK_WINDOW aWnd);
  virtual INT32 GrafixExitProc(TK_WINDOW aWnd);

  // A child window (aParent given) draws into its top window's port.
  TK_WINDOW CreateWindow(CGrafixWnd* aParent, INT32 aWClass, const UNICHAR* pTtl, INT32 aX,
                         INT32 aY, INT32 aW, INT32 aH, UNSIGNED aAttrib, INT32 aCbflag);
  void WindowSetup();
  void OpenWindow();
  // Copies aRect (the window's rectangle when null) to the screen, only for the front window.
  void ShowWindow(const rect* aRect);
  void UpdateWindow(const rect* aClipRect);
  void UpdateWindowRect(TK_WINDOW aUpdateWnd, const rect* aRect);
  void UpdateWindowRect(const rect* aRect);
  void PaintWindow();
  // Brings aRect of the screen up to date with every window that shows: the desk and each top
  // window from the back, each followed by its children, are painted within aRect and laid over
  // the screen one by one, so that a see-through window shows what is now behind it.
  static void RepaintScreenRect(const rect& aRect);
  void HideWindow();
  void UnHideWindow(bool aUpdateFlag);
  void MoveToFront();

  bool IsNowShowing() const;
  bool IsTopParentWnd() const;
  bool IsActiveWnd() const;
  static TK_WINDOW GetActiveWindow(TK_WINDOW aWnd);

  CRect GetWndRect() const { return CRect(mWindow->wRect); }
  TK_WINDOW GetWindowHandle() const { return mWindow; }
  CIndicatorContainer* GetSysIndicator() const { return mSysIndicator; }

  // Every painting operation brackets its work with these two; they nest.
  void SaveScrPort();
  void RestoreScrPort();
  void ScreenLock() {}
  void ScreenUnlock() {}

  TK_WINDOW mWindow = nullptr;
  CIndicatorContainer* mSysIndicator = nullptr;
  grafPort* mScrPort = nullptr;

 private:
  void PaintFrameAndControls(TK_WINDOW aWnd);
  INT32 mPortDepth = 0;
};

// The window system's start object.
class CGrafixInitT {
 public:
  CGrafixInitT() = default;
  virtual ~CGrafixInitT() = default;

  // "EV_GRAFIX"; a kernel refusal stops the system.
  static void InitializeEventGrp();
  // The whole start of the window system, once, after the event group and the UI lock exist.
  static void Initialize();
  // The toolkit's start; sets bit 0x1 of "EV_GRAFIX" last.
  virtual void InitializeGrafix();

 private:
  void Initialize2nd();
};
