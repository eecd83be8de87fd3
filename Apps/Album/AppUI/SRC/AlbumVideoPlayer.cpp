// The album's clip player: entry, commands and engine reports, browsing through the album's
// items, delete and remove with their questions, and the option list.

#include "Apps/Album/AppUI/inc/AlbumVideoPlayer.h"

#include <string>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/Controls/inc/ListBoxModel.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/indicator.h"
#include "UIFramework/inc/mse_agent.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "VOZarod/src/vei.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
#include "base/ipc_categories.h"
#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "drivers/video/osd.h"

namespace {
constexpr UINT32 kLogBit = 0x200000;
constexpr INT32 kDialogMs = 3000;
constexpr UINT32 kRow = EFrontNumber + EListText;
constexpr UINT32 kGroup = EFrontNumber + ESubListBox + EListText;
constexpr UINT8 kRepeatAll = 2;
// Commands of the applications themselves, as against the modem side's categories.
constexpr UNSIGNED kAppCommandMask = 0xF000;

std::string Narrow(const std::u16string& aText) {
  std::string out;
  for (char16_t c : aText.substr(0, 255)) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void Row(CListBox* aList, const std::u16string& aText, INT32 aCmd) {
  aList->AddItem(reinterpret_cast<const UNICHAR*>(aText.c_str()), kRow, nullptr, aCmd, 0, false, 0, 1);
}

struct SubRow {
  std::u16string text;
  INT32 cmd;
};

void Group(CListBox* aList, const std::u16string& aText, std::initializer_list<SubRow> aRows) {
  const UINT32 at = aList->AddItem(reinterpret_cast<const UNICHAR*>(aText.c_str()), kGroup, nullptr, -1, 0, false, 0,
                                   static_cast<UINT32>(aRows.size()));
  for (const SubRow& r : aRows) {
    aList->AddSubListBoxItem(at, reinterpret_cast<const UNICHAR*>(r.text.c_str()), EListText, nullptr, r.cmd, 0);
  }
}
}  // namespace

CAlbumVideoPlayer::CAlbumVideoPlayer(CAlbumWnd* aParent, BOOL aShowLoadingWnd, CAlbumLibraryWnd* aLibrary,
                                     MSEAgent* aAgent, CAlbumModel* aModel)
    : CVideoPlayerMain(aParent, aShowLoadingWnd), mAlbumWnd(aParent), mAlbumModel(aModel) {
  mAlbumLibrary = aLibrary;
  mSEAgent = aAgent;
}

CAlbumVideoPlayer::~CAlbumVideoPlayer() {
  if (mSEAgent != nullptr) DetachSysIndicator(mSEAgent);
  CloseApplication();
  // The agent is the album's: it outlives the player.
  mSEAgent = nullptr;
}

CAlbumLibraryWnd* CAlbumVideoPlayer::Library() const { return static_cast<CAlbumLibraryWnd*>(mAlbumLibrary); }

void CAlbumVideoPlayer::SetILibrary(CAlbumLibraryWnd* aLibrary) { mAlbumLibrary = aLibrary; }

std::u16string CAlbumVideoPlayer::ItemPath(UINT32 aIndex) const {
  CAlbumLibraryWnd* library = Library();
  if (library == nullptr || aIndex >= library->GetNumberOfItems()) return {};
  const UNICHAR* path = library->GetFilePath(static_cast<INT32>(aIndex));
  return path != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(path)) : std::u16string();
}

bool CAlbumVideoPlayer::Playing() const {
  return mPMPState == PMP_STATE_START || mPMPState == PMP_STATE_PAUSE || mPMPState == PMP_STATE_RESUME;
}

INT32 CAlbumVideoPlayer::Notice(const std::u16string& aText, DialogType aType, CmdBarType aBar) {
  return CAppInterface::RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(aText.c_str()), kDialogMs,
                                       0);
}

INT32 CAlbumVideoPlayer::ApplicationEntry(AppCmd, void*) {
  mCAppID = EAppAlbum;
  // The album's player drives the movie engine through the video player's handler.
  SetPMPFactory(MakeVideoCommandHandler, nullptr);
  if (mVideoSettingDB == nullptr) mVideoSettingDB = new VideoSettingDB;
  OpenVideoPlayer();
  if (mMovieSettings == nullptr) mMovieSettings = new CMovieSettings(this);
  ASSERT(mVideoSettingDB != nullptr && mMovieSettings != nullptr);
  mMovieSettings->InitSettings(mVideoSettingDB);

  SaveScrPort();
  PaintWindow();
  CreateVolumeControl();
  ShowWindow(nullptr);
  if (mControlPanel != nullptr) mControlPanel->ShowControlPanel(mPMPState, TRUE);
  RestoreScrPort();

  mVideoDB = new VideoDB;
  ASSERT(mVideoDB != nullptr);
  mCurrentItemIndex = Library() != nullptr ? Library()->GetCurrentItemIndex() : -1;
  return 0;
}

void CAlbumVideoPlayer::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  DBG_LINE(kLogBit, "[Album Video Player] CommandProc : Main(0x%x), Sub(0x%d)", static_cast<unsigned>(aMainCmd),
           static_cast<int>(aSubCmd));
  if ((aMainCmd & kAppCommandMask) == 0) {
    CVideoPlayerMain::CommandProc(aMainCmd, aSubCmd, aData, aSize);
    return;
  }
  MGrafixProc::ObtainUILock();
  switch (aSubCmd) {
    case ECMD_SET_DECODE_DONE: {
      const UINT8 repeat = mMovieSettings != nullptr ? mMovieSettings->mRepeatMode : 0;
      if (repeat == kRepeatAll && mProcessing != ECMD_PMP_PREVIOUS && mProcessing != ECMD_PMP_NEXT) NextVideoBrowse();
      CVideoPlayerMain::CommandProc(aMainCmd, aSubCmd, aData, aSize);
      mProcessing = ECMD_SET_DECODE_DONE;
      break;
    }
    case ECMD_PMP_BACK: {
      mAppLock = TRUE;
      const UINT32 engine = VEI_GetEngineState();
      if (engine == MOV_STATUS_DEC_START || engine == MOV_STATUS_DEC_STARTC) mPMPState = PMP_STATE_START;
      if (mCmdHandler != nullptr) mCmdHandler->ProcessCommand(ECMD_PMP_STOP, nullptr);
      CloseApplication();
      LeaveToAlbum();
      mAlbumWnd->ReturnToLibrary();
      break;
    }
    case ECMD_PMP_PREVIOUS:
      mProcessing = ECMD_PMP_PREVIOUS;
      Browse(EPrevious);
      break;
    case ECMD_PMP_NEXT:
      mProcessing = ECMD_PMP_NEXT;
      Browse(ENext);
      break;
    default:
      CVideoPlayerMain::CommandProc(aMainCmd, aSubCmd, aData, aSize);
      break;
  }
  MGrafixProc::ReleaseUILock();
}

void CAlbumVideoPlayer::LeaveToAlbum() {
  if (TheSuperPage.TVout == 0 && mAlbumWnd->mAppInterface != nullptr && mAlbumModel != nullptr) {
    mAlbumWnd->mAppInterface->SetLCDBrightness(static_cast<int>(mAlbumModel->Brightness()), false);
  }
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
  mIsOSDOn = FALSE;
}

void CAlbumVideoPlayer::MUIEventHandler(UNSIGNED aSubCmd, void* aData, UINT aSize) {
  CVideoPlayerMain::MUIEventHandler(aSubCmd, aData, aSize);
  if (aSubCmd != ECMD_SET_DECODE_DONE) return;
  if (!mCommandStack.IsStacked()) {
    mAppLock = FALSE;
    return;
  }
  const UNSIGNED pending = mCommandStack.Sub();
  mCommandStack.ResetStack(FALSE);
  switch (pending) {
    case ECMD_ALBUM_NEXT_VIEW: OpenNextFile(); break;
    case ECMD_ALBUM_VIDEO_DELETE: Delete(); break;
    case ECMD_ALBUM_VIDEO_REMOVE: Remove(); break;
    default:
      DBG_LINE(kLogBit, "[Album Video Player] ECMD_SET_DECODE_DONE After Unknown Working %d",
               static_cast<int>(pending));
      break;
  }
}

void CAlbumVideoPlayer::NextVideoBrowse() {
  CAlbumLibraryWnd* library = Library();
  if (library == nullptr || mAlbumModel == nullptr) return;
  UINT32 index = mAlbumModel->ItemIndex();
  DBG_LINE(kLogBit, "[Album Video Player] NextVideoBrowse (%d)", static_cast<int>(index));
  const UINT32 count = library->GetNumberOfItems();
  // The current item is tried last, so a list with one clip picks that clip again.
  for (UINT32 tried = 0; tried < count; ++tried) {
    index = index + 1 < count ? index + 1 : 0;
    if (library->GetFileType(static_cast<INT32>(index)) != kAlbumItemClip) continue;
    mAlbumModel->SetItemIndex(index);
    mNextIndex = index;
    const std::u16string path = ItemPath(index);
    mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, GENERAL);
    return;
  }
}

void CAlbumVideoPlayer::Browse(OpenDirection aDirection) {
  CAlbumLibraryWnd* library = Library();
  if (library == nullptr || mAlbumModel == nullptr) return;
  const UINT32 old = mAlbumModel->ItemIndex();
  DBG_LINE(kLogBit, "[Album Video Player] Browse : Direction(%d), Index(%d,%d)", static_cast<int>(aDirection),
           static_cast<int>(old), static_cast<int>(old));
  const UINT32 count = library->GetNumberOfItems();
  UINT32 index = old;
  if (aDirection == EPrevious) {
    index = old == 0 ? count - 1 : old - 1;
  } else if (aDirection == ENext) {
    index = old < count - 1 ? old + 1 : 0;
  }
  mAlbumModel->SetItemIndex(index);
  if (index == old) return;
  mNextIndex = index;
  if (!Playing()) {
    OpenNextFile();
    return;
  }
  if (mCmdHandler != nullptr) mCmdHandler->ON_ECMD_PMP_STOP(nullptr);
  const std::u16string path = ItemPath(index);
  mCommandStack.SetSub(ECMD_ALBUM_NEXT_VIEW);
  mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, GENERAL);
}

void CAlbumVideoPlayer::OpenNextFile() {
  CAlbumLibraryWnd* library = Library();
  if (library == nullptr) return;
  const std::u16string path = ItemPath(mNextIndex);
  const UINT8 type = library->GetFileType(static_cast<INT32>(mNextIndex));
  if (type == kAlbumItemClip) {
    mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, GENERAL);
    if (mCmdHandler != nullptr) mCmdHandler->ON_ECMD_PMP_PLAY(nullptr);
  } else if (type != kAlbumItemBrokenPicture) {
    mAppLock = TRUE;
    CloseApplication();
    LeaveToAlbum();
    mAlbumWnd->OpenIVFile(path);
  }
}

void CAlbumVideoPlayer::OpenDialog(UNSIGNED aCommand) {
  mCommand = aCommand;
  // The file asked about is the one a yes would delete or remove: the current item.
  const std::u16string path = mAlbumModel != nullptr ? ItemPath(mAlbumModel->ItemIndex()) : std::u16string();
  // 100 is a file the album's table does not know: it is not deleted from here either.
  const bool locked = path.empty() || mAlbumModel->GetFileLock(path) != 0;
  if (locked) {
    Notice(AlbumText(LDLG_LOCKED_ITEM_CANNOT_DELETE), EDlgConfirmation, ECmdNone);
  } else if (aCommand == ECMD_ALBUM_DELETE_SELECTED) {
    Notice(AlbumText(LDLG_IS_DELETE), EDlgQuestion, ECmdYesNo);
  } else if (aCommand == ECMD_ALBUM_REMOVE_SELECTED) {
    Notice(AlbumText(LDLG_IS_REMOVE), EDlgQuestion, ECmdYesNo);
  }
}

void CAlbumVideoPlayer::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  if (mCommand == ECMD_ALBUM_DELETE_SELECTED || mCommand == ECMD_ALBUM_REMOVE_SELECTED) {
    const bool remove = mCommand == ECMD_ALBUM_REMOVE_SELECTED;
    if (aDlgEvent == EDlgWndClose && aOpCode == EIDYES) {
      if (remove) {
        Remove();
      } else {
        Delete();
      }
    } else if ((aDlgEvent == EDlgWndAutoClose || aDlgEvent == EDlgWndReceivedKeyEvent) && mDeletedOn) {
      mDeletedOn = false;
      CAlbumLibraryWnd* library = Library();
      if (library != nullptr && library->GetNumberOfItems() > 1) {
        // One before the deleted item, then one on: the item that followed it, or the first.
        mAlbumModel->SetItemIndex(mAlbumModel->ItemIndex() - 1);
        Browse(ENext);
      } else {
        mAppLock = TRUE;
        CloseApplication();
        mAlbumWnd->ReturnToLibrary();
      }
    }
  }
  if (PmpDialogCmd >= 125 && PmpDialogCmd <= 128) CPMPPlayer::HandleDialogWndEvent(aDlgEvent, aOpCode, aAppDlgId);
}

void CAlbumVideoPlayer::Delete() {
  DBG_LINE(kLogBit, "[CAlbumVideoPlayer] Delete >>>  ");
  if (mAlbumModel == nullptr || Library() == nullptr) return;
  const UINT32 index = mAlbumModel->ItemIndex();
  const std::u16string path = ItemPath(index);
  if (Playing()) {
    mCommandStack.SetSub(ECMD_ALBUM_VIDEO_DELETE);
    mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, GENERAL);
    if (mCmdHandler != nullptr) mCmdHandler->ON_ECMD_PMP_STOP(nullptr);
    return;
  }
  CFileManager files;
  if (path.empty() || files.DeleteFile(path) != 0) {
    DBG_LINE(kLogBit, "[CAlbumVideoPlayer] Delete >>> can not delete file...  ");
    Notice(AlbumText(LALBUM_DLG_FAIL), EDlgConfirmation, ECmdNone);
    return;
  }
  DBG_LINE(kLogBit, "[CAlbumVideoPlayer] Delete Video file %s", Narrow(path).c_str());
  mAlbumModel->RemoveFile(path);
  Library()->RemoveItemFromGrid(index, false);
  Notice(AlbumText(LDLG_DELETED), EDlgConfirmation, ECmdNone);
  mDeletedOn = true;
  mAlbumModel->mItemDeleted = true;
  RequestDeleteCPFile(EVideo, reinterpret_cast<const UNICHAR*>(path.c_str()));
}

void CAlbumVideoPlayer::Remove() {
  if (mAlbumModel == nullptr || Library() == nullptr) return;
  const UINT32 index = mAlbumModel->ItemIndex();
  const std::u16string path = ItemPath(index);
  if (Playing()) {
    mCommandStack.SetSub(ECMD_ALBUM_VIDEO_REMOVE);
    mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(path.c_str()), 0, GENERAL);
    if (mCmdHandler != nullptr) mCmdHandler->ON_ECMD_PMP_STOP(nullptr);
    return;
  }
  const INT32 at = Library()->CurrentItemIndexFavMain();
  const CFolderVector folders = mAlbumModel->GetFolderList();
  if (at < 0 || static_cast<size_t>(at) >= folders.size()) return;
  const std::u16string& list = folders[static_cast<size_t>(at)].mFolderName;
  if (mAlbumModel->RemoveFromFavourite(reinterpret_cast<const UNICHAR*>(list.c_str()), path) != 0) return;
  Notice(AlbumText(LDLG_REMOVED), EDlgConfirmation, ECmdNone);
  Library()->RemoveItemFromGrid(index, false);
  mDeletedOn = true;
  mAlbumModel->mItemDeleted = true;
}

void CAlbumVideoPlayer::RefreshOptionItems(PMP_STATE_MACHINE aPMPState) {
  if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
  CListBox* list = mOptionListBox;
  if (list == nullptr || aPMPState == PMP_STATE_NONE) return;
  if (aPMPState > PMP_STATE_RESUME) {
    DBG_LINE(kLogBit, "[Video Player] Play state is wrong(%d)", aPMPState);
    return;
  }
  const std::u16string path = mAlbumModel != nullptr ? ItemPath(mAlbumModel->ItemIndex()) : std::u16string();
  const bool locked = mAlbumModel != nullptr && !path.empty() && mAlbumModel->GetFileLock(path) == 1;
  const bool embedded = gAppCommand == EAppEmbeded;
  const bool favourites = Library() != nullptr && Library()->CurrentLibrary() != 0;
  const bool stopped = aPMPState == PMP_STATE_STOP;

  if (stopped && !embedded) {
    Group(list, PmpText(LPMP_PLAY_VIA_S),
          {{PmpText(LPMP_PLAY_VIA_PHONE), ECMD_PMP_PLAY_VIA_PHONE},
           {PmpText(LPMP_PLAY_VIA_BT_HEADSET), ECMD_PMP_PLAY_VIA_BT_HEADSET}});
  }
  if (stopped && embedded) Row(list, AlbumText(LCAMERA_PLAY), ECMD_PMP_PLAY_VIA_PHONE);
  if (!stopped && !embedded) {
    Row(list, PmpText(TheSuperPage.BtAVAudioPath == 1 ? LPMP_TRANSFER_TO_PHONE : LPMP_TRANSFER_TO_BT_HEADSET),
        ECMD_PMP_TRANSFER_TO_PHONE_OR_BT);
  }
  if (!stopped) Row(list, PmpText(LPMP_STOP), ECMD_PMP_STOP);
  if (!stopped && !favourites && !embedded) {
    Row(list, PmpText(LPMP_ADD_TO_FAVOURITES), ECMD_ALBUM_ADD_TO_FAVORITES_SELECTED);
  }
  if (!stopped && favourites) Row(list, PmpText(LPMP_ADD_TO_OTHER_LIST), ECMD_ALBUM_ADD_TO_OTHER_LIST_SELECTED);
  if (stopped && !favourites) Row(list, AlbumText(LOPT_DELETE), ECMD_ALBUM_DELETE_SELECTED);
  if (favourites) Row(list, AlbumText(LPMP_REMOVE), ECMD_ALBUM_REMOVE_SELECTED);
  Group(list, AlbumText(LOPT_SEND_VIA_S),
        {{AlbumText(LOPT_MMS), ECMD_PMP_SEND_VIA_MM_MSG},
         {AlbumText(LOPT_EMAIL), ECMD_PMP_SEND_VIA_EMAIL},
         {AlbumText(LOPT_BT), ECMD_PMP_SEND_VIA_BT}});
  Row(list, AlbumText(LOPT_BT_VISIBILITY), ECMD_ALBUM_BT_VISIBILITY_SELECTED);
  if (!favourites) Row(list, AlbumText(locked ? LOPT_UNLOCK : LOPT_LOCK), ECMD_ALBUM_LOCK);
  Row(list, AlbumText(LDETAILS), ECMD_PMP_DETAILS);
  if (favourites || !embedded) Row(list, AlbumText(LSETTINGS), ECMD_PMP_SETTINGS);
}
