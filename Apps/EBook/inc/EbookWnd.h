// The documents application: the task "Ebook" with its queue "QEbook", one full-screen window
// over the kit's video window, the kit host that shows the document, the viewer's keys (pages,
// zoom, pans) and the document error dialogs. It reopens the last document the viewer showed,
// or greets the user when there is none.

#pragma once

#include <string>

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/text_table.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "Apps/EBook/inc/EbookIndicator.h"
#include "Apps/EBook/inc/EbookLibrary.h"
#include "Apps/EBook/inc/EbookOptionCommand.h"
#include "Apps/EBook/inc/EbookPicselAgent.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "base/types.h"

// The application's running bit in "EV_GRAFIX": 1 << ((EAppEbookViewer + 1) x 4).
inline constexpr UNSIGNED EV_EBOOK_LAUNCH = 0x00010000;
inline constexpr UNSIGNED ECMD_MAIN_EBOOK_UIEVENT = 0x0202F009;
inline constexpr UNSIGNED ECMD_EBOOK_KEY_OPERATION = 255;
inline constexpr UNSIGNED ECMD_TIMER_EXPIRATION = 254;
inline constexpr UINT8 MAXZOOMLEVEL = 14;
inline constexpr UINT8 MINZOOMLEVEL = 0;

// Where the shown document came from.
enum EbookFileOpenTarget : UINT8 {
  TargetToDirectPlay = 0,
  TargetToRemotePlayInApMemory = 1,
  TargetToRemotePlayInCpMemory = 2,
  TargetToRemotePlayInMemoryCard = 3,
  TargetToRemotePlayExit = 4,
  TargetToMMSTemp = 5,
  TargetToEmailTemp = 6,
};

// What the phone knows of a document in the modem side's memory, shown through a local copy.
struct CPFileInfo {
  std::u16string FilePath;
  std::u16string FileName;
  std::u16string Location;
  UINT8 AgentType = 0;
  UINT32 FileSize = 0;
  UINT32 CreatedDate = 0;
  INT8 Locked = 0;
  BOOL BTVisibility = FALSE;
  UINT8 FileType = 3;  // EDocument
  void clear() { *this = CPFileInfo{}; }
};

enum EndStatus : INT32 { EEndNormal = 1, EEndExceptional = 2 };

enum EbookState : UINT16 {
  EEbookNotRunning = 0,
  EEbookStarted = 1,
  EEbookTaskCreated = 2,
  EEbookContainerCreated = 4,
  EEbookSettingsActivating = 128,
  EEbookSettingsActivated = 256,
};

extern UINT8 gEbookEndStatus;
extern NU_QUEUE QEbook;

class CEbookWnd : public CControlGrafixWnd,
                  public MDialogWndObserver,
                  public MOptionWndObserver,
                  public MSettingObserver,
                  public MIndicatorObserver,
                  public MEbookHostWindow,
                  public MLibraryObserver,
                  public CAsyncTimer {
 public:
  CEbookWnd();
  ~CEbookWnd() override;

  // TRUE starts the application unless an instance still holds its running bit; FALSE ends the
  // running one (after the kit is down, when one runs).
  static void AppInit_Ebook(BOOL bActivate);
  // The application has begun to close (its window and queue are going) and has not been
  // started since. The window system's "closing" bit does not tell this: every application
  // sets it when it closes.
  static bool Closing();
  static void TaskEntry(UNSIGNED argc, void* argv);

  void ApplicationInitialize();
  void OpenPicsel();
  void DestroyWindow();

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixClientRenderProc(TK_WINDOW aWnd) override;
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void GrafixWndCommandProc(rsEvent* pEvent);
  void SweepKeyProcedure(rsEvent* pEvent);
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void HandleSettingEvent(UINT8 aType) override;
  // The option menu of the up key.
  void PopOptionWnd();
  void RefreshOptionItems();
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  void HandleOptionCmd(INT32 aCmd);
  // Screen-capture mode: the page keys still turn pages, the centre key saves the screen.
  void DoScreenCapture();
  void SaveScreenCapture();
  void LeaveScreenCapture();
  bool OptionShown() const { return mOptionWnd != nullptr && !mOptionWnd->IsHidden(); }
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void TimerExpirationRoutineB();
  void SoundOnSweepLeftToRight() override;
  void SoundOnSweepRightToLeft() override;
  void SoundOnKeyLeft() override;
  void SoundOnKeyRight() override;
  void HandleIndicatorEvent(UINT8 aType, UINT32 aFirst, UINT32 aSecond) override;

  // What the kit host asks of the window.
  void SetEbookState(UINT16 aState) override { mEbookState = aState; }
  UINT16 GetEbookState() override { return mEbookState; }
  void SetCurrentPageType(UINT8 aType) override { mCurrentPageType = aType; }
  void SetRotateIndex(BOOL aClockwise) override { mIsClockWiseRotate = aClockwise; }
  void SetFileTypeforReflow(BOOL aCanReflow) override {
    mFileTypeforReflow = aCanReflow;
    if (mEbookSettings != nullptr) mEbookSettings->SetFileTypeforReflow(aCanReflow);
  }
  void DocumentInformationPopup(INT32 aCause) override;
  void DeleteEbookWnd() override;
  void ShowWelcome(BOOL aShow) override;

  BOOL CheckInvalidKeyEvent() const;
  void SetFilePath(const std::u16string& aPath);
  const std::u16string& GetFilePath() const { return mFilePath; }
  UINT8 GetFileOpenTarget() const { return mFileOpenTarget; }

  // The modem side's documents: a play request names a file the phone reaches itself, a direct
  // play a copy in "/a/" of a file in the modem side's memory. A payload too short for what it
  // claims, or without the path's terminator inside it, is dropped.
  void PlayFile(const UINT8* aData, UINT aSize);
  void DirectPlayFile(const UINT8* aData, UINT aSize);
  void CPFileAttributeChange(const UINT8* aData, UINT aSize);
  // The documents library over the viewer: opened by a left-to-right sweep, it hands back the
  // chosen document and carries out its per-file options here.
  void OpenLibrary();
  bool LibraryShown() const { return mEbookLibrary != nullptr && !mEbookLibrary->IsHidden(); }
  CLibraryWndEbook* LibraryWnd() const { return mEbookLibrary != nullptr ? mEbookLibrary->mLibraryWnd : nullptr; }
  void HandleLibraryEvent(LibraryEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                          UNICHAR* aAdditionalText, INT32 aMainCmd, INT32 aSubCmd) override;
  void ProcessLibraryOptionCommand(UNSIGNED aCmdID, void* aData, INT32 aFileType, UINT32 aFileID,
                                   UINT32* aReturnValue);
  void ShutdownCurrentOpenedFile();
  // The Bluetooth visibility of all memory-card data.
  UINT8 GetBTVisibiltiyForMMC();
  void SetBTVisibilityForMMC(UINT8 aVisible);
  // An operation of the library over several documents, run in this task.
  void MultipleOperation(const UINT8* aData, UINT aSize);
  void LockKey(const UINT8* aData, UINT aSize);
  // The modem side's answer to a send request: it takes over (1), or its memory is too low (0).
  void ProcessMemoryConfirm(const UINT8* aData, UINT aSize);
  // The modem side's date of its document, for the details.
  void CPFileDetail(const UINT8* aData, UINT aSize);
  TagDetail GetDetailInfoCPFile() const;
  // The pairing, confirmation and information prompts of Bluetooth.
  void BluetoothEvent(UNSIGNED aSub, const UINT8* aData, UINT aSize);
  // A system dialog, unless one of this application's dialogs is up; returns dialogID.
  INT32 RequestSysDlg(UINT16 aEvent, void* aData);
  void DoLockToggle();
  void DoBTVisibilityToggle();
  void SendViaAboutCPFile(UNSIGNED aCommand, const std::u16string& aPath, UINT32 aFileSize);
  void TvCable(const UINT8* aData, UINT aSize);
  void FileRenamed(const UINT8* aData, UINT aSize);

  UINT8 mCurrentPageType = FIRSTPAGE;
  CPFileInfo mCPFileInfo;
  UINT8 mFileOpenTarget = TargetToDirectPlay;
  INT32 dialogID = 0;
  CEbookLibrary* mEbookLibrary = nullptr;
  BOOL mDeleteOpenedFile = FALSE;
  TagDetail mDetailInfo;
  INT32 mDlgId = 0;
  INT32 mBtConfirmDlgID = 0;
  BOOL mBTEnableConfirmDlgOpened = FALSE;
  BOOL mBTDisableConfirmDlgOpened = FALSE;
  CEbookIndicator* mEbookIndicator = nullptr;
  CEbookOptionCommand* mEbookOptionCommand = nullptr;
  COptionWnd* mOptionWnd = nullptr;
  CListBox* mOptionListBox = nullptr;
  bool mIsControllerDisplay = false;
  BOOL mScreenCaptureMode = FALSE;
  BOOL mIsDisplayFileName = TRUE;
  BOOL mOpenedSettingWnd = FALSE;
  CEbookSettings* mEbookSettings = nullptr;
  UINT8 mZoomLevel = 0;
  BOOL mFileTypeforReflow = FALSE;
  BOOL mIsClockWiseRotate = FALSE;
  BOOL mIsDocumentErrorPopup = FALSE;
  BOOL mIsDisplayDlg = FALSE;
  INT32 mEndStatus = -1;
  UINT16 mEbookState = EEbookStarted;
  std::u16string mFilePath;
  BOOL mIsAppStartComplete = FALSE;
  BOOL mShowWelcome = FALSE;
  UINT32 mPage = 0;
  UINT32 mPages = 0;
  MSEAgent* mSEAgent = nullptr;

 private:
  bool ZoomStep(bool aIn);
  void Exit();
  void IndicatorEventCommandProc(UINT8 aType, UINT32 aFirst, UINT32 aSecond);
  void UpdateIfActive();
  void KitWithArrow(UINT8 aArrow, PicselKeyCode aKey);
  void EnterZoomMode(bool aWithToggleKey);
  void LeaveZoomMode();
  // The zoom mode's indicators, the bar at the current level, until the indicator timer hides them.
  void ShowZoomIndicators();
  void WakeLcd();
  bool ReflowActive() const;
  void OpenDocument(const std::u16string& aPath, UINT8 aType);
  void EndFromModemSideScreen();
  // A confirmation dialog of this window, which then holds off system dialogs until it ends.
  void Confirm(const std::u16string& aText);
};

extern CEbookWnd* eBook;

// The dialog text of a kit error code and whether the dialog's end closes the document; false
// for codes that are no errors (1 to 65538).
bool EbookErrorDialog(INT32 aCause, ENUM_LDocuments* aText, bool* aCloses);

// A rename notice: {UINT16 a, a UCS-2 units of the old path, UINT16 b, b units of the new one},
// each path ending with its NUL inside its count. False for a notice whose counts run past its
// size or whose paths lack their terminator.
bool EbookParseRenameNotice(const UINT8* aData, UINT aSize, std::u16string* aOld, std::u16string* aNew);

// The detail answer's six UINT16 (year, month, day, hour, minute, second) as the FAT date in
// the upper and the FAT time in the lower half; false for an answer under 12 bytes.
bool EbookDetailDate(const UINT8* aData, UINT aSize, UINT32* aDate);

// A pairing request's device name: bytes 1 .. n for n of 1 to 33, else "Other Device"; false
// for a request shorter than the name it announces.
bool EbookPairingName(const UINT8* aData, UINT aSize, std::string* aName);

// A confirmation request's time limit and text (empty for none), or an information message's
// text; false when the message is shorter than the characters it announces.
bool EbookConfirmRequest(const UINT8* aData, UINT aSize, UINT8* aSeconds, std::u16string* aText);
bool EbookInformMessage(const UINT8* aData, UINT aSize, std::u16string* aText);
