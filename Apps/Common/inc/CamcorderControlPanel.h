// The control strip of the camcorder's screens: the recording screen (save, pause, viewfinder
// and the seek pictures or, with the phone turned, the keypad hints) and the post-recording
// view (play, viewfinder, delete, time and progress in the standby; the seek pictures moved in
// while playing). The players' panel supplies the boxes, the time label, the progress bar and
// the auto-hide timer; this class places the pictures of each mode and state.

#pragma once

#include "Apps/Common/inc/ControlPanel.h"

class CCamcorderControlPanel : public CControlPanel {
 public:
  // The command procedure is not kept: the panel only shows.
  CCamcorderControlPanel(CControlGrafixWnd* aParentWnd, void* aCommandProc, BOOL aRotateMode);
  ~CCamcorderControlPanel() override;
  CCamcorderControlPanel(const CCamcorderControlPanel&) = delete;
  CCamcorderControlPanel& operator=(const CCamcorderControlPanel&) = delete;

  void CreateControls() override;
  void ShowControlPanel(UINT32 aState, BOOL aUnused) override;
  void HideWindow() override;
  void UnHideWindow() override;
  virtual void RedrawControls(CamcorderControlPanelMode aMode, BOOL aRotateMode);

  CPictureBoxBase* mSavePicBox = nullptr;
  CPictureBoxBase* mDeletePicBox = nullptr;
  CPictureBoxBase* mViewfinderPicBox = nullptr;
  CPictureBoxBase* mRotatePicBox[2] = {};
  BOOL mRotateMode;

 private:
  void CreateSeekOrHints();
  void CreateStandby();
  void DeleteBox(CPictureBoxBase** aBox);
};
