// The documents window's dialogs and prompts: what follows the end of a dialog, the one-dialog
// rule for system dialogs, the Bluetooth prompts of the modem side, its answers to a send
// request and to a details request, and the lock and visibility commands of the option menu.

#include <cstdio>
#include <cstring>
#include <string>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "base/SysUtil/textconv.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "MsgRouter/src/Bluetooth/bluetooth_manager.h"
#include "drivers/video/osd.h"
#include "usb/ums_mtp.h"
#include "SysUtil/byte_stream.h"

namespace {
constexpr INT32 kDialogMs = 3000;
constexpr UINT8 kDocument = 3;  // EDocument
constexpr INT32 kPairNameMax = 33;
constexpr size_t kPairTextChars = 60;
// A dialog text holds 128 units with its line breaks and terminator.
constexpr size_t kDialogTextUnits = 120;
constexpr UINT16 kSwitchScreens = 4;
// The library's per-file options.
constexpr UNSIGNED kLibraryDelete = 52, kLibraryVisibility = 57, kLibraryLock = 76, kLibraryOpen = 170;
constexpr INT32 kLibraryDeleteMultiple = 53, kLibraryVisibilityMultiple = 58, kLibraryDeleteAll = 173;

template <typename Id>
std::u16string Text(Id aId) {
  UNICHAR* text = UTF8toUCS2_String(get_text(aId, TheSetting.GetData(DATA_LANGUAGE)));
  std::u16string out = text != nullptr ? std::u16string(text) : std::u16string();
  delete[] text;
  return out;
}

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }

bool KitUp() { return PicselAgent != nullptr && PicselAgent->IsPicselActive(); }
}  // namespace

bool EbookDetailDate(const UINT8* aData, UINT aSize, UINT32* aDate) {
  if (aData == nullptr || aSize < 12) return false;
  const UINT32 year = bytes::Le16(aData + 0), month = bytes::Le16(aData + 2), day = bytes::Le16(aData + 4);
  const UINT32 hour = bytes::Le16(aData + 6), minute = bytes::Le16(aData + 8), second = bytes::Le16(aData + 10);
  const UINT32 date = (((year - 1980) << 9) | (month << 5) | day) & 0xFFFF;
  const UINT32 time = ((hour << 11) | (minute << 5) | (second / 2)) & 0xFFFF;
  *aDate = date << 16 | time;
  return true;
}

bool EbookPairingName(const UINT8* aData, UINT aSize, std::string* aName) {
  if (aData == nullptr || aSize < 1) return false;
  const INT32 n = aData[0];
  *aName = "Other Device";
  if (n < 1 || n > kPairNameMax) return true;
  if (static_cast<UINT>(n) + 1 > aSize) return false;
  aName->assign(reinterpret_cast<const char*>(aData + 1), static_cast<size_t>(n));
  // A NUL inside the name ends it, as the text it goes into reads it.
  aName->resize(std::strlen(aName->c_str()));
  return true;
}

bool EbookConfirmRequest(const UINT8* aData, UINT aSize, UINT8* aSeconds, std::u16string* aText) {
  if (aData == nullptr || aSize < 2 || 2 + 2 * static_cast<UINT>(aData[1]) > aSize) return false;
  *aSeconds = aData[0];
  aText->clear();
  for (UINT i = 0; i < aData[1]; ++i) aText->push_back(static_cast<char16_t>(bytes::Le16(aData + 2 + 2 * i)));
  return true;
}

bool EbookInformMessage(const UINT8* aData, UINT aSize, std::u16string* aText) {
  if (aData == nullptr || aSize < 1 || 1 + 2 * static_cast<UINT>(aData[0]) > aSize) return false;
  aText->clear();
  for (UINT i = 0; i < aData[0]; ++i) aText->push_back(static_cast<char16_t>(bytes::Le16(aData + 1 + 2 * i)));
  return true;
}

void CEbookWnd::Confirm(const std::u16string& aText) {
  if (gDialogManager != nullptr) gDialogManager->RegisterAppDlg(this, EDlgConfirmation, ECmdNone, U(aText), kDialogMs, 0);
  mIsDisplayDlg = TRUE;
}

INT32 CEbookWnd::RequestSysDlg(UINT16 aEvent, void* aData) {
  if (!mIsDisplayDlg) {
    dialogID = CAppInterface::RequestSysDlg(aEvent, aData);
    mIsDisplayDlg = TRUE;
  }
  return dialogID;
}

void CEbookWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  mIsDisplayDlg = FALSE;
  if (aDlgEvent == EDlgWndAutoClose) {
    if (mScreenCaptureMode && mIsControllerDisplay && mEbookIndicator != nullptr) {
      mEbookIndicator->ShowIndicator_ScreenCaptureMode(INDICATOR_SCREENCAPTURE_SAVED);
      mEbookIndicator->Indicator_MoveZoomBar(ZOOMCURRENTVALUE, mZoomLevel);
      StartTimer();
      UpdateIfActive();
    }
    if (mIsDocumentErrorPopup) {
      mIsDocumentErrorPopup = FALSE;
      if (KitUp()) {
        PicselAgent->ShutdownPicsel();
      } else {
        IndicatorEventCommandProc(EBOOKINDICATOR_SHUTDOWN, 0, 0);
      }
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      ShowWelcome(TRUE);
    }
  } else if (aDlgEvent == EDlgWndClose) {
    // The memory-card question: all memory-card data changes only on a yes.
    const bool enable = mBTEnableConfirmDlgOpened;
    if (mBTEnableConfirmDlgOpened || mBTDisableConfirmDlgOpened) {
      mBTEnableConfirmDlgOpened = FALSE;
      mBTDisableConfirmDlgOpened = FALSE;
      if (aOpCode == EIDYES && mEbookOptionCommand != nullptr) {
        mEbookOptionCommand->SetBTVisibilityMMC(enable ? 1 : 0);
        if (enable) {
          DBG_LINE(KGRAFIX, "[File viewer] BT visibility Enable for MMC files");
        } else {
          DBG_LINE(KGRAFIX, "[File viewer] BT visibility Disable for MMC files");
        }
        Confirm(Text(enable ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED));
        RequestChangeBTVisibility(kDocument, enable, U(std::u16string(u"/b/")));
      }
    }
  }
  if (aAppDlgId != 0 && aAppDlgId == mBtConfirmDlgID) {
    mBtConfirmDlgID = 0;
    const bool yes = aOpCode == EIDYES;
    // A PC connection holds the link the other device needs.
    if (yes) sendEndUsbMsgToUsb();
    TheBluetooth.ResponseConfirmEvent(yes);
  }
  if (KitUp()) PicselScreen_redraw(picselContext);
}

void CEbookWnd::ProcessMemoryConfirm(const UINT8* aData, UINT aSize) {
  const INT32 answer = aData != nullptr && aSize >= 1 ? aData[0] : -1;
  DBG_LINE(KGRAFIX, "[File viewer] Async Command IPC_SUB_CMD_MEMORY_CONFIRM data %d - %d", answer,
           static_cast<int>(aSize));
  if (answer == 1) {
    RequestSysDlg(kSwitchScreens, nullptr);
  } else if (answer == 0) {
    Confirm(Text(LDLG_MEMORY_LOW));
  }
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
}

TagDetail CEbookWnd::GetDetailInfoCPFile() const {
  TagDetail detail;
  detail.FileName = mCPFileInfo.FileName;
  detail.Location = mCPFileInfo.Location;
  detail.FilePath = mCPFileInfo.FilePath;
  detail.BTVisibility = mCPFileInfo.BTVisibility;
  detail.Locked = mCPFileInfo.Locked;
  detail.FileSize = mCPFileInfo.FileSize;
  detail.CreatedDate = mCPFileInfo.CreatedDate;
  detail.IsCPFile = TRUE;
  detail.FileType = static_cast<IPC_FILE_TYPE>(kDocument);
  const char16_t* format = EbookFormatText(mCPFileInfo.AgentType);
  for (size_t i = 0; format[i] != 0 && i + 1 < sizeof detail.Format / sizeof detail.Format[0]; ++i) {
    detail.Format[i] = format[i];
  }
  return detail;
}

void CEbookWnd::CPFileDetail(const UINT8* aData, UINT aSize) {
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
  DBG_LINE(KGRAFIX, "IPC_CMD_FILE - IPC_SUB_CMD_FILE_DETAIL");
  UINT32 date = 0;
  if (!EbookDetailDate(aData, aSize, &date)) {
    DBG_LINE(KERROR, "[Ebook] detail answer of %u bytes too short; dropped", static_cast<unsigned>(aSize));
  } else {
    mCPFileInfo.CreatedDate = date;
    mDetailInfo = GetDetailInfoCPFile();
    if (mEbookOptionCommand != nullptr) mEbookOptionCommand->Detail(mDetailInfo);
    mIsDisplayDlg = TRUE;
  }
  CAppInterface::RequestWaitingDlgDelete(mDlgId);
  mDlgId = 0;
}

// The modem side's lengths are checked against what it sent: a message too short for the
// length it claims is dropped with a line rather than read beyond its end.
void CEbookWnd::BluetoothEvent(UNSIGNED aSub, const UINT8* aData, UINT aSize) {
  if (aSub == IPC_SUB_CMD_REQ_PAIRING) {
    DBG_LINE(KGRAFIX, "[File Viewer][BT] Pairing Request (name length:%d)", aData != nullptr && aSize > 0 ? aData[0] : 0);
    std::string name;
    if (!EbookPairingName(aData, aSize, &name)) {
      DBG_LINE(KERROR, "[File Viewer][ERROR] short Bluetooth message (%u bytes)", static_cast<unsigned>(aSize));
      return;
    }
    char text[kPairTextChars * 4 + 1] = {};
    std::snprintf(text, sizeof text, get_text(LDLG_BT_SWITCH_TO_PAIR, TheSetting.GetData(DATA_LANGUAGE)), name.c_str());
    UNICHAR* wide = UTF8toUCS2_String(text);
    std::u16string shown = wide != nullptr ? std::u16string(wide) : std::u16string();
    delete[] wide;
    if (shown.size() > kPairTextChars) shown.resize(kPairTextChars);
    RequestSysDlg(kSwitchScreens, shown.data());
  } else if (aSub == IPC_SUB_CMD_REQ_CONFIRM) {
    UINT8 seconds = 0;
    std::u16string text;
    if (!EbookConfirmRequest(aData, aSize, &seconds, &text)) {
      DBG_LINE(KERROR, "[File Viewer][ERROR] short Bluetooth message (%u bytes)", static_cast<unsigned>(aSize));
      return;
    }
    DBG_LINE(KGRAFIX, "[File Viewer][BT] Confirm Request (timeout:%d, text length:%d)", seconds,
             static_cast<int>(text.size()));
    if (text.empty()) text = Text(LPMP_EXCHANGE_DATA);
    if (text.size() > kDialogTextUnits) text.resize(kDialogTextUnits);
    if (gDialogManager != nullptr) {
      mBtConfirmDlgID =
          gDialogManager->RegisterAppDlg(this, EDlgQuestionTimelimit, ECmdYesNo, U(text), seconds * 1000, 0);
    }
  } else if (aSub == IPC_SUB_CMD_INFORM_MSG) {
    DBG_LINE(KGRAFIX, "[File Viewer][BT] Information Message (name length:%d)", aData != nullptr && aSize > 0 ? aData[0] : 0);
    std::u16string text;
    if (!EbookInformMessage(aData, aSize, &text)) {
      DBG_LINE(KERROR, "[File Viewer][ERROR] short Bluetooth message (%u bytes)", static_cast<unsigned>(aSize));
      return;
    }
    if (text.empty()) {
      DBG_LINE(KGRAFIX, "[File Viewer][ERROR] invalid text length : %d", 0);
      return;
    }
    if (text.size() > kDialogTextUnits) text.resize(kDialogTextUnits);
    Confirm(text);
  }
}

// The dialog always reports the new state: the attribute and the row are not read back.
void CEbookWnd::DoLockToggle() {
  if (mFileOpenTarget == TargetToRemotePlayInCpMemory) {
    const bool locked = mCPFileInfo.Locked == 0;
    RequestChangeProtectionCPFile(kDocument, locked, U(mCPFileInfo.FilePath));
    Confirm(Text(locked ? LDLG_LOCKED : LDLG_UNLOCKED));
    mCPFileInfo.Locked = locked ? 1 : 0;
    return;
  }
  if (mEbookOptionCommand == nullptr) return;
  const UINT32 id = mEbookOptionCommand->GetFileID(mFilePath);
  const bool was = mEbookOptionCommand->GetFileLocked(id) != 0;
  FileManager files;
  files.protectionSet(reinterpret_cast<const t_char*>(mFilePath.c_str()), was ? 0 : 1);
  mEbookOptionCommand->SetFileLocked(id, was ? 0 : 1);
  Confirm(Text(was ? LDLG_UNLOCKED : LDLG_LOCKED));
  RequestChangeProtectionCPFile(kDocument, !was, U(mFilePath));
}

void CEbookWnd::DoBTVisibilityToggle() {
  if (mFileOpenTarget == TargetToRemotePlayInCpMemory) {
    const bool was = mCPFileInfo.BTVisibility != FALSE;
    RequestChangeBTVisibility(kDocument, !was, U(mCPFileInfo.FilePath));
    Confirm(Text(was ? LDLG_BT_VISIBILITY_DISABLED : LDLG_BT_VISIBILITY_ENABLED));
    mCPFileInfo.BTVisibility = was ? FALSE : TRUE;
    return;
  }
  if (mEbookOptionCommand == nullptr) return;
  if (mFilePath.size() > 1 && mFilePath[1] == u'b') {
    // One setting covers all memory-card data: ask before changing it.
    const bool was = mEbookOptionCommand->GetBTVisibilityMMC() != 0;
    const std::u16string question = Text(was ? LDLG_MMC_BT_VISIBILITY_DISABLE : LDLG_MMC_BT_VISIBILITY_ENABLE);
    if (gDialogManager != nullptr) {
      gDialogManager->RegisterAppDlg(this, EDlgConfirmation, ECmdYesNo, U(question), kDialogMs, 0);
    }
    if (was) {
      mBTDisableConfirmDlgOpened = TRUE;
    } else {
      mBTEnableConfirmDlgOpened = TRUE;
    }
    return;
  }
  const UINT32 id = mEbookOptionCommand->GetFileID(mFilePath);
  const bool was = mEbookOptionCommand->GetFileBTVisibility(id) != 0;
  mEbookOptionCommand->SetFileBTVisibility(id, was ? 0 : 1);
  Confirm(Text(was ? LDLG_BT_VISIBILITY_DISABLED : LDLG_BT_VISIBILITY_ENABLED));
  RequestChangeBTVisibility(kDocument, !was, U(mFilePath));
}

void CEbookWnd::SendViaAboutCPFile(UNSIGNED aCommand, const std::u16string& aPath, UINT32 aFileSize) {
  UINT8 way = 0;
  switch (aCommand) {
    case ECMD_FILEVIEWER_SEND_VIA_MM_MSG: way = 5; break;
    case ECMD_FILEVIEWER_SEND_VIA_EMAIL: way = 6; break;
    case ECMD_FILEVIEWER_SEND_VIA_BT: way = 7; break;
    default: ASSERT(false); return;
  }
  RequestSendViaCPFile(way, aFileSize, kDocument, U(aPath));
}

void CEbookWnd::OpenLibrary() {
  if (mEbookLibrary != nullptr && mEbookLibrary->mOpened) {
    mEbookLibrary->UnHideWindow();
    return;
  }
  if (mEbookLibrary == nullptr) mEbookLibrary = new CEbookLibrary(this, this, this);
  mEbookLibrary->OpenTLibraryWnd();
}

UINT8 CEbookWnd::GetBTVisibiltiyForMMC() {
  return mEbookOptionCommand != nullptr ? mEbookOptionCommand->GetBTVisibilityMMC() : 0;
}

void CEbookWnd::SetBTVisibilityForMMC(UINT8 aVisible) {
  if (mEbookOptionCommand != nullptr) mEbookOptionCommand->SetBTVisibilityMMC(aVisible);
}

// The library queues its operations over several documents while it shows; anything else is a
// fault of the sender, logged and dropped.
void CEbookWnd::MultipleOperation(const UINT8* aData, UINT aSize) {
  CLibraryWndEbook* library = LibraryWnd();
  const INT32 operation = aData != nullptr && aSize >= 1 ? aData[0] : -1;
  DBG_LINE(KGRAFIX, "[Documents App] Multiple Operation Type = %d", static_cast<int>(operation));
  if (library == nullptr || !LibraryShown()) {
    DBG_LINE(KERROR, "[Documents App] operation %d without the library; dropped", static_cast<int>(operation));
    return;
  }
  switch (operation) {
    case kLibraryVisibilityMultiple: library->DoBTVisibility(); break;
    case kLibraryDeleteAll: library->DoDeleteAll(); break;
    case kLibraryDeleteMultiple: library->DoDeleteMultiple(); break;
    default: DBG_LINE(KERROR, "[Documents App] no operation %d; dropped", static_cast<int>(operation)); break;
  }
}

void CEbookWnd::HandleLibraryEvent(LibraryEvent aEvent, INT32, INT32, UNICHAR* aItemText, UNICHAR* aAdditionalText,
                                   INT32 aMainCmd, INT32 aSubCmd) {
  if (aEvent == ELibraryWndClosed) {
    // The library hid itself: the keys come back to this window.
    if (mWindow != nullptr) TK_Set_Focus(mWindow);
    t_stat st{};
    const bool exists = qnv5_stat(reinterpret_cast<const t_char*>(mFilePath.c_str()), &st) == 0;
    DBG_LINE(KGRAFIX, "[File viewer] isExist = %d", exists ? 1 : 0);
    if (!exists && mDeleteOpenedFile) {
      // The shown document went with the library's delete: the welcome text replaces it, once.
      DBG_LINE(KGRAFIX, "[File viewer] mDeleteOpenedFile is TRUE");
      mDeleteOpenedFile = FALSE;
      ShowWelcome(TRUE);
    } else if (exists && KitUp()) {
      PicselScreen_redraw(picselContext);
      if (mIsControllerDisplay && mEbookIndicator != nullptr) mEbookIndicator->ShowPageNumber();
      UpdateIfActive();
    }
  } else if (aEvent == ELibrarySysIndicator) {
    if (KitUp()) {
      if (mIsControllerDisplay && mEbookIndicator != nullptr) mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_ALL);
    }
  } else if (aEvent == ELibraryWndItemSelected && aAdditionalText != nullptr) {
    if (DBG_ON(KGRAFIX)) {
      char name[256] = {};
      if (aItemText != nullptr) UCS2toUTF8(name, sizeof name, aItemText);
      sprintln("**[Ebook] fileName[%s] AgentType[%d],FileId[%d] ", name, static_cast<int>(aMainCmd),
               static_cast<int>(aSubCmd));
    }
    if (mIsControllerDisplay && mEbookIndicator != nullptr) {
      mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_EXCEPT_NAME_AND_PAGE);
    }
    if (mEbookLibrary != nullptr) mEbookLibrary->HideWindow();
    UpdateIfActive();
    // A document chosen here is the phone's own: it becomes the last one shown.
    mFileOpenTarget = TargetToDirectPlay;
    const std::u16string path(reinterpret_cast<const char16_t*>(aAdditionalText));
    SetFilePath(path);
    DBG_LINE(KGRAFIX, "**[Ebook] File Path Length = %d ", static_cast<int>(path.size()));
    if (PicselAgent != nullptr) PicselAgent->OpenDocuments(path, static_cast<UINT8>(aMainCmd & 0xFF));
    IndicatorEventCommandProc(EBOOKINDICATOR_PARSERFILENAME, 0, 0);
    mZoomLevel = 0;
  }
}

void CEbookWnd::ProcessLibraryOptionCommand(UNSIGNED aCmdID, void* aData, INT32 aFileType, UINT32 aFileID,
                                            UINT32* aReturnValue) {
  DBG_LINE(KGRAFIX, "[File Viewer] CEbookWnd::ProcessLibraryOptionCommand aCmdID = %d, aFileType = %d, aFileID = %d",
           static_cast<int>(aCmdID), static_cast<int>(aFileType), static_cast<int>(aFileID));
  if (aData == nullptr || mEbookOptionCommand == nullptr) return;
  const std::u16string path(static_cast<const char16_t*>(aData));
  switch (aCmdID) {
    case ECMD_FILEVIEWER_SEND_VIA_MM_MSG:
    case ECMD_FILEVIEWER_SEND_VIA_EMAIL:
    case ECMD_FILEVIEWER_SEND_VIA_BT:
      if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
      mEbookOptionCommand->SendVia(aCmdID, path);
      break;
    case kLibraryDelete: {
      if (path == mFilePath) {
        DBG_LINE(KGRAFIX, "[File Viewer] Deleting Current Opened File ");
        mDeleteOpenedFile = TRUE;
        if (KitUp()) PicselAgent->ShutdownPicsel();
        H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
      }
      FileManager files;
      const bool deleted = files.removeFile(reinterpret_cast<const t_char*>(path.c_str())) == 0;
      if (deleted) {
        DBG_LINE(KGRAFIX, "[File Viewer] File Delete Success--- ");
        mEbookOptionCommand->RemoveFileOfDB(aFileID);
      } else {
        DBG_LINE(KGRAFIX, "[File Viewer] File Delete Fail--- ");
      }
      if (aReturnValue != nullptr) *aReturnValue = deleted ? 1 : 0;
      break;
    }
    case kLibraryVisibility: {
      const UINT8 now = mEbookOptionCommand->GetFileBTVisibility(aFileID) != 0 ? 0 : 1;
      mEbookOptionCommand->SetFileBTVisibility(aFileID, now);
      if (aReturnValue != nullptr) *aReturnValue = now;
      break;
    }
    case kLibraryLock: {
      const UINT8 now = mEbookOptionCommand->GetFileLocked(aFileID) != 0 ? 0 : 1;
      FileManager files;
      files.protectionSet(reinterpret_cast<const t_char*>(path.c_str()), now);
      mEbookOptionCommand->SetFileLocked(aFileID, now);
      if (aReturnValue != nullptr) *aReturnValue = now;
      break;
    }
    case kLibraryOpen: {
      std::u16string copy = path;
      HandleLibraryEvent(ELibraryWndItemSelected, 0, -1, nullptr, reinterpret_cast<UNICHAR*>(copy.data()),
                         aFileType & 0xFF, static_cast<INT32>(aFileID));
      break;
    }
    default: break;
  }
}

void CEbookWnd::ShutdownCurrentOpenedFile() {
  DBG_LINE(KGRAFIX, "[File Viewer] Shutdown Current Opened File ");
  mDeleteOpenedFile = TRUE;
  if (KitUp()) PicselAgent->ShutdownPicsel();
  H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0);
}
