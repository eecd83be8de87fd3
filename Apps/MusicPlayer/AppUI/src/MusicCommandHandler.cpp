// The music command handler: format routing, song lines, counter, album picture and the
// engine commands by state.

#include "Apps/MusicPlayer/AppUI/inc/MusicCommandHandler.h"

#include <string>

#include "Apps/Common/inc/ControlPanel.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/LibraryWnd.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/MUIListener.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "Apps/Common/inc/PlayIndicator.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/wide_text.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"
#include "base/Settings/setting_manager.h"
#include "base/base/panic.h"

namespace {
constexpr UNSIGNED kMusicPlayingBit = 0x200;  // EV_MUSIC_PLAYING
constexpr UINT32 kLineUnits = 256;
constexpr UINT32 kDetailTitleUnits = 50;
constexpr UINT32 kDetailNameUnits = 30;

std::u16string NamePart(const UNICHAR* aPath) {
  const std::u16string path = WideText(aPath);
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
}  // namespace

MusicRoute RouteOf(UINT8 aFileFormat) {
  switch (aFileFormat) {
    case MF_MPEG1_LAYER3:
    case MF_MPEG2_LAYER3:
    case MF_MPEG25_LAYER3:
      return {false, false, true, false, u"MP3"};
    case MF_AAC_ADTS:
      return {false, false, true, false, u"AAC"};
    case MF_AAC_ADIF:
      // Raw AAC has no frame times to move by.
      return {false, false, false, false, u"AAC"};
    case MF_M4A:
      return {true, false, true, false, u"M4A"};
    case MF_WMA:
      return {true, false, true, true, u"WMA"};
    case MF_OGG:
      return {false, true, true, true, u"OGG"};
    default:
      return {false, false, true, false, nullptr};
  }
}

CMusicCommandHandler::CMusicCommandHandler(CPMPPlayer* aPMP) : CVideoCommandHandler(aPMP) { mUseVideoEngine = FALSE; }

void CMusicCommandHandler::MakeCorrectString(UINT8* aBuffer, UINT32 aSize) {
  if (aBuffer == nullptr) return;
  for (UINT32 i = aSize; i > 0 && aBuffer[i - 1] == 0x20; --i) aBuffer[i - 1] = 0;
}

void CMusicCommandHandler::ShowSongLines(MHINFO& aInfo) {
  CPlayIndicator* indicator = mPMP->mpAppIndicator;
  if (indicator == nullptr) return;
  ID3_TAG& tags = aInfo.ID3Info;
  // The tag bytes are the engine's buffer until it is released: the padding goes in place.
  MakeCorrectString(const_cast<UINT8*>(tags.Artist.Info), tags.Artist.Size);
  MakeCorrectString(const_cast<UINT8*>(tags.Title.Info), tags.Title.Size);
  UNICHAR line[kLineUnits] = {};
  if (tags.Artist.Size != 0) {
    MEI_GetTextFromID3Tag(line, tags.Artist, kLineUnits);
  } else {
    CopyWideText(line, kLineUnits, PmpText(LPMP_UNKNOWN));
  }
  indicator->SetIndicator(1, 0, line);
  const UNICHAR* clip = mPMP->mCommandStack.Clip();
  if (tags.Title.Size != 0) {
    line[0] = 0;
    MEI_GetTextFromID3Tag(line, tags.Title, kLineUnits);
    // A title of padding only names the file instead.
    if (line[0] == 0 && clip != nullptr) CopyWideText(line, kLineUnits, NamePart(clip));
    indicator->SetIndicator(0, 0, line);
  } else if (clip != nullptr) {
    CopyWideText(mTitle, kLineUnits, NamePart(clip));
    indicator->SetIndicator(0, 0, mTitle);
  }
}

STATUS CMusicCommandHandler::GetFileInfo(const UNICHAR*, UNSIGNED aCPFileSize, FILE_TYPE aFileType) {
  CCommandStack& stack = mPMP->mCommandStack;
  fileformat_flag = FALSE;
  MHINFO info = MEI_GetFileInfo(reinterpret_cast<const t_char*>(stack.Clip()), static_cast<INT32>(aCPFileSize),
                                aCPFileSize == 0, aFileType);
  if (info.PRes == 0) {
    DBG_LINE(kPMPLogBit, "[Music Player] MEI_GetFileInfo Error");
    return -1;
  }
  const MusicRoute route = RouteOf(info.FileFormat);
  const std::u16string format = route.format != nullptr ? std::u16string(route.format) : PmpText(LPMP_UNKNOWN);
  if (stack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY) {
    TagDetail& d = mPMP->mCPFileInfo;
    const std::u16string path = WideText(stack.Clip());
    const size_t slash = path.find_last_of(u"/\\");
    d.FileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    d.Location = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    UNICHAR title[kDetailTitleUnits] = {};
    if (info.ID3Info.Title.Size != 0) MEI_GetTextFromID3Tag(title, info.ID3Info.Title, kDetailTitleUnits);
    if (title[0] == 0) CopyWideText(title, kDetailNameUnits + 1, d.FileName);
    CopyWideText(d.Title, kDetailTitleUnits, WideText(title));
    CopyWideText(d.Format, 16, format);
    const std::string ms = std::to_string(info.TotalPlayTime);
    CopyWideText(d.Duration, 20, std::u16string(ms.begin(), ms.end()));
  }
  stack.SetCurrentStack();
  mFFAvailable = route.fastMoves ? TRUE : FALSE;
  if (!route.keepsEngine) mUseVideoEngine = route.byVideoEngine ? TRUE : FALSE;
  if (route.noSetAs) fileformat_flag = TRUE;

  if (mPMP->mpAppIndicator != nullptr) {
    ShowSongLines(info);
    if (CControlPanel* panel = mPMP->mControlPanel) {
      panel->HidePlayButton();
      if (ILibraryPMP* library = mPMP->GetLibWnd()) {
        const BOOL redraw = mFirstPlay ? FALSE : TRUE;
        panel->SetCurrentSongCount(library->GetCurrentFilePosition() + 1, redraw);
        panel->SetTotalSongCount(library->GetCurrentListCount(), redraw);
        mFirstPlay = FALSE;
      }
    }
    if (mPMP->IsActiveWnd()) {
      const rect r = mPMP->mpAppIndicator->GetTitleArtistRect();
      mPMP->mpAppIndicator->UpdateIndicator();
      mPMP->UpdateWindowRect(&r);
    }
  }
  if (mPMP->mControlPanel != nullptr) {
    DBG_LINE(kPMPLogBit, "[Music Player] CMusicCommandHandler::GetFileInfo() FileInfo.TotalPlayTime : %d",
             static_cast<int>(info.TotalPlayTime));
    mPMP->mControlPanel->InitTimeControls(static_cast<INT32>(info.TotalPlayTime));
  }
  MEI_ReleaseID3Buffer(&info.ID3Info);
  return 0;
}

void CMusicCommandHandler::SetFileTitle(const UNICHAR*, UNSIGNED aCPFileSize, FILE_TYPE aFileType) {
  MHINFO info = MEI_GetFileInfo(reinterpret_cast<const t_char*>(mPMP->mCommandStack.Clip()),
                                static_cast<INT32>(aCPFileSize), aCPFileSize == 0, aFileType);
  if (info.PRes == 0) {
    DBG_LINE(kPMPLogBit, "[Music Player] MEI_GetFileInfo Error");
  } else if (mPMP->mpAppIndicator != nullptr) {
    ShowSongLines(info);
    if (mPMP->IsActiveWnd()) {
      const rect r = mPMP->mpAppIndicator->GetTitleArtistRect();
      mPMP->mpAppIndicator->UpdateIndicator();
      mPMP->UpdateWindowRect(&r);
    }
  }
  MEI_ReleaseID3Buffer(&info.ID3Info);
}

void CMusicCommandHandler::PlayMedia(UNICHAR*, UNSIGNED, FILE_TYPE) {
  CPMPPlayer* p = mPMP;
  CCommandStack& stack = p->mCommandStack;
  BeginPlayRequest();
  p->mPMPInit = FALSE;
  if (!p->CheckDisplaySilentPlayDialog(EPmpDlgSilentPlay)) return;
  if (GetFileInfo(stack.Clip(), stack.Size(), stack.FileType()) != 0) {
    if (p->mControlPanel != nullptr) p->mControlPanel->CreateAlbumArt(u"", 0);
    if (p->mpAppIndicator != nullptr) {
      UNICHAR empty[1] = {0};
      p->mpAppIndicator->SetIndicator(0, 0, empty);
      p->mpAppIndicator->SetIndicator(1, 0, empty);
    }
    FileCannotBePlayed();
    return;
  }
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(stack.Clip());
  if (mUseVideoEngine) {
    CVideoCommandHandler::PlayMedia(const_cast<UNICHAR*>(stack.Clip()), stack.Size(), stack.FileType());
  } else {
    ASSERT(p->mMUIListener != nullptr);
    p->mPMPState = PMP_STATE_START;
    if (!MEI_StartPlay(reinterpret_cast<const t_char*>(stack.Clip()), p->mMUIListener,
                       static_cast<INT32>(stack.Size()))) {
      DBG_LINE(kPMPLogBit, "[Music Player] MEI_StartPlay Error");
      p->mAppLock = FALSE;
      return;
    }
    NU_Set_Events(&evGrafixDefaultEvent, kMusicPlayingBit, NU_OR);
    mPMPStart = TRUE;
  }
  // The album picture of the song, by the library's album name.
  UNICHAR album[31] = {};
  UNICHAR artist[31] = {};
  UINT32 size = 0;
  CDataManager data;
  data.GetAlbum(WideText(stack.Clip()), album, artist, &size);
  if (p->mControlPanel != nullptr) p->mControlPanel->CreateAlbumArt(WideText(album), static_cast<INT32>(size));
}

INT16 CMusicCommandHandler::ON_ECMD_PMP_PLAY(void* aData) {
  CPMPPlayer* p = mPMP;
  CCommandStack& stack = p->mCommandStack;
  if (stack.Clip() == nullptr) {
    p->mAppLock = FALSE;
    return 0;
  }
  if (mUseVideoEngine) return CVideoCommandHandler::ON_ECMD_PMP_PLAY(aData);
  p->mAppLock = TRUE;
  p->mLastPlay = FALSE;
  switch (p->mPMPState) {
    case PMP_STATE_START:
    case PMP_STATE_RESUME:
      p->mPMPState = PMP_STATE_PAUSE;
      MEI_PausePlay();
      break;
    case PMP_STATE_PAUSE:
      if (p->CheckDisplaySilentPlayDialog(EPmpDlgSilentResume)) {
        p->mPMPState = PMP_STATE_RESUME;
        MEI_ResumePlay();
      }
      break;
    case PMP_STATE_STOP:
      PlayMedia(const_cast<UNICHAR*>(stack.Clip()), stack.Size(), stack.FileType());
      break;
    default:
      p->mAppLock = FALSE;
      break;
  }
  return 5;
}

void CMusicCommandHandler::ON_ECMD_PMP_PLAY_VIA_PHONE(void* aData, UNSIGNED aSize, FILE_TYPE aType) {
  CPMPPlayer* p = mPMP;
  CCommandStack& stack = p->mCommandStack;
  const UNICHAR* clip = static_cast<const UNICHAR*>(aData);
  if ((clip == nullptr || clip[0] == 0) && stack.Clip() == nullptr) {
    p->mAppLock = FALSE;
    return;
  }
  if (mUseVideoEngine) {
    CVideoCommandHandler::ON_ECMD_PMP_PLAY_VIA_PHONE(aData, aSize, aType);
    return;
  }
  p->mAppLock = TRUE;
  UNICHAR path[kCommandClipChars] = {};
  CopyRequestedClip(clip, path);
  const PMP_STATE_MACHINE s = p->mPMPState;
  stack.SetData(path, aSize, aType);
  if (s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME) {
    stack.SetSub(ECMD_PMP_PLAY_VIA_PHONE);
    p->mPMPState = PMP_STATE_STOP_IN_PROGRESS;
    MEI_StopPlay();
    return;
  }
  PlayMedia(path, aSize, aType);
}

void CMusicCommandHandler::ON_ECMD_PMP_STOP(void* aData) {
  if (mUseVideoEngine) {
    CVideoCommandHandler::ON_ECMD_PMP_STOP(aData);
    return;
  }
  CPMPPlayer* p = mPMP;
  const PMP_STATE_MACHINE s = p->mPMPState;
  if (s == PMP_STATE_START || s == PMP_STATE_PAUSE || s == PMP_STATE_RESUME) {
    DBG_LINE(kPMPLogBit, "[Music, Cmd Handler] Command: ECMD_PMP_STOP");
    p->mPMPState = PMP_STATE_STOP_IN_PROGRESS;
    if (!MEI_StopPlay()) DBG_LINE(kPMPLogBit, "[Music, Cmd Handler] Command: ECMD_PMP_STOP failed.");
  } else if (s == PMP_STATE_STOP || s == PMP_STATE_STOP_IN_PROGRESS || s == PMP_STATE_BACK_IN_PROGRESS) {
    DBG_LINE(kPMPLogBit, "[Music, Cmd Handler] Command: ECMD_PMP_STOP is discarded.");
  } else {
    DBG_LINE(kPMPLogBit, "[Music, Cmd Handler] Command: ECMD_PMP_STOP is discarded. Unexpected pmp state[%d]", s);
  }
}

void CMusicCommandHandler::ON_ECMD_PMP_FF(void* aData) {
  if (!mFFAvailable) {
    DBG_LINE(kPMPLogBit, "[Music Player] In case of AAC File format, FF/REW is unavailable from codec.");
    return;
  }
  if (mUseVideoEngine) {
    CVideoCommandHandler::ON_ECMD_PMP_FF(aData);
    return;
  }
  if (IsPlayingState(mPMP->mPMPState) && MEI_FFPlay()) {
    mSearchFlag = ECMD_PMP_FF;
    mPMP->mPMPState = PMP_STATE_FF;
  }
}

void CMusicCommandHandler::ON_ECMD_PMP_REW(void* aData) {
  if (!mFFAvailable) {
    DBG_LINE(kPMPLogBit, "[Music Player] In case of AAC File format, FF/REW is unavailable from codec.");
    return;
  }
  if (mUseVideoEngine) {
    CVideoCommandHandler::ON_ECMD_PMP_REW(aData);
    return;
  }
  if (IsPlayingState(mPMP->mPMPState) && MEI_REWPlay()) {
    mSearchFlag = ECMD_PMP_REW;
    mPMP->mPMPState = PMP_STATE_REW;
  }
}

void CMusicCommandHandler::ON_ECMD_PMP_SEARCH_RESUME(void* aData) {
  if (mUseVideoEngine) {
    CVideoCommandHandler::ON_ECMD_PMP_SEARCH_RESUME(aData);
    return;
  }
  if (IsSearchingState(mPMP->mPMPState)) {
    BOOL resumed = FALSE;
    if (mSearchFlag == ECMD_PMP_FF) resumed = MEI_ResumeFFPlay();
    if (mSearchFlag == ECMD_PMP_REW) resumed = MEI_ResumeREWPlay();
    if (resumed) mPMP->mPMPState = PMP_STATE_RESUME;
  } else {
    mPMP->mAppLock = FALSE;
  }
  mSearchFlag = 0;
}

CPMPCommandHandler* MakePlayerCommandHandler(CPMPPlayer* aPlayer, AppId aApp) {
  if (aApp == EAppMusicPlayer) return new CMusicCommandHandler(aPlayer);
  return MakeVideoCommandHandler(aPlayer, aApp);
}
