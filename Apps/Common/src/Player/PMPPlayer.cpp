// The player base window: construction and teardown, where keys go, the option, library and
// detail windows' events, and the player's own questions and system dialogs.

#include "Apps/Common/inc/PMPPlayer.h"

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/PlayIndicator.h"
#include "UIFramework/inc/async_timer.h"
#include "Apps/Common/inc/indicator.h"
#include "Apps/Common/inc/loading_wnd.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/window_lists.h"
#include "Apps/MainMenu/inc/main_menu_wnd.h"
#include "VOZarod/src/vei.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"
#include "base/base/state.h"
#include "base/base/ui_state.h"
#include "base/Settings/setting_manager.h"
#include "drivers/video/osd.h"
#include "base/base/superpage.h"
#include "drivers/audio/audio_manager.h"
#include "Apps/Album/AppUI/inc/album_command.h"

namespace {
PMPHandlerMaker gHandlerMaker = nullptr;
PMPLibraryMaker gLibraryMaker = nullptr;

// The confirmations and questions of the player last this long.
constexpr INT32 kDialogMs = 3000;
// The system dialog that asks the user to switch screens to the modem side.
constexpr UINT16 kSysDlgSwitchScreens = 4;
}  // namespace

AppCmd CPMPPlayer::mAppCommand = EAppNoCmd;
BOOL PMPOption_flag = FALSE;
BOOL gLibraryWndOpend = FALSE;

void SetPMPFactory(PMPHandlerMaker aHandler, PMPLibraryMaker aLibrary) {
  gHandlerMaker = aHandler;
  gLibraryMaker = aLibrary;
}

UINT8 PlayerFileKind(AppId aApp) { return aApp == EAppMusicPlayer ? ESound : EVideo; }

CPMPPlayer::CPMPPlayer(CControlGrafixWnd* aContainerWnd, BOOL aShowLoadingWnd)
    : CControlGrafixWnd(FALSE), mShowLoadingWnd(aShowLoadingWnd), mContainerWnd(aContainerWnd) {
  mSweeper = new CSweeper(this, nullptr);
  gIndMainWndFlag = true;
}

CPMPPlayer::~CPMPPlayer() {
  gIndMainWndFlag = false;
  delete mSweeper;
  mSweeper = nullptr;
  delete mControlPanel;
  mControlPanel = nullptr;
  delete mLibraryWnd;
  mLibraryWnd = nullptr;
  delete mSettingPage;
  mSettingPage = nullptr;
  delete mOptionListBox;
  mOptionListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
  delete mMUIListener;
  mMUIListener = nullptr;
  delete mCmdHandler;
  mCmdHandler = nullptr;
  CloseWindow(FALSE);
  if (mLoadingWnd != nullptr) {
    // The animation ends by deleting its own window.
    mLoadingWnd->LoadingStop();
    mLoadingWnd->AnimationEnded();
    mLoadingWnd = nullptr;
    DBG_LINE(kPMPLogBit, "[PMP Player] Loading window ended");
  }

  if (IsOwnTaskPlayer(mCAppID) && mEndStatus == 1) {
    // The user or the modem side ended the player: the main menu comes back in front.
    const UINT8 app = static_cast<UINT8>(mCAppID);
    SetCommand(CAppInterface::GetAppMsgQueue(EMainMenu), ECMD_MAIN_MAINMENU_UIEVNET,
               ECMD_APPTO_MAINMENU, &app, 1, CMODE_SUSPEND);
  } else {
    DBG_LINE(kPMPLogBit, "[PMP Player] Main menu is not updated: app(%d), end(%d)", mCAppID,
             static_cast<int>(mEndStatus));
  }
  // Nothing is left for the idle timer to send back.
  if (theAppMsgTask != nullptr) theAppMsgTask->ReleaseAppIdleTimer();
  if (mCAppID >= 0 && mCAppID < kAppWindowEntries) {
    CAppInterface::SetAppStatus(static_cast<UINT8>(mCAppID), EAppNoInit);
  }
  RequestAppStatus(EAppNoInit);
  if (mCAppID == EAppVideoPlayer) TheState = UI_VIDEO_END;
  if (mCAppID == EAppMusicPlayer) {
    if (mSEAgent != nullptr) {
      mSEAgent->SendMessage(IPC_SEND_CMD_MP3, IPC_SEND_SUB_CMD_MP3_OFF, nullptr, 0);
    }
    TheState = UI_MUSIC_END;
  }
  CAsyncTimerContainer::mEnableTimerEvent = 1;
  DBG_LINE(kPMPLogBit, "[PMP Player] Event signal set for app[%d]. exit", mCAppID);
}

void CPMPPlayer::ShowVideoWindow(BOOL aOn) {
  H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, aOn ? TRANSPARENT_ENABLE : TRANSPARENT_DISABLE);
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, aOn ? 1 : 0);
  mIsOSDOn = aOn;
}

void CPMPPlayer::CreateControls(UNSIGNED aControlPanelHiddenInterval, ControlPanelStyle aStyle) {
  const bool known =
      mCAppID == EAppMusicPlayer || mCAppID == EAppVideoPlayer || mCAppID == EAppAlbum;
  ASSERT(known);
  mCmdHandler = gHandlerMaker != nullptr ? gHandlerMaker(this, mCAppID) : nullptr;
  ASSERT(mCmdHandler != nullptr);
  if (mSEAgent != nullptr) AttachSysIndicator(mSEAgent, 0x1FFFF, FALSE);

  mControlPanel = new CControlPanel(this, theTContainer, mCAppID);
  mControlPanel->SetData(CRect{0, 208, 320, 32}, aStyle, ECamcorderNONE);
  mControlPanel->CreateControls();
  mControlPanel->SetTimer(aControlPanelHiddenInterval);

  if (mCAppID != EAppAlbum) {
    mLibraryWnd = gLibraryMaker != nullptr ? gLibraryMaker(this, mCAppID)
                                           : new CLibraryWndPMP(this, this, mMainTContainer);
    if (mLibraryWnd != nullptr) {
      mLibraryWnd->CreateLibraryWnd(mCAppID);
      mLibraryWnd->GetInitialPlaylist(true);
    }
  }
  mMUIListener = new MUIListener(mContainerWnd != nullptr ? static_cast<MCommandProcA*>(mContainerWnd)
                                                          : static_cast<MCommandProcA*>(this));
}

ILibraryPMP* CPMPPlayer::GetLibWnd() {
  if (mCAppID == EAppAlbum) return mAlbumLibrary;
  return mLibraryWnd;
}

INT32 CPMPPlayer::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (CAppInterface::IsLowBattery() || mPMPState == PMP_STATE_EXIT || gCallStatus_VT != 0) {
    return 0;
  }
  if (mAppLock) {
    DBG_LINE(kPMPLogBit, "[PMP Player] App locked. PMP State: %d", mPMPState);
    return 0;
  }
  if (SetWndProcOwnership(aWnd, pEvent, aCommand) == 0) return 0;
  if (IsOwnTaskPlayer(mCAppID)) {
    // The key work runs in the player's task: the 24-byte record travels by value.
    SetCommand(ECMD_MAIN_PMP_MUI, kPMPQueuedKeySub, pEvent, sizeof(rsEvent), CMODE_SUSPEND);
  } else {
    GrafixWndCommandProc(pEvent);
  }
  return 0;
}

INT32 CPMPPlayer::SetWndProcOwnership(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  MGrafixProc::ObtainUILock();
  INT32 result = 1;
  ILibraryPMP* library = GetLibWnd();
  CDetailWnd* detail = library != nullptr ? library->GetDetailWnd() : nullptr;
  if (mOptionWnd != nullptr && !mOptionWnd->IsHidden()) {
    const bool jumpKey = pEvent->eventButtons == EKEYLEFT || pEvent->eventButtons == EKEYRIGHT;
    // A file of the modem side has no application jump menu to move to.
    if (!(mCommandStack.PlayMode() != AP_FILE_DEFAULT_AP_PLAY && jumpKey)) {
      mOptionWnd->GrafixWndProc(aWnd, pEvent, aCommand);
    }
    result = 0;
  } else if (detail != nullptr && !detail->IsHidden()) {
    detail->GrafixWndProc(aWnd, pEvent, aCommand);
    // The back keys hide the details: the player picks up where it was.
    if (detail->IsHidden()) HandleDetailWndEvent(EDetailWndClosed);
    result = 0;
  } else if (mSettingPage != nullptr && !mSettingPage->IsHidden()) {
    mSettingPage->GrafixWndProc(aWnd, pEvent, aCommand);
    result = 0;
  } else if (mCAppID != EAppAlbum && mLibraryWnd != nullptr &&
             (mLibraryWnd->GetWindowVisibility() || (mLibraryStatus & ELIB_HAS_FOCUS) != 0)) {
    mLibraryWnd->GrafixWndProc(pEvent, aCommand);
    result = 0;
  }
  MGrafixProc::ReleaseUILock();
  return result;
}

void CPMPPlayer::PopOptionWnd() {
  delete mOptionListBox;
  mOptionListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;

  ILibraryPMP* library = GetLibWnd();
  const UNICHAR* current = library != nullptr ? library->GetCurrentFile() : nullptr;
  const bool noCurrent = current == nullptr || current[0] == 0;
  bool hasList = true;
  if (mCAppID != EAppAlbum && mPMPState == PMP_STATE_STOP && noCurrent && !mAllSearch) {
    hasList = false;
  }
  if (mCAppID == EAppAlbum && mPMPState == PMP_STATE_NONE) hasList = false;
  if (mCommandStack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY) hasList = true;
  const bool ownFile = mCommandStack.PlayMode() == AP_FILE_DEFAULT_AP_PLAY;
  if (!ownFile && !hasList) {
    SoundOnErrorKey();
    return;
  }
  SoundOnSlideOptionWnd();
  mOptionWnd = new COptionWnd(hasList, ownFile, nullptr);
  mOptionWnd->CreateWindow(false, this, static_cast<UINT16>(mCAppID), this);
  if (hasList) mOptionListBox = CreateOptionList(mOptionWnd, nullptr, EDelayedFlush);
  mOptionState.mPMPState = mPMPState;
  mOptionState.mCurrentTab = library != nullptr ? library->CurrentLibrary() : 0;
  RefreshOptionItems(mPMPState);
  mOptionWnd->InitOptionWnd(mOptionListBox);
}

void CPMPPlayer::HandleOptionWndEvent(OptionWndEvent aEvent, INT32, INT32, UNICHAR*, UNICHAR*,
                                      INT32 aCmd) {
  switch (aEvent) {
    case EOptionWndOpened:
      mVideoMainActive = FALSE;
      gIndMainWndFlag = false;
      break;
    case EOptionWndClosed:
      mVideoMainActive = TRUE;
      gIndMainWndFlag = true;
      break;
    case EOptionItemSelected:
      if (aCmd == static_cast<INT32>(ECMD_PMP_DETAILS) && mControlPanel != nullptr) {
        mControlPanel->StopEQAnimmation();
      }
      mCmdHandler->ProcessCommand(static_cast<UNSIGNED>(aCmd), nullptr);
      break;
    case EOptionWndCanceled:
      if (mCommandStack.IsStacked() && !mAppLock && mCommandStack.Sub() == ECMD_PMP_PLAY) {
        mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
      }
      mVideoMainActive = TRUE;
      gIndMainWndFlag = true;
      break;
    default:
      break;
  }
  mCommandStack.ResetStack(FALSE);
}

void CPMPPlayer::ShowLibraryWnd(BOOL bUpdate) {
  mVideoMainActive = FALSE;
  gIndMainWndFlag = false;
  if (mLibraryWnd == nullptr) return;
  if ((mLibraryStatus & ELIB_INITIALIZE) == 0) {
    mLibraryWnd->InitLibrary(0);
    mLibraryStatus |= ELIB_INITIALIZE;
  } else {
    mLibraryWnd->UnHideWindow(bUpdate);
  }
}

void CPMPPlayer::HandleLibraryEvent(LibraryEvent aEvent, INT32, INT32, UNICHAR*,
                                    UNICHAR* aAdditionalText, INT32, INT32 aSubCmd) {
  switch (aEvent) {
    case ELibraryWndOpend:
      mVideoMainActive = FALSE;
      gIndMainWndFlag = false;
      break;
    case ELibraryWndClosed: {
      DBG_LINE(kPMPLogBit, "[PMP Player] CPMPPlayer::HandleLibraryEvent - library closed");
      if (CAppInterface::GetAppStatus(EAppVideoPlayer) == EAppClosing ||
          CAppInterface::GetAppStatus(EAppMusicPlayer) == EAppClosing) {
        break;
      }
      if (mPMPState == PMP_STATE_START && mControlPanel != nullptr) {
        mControlPanel->StartEQAnimmation();
      }
      ILibraryPMP* library = GetLibWnd();
      const UNICHAR* current = library != nullptr ? library->GetCurrentFile() : nullptr;
      const bool noCurrent = current == nullptr || current[0] == 0;
      if (mCommandStack.IsStacked() && !mAppLock) {
        if (mCommandStack.Sub() == ECMD_PMP_PLAY) {
          mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
          mCommandStack.ResetStack(FALSE);
        } else {
          DBG_LINE(kPMPLogBit,
                   "[PMP Player] CPMPPlayer::HandleLibraryEvent - Unexpected command stack(%d)",
                   static_cast<int>(mCommandStack.Sub()));
        }
      } else if (!mCommandStack.IsStacked() && mCAppID == EAppVideoPlayer && noCurrent) {
        // Nothing left to show: the video window goes off with the time.
        ShowVideoWindow(FALSE);
        if (mControlPanel != nullptr) {
          mControlPanel->InitTimeControls(0);
          mControlPanel->SetCurrentPlayTime(0, TRUE);
        }
      }
      if (mControlPanel != nullptr) {
        if (mCAppID == EAppMusicPlayer && noCurrent) {
          mControlPanel->CreateAlbumArt(u"", 0);
          if (mpAppIndicator != nullptr) {
            UNICHAR empty[1] = {0};
            mpAppIndicator->SetIndicator(1, 0, empty);
            mpAppIndicator->SetIndicator(0, 0, empty);
          }
          mControlPanel->InitTimeControls(0);
          mControlPanel->SetCurrentPlayTime(0, TRUE);
        }
        if (mCAppID == EAppMusicPlayer && library != nullptr) {
          mControlPanel->SetCurrentSongCount(library->GetCurrentFilePosition() + 1, TRUE);
          mControlPanel->SetTotalSongCount(library->GetCurrentListCount(), TRUE);
        }
        mControlPanel->ShowControlPanel(mPMPState, TRUE);
      }
      mVideoMainActive = TRUE;
      gIndMainWndFlag = true;
      break;
    }
    case ELibraryWndItemSelected:
      mCmdHandler->ProcessCommand(static_cast<UNSIGNED>(aSubCmd), aAdditionalText);
      break;
    case ELibraryWndOpFinished:
      mLibraryStatus = static_cast<INT8>(mLibraryStatus & ~ELIB_HAS_FOCUS);
      break;
    default:
      break;
  }
}

void CPMPPlayer::HandleDetailWndEvent(DetailWndEvent aEvent) {
  if (aEvent != EDetailWndClosed) return;
  if (mControlPanel != nullptr && IsPlayingState(mPMPState)) mControlPanel->StartEQAnimmation();
  if (mCommandStack.IsStacked()) {
    mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
    mCommandStack.ResetStack(FALSE);
  }
}

INT32 CPMPPlayer::RequestSysDlg(UINT16 aEvent, void* aData) {
  if (!mIsDisplayDlg) {
    mSysDlgID = CAppInterface::RequestSysDlg(aEvent, aData);
    mIsDisplayDlg = TRUE;
    if (aEvent == kSysDlgSwitchScreens && mSEAgent != nullptr) {
      mSEAgent->Subscribe(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY);
    }
  }
  return mSysDlgID;
}

void CPMPPlayer::RequestWaitingSysDlgDelete(INT32 aSysDlgId) {
  CAppInterface::RequestSysDlgDelete(aSysDlgId == -1 ? mSysDlgID : aSysDlgId);
  mIsDisplayDlg = FALSE;
  mSysDlgID = 0;
}

INT32 CPMPPlayer::OpenQuestion(DialogType aType, CmdBarType aBar, const UNICHAR* aText,
                               INT32 aTime) {
  return CAppInterface::RegisterAppDlg(this, aType, aBar, aText, aTime, 0);
}

namespace {
// A common text in the phone's language, owned by the caller's buffer.
void CommonText(UNICHAR* aOut, int aCapacity, ENUM_LCommon aId) {
  UTF8toUCS2(aOut, aCapacity, get_text(aId, TheSetting.GetData(DATA_LANGUAGE)));
}
void PmpText(UNICHAR* aOut, int aCapacity, ENUM_LPMP aId) {
  UTF8toUCS2(aOut, aCapacity, get_text(aId, TheSetting.GetData(DATA_LANGUAGE)));
}
SILENT_PLAY_MODE SilentMode() {
  return CAudioManager::pSelf != nullptr ? CAudioManager::pSelf->GetSilentPlayMode() : NORMAL_MODE;
}
}  // namespace

BOOL CPMPPlayer::CheckDisplaySilentPlayDialog(INT Command) {
  if (SilentMode() != SILENT_MODE) return TRUE;
  if (!(mCAppID == EAppMusicPlayer || gSilentPlayUserConfirm != 1)) return TRUE;
  if (Command != EPmpDlgSilentPlay && Command != EPmpDlgSilentResume) return TRUE;
  if (IsPlayingState(mPMPState)) Toggle();
  mAppLock = FALSE;
  PmpDialogCmd = Command;
  if (mSilentChkDlgID != 0) return FALSE;
  UNICHAR text[kDlgTextUnits];
  CmdBarType bar = ECmdYesNo;
  if (mCAppID == EAppMusicPlayer) {
    CommonText(text, kDlgTextUnits, LDLG_PLAY_IN_SILENT);
  } else {
    CommonText(text, kDlgTextUnits, LDLG_PLAY_WITHOUT_SOUND);
    if (TheSuperPage.HallSensing == 1 && gAppCommand == EAppEmbeded) bar = ECmdRotateYesNo;
  }
  mSilentChkDlgID = OpenQuestion(EDlgQuestion, bar, text, kDialogMs);
  return FALSE;
}

void CPMPPlayer::ProcessMemoryConfirm(const void* aData, UINT aSize) {
  if (aData == nullptr || aSize < 1) {
    DBG_LINE(kPMPLogBit, "[PMP Player] memory confirm without data");
    return;
  }
  const UINT8 done = *static_cast<const UINT8*>(aData);
  UNICHAR text[kDlgTextUnits];
  if (done == 1) {
    if (mNeedSwitch) {
      mDialogID = RequestSysDlg(kSysDlgSwitchScreens, nullptr);
      return;
    }
    PmpText(text, kDlgTextUnits, LPMP_RINGTONE_CHANGED);
  } else if (done == 0) {
    PmpText(text, kDlgTextUnits, LPMP_DLG_MEM_LOW);
  } else {
    return;
  }
  CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, kDialogMs, 0);
}

UCHAR CPMPPlayer::Lock(const UNICHAR* path, FilePlayMode) {
  const UCHAR locked = static_cast<UCHAR>(mCPFileInfo.Locked != 0);
  ASSERT(mCAppID == EAppMusicPlayer || mCAppID == EAppVideoPlayer);
  if (mCommandStack.IsStacked() || mCommandStack.Clip() != nullptr) {
    RequestChangeProtectionCPFile(PlayerFileKind(mCAppID), !locked, path);
  }
  UNICHAR text[kDlgTextUnits];
  CommonText(text, kDlgTextUnits, locked ? LDLG_UNLOCKED : LDLG_LOCKED);
  CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, kDialogMs, 0);
  mCPFileInfo.Locked = static_cast<INT8>(!locked);
  mIsLock = static_cast<UCHAR>(!locked);
  return locked;
}

void CPMPPlayer::ToggleBTVisibility(FilePlayMode) {
  const bool visible = mCPFileInfo.BTVisibility != 0;
  ASSERT(mCAppID == EAppMusicPlayer || mCAppID == EAppVideoPlayer);
  if (mCommandStack.Clip() != nullptr) {
    RequestChangeBTVisibility(PlayerFileKind(mCAppID), !visible, mCommandStack.Clip());
  }
  UNICHAR text[kDlgTextUnits];
  CommonText(text, kDlgTextUnits,
             visible ? LDLG_BT_VISIBILITY_DISABLED : LDLG_BT_VISIBILITY_ENABLED);
  CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, text, kDialogMs, 0);
  mCPFileInfo.BTVisibility = !visible;
  mIsBTVisibility = static_cast<UCHAR>(!visible);
}

void CPMPPlayer::SetLCDOffTimer() {
  SetCommand(ECMD_MAIN_PMP_UIEVENT, ECMD_MUSIC_LCD_ONOFF_TIMER_ON, nullptr, 4, CMODE_SUSPEND);
}

void CPMPPlayer::Init_Control_time() {
  if (mControlPanel == nullptr) {
    DBG_LINE(kPMPLogBit,
             "CPMPPlayer::Init_Control_time() : Error mControlPanel does not exist ");
    return;
  }
  mControlPanel->UnHideProgressBar();
  mControlPanel->SetCurrentPlayTime(0, TRUE);
  mControlPanel->SetCurrentPlayTime(0, FALSE);
  if (IsActiveWnd()) mControlPanel->ShowControlPanel(mPMPState, TRUE);
}

void CPMPPlayer::Toggle() {
  if (mCmdHandler != nullptr) mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
}

void CPMPPlayer::EndSearch() {
  // Through the player's own procedure, as any other player command.
  CommandProc(ECMD_MAIN_PMP_UIEVENT, ECMD_PMP_SEARCH_RESUME, nullptr, 0);
}

void CPMPPlayer::StopVideoSearch() {
  const bool ff = mPMPState == PMP_STATE_FF;
  const INT32 result = ff ? VEI_playFF(0) : VEI_playREW(0);
  if (result == 0 && mCmdHandler != nullptr) {
    mPMPState = mCmdHandler->mPreviousState;
    Toggle();
    mCmdHandler->mSearchFlag = 0;
  }
}

void CPMPPlayer::AutoPause() {
  const PMP_STATE_MACHINE old = mPMPState;
  mAppLock = TRUE;
  mWakeUpMode = FALSE;
  mPMPState = PMP_STATE_PAUSE;
  if (VEI_playPause() != 0) {
    mPMPState = old;
    mAppLock = FALSE;
  }
}

void CPMPPlayer::HideChildWindows() {
  if (mOptionWnd != nullptr) mOptionWnd->HideWindow();
  if (mLibraryWnd != nullptr) {
    mLibraryWnd->HideWindow();
    CDetailWnd* detail = mLibraryWnd->GetDetailWnd();
    if (detail != nullptr && !detail->IsHidden()) {
      detail->HideWindow();
      HandleDetailWndEvent(EDetailWndClosed);
    }
  }
  if (mSettingPage != nullptr) mSettingPage->HideWindow();
}

void CPMPPlayer::ShowPanel() {
  if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, TRUE);
}

namespace {
constexpr UINT32 kCommandRow = 1;
constexpr UINT32 kGroupRow = 0x100 | 1;
}  // namespace

void CPMPPlayer::AddRow(CListBox* aList, const std::u16string& aText, INT32 aCmd) {
  aList->AddItem(reinterpret_cast<const UNICHAR*>(aText.c_str()), kCommandRow, nullptr, aCmd, 0);
}

void CPMPPlayer::AddGroup(CListBox* aList, const std::u16string& aText, std::initializer_list<OptionSubRow> aRows) {
  const UINT32 at = aList->AddItem(reinterpret_cast<const UNICHAR*>(aText.c_str()), kGroupRow, nullptr, -1, 0, false,
                                   0, static_cast<UINT32>(aRows.size()));
  for (const OptionSubRow& r : aRows) {
    aList->AddSubListBoxItem(at, reinterpret_cast<const UNICHAR*>(r.text.c_str()), kCommandRow, nullptr, r.cmd, 0);
  }
}

bool CPMPPlayer::AddPlayStateRows(CListBox* aList, PMP_STATE_MACHINE aState, bool aLibraryFile,
                                  bool aToFavourites) const {
  auto addTo = [&]() {
    AddRow(aList, PmpText(aToFavourites ? LPMP_ADD_TO_FAVOURITES : LPMP_ADD_TO_OTHER_LIST),
           aToFavourites ? ECMD_PMP_ADD_FAVORITES_SELECTED : ECMD_PMP_ADD_OTHER_LIST_SELECTED);
  };
  if (aState == PMP_STATE_STOP) {
    if (!mAttachfile) {
      AddGroup(aList, PmpText(LPMP_PLAY_VIA_S),
               {{PmpText(LPMP_PLAY_VIA_PHONE), ECMD_PMP_PLAY_VIA_PHONE},
                {PmpText(LPMP_PLAY_VIA_BT_HEADSET), ECMD_PMP_PLAY_VIA_BT_HEADSET}});
    } else {
      AddRow(aList, PmpText(LPMP_PLAY), ECMD_PMP_PLAY);
    }
    if (aLibraryFile) addTo();
    return true;
  }
  if (aState == PMP_STATE_START || aState == PMP_STATE_PAUSE || aState == PMP_STATE_RESUME) {
    if (!mAttachfile) {
      AddRow(aList, PmpText(TheSuperPage.BtAVAudioPath ? LPMP_TRANSFER_TO_PHONE : LPMP_TRANSFER_TO_BT_HEADSET),
             ECMD_PMP_TRANSFER_TO_PHONE_OR_BT);
    }
    AddRow(aList, PmpText(LPMP_STOP), ECMD_PMP_STOP);
    if (!mAttachfile && aLibraryFile) {
      addTo();
      AddRow(aList, PmpText(LPMP_DO_NOT_PLAY), ECMD_PMP_DO_NOT_PLAY);
    }
    return true;
  }
  return false;
}

void CPMPPlayer::AddFileRows(CListBox* aList, bool aLocked, bool aLibraryFile) {
  AddRow(aList, CommonDlgText(LOPT_BT_VISIBILITY), ECMD_PMP_BT_VISIBILITY_SELECTED);
  AddRow(aList, CommonDlgText(aLocked ? LOPT_UNLOCK : LOPT_LOCK), ECMD_PMP_LOCK);
  AddRow(aList, CommonDlgText(LDETAILS), ECMD_PMP_DETAILS);
  if (aLibraryFile) AddRow(aList, CommonDlgText(LSETTINGS), ECMD_PMP_SETTINGS);
}
