// The album's part in the modem side's requests: pictures it names to be shown or made the
// wallpaper, its answers while the wallpaper is handed over, folder names typed on its keypad,
// a file's date and attributes, its own multiple delete, and its Bluetooth questions.
//
// Every payload comes from the other processor and is read only within the bytes that came: a
// text must end inside them, a count never reaches past them, and a name longer than the
// buffer the firmware keeps it in is cut.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Album/AppUI/inc/AlbumWnd.h"
#include "Apps/AppMgr/inc/app_modem_events.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "UIFramework/inc/mse_agent.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"
#include "VOZarod/src/movie_display.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/key.h"
#include "base/base/superpage.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "drivers/video/tvout.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT32 kFileCategory = 4;
constexpr UINT8 kSubDuplicationAnswer = 30;
// Buffers the names are kept in, terminator included, in bytes.
constexpr size_t kTypedNameBytes = 256;
constexpr size_t kCheckedNameBytes = 1024;
constexpr size_t kPathBytes = 1024;
constexpr size_t kFolderCompareChars = 255;
constexpr size_t kPairingNameMax = 33;
constexpr size_t kPairingTextMax = 60;

using bytes::Le16;

// The TV output keeps video window 0 as it is now.
TVOUT_VID_WIN_STATE VideoWindow() {
  return H_OSD_GetWinActiveDeactive(OSD_VID_WIN0) != 0 ? TVOUT_VID_WIN_ON : TVOUT_VID_WIN_OFF;
}

e_MOVStatusFlag MovieStatus() {
  e_MOVStatusFlag movie = MOV_STATUS_NULL;
  MovPlayerStatus(MOV_STATUS_NULL, &movie);
  return movie;
}

// The UTF-16 text from aFrom that ends with a 0 character inside the aSize bytes; false when it
// does not end there. The text is cut to what aBufferBytes holds with its terminator.
bool TerminatedText(const UINT8* aData, UINT aSize, UINT aFrom, size_t aBufferBytes, std::u16string* aText) {
  aText->clear();
  for (UINT i = aFrom; i + 1 < aSize; i += 2) {
    const char16_t c = static_cast<char16_t>(Le16(aData + i));
    if (c == 0) {
      if (aText->size() > aBufferBytes / 2 - 1) aText->resize(aBufferBytes / 2 - 1);
      return true;
    }
    aText->push_back(c);
  }
  return false;
}

// aCount UTF-16 characters from aFrom, as many as came.
std::u16string CountedText(const UINT8* aData, UINT aSize, UINT aFrom, UINT aCount) {
  std::u16string text;
  for (UINT i = 0; i < aCount && aFrom + 2 * i + 1 < aSize; ++i) {
    text.push_back(static_cast<char16_t>(Le16(aData + aFrom + 2 * i)));
  }
  return text;
}

}  // namespace

UINT32 CAlbumWnd::PackModemDate(const UINT8* aTwelveBytes) {
  const UINT32 year = std::clamp<UINT32>(Le16(aTwelveBytes), 1980, 2107);
  const UINT32 month = Le16(aTwelveBytes + 2) & 0xF, day = Le16(aTwelveBytes + 4) & 0x1F;
  const UINT32 hour = Le16(aTwelveBytes + 6) & 0x1F, minute = Le16(aTwelveBytes + 8) & 0x3F;
  const UINT32 second = Le16(aTwelveBytes + 10) & 0x3F;
  const UINT32 date = (year - 1980) << 9 | month << 5 | day;
  const UINT32 time = hour << 11 | minute << 5 | second / 2;
  return date << 16 | time;
}

BOOL CAlbumWnd::IsSameFolder(const std::u16string& aName) {
  const std::u16string name = aName.substr(0, kFolderCompareChars);
  for (const CFolderInfo& f : mAlbumModel->GetFolderList()) {
    if (f.mFolderName.substr(0, kFolderCompareChars) == name) return TRUE;
  }
  return FALSE;
}

void CAlbumWnd::ProcessMemoryConfirm(const UINT8* aData, UINT aSize) {
  const int room = aSize >= 1 ? aData[0] : -1;
  DBG_LINE(KGRAFIX, "[CAlbumWnd ] ProcessMemoryConfirm Async Command IPC_SUB_CMD_MEMORY_CONFIRM data %d - %d", room,
           static_cast<int>(aSize));
  if (room == 1) {
    if (gSysDlgOpened == 0) {
      static const std::u16string text = AlbumText(LDLG_SWITCH_SCREENS);
      mDialogID = CAppInterface::RequestSysDlg(4, const_cast<char16_t*>(text.c_str()));
      mIsDisplayDlg = true;
    }
    if (mAlbumIVWnd != nullptr && mAlbumIVWnd->mAlbumAGIFDecode != nullptr) mResumeAGIFDecodingByFlipIt = true;
  } else if (room == 0) {
    DBG_LINE(KGRAFIX, "[CAlbumWnd view]ProcessMemoryConfirm  Async Command IPC_SUB_CMD_MEMORY_CONFIRM data 2");
    const std::u16string text = AlbumText(LDLG_MEMORY_LOW);
    mMemoryLowDlgBoxID = CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone,
                                                       reinterpret_cast<const UNICHAR*>(text.c_str()), kDialogMs, 0);
  }
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
}

bool CAlbumWnd::ModemRequest(UNSIGNED aMainCmd, UNSIGNED aSubCmd, const UINT8* aData, UINT aSize) {
  if (aData == nullptr) aSize = 0;
  if (aMainCmd == IPC_CMD_FILE) {
    switch (aSubCmd) {
      case IPC_SUB_CMD_MEMORY_CONFIRM: ProcessMemoryConfirm(aData, aSize); return true;
      case IPC_SUB_CMD_FILE_READ_DONE:
        DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_FILE_READ_DONE");
        // Only the album's own copy goes: the name may have been the user's before.
        mAlbumModel->ReleaseTempPath();
        if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_READ_DONE);
        mIsWallpaperImageSended = true;
        return true;
      case IPC_SUB_CMD_CP_DUPLICATION_CHECK: {
        DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_CP_DUPLICATION_CHECK");
        std::u16string name;
        if (!TerminatedText(aData, aSize, 0, kCheckedNameBytes, &name)) return true;
        const UINT8 free = IsSameFolder(name) ? 0 : 1;
        // The name may follow the answer at once: the album listens for it before answering.
        if (free != 0 && mSEAgent != nullptr) {
          mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_CP_DUPLICATION_CHECK);
          mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
        }
        UINT8 m[6] = {static_cast<UINT8>(kFileCategory), 0, 0, 0, kSubDuplicationAnswer, free};
        SendMessage(m, sizeof m);
        return true;
      }
      case IPC_SUB_CMD_RESPONSE_INPUTED_STRING: {
        DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_RESPONSE_INPUTED_STRING");
        if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
        if (mCreateAndRename_DialogID != -1) CAppInterface::RequestSysDlgDelete(mCreateAndRename_DialogID);
        mCreateAndRename_DialogID = -1;
        std::u16string name;
        if (aSize <= 1 || !TerminatedText(aData, aSize, 0, kTypedNameBytes, &name) || name.empty()) return true;
        bool done = false;
        if (mCommand == ECMD_ALBUM_FAVOURITES_FOLDER_CREATE) {
          done = mAlbumModel->CreateFolder(reinterpret_cast<const UNICHAR*>(name.c_str()));
          if (done && mAlbumLibraryWnd != nullptr) mAlbumLibraryWnd->AddGridVector();
        } else if (mAlbumLibraryWnd != nullptr) {
          const INT32 at = mAlbumLibraryWnd->CurrentItemIndexFavMain();
          const CFolderVector folders = mAlbumModel->GetFolderList();
          if (at >= 0 && static_cast<size_t>(at) < folders.size()) {
            done = mAlbumModel->RenameFolder(folders[static_cast<size_t>(at)].mFolderName, name);
          }
        }
        if (done) {
          if (mAlbumLibraryWnd != nullptr) RefreshLibraryWnd();
        } else {
          const std::u16string text = AlbumText(LALBUM_DLG_FAIL);
          CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone,
                                        reinterpret_cast<const UNICHAR*>(text.c_str()), kDialogMs, 0);
        }
        return true;
      }
      case IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE: {
        DBG_LINE(KGRAFIX, "[ALBUM] CAlbumWnd::AlbumCommandProc >>>>> IPC_SUB_CMD_CP_FILE_ATTRIBUTE_CHANGE");
        if (mAlbumFilePlayMode != CP_FILE_IPC_TO_AP_PLAY || mAlbumIVWnd == nullptr) {
          DBG_LINE(KGRAFIX, "[ALBUM] Current File is NOT CP File!!!");
          return true;
        }
        std::u16string path;
        if (aSize < 2 || !TerminatedText(aData, aSize, 2, kPathBytes, &path)) return true;
        TagDetail& shown = mAlbumIVWnd->mCPFileInfo;
        if (path != shown.FilePath) {
          DBG_LINE(KGRAFIX, "[CAlbumWnd] File Path is NOT Correct");
          return true;
        }
        switch (aData[1]) {
          case 0: shown.Locked = 0; break;
          case 1: shown.Locked = 1; break;
          case 16: shown.BTVisibility = 0; break;
          case 17: shown.BTVisibility = 1; break;
          case 32: break;
          default:
            // Another processor's byte is no reason to stop this one.
            DBG_LINE(KGRAFIX, "[CAlbumWnd] unknown attribute change %d ignored", aData[1]);
            break;
        }
        return true;
      }
      case IPC_SUB_CMD_MULTIPLE_DELETE: {
        if (aSize < 1) return true;
        if (aData[0] == 0) {
          DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc >> IPC_SUB_CMD_MULTIPLE_DELETE -- start");
          mRefreshWindow = false;
          return true;
        }
        DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc >> IPC_SUB_CMD_MULTIPLE_DELETE -- end");
        // The single file events refresh again from here, whatever this end does.
        mRefreshWindow = true;
        const TGState tg = GetTGState();
        if (tg == ETGDecoding || tg == ETGActive) {
          DBG_LINE(KGRAFIX, "[CAlbumWnd] AlbumCommandProc >> Now Thumbnail decoding.. do not refresh wnd -- ");
          return true;
        }
        if (mAlbumLibraryWnd != nullptr) RefreshLibraryWnd();
        return true;
      }
      default: return false;
    }
  }
  if (aMainCmd == IPC_CMD_BLUETOOTH) {
    if (mAlbumState == EAlbumVideoPlayerActivated) return true;
    switch (aSubCmd) {
      case IPC_SUB_CMD_REQ_PAIRING: {
        const UINT n = aSize >= 1 ? aData[0] : 0;
        DBG_LINE(KGRAFIX, "[ALBUM][BT] Pairing Request (name length:%d)", static_cast<int>(n));
        std::u16string name = u"Other Device";
        if (n >= 1 && n <= kPairingNameMax && aSize >= 1 + n) {
          name.assign(aData + 1, aData + 1 + n);
        }
        std::u16string text = AlbumText(LDLG_BT_SWITCH_TO_PAIR);
        const size_t at = text.find(u"%s");
        text = at == std::u16string::npos ? text + name : text.substr(0, at) + name + text.substr(at + 2);
        if (text.size() > kPairingTextMax) text.resize(kPairingTextMax);
        if (gSysDlgOpened == 0) {
          static std::u16string shown;
          shown = text;
          mDialogID = CAppInterface::RequestSysDlg(4, const_cast<char16_t*>(shown.c_str()));
          mIsDisplayDlg = true;
        }
        return true;
      }
      case IPC_SUB_CMD_REQ_CONFIRM: {
        if (aSize < 2) return true;
        const UINT seconds = aData[0], n = aData[1];
        DBG_LINE(KGRAFIX, "[ALBUM][BT] Confirm Request (timeout:%d, text length:%d)", static_cast<int>(seconds),
                 static_cast<int>(n));
        const std::u16string text = n == 0 ? AlbumText(LPMP_EXCHANGE_DATA) : CountedText(aData, aSize, 2, n);
        const bool rotated = gAppCommand == EAppEmbeded && TheSuperPage.HallSensing == 1;
        mBtConfirmDlgID = CAppInterface::RegisterAppDlg(this, EDlgQuestionTimelimit,
                                                        rotated ? ECmdRotateYesNo : ECmdYesNo,
                                                        reinterpret_cast<const UNICHAR*>(text.c_str()),
                                                        static_cast<INT32>(seconds * 1000), 0);
        return true;
      }
      case IPC_SUB_CMD_INFORM_MSG: {
        const UINT n = aSize >= 1 ? aData[0] : 0;
        DBG_LINE(KGRAFIX, "[ALBUM][BT] Information Message (name length:%d)", static_cast<int>(n));
        const std::u16string text = CountedText(aData, aSize, 1, n);
        if (text.empty()) {
          DBG_LINE(KGRAFIX, "[ALBUM][ERROR] invalid text length : %d", static_cast<int>(n));
          return true;
        }
        CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdNone, reinterpret_cast<const UNICHAR*>(text.c_str()),
                                      kDialogMs, 0);
        return true;
      }
      default: return true;
    }
  }
  return false;
}

void CAlbumWnd::EndWallpaperOnSetting() {
  if (gAppCommand != EAppStart || !mIsWallpaperImageSended || mAlbumState != EAlbumWallpaperImageOpened) return;
  // The modem side has read the wallpaper: its next setting message ends the album.
  DBG_LINE(KGRAFIX, "[CAlbumWnd] CAlbumWnd::AlbumCommandProc  EAlbumWallpaperImageOpened End...");
  mEndStatus = 1;
  ExitApplication(false);
}

void CAlbumWnd::AnswerBluetoothQuestionNo() {
  if (mBtConfirmDlgID == 0) return;
  // The modem side has the lock key: an open Bluetooth question is answered "no" before
  // anything else.
  const INT32 id = mBtConfirmDlgID;
  CAppInterface::RequestWaitingDlgDelete(id);
  HandleDialogWndEvent(EDlgWndClose, EIDNO, id);
}

void CAlbumWnd::FollowTvCable(UINT8 aEvent) {
  constexpr UINT8 kCableOut = 16, kCableIn = 17;
  UINT32 active = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &active, sizeof active);
  if (active == 1 && aEvent == kCableOut) {
    DBG_LINE(KGRAFIX, "[TVout] AlbumWnd.cpp. TVoutStop run.. MOV_status=%d", static_cast<int>(MovieStatus()));
  } else if (active == 1 && aEvent == kCableIn) {
    DBG_LINE(KGRAFIX, "[TVout] AlbumWnd.cpp. TVoutStart run.. MOV_status=%d", static_cast<int>(MovieStatus()));
  }
  // The same steps the manager takes while the album loads a list.
  TvCableForAlbumPicture(aEvent);
}

void CAlbumWnd::TvOutForHandOver(bool aActiveCP) {
  if (TheSuperPage.TVout != 1) return;
  if (aActiveCP) {
    TVoutStop(VideoWindow(), TVOUT_UI_BMP);
    return;
  }
  const e_MOVStatusFlag movie = MovieStatus();
  if (movie == MOV_STATUS_DEC_STOPC || movie == MOV_STATUS_DEC_STOP) {
    // A stopped clip's last picture is laid out for the TV again, with the decoder powered.
    PowersetPowerModeState(POWER_MPEG4Dec, 1);
    TVoutVideoStop(1);
    PowersetPowerModeState(POWER_MPEG4Dec, 0);
  }
  TVoutStart(VideoWindow(), TVOUT_UI_BMP);
}
