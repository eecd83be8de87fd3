// The album's full-screen selection pop-up. It lays its controls over the album's window (it
// has no toolkit window of its own): a title, a command bar and either a check-box grid of files
// or a list of groups whose rows open into grids. The ticked files are then added to a
// favourites folder, deleted (one per tick of "Multi_Timer", so that Cancel stays alive, or whole
// groups in one run), removed from the open folder or made visible over Bluetooth. In one more
// mode it previews a picture at the modem side's screen size before it becomes the wallpaper.

#pragma once

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/grid.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "UIFramework/inc/sound_proc.h"

class CAlbumAGIFDecode;
class CAlbumLibraryWnd;
class CCommandBar;
class CImageHandler;
class CPictureBoxBase;
class MSEAgent;

enum AlbumPopupMode : UINT8 {
  EModeNone = 0,
  EDeleteMultiple = 1,
  ERemoveMultiple = 2,
  EDeleteByDate = 3,
  EDeleteByType = 4,
  EDeleteByName = 5,
  EDeleteByFolders = 6,
  EAddMultiple = 7,
  EAddFrom = 8,
  EAddToOtherList = 9,
  EBTVisibility = 10,
  ESetasWallpaper = 11,
};

// The modem side's main screen: every wallpaper preview is decoded to this size.
inline constexpr UINT32 KCPScreenX = 224;
inline constexpr UINT32 KCPScreenY = 176;

// The size of the last wallpaper preview encoded as JPEG (0 or less: the encode failed).
extern INT32 gSavedJpegSize;
// A group delete runs; the album reads it when it closes.
extern bool mIsNowDeletingProcessBy;

class MAlbumPopupWndObserver {
 public:
  // EPopupWndClosed (down key), EPopupCancelAndClosed (right or star key; index 0 and the path
  // when the copy question was answered No), EPopupSavedAndClosed (an operation ended; index 0
  // and the path for an accepted wallpaper).
  virtual void HandleAlbumPopupWndEvent(PopupWndEvent aEvent, INT32 aIndex, const std::u16string& aData) = 0;
  virtual ~MAlbumPopupWndObserver() = default;
};

class CAlbumPopup : public MDialogWndObserver,
                    public MPopupWndObserver,
                    public MListBoxObserver,
                    public MGridItemChangeObserver,
                    public CAsyncTimer,
                    public MSoundProc {
 public:
  CAlbumPopup(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel, CAlbumLibraryWnd* aAlbumLibrary,
              MCommandProcA* aCommandProcA, MAlbumPopupWndObserver* aObserver, MSEAgent* aSEAgent);
  ~CAlbumPopup() override;
  CAlbumPopup(const CAlbumPopup&) = delete;
  CAlbumPopup& operator=(const CAlbumPopup&) = delete;

  // aFolder: the favourites folder the pop-up works on, or null for the whole album.
  void InitPopup(const UNICHAR* aFolder);
  void OpenPopup(AlbumPopupMode aMode, const std::u16string& aTitle, CmdBarType aCmdBarType);
  void HidePopup();
  bool IsHidden() const { return mIsHidden; }
  CGrid* GetGrid() const { return mGrid; }
  bool IsAGIF() const { return mIsAGIF; }
  bool IsNowDeleting() const { return mIsNowDeleting; }
  AlbumPopupMode Mode() const { return mPopupMode; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);

  // ---- Observers ----
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                         UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) override;
  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void ItemChanged(UNICHAR*, UINT8) override {}
  void SelectCheckBoxForViewByDefault(INT32 aIndex, bool aChecked) override;
  void SelectCheckBoxForViewByList(INT32 aIndex, bool aChecked, CGridDrawer* aDrawer) override;

  // ---- Views ----
  void InitGrid(AlbumPopupMode aMode);
  void InitListBox();
  static bool IsAllCheckBox(const CFileVector& aFiles, AlbumPopupMode aMode);
  // The group row's label of a folder: "PMP", "memory card" or "phone" before the rest of it.
  static std::u16string FolderLabel(const std::u16string& aPath);
  void FrameLoadComplete();

  // ---- Adding ----
  void OpenAddDialog();
  void OpenAddPopup();
  void ProcessAddFrom();
  INT32 ProcessAdd(const std::u16string& aFolder, const CGridItemVector* aItems);
  INT32 ProcessAddBy(const std::u16string& aFolder);
  void CreateDefaultFolder();

  // ---- Deleting and removing ----
  void OpenDeleteDialog();
  void OpenDeleteMultiplePopupWnd();
  void ProcessDelete(const CGridItemVector* aItems);
  void fun_ECMD_DELETE_MULTIPLE();
  // The album ends: a running delete stops without a dialog.
  void CancelMultipleDeleting();
  INT32 ProcessDeleteBy();
  void DeleteBy(const CGridItemVector* aItems);
  void OpenRemoveDialog();
  void ProcessRemove();

  // ---- Bluetooth visibility ----
  void OpenBTDialog();
  void ProcessBTVisibility(const CGridItemVector* aItems);
  void ProcessBTVisibilityBy();

  // ---- Wallpaper preview ----
  void SetWallpaperData(const std::u16string& aPath, UINT8 aRatioFlag, UINT32 aIPCFileSize);
  void OpenImage();
  void CloseAlbumPopupAGIFDecode();
  void SaveFile();
  image* PreviewImage() const { return mImage; }
  bool IsBrokenImage() const { return mIsBrokenImg; }

  CControlGrafixWnd* mParentWnd;
  MCommandProcA* mCommandProcA;
  CAlbumModel* mAlbumModel;
  CPictureBoxBase* mTitlePicture = nullptr;
  CTRL* mTitleTextCtrl = nullptr;
  UINT32 mTitleTextCtrlID = 0;
  bool mIsHidden = true;
  CCommandBar* mCmdBar = nullptr;
  UNICHAR* mTitleText;
  CmdBarType mCmdBarType = ECmdNone;
  CGrid* mGrid = nullptr;
  CAlbumLibraryWnd* mAlbumLibrary;
  AlbumPopupMode mPopupMode = EModeNone;
  CImageHandler* mImageHandler = nullptr;
  image* mImage = nullptr;
  CTRL* mImageControl = nullptr;
  UINT32 mImageControlID = 0;
  CPopupWnd* mPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;
  bool mAddedDialogOn = false;
  bool mDeletedDialogOn = false;
  bool mBTDialogOn = false;
  CListBox* mMultipleListBox = nullptr;
  UNICHAR* mFolderName;
  std::u16string mFilePath;
  UINT8 mRatioFlag = 0;
  MAlbumPopupWndObserver* mObserver;
  UINT32 mIPCFileSize = 0;
  MSEAgent* mSEAgent;
  std::u16string mPopupTitle;
  CPictureBoxBase* mAlbumBGPictureBox = nullptr;
  bool mIsFavoritesAttach = false;
  CAlbumAGIFDecode* mAlbumPopupAGIFDecode = nullptr;
  bool mIsAGIF = false;
  bool mDeleteLockedItems = false;
  std::vector<std::u16string> mDeleteMultiplevector;
  INT32 mCurrentDeleteItemIndex = 0;
  INT32 mDeleteNumberOfItems = 0;
  INT32 mDeletingDialogBoxID = 0;
  bool mIsNowDeleting = false;
  INT32 mDeleteMultipleSuccessDialogBoxID = 0;
  INT32 mDeleteMultipleCancelDialogBoxID = 0;
  GridDrawingType mAllTabViewBy = EAlbum4X3;
  bool mIsBrokenImg = false;
  bool mIsDeleteWallpaper = false;
  std::u16string mWallpaperPath;
  bool mBTDisableConfirmDlgOpened = false;
  bool mBTEnableConfirmDlgOpened = false;
  bool mBTAllDisableConfirmDlgOpened = false;
  bool mBTAllEnableConfirmDlgOpened = false;
  CGridDrawer* mBackupBTObserver = nullptr;
  // The files a delete run really deleted, in order: the closing notice names one of them.
  std::vector<std::u16string> mDeletedPaths;
  // The favourites folder open in the library (the target of "Add Items from", and left out of
  // the folders "Add to other list" offers).
  std::u16string mOpenFolder;
  // Ids of the question dialogs this pop-up waits on.
  INT32 mQuestionDialogID = 0;
  INT32 mCopyQuestionID = 0;

 private:
  bool Rotated() const;
  bool Embedded() const;
  // The group list decides which files are ticked: the All tab's list view built it, or a mode
  // that ticks whole groups.
  bool ListPath() const;
  static bool GroupMode(AlbumPopupMode aMode);
  INT32 Dialog(const std::u16string& aText, DialogType aType = EDlgConfirmation, CmdBarType aBar = ECmdNone);
  static bool ExitRequested();
  CGridItem MakeItem(const _CFileInfo& aFile, AlbumPopupMode aMode, UINT32 aOptions) const;
  CFileVector GroupFiles(UNSIGNED aListBy, const UNICHAR* aGroup) const;
  // Rows' sub grids, with the items the operation takes from each.
  CGrid* RowGrid(UINT32 aRow);
  bool AnyRowTicked(bool aItemsInside);
  void InitControls();
  void ShowParent();
  void DeleteChoicePopup();
  void OpenChoicePopup(const std::u16string& aTitle, const std::vector<std::u16string>& aRows, UINT32 aPerPage, UINT32 aRowType,
                       bool aCheck, CmdBarType aBar);
  void FinishDeleteRun(bool aCancelled);
  void SendDeleteNotice();
  void ClosedAfterFinalDialog();
  void RotatedKeys(rsEvent* pEvent);
  void NormalKeys(rsEvent* pEvent);
  void LeftKey();
  void WallpaperLeftKey();
  MControlProc* KeyTarget();
};
