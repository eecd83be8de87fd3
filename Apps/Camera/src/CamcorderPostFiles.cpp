// The post-recording view's file commands on the clip it shows: the option menu (send via,
// rename, lock, Bluetooth visibility, details), deletion, and their questions and notices.

#include <cstring>
#include <iterator>
#include <string_view>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_requests.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/inc/wide_text.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/CamcorderControlPanel.h"
#include "Apps/Common/inc/ControlFiles.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/indicator.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "SysUtil/byte_stream.h"

namespace {

using namespace camera_post;

constexpr UINT8 kClipKind = EVideo;
constexpr UINT16 kSwitchScreens = 4;
constexpr UINT kCamcorderDebug = 0x200000;

bool SameLetters(const std::u16string& a, const std::u16string& b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool ClipRenameName(const std::u16string& aTyped, const std::u16string& aFolder, const std::u16string& aExtension,
                    std::u16string* aName) {
  std::u16string name = aTyped.substr(0, aTyped.find(u'\0'));
  if (name.size() > aExtension.size() && SameLetters(name.substr(name.size() - aExtension.size()), aExtension)) {
    name.resize(name.size() - aExtension.size());
  }
  if (name.empty() || name == u"." || name.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  // FAT drops trailing dots and spaces, which would change the name the user typed.
  if (name.back() == u'.' || name.back() == u' ') return false;
  if (aFolder.size() + name.size() + aExtension.size() >= kPathChars) return false;
  *aName = name;
  return true;
}

std::vector<ENUM_LCamera> ClipOptionRows(UINT8 aRecordingMode, bool aLocked) {
  std::vector<ENUM_LCamera> rows;
  if (aRecordingMode == ELIMITFORMULTIMEDIAMESSAGE) rows.push_back(LCAMERA_POPUP_SEND_VIA_S);
  rows.push_back(LCAMERA_RENAME);
  rows.push_back(aLocked ? LCAMERA_POPUP_UNLOCK : LCAMERA_POPUP_LOCK);
  rows.push_back(LCAMERA_POPUP_BT_VISIBILITY);
  rows.push_back(LCAMERA_POPUP_DETAILS);
  return rows;
}

std::u16string CCamcorderPostExpWnd::ClipFolder() const {
  const CRecordSettings* s = mCameraModel != nullptr ? mCameraModel->GetRecordSettings() : nullptr;
  return CamcorderFolder(s != nullptr ? s->DefaultStorage : 0);
}

std::u16string CCamcorderPostExpWnd::ClipExtension() const {
  const CRecordViewfinderOptions* v = mCameraModel != nullptr ? mCameraModel->GetRecordViewfinderOptions() : nullptr;
  return v != nullptr && v->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE ? u".3gp" : u".mp4";
}

INT32 CCamcorderPostExpWnd::OpenDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText) {
  mDlgText = aText;
  return CAppInterface::RegisterAppDlg(this, aType, aBar, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()), kDialogMs,
                                       0);
}

void CCamcorderPostExpWnd::LaunchDialog(CamPostDialog aType) {
  switch (aType) {
    case ECamDlgDelete: mDeleteDlgId = OpenDialog(EDlgQuestion, ECmdYesNo, Text(LDLG_IS_DELETE)); break;
    case ECamDlgRotateDelete: mDeleteDlgId = OpenDialog(EDlgQuestion, ECmdRotateYesNo, Text(LDLG_IS_DELETE)); break;
    case ECamDlgDeleted: mDeletedDlgId = OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_DELETED)); break;
    case ECamDlgLocked: OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_LOCKED)); break;
    case ECamDlgUnLocked: OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_UNLOCKED)); break;
    case ECamDlgBTVisibilityOn: OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_BT_VISIBILITY_ENABLED)); break;
    case ECamDlgBTVisibilityOff: OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_BT_VISIBILITY_DISABLED)); break;
    default: break;
  }
}

// ---- The menu ----

void CCamcorderPostExpWnd::PopOptionWnd() {
  mKeyBlocking = TRUE;
  gIndMainWndFlag = false;
  _CloseOptionWnd();
  mKeyBlocking = TRUE;
  mOptionWnd = new COptionWnd(TRUE, TRUE, nullptr);
  mOptionWnd->CreateWindow(false, this, static_cast<UINT16>(EAppCamera), this);
  mListBox = CreateOptionList(mOptionWnd, mMainTContainer);
  const bool locked = CheckLocked(gVideoFilePath, TRUE) == 1;
  const UINT8 mode = mCameraModel != nullptr ? mCameraModel->GetRecordViewfinderOptions()->RecordingMode : 1;
  for (ENUM_LCamera row : ClipOptionRows(mode, locked)) {
    const std::u16string text = Text(row);
    if (row != LCAMERA_POPUP_SEND_VIA_S) {
      mListBox->AddItem(reinterpret_cast<const UNICHAR*>(text.c_str()), kRow, nullptr, -1, 0, false, 0, 1);
      continue;
    }
    const UINT32 index =
        mListBox->AddItem(reinterpret_cast<const UNICHAR*>(text.c_str()), kSubListRow, nullptr, -1, 0, false, 0, 3);
    const std::pair<ENUM_LCamera, INT32> kWays[] = {{LCAMERA_POPUP_MULTIMEDIA_MSG, ECMD_CAMERA_SEND_VIA_MESSAGE},
                                                    {LCAMERA_POPUP_EMAIL, ECMD_CAMERA_SEND_VIA_EMAIL},
                                                    {LCAMERA_POPUP_BLUETOOTH, ECMD_CAMERA_SEND_VIA_BT}};
    for (const auto& way : kWays) {
      const std::u16string sub = Text(way.first);
      mListBox->AddSubListBoxItem(index, reinterpret_cast<const UNICHAR*>(sub.c_str()), EListText, nullptr, way.second,
                                  0);
    }
  }
  mOptionWnd->InitOptionWnd(mListBox);
}

void CCamcorderPostExpWnd::_CloseOptionWnd() {
  delete mListBox;
  mListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
}

void CCamcorderPostExpWnd::HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                                UNICHAR*, UNICHAR*, INT32 aCmd) {
  const CamPostOptionReport r{static_cast<UINT32>(aEvent), aParentIndex, aChildIndex, aCmd};
  if (GetAppQueue() != nullptr) SetCommand(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_OPTIONWND, &r, sizeof r, CMODE_SUSPEND);
}

void CCamcorderPostExpWnd::_HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) {
  if (aEvent == EOptionWndClosed || aEvent == EOptionWndCanceled) {
    gIndMainWndFlag = true;
    _CloseOptionWnd();
    mKeyBlocking = FALSE;
    mRotateMode = TheSuperPage.HallSensing == 1 ? TRUE : FALSE;
    RotateMode(mRotateMode);
    return;
  }
  if (aEvent != EOptionItemSelected) return;
  const bool message = mCameraModel != nullptr &&
                       mCameraModel->GetRecordViewfinderOptions()->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE;
  // Without "Send via" every row sits one place higher.
  const INT32 row = message ? aParentIndex : aParentIndex + 1;
  switch (row) {
    case 0: {
      static const INT32 kWays[] = {ECMD_CAMERA_SEND_VIA_MESSAGE, ECMD_CAMERA_SEND_VIA_EMAIL, ECMD_CAMERA_SEND_VIA_BT};
      if (aChildIndex >= 0 && aChildIndex < 3) HandleCommand(kWays[aChildIndex], gVideoFilePath);
      break;
    }
    case 1: mFlitItDlgID = requestRename(gwVideoFileName); break;
    case 2:
      mCommand = ECMD_CAMERA_LOCK;
      CheckLocked(gVideoFilePath, FALSE);
      break;
    case 3: CheckBTVisibility(gVideoFilePath); break;
    case 4: PopDetailWnd(gVideoFilePath); break;
    default: break;
  }
}

// ---- Send via ----

void CCamcorderPostExpWnd::HandleCommand(INT32 aCommand, const UNICHAR* aPath) {
  mIpcCMD = aCommand;
  if (mCameraWnd != nullptr) mCameraWnd->HandleCommand(aCommand, aPath, mSEAgent);
}

void CCamcorderPostExpWnd::ProcessMemoryConfirm(const UINT8* aData, UINT aSize) {
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
  if (aData == nullptr || aSize < 1) {
    DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] memory confirmation without its answer ignored");
    return;
  }
  if (aData[0] == 1) {
    if (!mIsDisplayDlg) {
      dialogID = CAppInterface::RequestSysDlg(kSwitchScreens, nullptr);
      mIsDisplayDlg = TRUE;
    }
    if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY);
  } else if (aData[0] == 0) {
    DialogID2 = OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_MEMORY_LOW));
  }
}

// ---- Rename ----

INT32 CCamcorderPostExpWnd::requestRename(const UNICHAR* aFileName) {
  const std::vector<UINT8> request = PostRenameRequest(WideText(aFileName));
  if (mSEAgent != nullptr) {
    mSEAgent->SendMessage(IPC_SEND_CMD_FILE, kTypedStringSub, request.data(), static_cast<UINT>(request.size()));
    mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  }
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] new name asked for %s", Narrow(WideText(aFileName)).c_str());
  return CAppInterface::RequestSysDlg(kSwitchScreens, nullptr);
}

void CCamcorderPostExpWnd::receiveRename(UINT aSize, const UINT8* aData) {
  if (aData == nullptr || aSize < 2 || aData[0] == 0) return;
  std::u16string typed;
  for (UINT i = 0; i + 1 < aSize; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes::Le16(aData + i));
    if (c == 0) break;
    typed.push_back(c);
  }
  const std::u16string folder = ClipFolder();
  const std::u16string extension = ClipExtension();
  std::u16string name;
  if (!ClipRenameName(typed, folder, extension, &name)) {
    DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] typed name refused: %s", Narrow(typed).c_str());
    return;
  }
  if (theAppInterface != nullptr) theAppInterface->SetOpenedFilePath(u"NULL");
  const std::u16string oldPath = folder + WideText(gwVideoFileName);
  const std::u16string newPath = folder + name + extension;
  const std::vector<UINT8> command = PostRenameCommand(oldPath, newPath);
  Copy(gVideoFilePath, std::size(gVideoFilePath), newPath);
  Copy(gwVideoFileName, std::size(gwVideoFileName), name + extension);
  if (mCameraModel != nullptr && mCameraModel->GetCamcorderState() == ECAMSTANDBY) PreparePlayerStandby();
  if (mSEAgent != nullptr) {
    mSEAgent->Publish(IPC_CMD_FILE, IPC_SUB_CMD_RENAME_FILE, command.data(), static_cast<UINT>(command.size()));
  }
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] rename %s to %s", Narrow(oldPath).c_str(), Narrow(newPath).c_str());
  if (newPath != oldPath) {
    RequestInputStringRenameConfirm(reinterpret_cast<const UNICHAR*>(oldPath.c_str()),
                                    reinterpret_cast<const UNICHAR*>(newPath.c_str()));
  }
}

// ---- Lock and Bluetooth visibility ----

INT8 CCamcorderPostExpWnd::CheckLocked(const UNICHAR* aPath, BOOL aJustCheck) {
  UINT32 id = 0;
  char locked = 0;
  if (mAlbumDB != nullptr) {
    mAlbumDB->GetFileIDByName(WideText(gwVideoFileName), ClipFolder(), &id);
    if (id != 0) mAlbumDB->GetFileLock(id, &locked);
  }
  if (aJustCheck) return static_cast<INT8>(locked);
  const bool lock = locked != 1;
  LaunchDialog(lock ? ECamDlgLocked : ECamDlgUnLocked);
  FileManager().protectionSet(reinterpret_cast<const t_char*>(aPath), lock ? 1 : 0);
  if (id != 0) mAlbumDB->SetFileLock(id, lock ? 1 : 0);
  RequestChangeProtectionCPFile(kClipKind, lock, aPath);
  tagDetail.Locked = lock ? 1 : 0;
  bLock = TRUE;
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] %s %s", lock ? "locked" : "unlocked", Narrow(WideText(aPath)).c_str());
  return static_cast<INT8>(locked);
}

void CCamcorderPostExpWnd::CheckBTVisibility(const UNICHAR* aPath) {
  bLock = TRUE;
  const CRecordSettings* s = mCameraModel != nullptr ? mCameraModel->GetRecordSettings() : nullptr;
  if (s != nullptr && s->DefaultStorage == 1) {
    const bool visible = CardBTVisibility() != 0;
    mCommand = ECMD_CAMCORDER_BT;
    mMMCBTConfirmDlgID =
        OpenDialog(EDlgConfirmation, ECmdYesNo, Text(visible ? LDLG_MMC_BT_VISIBILITY_DISABLE : LDLG_MMC_BT_VISIBILITY_ENABLE));
    mBTDisableConfirmDlgOpened = visible;
    mBTEnableConfirmDlgOpened = !visible;
    return;
  }
  UINT32 id = 0;
  char visible = 0;
  if (mAlbumDB != nullptr) {
    mAlbumDB->GetFileIDByName(WideText(gwVideoFileName), u"/a/Videos/My video clips/", &id);
    if (id != 0) mAlbumDB->GetFileBTVisibleFromMultiField(id, &visible);
  }
  LaunchDialog(visible != 0 ? ECamDlgBTVisibilityOff : ECamDlgBTVisibilityOn);
  const bool now = visible == 0;
  if (id != 0) mAlbumDB->SetFileBTVisibleToMultiField(id, now ? 1 : 0);
  RequestChangeBTVisibility(kClipKind, now, aPath);
  tagDetail.BTVisibility = now;
}

// ---- Details ----

void CCamcorderPostExpWnd::PopDetailWnd(const UNICHAR* aPath) {
  const BOOL visibility = tagDetail.BTVisibility;
  tagDetail.Clear();
  tagDetail.BTVisibility = visibility;
  tagDetail.FilePath = WideText(aPath);
  tagDetail.FileName = WideText(gwVideoFileName);
  const CRecordSettings* s = mCameraModel != nullptr ? mCameraModel->GetRecordSettings() : nullptr;
  const bool card = s != nullptr && s->DefaultStorage == 1;
  tagDetail.Location = Text(card ? LCAMCORDER_TAGDETAIL_LOCATION_MMC : LCAMCORDER_TAGDETAIL_LOCATION_PHONE);
  Copy(tagDetail.Title, std::size(tagDetail.Title), Text(LNONE));
  Copy(tagDetail.Format, std::size(tagDetail.Format),
       Text(ClipExtension() == u".3gp" ? LCAMCORDER_TAGDETAIL_FORMAT_3GP : LCAMCORDER_TAGDETAIL_FORMAT_MP4));
  t_stat st{};
  if (qnv5_stat(gVideoFilePath, &st) == 0) {
    tagDetail.FileSize = static_cast<UINT32>(st.st_size);
    tagDetail.CreatedDate = st.st_ctime;
  }
  const std::string ms = std::to_string(mTotalTime);
  Copy(tagDetail.Duration, std::size(tagDetail.Duration), std::u16string(ms.begin(), ms.end()));
  tagDetail.Locked = CheckLocked(aPath, TRUE);
  delete mDetailWnd;
  mDetailWnd = new CDetailWnd(this, nullptr);
  mDetailWnd->SetWindow(0, 0, 320, 240);
  mDetailWnd->SetData(&tagDetail, EDetailWndMusicStyle);
  mDetailWnd->ShowDetailInfo();
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] details of %s", Narrow(tagDetail.FilePath).c_str());
}

// ---- Delete ----

void CCamcorderPostExpWnd::AskDelete(BOOL aTurned) {
  if (CheckLocked(gVideoFilePath, TRUE) == 1) {
    OpenDialog(EDlgConfirmation, ECmdNone, Text(LDLG_LOCKED_ITEM_CANNOT_DELETE));
    return;
  }
  mCommand = ECMD_CAMERA_DELETE;
  LaunchDialog(aTurned ? ECamDlgRotateDelete : ECamDlgDelete);
}

BOOL CCamcorderPostExpWnd::DeleteVideoImage() {
  if (qnv5_unlink(gVideoFilePath) != 0) {
    t_stat st{};
    if (qnv5_stat(gVideoFilePath, &st) == 0) {
      // The clip is still there: its number, its row and the modem side's list keep it.
      DBG_LINE(kCamcorderDebug, "[CCamcorderPostExpWnd::DeleteVideoImage] failed file delete : %d",
               static_cast<int>(qnv5_get_errno()));
      return FALSE;
    }
  }
  const CRecordViewfinderOptions* v = mCameraModel != nullptr ? mCameraModel->GetRecordViewfinderOptions() : nullptr;
  Cancel_File_Name(v != nullptr && v->RecordingMode == ELIMITFORMULTIMEDIAMESSAGE ? CT_CAM_VIDEO_3GP : CT_CAM_VIDEO_MP4);
  if (mAlbumDB != nullptr) {
    UINT32 id = 0;
    mAlbumDB->GetFileIDByName(WideText(gwVideoFileName), ClipFolder(), &id);
    if (id != 0) mAlbumDB->RemoveFile(id);
  }
  RequestDeleteCPFile(kClipKind, gVideoFilePath);
  DBG_LINE(KGRAFIX, "[CCamcorderPostExpWnd] deleted %s", Narrow(WideText(gVideoFilePath)).c_str());
  return TRUE;
}

void CCamcorderPostExpWnd::DeleteRecordData() {
  NU_Set_Events(&evGrafixDefaultEvent, EV_TMP_AP_LAUNCH, NU_OR);
  if (!DeleteVideoImage()) {
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_TMP_AP_LAUNCH, NU_AND);
    OpenDialog(EDlgConfirmation, ECmdNone, Text(LALBUM_DLG_FAIL));
    return;
  }
  if (theAppInterface != nullptr) {
    if (CQueue* camera = CAppInterface::GetAppMsgQueue(EAppCamera)) {
      SetCommand(camera, ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION, nullptr, 0, CMODE_SUSPEND);
    }
  }
  if (mCameraModel != nullptr) mCameraModel->SetCamcorderState(ECAMVIEWFINDER);
}

// ---- Dialog answers ----

void CCamcorderPostExpWnd::HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  const CamPostDialogReport r{static_cast<UINT8>(aDlgEvent), 0, aOpCode, aAppDlgId};
  if (GetAppQueue() != nullptr) SetCommand(ECMD_MAIN_CAMCORDER_UIEVENT, ECMD_HANDLE_DIALOGWND, &r, sizeof r, CMODE_SUSPEND);
}

void CCamcorderPostExpWnd::_HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) {
  switch (mCommand) {
    case ECMD_CAMERA_LOCK:
      // The lock's notice closed: later answers are the player's again.
      if (aDlgEvent == EDlgWndClose || aDlgEvent == EDlgWndAutoClose) mCommand = 0;
      return;
    case ECMD_CAMERA_DELETE:
      if (aDlgEvent == EDlgWndClose && aAppDlgId == mDeleteDlgId) {
        mDeleteDlgId = 0;
        if (aOpCode == EIDYES) {
          LaunchDialog(ECamDlgDeleted);
        } else if (aOpCode == EIDNO || aOpCode == EIDSTOP) {
          mCommand = 0;
          CpKeyProcessing(TheSuperPage.HallSensing ? EKEYCPHALLSENSINGON : EKEYCPHALLSENSINGOFF);
        }
      } else if (aDlgEvent == EDlgWndAutoClose && aAppDlgId == mDeletedDlgId) {
        mDeletedDlgId = 0;
        mCommand = 0;
        DeleteRecordData();
      }
      return;
    case ECMD_CAMCORDER_BT:
      if (aDlgEvent != EDlgWndClose) return;
      mCommand = 0;
      if (aOpCode == EIDYES && (mBTEnableConfirmDlgOpened || mBTDisableConfirmDlgOpened)) {
        CAppInterface::RequestWaitingDlgDelete(mMMCBTConfirmDlgID);
        const bool enable = mBTEnableConfirmDlgOpened;
        mBTEnableConfirmDlgOpened = FALSE;
        mBTDisableConfirmDlgOpened = FALSE;
        SetCardBTVisibility(enable ? 1 : 0);
        DBG_LINE(kCamcorderDebug, enable ? "[CAMERA UI] CCamcorderPostExpWnd BT visibility Enable for MMC files"
                                         : "[CAMERA UI] CCamcorderPostExpWnd BT visibility Disable for MMC files");
        LaunchDialog(enable ? ECamDlgBTVisibilityOn : ECamDlgBTVisibilityOff);
        RequestChangeBTVisibility(kClipKind, enable, u"/b/");
        tagDetail.BTVisibility = enable;
      } else {
        CAppInterface::RequestWaitingDlgDelete(mMMCBTConfirmDlgID);
        mBTEnableConfirmDlgOpened = FALSE;
        mBTDisableConfirmDlgOpened = FALSE;
      }
      return;
    default:
      if (PmpDialogCmd == 125 || PmpDialogCmd == 126 || PmpDialogCmd == 128) {
        CPMPPlayer::HandleDialogWndEvent(aDlgEvent, aOpCode, aAppDlgId);
      }
      return;
  }
}
