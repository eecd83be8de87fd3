// The memory clearing page: the media categories with check boxes; after the phone password
// and a question it deletes every file of the checked categories that the media library lists
// on the internal drive, with each file's library row and, for music, album art no track
// names any more.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/number_control.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/tab_control.h"
#include "Apps/Settings/inc/settings_text.h"
#include "base/types.h"

class MusicDB;
class VideoDB;
class AlbumDB;
class FileViewerDB;
class FileManager;
class CAppInterface;
class CAlbumModel;

class CSettingsMemory : public CControlGrafixWnd,
                        public MListBoxObserver,
                        public MDialogWndObserver,
                        public MNumberCtrlObserver,
                        public MTabObserver,
                        public CSettingsTabHeader {
 public:
  CSettingsMemory(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer);
  ~CSettingsMemory() override;

  void CreateLibraryListWnd();
  void InitLibraryListWnd();
  void CreateListBoxWnd();
  bool IsHidden() const { return mIsHidden; }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void NumberControlEvent(char* aValue, NumCtrlEvent aCtrlEvent) override;
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                         UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) override;
  void TabChanged(INT32, bool) override {}
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;

  void SetPinCode();
  void OpenDeleteDialog();
  void DeleteMusicFile();
  void DeleteVideoFile();
  void DeleteAlbumFile();
  void DeleteDocumentFile();
  CFileVector GetAllMusicFileList();
  CFileVector GetAllVideoFileList();
  CFileVector GetAllDocumentFileList();
  void ResetFileVector();
  void RemoveMusicFile(const UNICHAR* aPath);
  void RemoveVideoFile(const UNICHAR* aPath);
  void RemoveDocumentFile(const std::u16string& aPath);

  CControlGrafixWnd* mParentWnd;
  CAsyncTimerContainer* mTContainer;
  INT32 mListListBoxId = -1;
  bool mIsHidden = true;
  CListBox* mListListBox = nullptr;
  CCommandBar* mCmdBar = nullptr;
  CAppInterface* mAppInterface = nullptr;
  bool mAddOrDeleteDlgOpened = false;
  FileManager* mFileMgr = nullptr;
  MusicDB* mMusicDB = nullptr;
  VideoDB* mVideoDB = nullptr;
  AlbumDB* mAlbumDB = nullptr;
  FileViewerDB* mFileViewerDB = nullptr;
  CAlbumModel* mAlbumModel = nullptr;
  CFileVector mFileVector;
  CFileManager* mFileManager = nullptr;
  CNumberControl* mNumberControl = nullptr;

 private:
  INT32 Dialog(DialogType aType, CmdBarType aBar, const std::u16string& aText);
  void Hide();
  INT32 mDeletingDlg = 0;
};

// Whether the full path lies on the internal drive, the only drive the clearing deletes from.
bool SettingsMemoryOnInternalDrive(const std::u16string& aPath);
