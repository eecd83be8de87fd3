// The set-as preview: a just-saved photo scaled into 224 x 176 under the title "Preview" with
// the soft keys Set, Viewfinder and Back, drawn as controls over the post-capture window. Set
// writes the preview as a JPEG copy named after the photo in the root of the phone memory and
// has the camera window make the photo the wallpaper.

#pragma once

#include <string>

#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

class CAppInterface;
class CCameraWnd;
class CFileManager;
class CImageHandler;
class CPopupWnd;

class CSetAsPopup {
 public:
  CSetAsPopup(CControlGrafixWnd* aParentWnd, CCameraWnd* aPreviewWnd);
  virtual ~CSetAsPopup();
  CSetAsPopup(const CSetAsPopup&) = delete;
  CSetAsPopup& operator=(const CSetAsPopup&) = delete;

  void InitPopup();
  void SetWallpaperData(const UNICHAR* aPath, UINT8 aRatioFlag);
  void OpenPopup(const UNICHAR* aTitle, CmdBarType aCmdBarType);
  virtual INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  // The preview as JPEG at the copy's path; false when it could not be encoded or written
  // (no copy is left behind then).
  BOOL SaveFile();
  void DeletePopup();
  void TerminateAlloc();

  BOOL IsOpen() const { return mIsOpen; }
  const std::u16string& TempPath() const { return mTempPath; }
  CTRL* ImageControl() const { return mImageControl; }

 private:
  void InitControls();
  void OpenImage();

  CControlGrafixWnd* mParentWnd;
  CCameraWnd* mPreviewWnd;
  CPictureBoxBase* mTitlePicture = nullptr;
  CPictureBoxBase* mSoftkeyPicture = nullptr;
  CTRL* mTitleTextCtrl = nullptr;
  INT32 mTitleTextCtrlID = 0;
  CCommandBar* mCmdBar = nullptr;
  UNICHAR mTitleText[64] = {};
  CmdBarType mCmdBarType = ECmdNone;
  CAppInterface* mAppInterface = nullptr;
  CFileManager* mFileManager = nullptr;
  CImageHandler* mImageHandler = nullptr;
  image* mImage = nullptr;
  CTRL* mImageControl = nullptr;
  INT32 mImageControlID = 0;
  CPopupWnd* mPopupWnd = nullptr;
  UNICHAR* mFilePath = nullptr;
  CTRL* mPopupBG = nullptr;
  UINT8 mRatioFlag = 0;
  CTRL* mBGLTEXT = nullptr;
  INT32 mBGLTEXTID = 0;
  std::u16string mWallpaperPath;
  std::u16string mTempPath;
  BOOL mIsOpen = FALSE;
};
