// The documents library: the "Documents list" of every stored document with its size, lock and
// Bluetooth marks, over the tabbed library window. From it a document opens in the viewer, is
// sent, locked, made visible to Bluetooth (alone, several at once, or with all memory-card
// data), shown in detail, or deleted alone, several at once or all together. The long
// operations over several documents run in the documents application's task.

#pragma once

#include <string>

#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/command_bar.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/types.h"

class CEbookWnd;
class FileViewerDB;
class CFileManager;

class CLibraryWndEbook : public CLibraryWnd {
 public:
  CLibraryWndEbook(CControlGrafixWnd* aParentWnd, MLibraryObserver* aObserver, CEbookWnd* aEbookWnd,
                   CAsyncTimerContainer* aTContainer);
  ~CLibraryWndEbook() override;
  CLibraryWndEbook(const CLibraryWndEbook&) = delete;
  CLibraryWndEbook& operator=(const CLibraryWndEbook&) = delete;

  void RefreshLibrary(BOOL aIsUpdateFlag) override;
  // The full path of the focused row, empty when there is none.
  std::u16string GetLibraryFocusFile();
  // The row of this document is focused when the list is next built, once.
  void SetFocusedFileID(UINT32 aFileID) { mFocusFileIDforTVout = aFileID; }

  // The operations over several documents, run by the documents application's task.
  void DoBTVisibility();
  void DoDeleteAll();
  void DoDeleteMultiple();
  bool GetMultipleListOperation() const { return mMultipleListOperationDlgOpened; }
  void SetMultipleListOperation(BOOL aActive) {
    mMultipleListOperationStop = aActive != FALSE;
    mAppExiting = aActive != FALSE;
  }
  bool GetMultipleListOperationCancelComplete() const { return !mMultipleListOperationDlgOpened; }

  LibraryStatus DoGetLibraryStatus() const { return GetLibraryStatus(); }
  void DoSetLibraryStatus(LibraryStatus aStatus) { SetLibraryStatus(aStatus); }

  void ProcessCmd(INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText,
                  INT32 aCmd) override;
  void DoCreateListBoxWnd(UNICHAR* aSubTitle, INT32 aCmd, bool aUpdateFlag) override;
  void DoHandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                              UNICHAR* aAdditionalText, INT32 aCmd) override;
  void DoOpenOptionWnd() override;
  void DoListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                           UNICHAR* aAdditionalText, INT32 aCmd, INT32 aItemId) override;
  void DoHandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* aData) override;
  void DoHandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void DoGoBack() override {}
  void ReleaseSelectMode() override;
  void OpenDeleteDialog() override;
  void SetBluetoothVisibility() override;

  // The rows the option menu offers for the current view and focus (the tests read them).
  void MakeOptionListBox();

  FileViewerDB* mFileViewerDB;
  CEbookWnd* mEbookWnd;
  CFileManager* mFileManager;
  TagDetail mTagDetail{};
  bool mListBoxEmpty = false;
  bool mDeleteConfirmDlgOpened = false;
  bool mDeleteAllConfirmPopupOpened = false;
  bool mDeleteMultipleConfirmPopupOpened = false;
  bool mDeleteAllConfirmDlgOpened = false;
  bool mDeleteMultipleConfirmDlgOpened = false;
  bool mDeleteLockItem = false;
  bool mBTDisableConfirmDlgOpened = false;
  bool mBTEnableConfirmDlgOpened = false;
  bool mBTDisableConfirmMultiple = false;
  bool mBTEnableConfirmMultiple = false;
  bool mMultipleListOperationDlgOpened = false;
  bool mMultipleListOperationStop = false;
  bool mAppExiting = false;
  bool mIsExistMMCFile = false;
  bool mIsCheckedItemAll = false;
  CCommandBar* mCmdBar = nullptr;
  UINT32 mFocusFileIDforTVout = 0;
  UINT32 mFocusIndexforTVout = 0;

 private:
  // The focused row of the current list: text, full path, document type and FileID.
  bool FocusedRow(std::u16string* aName, std::u16string* aPath, INT32* aType, UINT32* aId);
  void OpenSelectedFile(UINT32 aItemId, INT32 aType, const UNICHAR* aName, const UNICHAR* aPath);
  void DeleteCommand(INT32 aCmd);
  void ToggleBTVisibility(INT32 aCmd);
  void ToggleLock();
  void PopDetailWnd();
  void OpenDeletePopupWnd(INT32 aCmd);
  void OpenMultipleList(INT32 aOption);
  void PostMultipleOperation(UINT8 aOperation);
  // A message of this window: a confirmation without keys, or with its own bar; 3 s.
  INT32 Message(const std::u16string& aText, CmdBarType aBar = ECmdNone);
  INT32 Question(const std::u16string& aText);
  void Warning(const std::u16string& aText);
  void OpenWaiting(const std::u16string& aText);
  // The end of an operation over several documents: its waiting dialog goes, its result shows.
  void EndMultiple(bool aStopped, const std::u16string& aDoneText);
  INT32 mWaitingDlgID = 0;
};
