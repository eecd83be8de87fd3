// The album's commands on files and favourite folders: adding to and removing from folders,
// lock and Bluetooth visibility (the memory card's is phone-wide), the requests to the modem
// side (send via, print via, set as), the default folder the add commands make when there is
// none, the file detail window, and deleting one file or all of the shown grid, one file per
// tick of "All_DeleteTimer" so that the Cancel key stays alive.

#pragma once

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumPopup.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/Common/inc/DetailWnd.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/popup_wnd.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "base/types.h"

// The link carries messages of at most this many bytes.
inline constexpr size_t kAlbumLinkMessageMax = 2048;
// The default folder takes the first free name among this many.
inline constexpr INT32 kAlbumDefaultFolderNames = 256;

// The set-as kinds.
enum AlbumSetAsKind : UINT8 { ESetAsWallpaper = 0, ESetAsCallerImage = 1, ESetAsAnimatedWallpaper = 100 };

class CAlbumLibraryWnd;
class CAlbumIVWnd;
class CListBox;
class MAlbumCommandObserver;

// Set in "EV_GRAFIX" while one step of delete all runs.
inline constexpr UNSIGNED EV_ALBUM_DELETE_STEP = 0x20000000;
// The caller picture's size.
inline constexpr UINT32 kAlbumCallerImageWidth = 38;
inline constexpr UINT32 kAlbumCallerImageHeight = 32;

// A small list pop-up over aParent: a title bar with aTitle (kept in aTitleStore while the pop-up
// shows it), one row per text of kind aRowType, the first one ticked, aPerPage rows on a page;
// aCheckPopup as the pop-up window takes it. The pop-up and list made before are deleted.
void OpenAlbumListPopup(CControlGrafixWnd* aParent, MPopupWndObserver* aObserver, CPopupWnd*& aPopup, CListBox*& aList,
                        std::u16string& aTitleStore, const std::u16string& aTitle,
                        const std::vector<std::u16string>& aRows, UINT32 aPerPage, UINT32 aRowType, bool aCheckPopup,
                        CmdBarType aBar);

class CAlbumCommand : public MDialogWndObserver,
                      public MPopupWndObserver,
                      public MAlbumPopupWndObserver,
                      public CAsyncTimer {
 public:
  CAlbumCommand(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel, CAlbumLibraryWnd* aLibraryWnd = nullptr,
                MAlbumCommandObserver* aObserver = nullptr);
  ~CAlbumCommand() override;
  CAlbumCommand(const CAlbumCommand&) = delete;
  CAlbumCommand& operator=(const CAlbumCommand&) = delete;

  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  // The selection pop-up ended: a finished operation reloads the library; an accepted wallpaper
  // preview is handed to the modem side.
  void HandleAlbumPopupWndEvent(PopupWndEvent aEvent, INT32 aIndex, const std::u16string& aData) override;
  // One step of delete all per expiry.
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  // An option command on the library's focused file (aFromLibrary) or on the viewer's; false
  // for a command that is not a file command.
  bool HandleCommand(UNSIGNED aCmd, bool aFromLibrary);
  void SetViewer(CAlbumIVWnd* aViewer) { mAlbumIVWnd = aViewer; }

  // Folders: 75 and 242 the folder list (or the no-list question), 189 the list with "All".
  void AddToFavorites(UNSIGNED aCmd);
  void AddToOther(UNSIGNED aCmd);
  void AddItemsFrom(UNSIGNED aCmd);
  // The selection pop-up of the current command over the library, for aFolder (empty: all).
  void OpenAlbumPopup(const std::u16string& aFolder);
  // The wallpaper preview of aPath (aIPCFileSize: 0, or the size of a modem-side picture).
  void SetAsWallpaper(const std::u16string& aPath, UINT32 aIPCFileSize);
  void Remove(UNSIGNED aCmd);
  void DeleteFolder(UNSIGNED aCmd);
  void DoDeleteFolder();
  // The current file's lock turned over everywhere it is kept (library or viewer item).
  void Lock(UNSIGNED aCmd, bool aFromLibrary);
  // The viewer's file by path: for a file kept on the modem side only the request goes, and
  // aDetail is updated. Returns the old state.
  bool IPCLock(UNSIGNED aCmd, const std::u16string& aPath, UINT8 aPlayMode, TagDetail* aDetail);
  // Per file in phone memory; a memory-card file asks the card-wide question.
  void BTVisibility(UNSIGNED aCmd, bool aFromLibrary, UINT8 aPlayMode, const std::u16string& aPath,
                    TagDetail* aDetail);
  static UINT8 GetBTVisibilityMMC();
  static void SetBTVisibilityMMC(UINT8 aVisible);
  // The small caller picture is made, written to the model's temporary path, and the set-as
  // request sent. A picture that encodes to nothing gives "Fail" and sends nothing.
  bool SetAsCallerImage(UNSIGNED aCmd, const std::u16string& aPath, UINT32 aIPCFileSize);
  // The set-as request after the free-space check ("Memory full" below size + 20 bytes).
  bool _SetAs(UNSIGNED aCmd, const std::u16string& aPath, bool aAnimated);
  // Deleting: 77 the question, 78 and the check-box deletions the album popup, 80 delete all's
  // options, 138 the embedded album's menu.
  void DeleteCommand(UNSIGNED aCmd);
  void OpenDeleteAllPopupWnd();
  void OpenEmbeddedDeletePopup();
  void StartDeleteAll();
  void fun_ECMD_ALBUM_DELETE_ALL();
  // Stops a running delete all when the album ends.
  void CancelDeleting();
  bool IsNowDeleting() const { return mIsNowDeleting; }
  // The first shown of the popups and the detail window gets the event.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  bool IsHidden() const;
  void _Hide();

  // The messages, whole (category, sub category and body); empty when the message would not
  // fit the link.
  static std::vector<UINT8> SendViaMessage(UNSIGNED aCmd, UINT32 aSize, const std::u16string& aPath);
  static std::vector<UINT8> PrintViaMessage(UNSIGNED aCmd, UINT32 aSize, const std::u16string& aPath);
  static std::vector<UINT8> SetAsMessage(UINT8 aKind, UINT32 aSize, const std::u16string& aTempPath,
                                         const std::u16string& aPath);

  // Each sends its request; false when nothing was sent (too long for the link, or the link
  // refused it).
  bool SendVia(UNSIGNED aCmd, const std::u16string& aPath);
  bool PrintVia(UNSIGNED aCmd, const std::u16string& aPath, UINT32 aSize);
  bool SendSetAs(UINT8 aKind, UINT32 aSize, const std::u16string& aTempPath, const std::u16string& aPath);

  // Locks or unlocks a file everywhere it is kept: the read-only bit on storage, its row, and
  // the modem side; then "File lock" or "File unlock".
  void SetLock(const std::u16string& aPath, bool aLocked);
  // The file's stored lock (any value but 0 counts as locked) turned over; returns the old
  // state.
  bool ToggleLock(const std::u16string& aPath);

  // Deleting one file: a locked file (any stored lock but 0) is refused with a warning;
  // otherwise the question, which names the wallpaper when the file is the current one. Yes
  // deletes it (DoDelete).
  void Delete(const std::u16string& aPath);
  // Deletes the file from storage, then its row, tells the modem side and shows "Deleted", or
  // "Fail" when storage kept it.
  bool DoDelete();

  // The next free "User category" name, or empty when all the names are taken.
  std::u16string DefaultFolderName() { return DefaultFolderName(mAlbumModel); }
  static std::u16string DefaultFolderName(CAlbumModel* aModel);

  // One file of a delete run: a locked file (stored lock 1) stays unless aLockedToo; otherwise it
  // leaves storage, then the library, and when it was the wallpaper the modem side hears at once
  // and *aWallpaperGone is raised. True when the file went.
  static bool DeleteRunFile(CAlbumModel* aModel, const std::u16string& aPath, bool aLockedToo,
                            const std::u16string& aWallpaper, bool* aWallpaperGone);
  // The step after one file of a timed delete run: while files remain the next is timed and
  // true comes back; after the last the run ends (aRunning cleared, its counters at 0) and its
  // waiting dialog closes.
  template <class Count>
  static bool NextDeleteStep(CAsyncTimer& aTimer, Count& aIndex, Count& aCount, bool& aRunning, INT32& aWaitingDlg);
  // The current wallpaper's path, as the library keeps it.
  static std::u16string WallpaperPath(CAlbumModel* aModel);
  // Makes the default folder and shows "Created", or "Fail" when the name could not be made.
  // With aAddCurrent the current file goes into it ("Adding...", then "Added" or "Fail").
  bool CreateDefaultFolder(bool aAddCurrent = false);

  // The detail window of an album file: a clip in the video style, anything else in the
  // camera's.
  void Detail(const std::u16string& aPath, UINT8 aFileType);
  // The detail window of a record built by the viewer (a picture kept on the modem side).
  void IPCDirectImageDetail(const TagDetail& aDetail);

  CControlGrafixWnd* mParentWnd;
  CDetailWnd* mDetailWnd = nullptr;
  TagDetail tagDetail;
  CAlbumModel* mAlbumModel;
  bool mCreateDlgOpened = true;
  UNSIGNED mCommand = 0;
  std::u16string mDeletePath;
  INT32 mDeleteQuestionID = 0;
  CPopupWnd* mSelectedPopupWnd = nullptr;
  CListBox* mPopupListBox = nullptr;
  CPopupWnd* mEmbeddedDeletePopupWnd = nullptr;
  CListBox* mEmbeddedDeletePopupListBox = nullptr;
  CAlbumLibraryWnd* mAlbumLibraryWnd;
  MAlbumCommandObserver* mObserver;
  CAlbumIVWnd* mAlbumIVWnd = nullptr;
  bool mCancelFlagOn = false;
  bool mDeletedDialogOn = false;
  bool mRemovedDialogOn = false;
  std::u16string mPopupTitle;
  // Delete all.
  INT32 mDeletingDialogBoxID = 0;
  UINT32 mDeleteNumberOfItems = 0;
  UINT32 mCurrentDeleteItemIndex = 0;
  bool mIsNowDeleting = false;
  INT32 mDeleteAllQuestionDialogBoxID = 0;
  INT32 mDeleteAllSuccessDialogBoxID = 0;
  INT32 mDeleteAllCancelDialogBoxID = 0;
  bool mDeleteLockedItems = false;
  bool mIsDeleteWallpaper = false;
  std::u16string mWallpaperPath;
  // The last file delete all removed from storage: the closing notice names it.
  std::u16string mLastDeletedPath;
  UINT32 mDeletedCount = 0;
  // Memory-card visibility.
  INT32 mMMCBTConfirmDlgID = 0;
  INT32 mReturnAlbumLibraryWnd = 0;
  bool mBTDisableConfirmDlgOpened = false;
  bool mBTEnableConfirmDlgOpened = false;
  bool mbOpenedbyMain = false;
  INT32 mRemoveQuestionID = 0;
  INT32 mNoListQuestionID = 0;
  INT32 mFolderQuestionID = 0;
  // The bytes of the last caller picture made for the modem side.
  UINT32 mSavedJpegSize = 0;
  // The selection pop-up of the last multiple command or wallpaper preview.
  CAlbumPopup* mAlbumPopup = nullptr;
  // The album's subscription agent: the wallpaper preview waits for the modem side's read.
  MSEAgent* mSEAgent = nullptr;

 private:
  INT32 Dialog(const std::u16string& aText, DialogType aType = EDlgConfirmation, CmdBarType aBar = ECmdNone);
  static bool Send(const std::vector<UINT8>& aMessage);
  // The file the command acts on: the library's focused item, or the viewer's.
  INT32 CurrentIndex(bool aFromLibrary) const;
  std::u16string CurrentPath(bool aFromLibrary) const;
  std::u16string CurrentFolder() const;
  void OpenFolderListPopup(UNSIGNED aCmd);
  void AddCurrentTo(const std::u16string& aFolder);
  void DoRemove();
  void DoRemoveAll();
  void AnswerMMCQuestion(bool aYes);
  void SendClosingNotice();
  void EndDeleteAll();
  void DeletePopup(CPopupWnd*& aPopup, CListBox*& aList);
  void OpenListPopup(CPopupWnd*& aPopup, CListBox*& aList, const std::u16string& aTitle,
                     const std::vector<std::u16string>& aRows, UINT32 aPerPage, UINT32 aRowType, bool aCheckPopup);
  CControlGrafixWnd* PopupParent() const;
  bool Rotated() const;
};
