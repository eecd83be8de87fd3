// The strip of application icons in the option window: left and right move the highlight
// round the six applications, the centre key chooses one. The option window owns it,
// registers it as a control and acts on its reports.

#pragma once

#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"

class MJumpMenuObserver {
 public:
  // The chosen application, or -1 after the highlight moved.
  virtual void JumpMenuKeyClicked(INT32 aSelectedAppID) = 0;
  virtual ~MJumpMenuObserver() = default;
};

class CJumpMenu : public MControlProc {
 public:
  CJumpMenu(TK_WINDOW aWnd, MCommandProc* aCmdProc, CControlGrafixWnd* aParentWnd,
            MJumpMenuObserver* aObserver, CAsyncTimerContainer* aTContainer, UINT8 aHasList);
  ~CJumpMenu() override;
  CJumpMenu(const CJumpMenu&) = delete;
  CJumpMenu& operator=(const CJumpMenu&) = delete;

  void SetData(CRect aRegion, UINT16 aAppId);
  void PrepareControl();
  void DrawControl();
  void ArrowToggle(BOOL aFocus);
  UINT16 GetCurrentFocusedAppId() const { return static_cast<UINT16>(mCurrentFocusedAppId); }
  KeyEventConsumed ControlProc(rsEvent* aEvent, INT32 aCommand, INT32 aResponse) override;

  TK_WINDOW mWnd;
  MCommandProc* mCmdProc;
  CControlGrafixWnd* mParentWnd;
  MJumpMenuObserver* mObserver;
  CPictureBoxMultiToggle* mPicMultiToggle = nullptr;
  CPictureBoxToggle* mArrowLeft = nullptr;
  CPictureBoxToggle* mArrowRight = nullptr;
  CRect mRegion;
  rect mCRection{};
  UINT32 mCTLID = 0;
  INT16 mCurrentFocusedAppId = EAppVideoPlayer;
  CAsyncTimerContainer* mTContainer;
  BOOL mHasList;
};
