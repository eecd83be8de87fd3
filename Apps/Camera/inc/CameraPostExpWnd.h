// The camera's post-capture window "PostExpWnd": it takes the picture when the shutter is
// pressed, names and writes the file, enters it in the album's library, tells the modem side,
// and shows the picture with its name until the user goes back to the viewfinder, sends it or
// deletes it. Keys, dialog and popup reports reach it in whatever task delivers them and are
// carried out later in "UI_Camera" through the viewfinder's queue.

#pragma once

#include <string>
#include <vector>

#include "Apps/Camera/inc/CameraCommonImpl.h"
#include "Apps/Camera/inc/CameraGridBase.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/grid_drawer.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "Apps/Common/inc/sweeper.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "base/types.h"
#include "Apps/Common/inc/DetailWnd.h"

class CCameraWnd;
class CAppInterface;
class CSetAsPopup;
class CCamImageZoom;
class CListBox;
class CMultiDeleteWnd;

// Shot kinds of the picture on screen.
inline constexpr UINT8 FRAMESHOT = 0;
inline constexpr UINT8 GMOSAICSHOT = 1;
inline constexpr UINT8 GMULTISHOT = 2;
inline constexpr UINT8 GMULTIGRID = 3;
inline constexpr UINT8 GNONE = 4;

// The post window's own commands on the viewfinder's queue (main ECMD_MAIN_CAMERA_POST_MUI).
inline constexpr UNSIGNED ECMD_HANDLE_DIALOGWND = 1002;
inline constexpr UNSIGNED ECMD_HANDLE_OPTIONWND = 1003;
inline constexpr UNSIGNED ECMD_HANDLE_POPUPWND = 1004;
inline constexpr UNSIGNED ECMD_MULTIDELETE_WND_CLOSE = 1010;
// Which dialog the next dialog report belongs to.
inline constexpr UNSIGNED ECMD_CAMERA_BT = 1101;
inline constexpr UNSIGNED ECMD_CAMERA_CANNOT_DELETE_BY_LOCK = 1102;
// The viewfinder's commands handed the picture: set it as wallpaper or caller image, send it
// by message, e-mail or Bluetooth.
inline constexpr INT32 ECMD_CAMERA_SET_AS_WALLPAPER = 58;
inline constexpr INT32 ECMD_CAMERA_SET_AS_CALLER_IMAGE = 59;
inline constexpr INT32 ECMD_CAMERA_SEND_VIA_MESSAGE = 67;
inline constexpr INT32 ECMD_CAMERA_SEND_VIA_EMAIL = 68;
inline constexpr INT32 ECMD_CAMERA_SEND_VIA_BT = 69;
// The main event of the deferred return to the viewfinder.
inline constexpr UINT32 kBackToPreviewEvent = 65;

enum CamPopupType : UINT8 {
  ECamSetAsPopup = 0,
  ECamMultiDeletePopup = 1,
  ECamSendviaPopup = 2,
  ECamDeleteAllPopup = 3,
  ECamPopupNone = 4,
};

// The dialogs of the post view, by their place in the camera's dialog catalogue.
enum CamPostDialog : UINT8 {
  ECamDlgDelete = 0,
  ECamDlgRotateDelete = 1,
  ECamDlgDeleteFailed = 2,
  ECamDlgDeleted = 3,
  ECamDlgDeleting = 4,
  ECamDlgDeleteAll = 5,
  ECamDlgRotateDeleteAll = 6,
  ECamDlgNoFileSelected = 7,
  ECamDlgLocked = 8,
  ECamDlgUnLocked = 9,
  ECamDlgBTVisibilityOn = 11,
  ECamDlgBTVisibilityOff = 12,
  ECamDlgPostMemoryFull = 16,
  // Not in the catalogue of the view: a write that failed.
  ECamDlgSavingFailed = 100,
};

// One row of the post view's option menu: its text, the command it gives back, and for a row
// that opens a sub-list, the sub-list's rows.
struct PostOptionRow {
  ENUM_LCamera text;
  INT32 command;
  std::vector<PostOptionRow> subList;
};
// The menu of option mode 0 (a single picture), 1 (a picture of a series) or 2 (the grid).
// aZoom: the capture is larger than the screen and the shot a plain one; aRotate: rotation is
// offered; aLocked: the picture is locked ("Unlock" replaces "Rename" and "Lock").
std::vector<PostOptionRow> PostOptionRows(UINT8 aMode, bool aZoom, bool aRotate, bool aLocked);

// The typed new name of a picture, checked: false for an empty name, one with a path separator,
// a ".." step, a character FAT refuses, or one whose path would not fit (aFolder + name +
// ".jpg" within 260 characters). A typed ".jpg" ending is not doubled.
bool PostRenameName(const std::u16string& aTyped, const std::u16string& aFolder, std::u16string* aName);
// The modem side's typed-string request for a rename: 1, 18, the name without its extension
// (cut at its last dot) and a terminator, in UTF-16LE.
std::vector<UINT8> PostRenameRequest(const std::u16string& aName);
// The file service's rename command: the old path's length, the old path and its terminator,
// the new path and its terminator, all in 16-bit units.
std::vector<UINT8> PostRenameCommand(const std::u16string& aOld, const std::u16string& aNew);

// The capture record: frame number, JPEG area and size, 320 x 240 RGB565 screen copy.
struct CSingleShot {
  UINT8 FrameNum = 0;
  UINT32 pJPEGAddr = 0;
  UINT32 JPEGSize = 0;
  UINT32 pBMPAddr = 0;
};

// The deferred reports, as queued (each a copy).
struct CamPostDialogReport {
  UINT8 event;
  UINT8 pad;
  INT16 opCode;
  INT32 dialogId;
};
struct CamPostOptionReport {
  UINT32 event;
  INT32 parent;
  INT32 child;
  INT32 command;
};
struct CamPostPopupReport {
  UINT32 event;
  INT32 itemIndex;
  UINT32 data;
};

// The current picture's bare name and the full path last written.
extern UNICHAR gwImageName[260];
extern UNICHAR w_filename[260];
extern UINT16 gCheckDBstatus;
extern BOOL gCheckNoUpdate;

class CCameraPostExpWnd : public CControlGrafixWnd,
                          public MSweepObserver,
                          public MPopupWndObserver,
                          public MDialogWndObserver,
                          public MOptionWndObserver,
                          public CGridBase {
 public:
  CCameraPostExpWnd();
  ~CCameraPostExpWnd() override;

  void Initialize2nd(CCameraCommonImpl* aCommonImpl);
  TK_WINDOW PrepareWindow(CControlGrafixWnd* aParentWnd, CCameraWnd* aPreviewWnd);
  void TerminateAlloc();

  // Capture and saving.
  void WindowOpen(void* aFrameGuideWnd, BOOL aRotateMode);
  void CaptureNow(int aMode);
  PIC_CAM_ERR SingleCaptureNow(UINT8 aFrameNum, UINT32 aJPEGAddr, UINT32& aJPEGSize, UINT32 aRGBAddr);
  PIC_CAM_ERR FileSave(const UNICHAR* aDefaultName, UINT32 aJPEGAddr, UINT32* aJPEGSize);
  void SavedFileAck();
  void SelfShotCaptureStart();
  // The last slice of a mosaic is in: the composed picture is named, written, entered in the
  // album and shown (pattern aMosaicIndex, its last slice's slot aLastIndex).
  void ShowMosiacLastImage(UINT8 aMosaicIndex, UINT8 aLastIndex, void* aFrameGuideWnd);
  void SaveAlbumDB(UINT8 aShotKind);
  void SetShotMode(UINT8 aMode) { mShutMode = aMode; }
  UINT8 GetShotMode() const { return mShutMode; }
  UINT8 GetMultiCountNum() const { return mMultiCnt; }
  void SetMultiCountNum(UINT8 aCount) { mMultiCnt = aCount; }
  const UNICHAR* GetFilePath(UINT8 aOptionMode);
  // Series picture aIndex under the next free name of the chosen memory, and its album row;
  // false when no name is free or the file cannot be written (nothing is left behind then).
  BOOL SaveSeriesPicture(UINT8 aIndex);
  // The series just taken: each picture saved and shown in the grid, with its soft keys.
  void ShowMultiGrid(UINT8 aCount, BOOL aRotateMode);
  void ShowSavingText(BOOL aShow);
  // Drops the grid items whose file is gone and counts the series again.
  void rebuildGridItems();
  // One picture of the series full screen (the grid item whose capture index is aIndex), with
  // its name and the series' icons; Left and Right step through the series from there.
  void ShowSelectedImage(INT32 aIndex);
  void DrawNewFrame(INT32 aIndex);
  void GridControlLR(INT16 aKey);
  void DrawMultiIndicator();
  // From the single picture back to the series' grid, its picture focused.
  void BackToGrid();
  // The grid's name line: the current item's name under the title.
  void SelectedFileName();
  void ItemChanged(UNICHAR* aPath, UINT8 aFileType) override;
  // One of this window's own commands, carried out later in "UI_Camera".
  void PostCommand(UNSIGNED aSubCmd);
  // The album's last insertion found its database damaged: the repair is asked for once.
  void RequestDatabaseRepair();
  void BackToPreview();
  void BackToMosaic();
  void ForgetShownPicture();
  void JumpToBackToPreview();

  // Input.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  INT32 GrafixWndCommandProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void SweepProc(INT16 aDirection) override;
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  void SoundOnKey1() override { MSoundProc::SoundOnKeyLeft(); }
  void SoundOnKeyStar() override { MSoundProc::SoundOnKeyRight(); }
  void SoundOnHallsensingOff() override {}
  void SoundOnHallsensingOn() override {}
  void UpdateCmdBar() {}

  // The picture on screen.
  void DrawMultiFrame(INT32 aIndex);
  void ShowShadow();
  void ShowFilename(const UNICHAR* aName);
  void RotateMode(BOOL aMode);
  void DeleteDrawItem();
  void DeletePostPic();
  void TerminateRotatedMode();
  void DeleteRotateImg();

  // Delete, dialogs and popups.
  void LaunchDialog(CamPostDialog aType);
  void OpenCamPopupWnd(CamPopupType aType);
  BOOL DeleteImage(UINT8 aShotKind);
  BOOL isPossibleDeleteFile(const std::u16string& aPath, UINT32 aFileId, BOOL aLockedAllowed, BOOL aCallerImageAllowed);
  BOOL deleteFile(const std::u16string& aPath, UINT32 aFileId);
  void OpenMultiDelWnd();
  void DeleteMultiWnd();
  CMultiDeleteWnd* MultiDeleteWnd() const { return mMultiDelWnd; }
  INT MultiDeleteMode() const { return mMultiDeleteMode; }

  // The option menu and its file commands.
  void PopOptionWnd();
  void _HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aCommand);
  INT8 CheckLocked(const UNICHAR* aFileName, BOOL aJustCheck);
  UINT8 getLockCount() const;
  void CheckBTVisibility(const UNICHAR* aFileName);
  INT32 requestRename(const UNICHAR* aFileName);
  void receiveRename(UINT aSize, const UINT8* aData);
  // The modem side's typed name: the rename, then the subscription and the waiting dialog end.
  void RenameAnswered(UINT aSize, const UINT8* aData);
  // The answer to the memory card's visibility question.
  void AnswerCardVisibility(DialogWndEvent aDlgEvent, INT16 aOpCode);
  void PopDetailWnd(const UNICHAR* aPath);
  void OpenSetAsWnd(UINT8 aOptionMode);
  void CreateZoomOoops(UINT8 aMode);
  void DeleteZoomWnd();
  CCamImageZoom* ZoomWnd() const { return mZoomWnd; }
  CSetAsPopup* SetAsPopup() const { return mSetAsPopup; }
  UINT8 OptionMode() const { return mOptionMode; }
  COptionWnd* OptionWnd() const { return mOptionWnd; }
  CListBox* OptionList() const { return mListBox; }
  CDetailWnd* DetailWnd() const { return mDetailWnd; }

  // Turning the picture on screen and storing it turned.
  void DrawRotatePic(UINT16 aAngle);
  BOOL RotateImg(UINT16 aAngle);
  BOOL StoreRotatedImage();
  BOOL GetCameraRotateEnable() const { return mRotateEnable; }
  void SetCameraRotateEnable(bool aEnable) { mRotateEnable = aEnable; }
  UINT16 RotateAngle() const { return mRotateAngle; }
  BOOL RotateToggle() const { return mRotateToggle; }

  // What the view holds, for whoever looks (the viewfinder and the tests).
  BOOL IsRotateEnabled() const { return mRotateEnable; }
  const image* BigImage() const { return mBigImage; }
  const image* RotatedImage() const { return mRotateImg; }
  CTRL* FileNameLabel() const { return mFilePath; }
  CTRL* CaptionLabel() const { return mTextLabel; }
  CPopupWnd* Popup() const { return mPopupWnd; }
  CamPopupType PopupType() const { return mCamPopupType; }
  INT32 DeleteDialogId() const { return mDeleteDlgId; }
  BOOL KeypadMode() const { return mRotateMode; }
  CPictureBoxBase* PostPicture(int aSlot) const { return PostCameraPic[aSlot]; }
  CPictureBoxBase* KeypadPicture(int aSlot) const { return mRotateKeyPic[aSlot]; }
  BOOL DeleteToggle() const { return mDeleteToggle; }
  // 10 while one picture of a series is shown full screen, 0 over the grid.
  UINT8 MultiKeyID() const { return mMultiKeyID; }
  INT32 SelectedIndex() const { return mSelectedIndex; }
  CTRL* GridNameLabel() const { return mSelectedFileName; }
  CPictureBoxBase* SeriesPicture(int aSlot) const { return MultiCameraPic[aSlot]; }

 private:
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  INT32 GridKeys(rsEvent* pEvent);
  void FollowHallSensor(bool aOpened);
  void StoreOrSend();
  void _HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData);
  void _HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId);
  // The picture's album row; a picture the window has just taken comes with its size, any
  // other is read from its file.
  void ParsingDBTag(const UNICHAR* aPath, BOOL aUpdate, UINT16 aWidth = 0, UINT16 aHeight = 0);
  CTRL* TextLabel(INT32 aX, INT32 aY, INT32 aW, INT32 aH, UINT32 aColour, const UNICHAR* aText, UNICHAR* aBuffer);
  void ShowCaption(const std::u16string& aText);
  void PushRect(CTRL* aControl);
  void DrawSingleIndicators();
  void ClosingSteps();
  void SetOpenedFile(const UNICHAR* aPath);
  void ShowSavingFailed();
  void CloseOptionWnd();
  void ShowViewIcons();
  void HideViewIcons();
  const UNICHAR* CurrentName();
  void RefreshRowOfRotated(const std::u16string& aPath);
  // The display's work area: one picture record and its pixels (the shot or its turned copy).
  static image* PostImageRecord();
  const char16_t* Folder() const;
  INT32 RegisterDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText);

  CCameraCommonImpl* mCommonImpl = nullptr;
  CCameraModel* mCameraModel = nullptr;
  void* mFrameGuideWnd = nullptr;
  CSweeper* mSweeper = nullptr;
  AlbumDB* mAlbumDB = nullptr;
  CSingleShot* mSingleShot = nullptr;
  TK_WINDOW mPostWnd = nullptr;
  CTRL* mTextLabel = nullptr;
  CTRL* mFilePath = nullptr;
  CTRL* mShowdowText = nullptr;
  CPictureBoxBase* PostCameraPic[7] = {};
  CPictureBoxBase* mRotateKeyPic[4] = {};
  CPictureBoxBase* MultiCameraPic[5] = {};
  CTRL* mSelectedFileName = nullptr;
  UINT8 mMultiKeyID = 0;
  UINT8 mMosaicIndex = 0;
  UINT8 mMosaicLastIndex = 0;
  // The name of the series picture on screen.
  std::u16string tempGridItem;
  CCommandBar* mRotateCmdBar = nullptr;
  CCameraWnd* mPreviewWnd = nullptr;
  CControlGrafixWnd* mParentWnd = nullptr;
  UINT8 mShutMode = GNONE;
  UINT8 mOptionMode = 0;
  image* mBigImage = nullptr;
  CTRL* mSelectImage = nullptr;
  CTRL* mDummyCTRL = nullptr;
  UINT16 mRotateAngle = 0;
  BOOL mRotateToggle = FALSE;
  INT32 mSelectedIndex = 0;
  UINT8 mMultiCnt = 0;
  CPopupWnd* mPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;
  CamPopupType mCamPopupType = ECamPopupNone;
  CAppInterface* mAppInterface = nullptr;
  INT mMultiDeleteMode = -1;
  BOOL bLock = FALSE;
  INT32 mDeleteDlgId = 0;
  INT32 mDeleteingDlgId = 0;
  BOOL mLockAndBtMsg = FALSE;
  BOOL mRotateMode = FALSE;
  CFileManager* mFileManager = nullptr;
  UNICHAR filePath[512] = {};
  BOOL mDeleteToggle = FALSE;
  INT8 TmpLock = 0;
  UNICHAR* mTextData = nullptr;
  UNICHAR* mPopupTitle = nullptr;
  BOOL mDeleteLockItem = FALSE;
  UNSIGNED mCommand = 0;
  bool mRotateEnable = true;
  COptionWnd* mOptionWnd = nullptr;
  CListBox* mListBox = nullptr;
  CDetailWnd* mDetailWnd = nullptr;
  CSetAsPopup* mSetAsPopup = nullptr;
  CCamImageZoom* mZoomWnd = nullptr;
  BOOL mZoomPopup = FALSE;
  CMultiDeleteWnd* mMultiDelWnd = nullptr;
  BOOL mMultiPopup = FALSE;
  BOOL mDeleteCIItems = FALSE;
  INT32 mIPCCmd = 0;
  INT32 mFlitItDlgID = 0;
  INT32 mCameraMMCBTConfirmDlgID = 0;
  BOOL mCameraBTDisableConfirmDlgOpened = FALSE;
  BOOL mCameraBTEnableConfirmDlgOpened = FALSE;
  TagDetail tagDetail{};
  image* mRotateImg = nullptr;
  UINT16 mRotateJpegW = 0, mRotateJpegH = 0;
  CTRL* mRotateImage = nullptr;
  CTRL* mRotateBG = nullptr;
  UINT32 JPGAddr = 0;
  UINT32 jpegSize = 0;
  // Texts the labels and dialogs point at while they are shown.
  UNICHAR mNameText[64] = {};
  UNICHAR mShadowText[64] = {};
  UNICHAR mGridNameText[64] = {};
  std::u16string mDlgText;
};
