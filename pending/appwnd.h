// STAND-IN, replaced by the application window base work (controls, key sounds, the indicator
// bar). Delete this file when it merges.

#pragma once

#include <vector>

#include "Apps/Common/inc/command_proc.h"
#include "Apps/Common/inc/grafix_wnd.h"
#include "Apps/Common/inc/node_manager.h"
#include "image_index.h"

enum KeyEventConsumed : INT32 { EKeyConsumed = 0, EKeyNotConsumed = 1 };

// A control that takes keys.
class MControlProc {
 public:
  virtual KeyEventConsumed ControlProc(rsEvent* pEvent, INT32 aCommand, INT32 aResult) = 0;
  virtual ~MControlProc() = default;
};

class CControlBase {
 public:
  virtual ~CControlBase() = default;
};

// A window with a command queue and its registered controls. The stand-in's key sounds are
// only recorded (pending::played_sounds), never played.
class CControlGrafixWnd : public CGrafixWnd, public MCommandProcA {
 public:
  explicit CControlGrafixWnd(BOOL aSysIndicatorAutoAttach)
      : mSysIndicatorAutoAttach(aSysIndicatorAutoAttach) {}
  ~CControlGrafixWnd() override { mControlManager.DeleteAllNode(); }

  UINT32 GetCTLID(BOOL bNew) {
    if (!bNew) return mUserControlID;
    ++mUserControlID;
    while (mWindow != nullptr && TK_Find_Control(mWindow, static_cast<INT32>(mUserControlID)))
      ++mUserControlID;
    return mUserControlID;
  }
  void RegisterControl(INT32 aId, MControlProc* aProc) {
    mControlManager.AddNode(new CNode(aId, aProc));
  }
  void DeRegisterControl(INT32 aId) { mControlManager.DeleteNode(aId); }
  MControlProc* GetControl(INT32 aId) {
    CNode* n = mControlManager.SearchNode(aId);
    return n != nullptr ? static_cast<MControlProc*>(n->mInstance) : nullptr;
  }
  virtual KeyEventConsumed CallControlProc(rsEvent* pEvent, INT32 aCommand) {
    KeyEventConsumed r = EKeyNotConsumed;
    for (CNode* n = mControlManager.mRootNode; n != nullptr; n = n->nextNode) {
      r = static_cast<MControlProc*>(n->mInstance)->ControlProc(pEvent, aCommand, 0);
      if (r == EKeyConsumed) break;
    }
    return r;
  }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override {
    if (CallControlProc(pEvent, aCommand) == EKeyConsumed) return 0;
    return CGrafixWnd::GrafixWndProc(aWnd, pEvent, aCommand);
  }
  using CGrafixWnd::ShowWindow;
  void ShowWindow(const rect* aRect, BOOL) { CGrafixWnd::ShowWindow(aRect); }

  // Key sounds: the hooks the dialogs use, each recording what it would play.
  void SoundProc(rsEvent* pEvent, INT32);
  virtual void SoundOnKeyLeft();
  virtual void SoundOnKeyRight();
  virtual void SoundOnKeyCenter();
  virtual void SoundOnKey1() {}
  virtual void SoundOnKeyStar() {}
  static void PlayWindowSound(IMAGE_INDEX aSound);
  static void PlaySystemSound(IMAGE_INDEX aSound, bool, bool, bool);

  CNodeManager mControlManager;
  UINT32 mUserControlID = 280;
  BOOL mSysIndicatorAutoAttach;
};

namespace pending {
// Every key sound the stand-in was asked to play, oldest first.
std::vector<IMAGE_INDEX>& played_sounds();
}  // namespace pending
