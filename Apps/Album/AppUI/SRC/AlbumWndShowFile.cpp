// The album and the pictures the modem side names: started to show one picture, the file
// messages the application manager forwards once the album's window is up, the picture opened
// in the viewer and the decoding result the modem side waits for; and the details of a picture
// the modem side keeps, whose date only it knows.

#include <cstring>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "UIFramework/inc/command_proc.h"
#include "UIFramework/inc/text_draw.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "SysUtil/byte_stream.h"

namespace {
// Where the application manager says the file was put (its play-target numbering).
constexpr INT32 kTargetMMSTemp = 2;
constexpr INT32 kTargetEmailTemp = 3;
// mFileOpenTarget: the file as it is, or the temporary folder of a message or an e-mail.
constexpr UINT8 kToDirectPlay = 0;
constexpr UINT8 kToMMSTemp = 1;
constexpr UINT8 kToEmailTemp = 2;
// A play request: byte 1 the file type, the path from byte 3, and a last byte after it.
constexpr UINT kPlayPathAt = 3;
constexpr UINT kPlayTrailer = 1;
constexpr UINT8 kAttachmentMark = 2;
// A direct play request: byte 1 the file type, bytes 2-5 the size, the path from byte 6, then
// eight bytes: locked, visible over Bluetooth, six not used.
constexpr UINT kDirectPathAt = 6;
constexpr UINT kDirectTrailer = 8;
// The modem side's file date: year, month, day, hour, minute, second, 16 bits each.
constexpr UINT kDetailBytes = 12;

// The UTF-16LE path between aFrom and aEnd, which must hold its 0 unit; false without one.
bool TerminatedPath(const UINT8* aData, UINT aFrom, UINT aEnd, std::u16string& aPath) {
  aPath.clear();
  for (UINT at = aFrom; at + 1 < aEnd; at += 2) {
    const char16_t c = static_cast<char16_t>(bytes::Le16(aData + at));
    if (c == 0) return true;
    aPath.push_back(c);
  }
  return false;
}

std::string Narrow(const std::u16string& aText) {
  std::string out;
  for (char16_t c : aText.substr(0, 255)) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}
}  // namespace

void CAlbumWnd::ShowFileForModem(UNSIGNED aSubCmd, const UINT8* aData, UINT aSize) {
  const bool direct = aSubCmd == IPC_SUB_CMD_DIRECT_FILE_PLAY;
  const UINT from = direct ? kDirectPathAt : kPlayPathAt;
  const UINT trailer = direct ? kDirectTrailer : kPlayTrailer;
  std::u16string path;
  if (aData == nullptr || aSize < from + 2 + trailer || !TerminatedPath(aData, from, aSize - trailer, path)) {
    DBG_LINE(KGRAFIX, "[ALBUM] file request %u of %u bytes without its fields or a terminated path: dropped",
             static_cast<unsigned>(aSubCmd), static_cast<unsigned>(aSize));
    return;
  }
  const UINT8 type = aData[1];
  gAppCommand = EAppStart;
  mCPFileInfo.Clear();
  mAppData = path;
  mCPFileInfo.FilePath = path;
  mCPFileInfo.FileType = EImage;
  UINT32 size = 0;
  if (direct) {
    std::memcpy(&size, aData + 2, sizeof size);
    mAlbumFilePlayMode = CP_FILE_IPC_TO_AP_PLAY;
    mCPFileInfo.IsCPFile = TRUE;
    mCPFileInfo.IsDefaultCPFile = type == EDefaultImage ? TRUE : FALSE;
    mCPFileInfo.FileSize = size;
    mCPFileInfo.Locked = aData[aSize - kDirectTrailer] == 1 ? 1 : 0;
    mCPFileInfo.BTVisibility = aData[aSize - kDirectTrailer + 1] == 1 ? TRUE : FALSE;
  } else {
    DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_PLAY_FILE");
    gAttachFile = false;
    mFileOpenTarget = kToDirectPlay;
    mAlbumFilePlayMode = AP_FILE_IPC_TO_AP_PLAY;
    const INT32 target = CAppInterface::GetTargetToPlayFile();
    if (target == kTargetEmailTemp) {
      DBG_LINE(KGRAFIX, "[ALBUM] This File is E-Mail Temp File");
      gAttachFile = true;
      mFileOpenTarget = kToEmailTemp;
    } else if (target == kTargetMMSTemp) {
      DBG_LINE(KGRAFIX, "[ALBUM] This File is MMS Temp File");
      gAttachFile = true;
      mFileOpenTarget = kToMMSTemp;
    }
    if (aData[aSize - 1] == kAttachmentMark) gAttachFile = true;
  }
  if (mAlbumIVWnd != nullptr) mAlbumIVWnd->mCPFileInfo = mCPFileInfo;
  IPCFilePlay(type, size);
}

void CAlbumWnd::IPCFilePlay(UINT8 aFileType, UNSIGNED aFileSize) {
  DBG_LINE(KGRAFIX, "[Album] IPCFilePlay - FileType: %d, FileSize: %d", static_cast<int>(aFileType),
           static_cast<int>(aFileSize));
  UINT8 result = 0;
  if (aFileType == EWallpaperImage) {
    if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
    DBG_LINE(KGRAFIX, "[CAlbumWnd] IPCFilePlay >>>  ECMD_ALBUM_SET_AS_WALLPAPER");
    // The preview is drawn on this window: the empty viewer opened at the start must not keep
    // its keys.
    TK_Set_Focus(mWindow);
    if (CAlbumCommand* command = AlbumCommand()) command->SetAsWallpaper(mAppData, aFileSize);
    mWndEndByIPCFlipIt = true;
    SetState(EAlbumWallpaperImageOpened);
    result = 1;
    if (mSEAgent != nullptr) mSEAgent->SendMessage(IPC_SEND_CMD_CAMERA, IPC_SEND_SUB_CMD_DECODING_RESULT, &result, 1);
    return;
  }
  if (aFileType != EImage && aFileType != EDefaultImage) {
    // A file the album does not show: the modem side hears 0.
    if (mSEAgent != nullptr) {
      mSEAgent->SendMessage(IPC_SEND_CMD_CAMERA, IPC_SEND_SUB_CMD_DECODING_RESULT, &result, 1);
    }
    mEndStatus = 1;
    ExitApplication(false);
    return;
  }
  gAlbumIPCFirstDisplay = true;
  if (mAlbumIVWnd == nullptr) {
    mAlbumIVWnd = new CAlbumIVWnd(this, this, mSEAgent);
    mAlbumIVWnd->InitWindow();
    mAlbumIVWnd->mCPFileInfo = mCPFileInfo;
    AlbumCommand();
  }
  SetState(EAlbumImageViewerActivated);
  // A message's or an e-mail's picture ends when the modem side takes the display back.
  if (mFileOpenTarget != kToDirectPlay) mWndEndByIPCFlipIt = true;
  mDialogText = AlbumText(LDLG_LOADING);
  const INT32 loading = CAppInterface::RegisterAppDlg(
      this, EDlgWaiting, ECmdNone, reinterpret_cast<const UNICHAR*>(mDialogText.c_str()), 3000, 0);
  result = static_cast<UINT8>(mAlbumIVWnd->Open(mAppData, aFileSize));
  CAppInterface::RequestWaitingDlgDelete(loading);
  DBG_LINE(KGRAFIX, "[Album] IPCFilePlay %s: result %d", Narrow(mAppData).c_str(), static_cast<int>(result));
  if (mSEAgent != nullptr) mSEAgent->SendMessage(IPC_SEND_CMD_CAMERA, IPC_SEND_SUB_CMD_DECODING_RESULT, &result, 1);
  gAlbumIPCFirstDisplay = false;
}

void CAlbumWnd::RequestModemFileDetail(const std::u16string& aPath) {
  mDialogText = AlbumText(LDLG_WAITING);
  mDetailCreateTimeWaitingDlgID = CAppInterface::RegisterAppDlg(
      this, EDlgWaiting, ECmdNone, reinterpret_cast<const UNICHAR*>(mDialogText.c_str()), 3000, 0);
  if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
  RequestDetailCPFile(EImage, reinterpret_cast<const UNICHAR*>(aPath.c_str()));
}

void CAlbumWnd::OnModemFileDetail(const UINT8* aData, UINT aSize) {
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
  DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_FILE_DETAIL");
  if (aData != nullptr && aSize >= kDetailBytes) {
    if (mAlbumIVWnd != nullptr) mAlbumIVWnd->IPCDirectImageDetail(PackModemDate(aData));
  } else {
    DBG_LINE(KGRAFIX, "[ALBUM] file detail of %u bytes: dropped", static_cast<unsigned>(aSize));
  }
  if (mDetailCreateTimeWaitingDlgID != 0) CAppInterface::RequestWaitingDlgDelete(mDetailCreateTimeWaitingDlgID);
  mDetailCreateTimeWaitingDlgID = 0;
}
