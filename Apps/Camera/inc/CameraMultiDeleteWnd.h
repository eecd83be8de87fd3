// The multiple-delete window over the grid of a series: the series again as a check-box grid
// (the select-all item first, every picture checked), "Locked items" asked in a popup, "Delete?"
// asked, and the checked pictures deleted with their album rows and the modem side's entries.
// It opens no window of its own: its controls lie on the post-capture window, which hands it
// every key and dialog report until it reports its end.

#pragma once

#include "Apps/Camera/inc/CameraGridBase.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "base/types.h"

#include <string>

class CAppInterface;
class CCameraCommonImpl;
class CCameraModel;
class CCameraPostExpWnd;
class CCameraWnd;
class CFileManager;
class CListBox;
class AlbumDB;

class CMultiDeleteWnd : public CControlGrafixWnd,
                        public CGridBase,
                        public MDialogWndObserver,
                        public MPopupWndObserver {
 public:
  CMultiDeleteWnd(CControlGrafixWnd* aParentWnd, CCameraPostExpWnd* aPostWnd, CCameraCommonImpl* aCommonImpl);
  ~CMultiDeleteWnd() override;

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  // Dialog reports are queued through the post-capture window and come back to
  // _HandleDialogWndEvent in "UI_Camera".
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void _HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId);
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void SoundOnKeyCamera() override { MSoundProc::SoundOnKeyCenter(); }
  void SoundOnKey1() override { MSoundProc::SoundOnKeyLeft(); }
  void SoundOnKeyStar() override { MSoundProc::SoundOnKeyRight(); }
  void SoundOnKey0() override { MSoundProc::SoundOnMoveFocus(); }
  void SoundOnKeyPound() override { MSoundProc::SoundOnMoveFocus(); }
  void SoundOnHallsensingOff() override {}
  void SoundOnHallsensingOn() override {}

  // Deletes the checked pictures; TRUE only when every checked picture went.
  BOOL DeleteImage();
  void RotateMode(BOOL aMode);

  // What the window holds, for whoever looks.
  CPopupWnd* Popup() const { return mPopupWnd; }
  CListBox* PopupList() const { return mPopupListBox; }
  INT32 DeleteDialogId() const { return mDeleteDlgId; }
  BOOL DeleteLockedItems() const { return mDeleteLockItem; }
  BOOL AllDeleted() const { return mIsAllDelete; }
  INT32 CheckedCount() const { return mCount; }
  CCommandBar* KeypadBar() const { return mRotateCmdBar; }
  CTRL* Title() const { return mTitle; }

 private:
  void InitMultiDeleteWnd();
  void DrawBackground();
  void MultiDelPrepareWindow();
  void OpenCamPopupWnd();
  void DeletePopup();
  void LaunchDialog(UINT8 aType);
  void BackToPostExpWnd();
  void Repaint();
  void TerminateAlloc();
  void TerminateRotatedMode();
  const char16_t* Folder() const;

  CPictureBoxBase* mMultiDelBG[1] = {};
  UINT32 mGridItemIndex = 0;
  CAppInterface* mAppInterface = nullptr;
  INT32 mDeleteDlgId = 0;
  INT32 mDeleteingDlgId = 0;
  CCameraWnd* mPreviewWnd = nullptr;
  CCameraCommonImpl* mCommonImpl = nullptr;
  CFileManager* mFileManager = nullptr;
  AlbumDB* mAlbumDB = nullptr;
  CCameraModel* mCameraModel = nullptr;
  BOOL mIsAllDelete = FALSE;
  INT32 mCount = 0;
  CTRL* mBGLTEXT = nullptr;
  INT32 mBGLTEXTID = 0;
  CCommandBar* mRotateCmdBar = nullptr;
  CPictureBoxBase* mRotateKeyPic[3] = {};
  CTRL* mTitle = nullptr;
  UNICHAR* mTitleText = nullptr;
  CPopupWnd* mPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;
  BOOL mDeleteLockItem = FALSE;
  BOOL mDeleteCIItems = FALSE;
  UNICHAR* mPopupTitle = nullptr;
  // The text the open dialog points at.
  std::u16string mDlgText;
};
