// The post view's option menu (the Up key) and the file commands behind it: set as, zoom,
// rotate, rename, lock, Bluetooth visibility and details of the picture on screen.

#include <cstring>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CamImageZoom.h"
#include "Apps/Camera/inc/CameraSetAsPopup.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/src/CameraPostShared.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "SysUtil/byte_stream.h"

namespace {

using namespace camera_post;

constexpr UINT8 kCardFileType = 1;   // the memory card as a whole
constexpr UINT16 kTypedStringDialog = 4;

const std::vector<PostOptionRow> kSetAs = {{LCAMERA_POPUP_WALLPAPER, ECMD_CAMERA_SET_AS_WALLPAPER, {}},
                                           {LCAMERA_POPUP_CALLER_IMAGE, ECMD_CAMERA_SET_AS_CALLER_IMAGE, {}}};
const std::vector<PostOptionRow> kSendVia = {{LCAMERA_POPUP_MULTIMEDIA_MSG, ECMD_CAMERA_SEND_VIA_MESSAGE, {}},
                                             {LCAMERA_POPUP_EMAIL, ECMD_CAMERA_SEND_VIA_EMAIL, {}},
                                             {LCAMERA_POPUP_BLUETOOTH, ECMD_CAMERA_SEND_VIA_BT, {}}};

void PutWide(std::vector<UINT8>& out, const std::u16string& s) {
  for (char16_t c : s) {
    bytes::AppendLe16(&out, c);
  }
  out.push_back(0);
  out.push_back(0);
}

std::u16string Stem(const std::u16string& aName) {
  const size_t dot = aName.rfind(u'.');
  return dot == std::u16string::npos ? aName : aName.substr(0, dot);
}

// The locked rows: "Unlock" alone, or "Rename" and "Lock", from command aFirst on.
void AddLockRows(std::vector<PostOptionRow>& rows, bool aLocked, INT32 aFirst) {
  if (aLocked) {
    rows.push_back({LCAMERA_POPUP_UNLOCK, aFirst + 1, {}});
  } else {
    rows.push_back({LCAMERA_RENAME, aFirst, {}});
    rows.push_back({LCAMERA_POPUP_LOCK, aFirst + 1, {}});
  }
}

}  // namespace

std::vector<PostOptionRow> PostOptionRows(UINT8 aMode, bool aZoom, bool aRotate, bool aLocked) {
  std::vector<PostOptionRow> rows;
  switch (aMode) {
    case 0:
      rows.push_back({LCAMERA_POPUP_SET_AS_S, 0, kSetAs});
      if (aZoom) rows.push_back({LCAMERA_POPUP_ZOOM, 1, {}});
      if (aRotate) rows.push_back({LCAMERA_POPUP_ROTATE, 2, {}});
      AddLockRows(rows, aLocked, 3);
      rows.push_back({LCAMERA_POPUP_BT_VISIBILITY, 5, {}});
      rows.push_back({LCAMERA_POPUP_DETAILS, 6, {}});
      break;
    case 1:
      rows.push_back({LCAMERA_POPUP_VIEWFINDER, 0, {}});
      rows.push_back({LCAMERA_POPUP_DELETE, 1, {}});
      rows.push_back({LCAMERA_POPUP_SET_AS_S, 2, kSetAs});
      if (aRotate) rows.push_back({LCAMERA_POPUP_ROTATE, 3, {}});
      AddLockRows(rows, aLocked, 4);
      rows.push_back({LCAMERA_POPUP_BT_VISIBILITY, 6, {}});
      rows.push_back({LCAMERA_POPUP_DETAILS, 7, {}});
      break;
    default:
      rows.push_back({LCAMERA_POPUP_VIEW, 0, {}});
      rows.push_back({LCAMERA_POPUP_SEND_VIA_S, 1, kSendVia});
      rows.push_back({LCAMERA_POPUP_SET_AS_S, 2, kSetAs});
      AddLockRows(rows, aLocked, 3);
      rows.push_back({LCAMERA_POPUP_BT_VISIBILITY, 5, {}});
      rows.push_back({LCAMERA_POPUP_DETAILS, 6, {}});
      break;
  }
  return rows;
}

bool PostRenameName(const std::u16string& aTyped, const std::u16string& aFolder, std::u16string* aName) {
  std::u16string name = aTyped;
  const size_t end = name.find(u'\0');
  if (end != std::u16string::npos) name.resize(end);
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, u".jpg") == 0) name.resize(name.size() - 4);
  if (name.empty() || name == u"." || name.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  // FAT drops trailing dots and spaces, which would change the name the user typed.
  if (name.back() == u'.' || name.back() == u' ') return false;
  if (aFolder.size() + name.size() + 4 >= kPathChars) return false;
  *aName = name;
  return true;
}

std::vector<UINT8> PostRenameRequest(const std::u16string& aName) {
  std::vector<UINT8> out = {1, 18};
  PutWide(out, Stem(aName));
  return out;
}

std::vector<UINT8> PostRenameCommand(const std::u16string& aOld, const std::u16string& aNew) {
  // The file service reads the old path's length (without its terminator) to find the new one.
  std::vector<UINT8> out = {static_cast<UINT8>(aOld.size()), static_cast<UINT8>(aOld.size() >> 8)};
  PutWide(out, aOld);
  PutWide(out, aNew);
  return out;
}

// ---- The menu ----

void CCameraPostExpWnd::PopOptionWnd() {
  mKeyBlocking = TRUE;
  HideViewIcons();
  PaintWindow();
  ShowWindow(nullptr);
  CloseOptionWnd();
  mOptionWnd = new COptionWnd(TRUE, TRUE, nullptr);
  mOptionWnd->CreateWindow(false, this, static_cast<UINT16>(EAppCamera), this);
  mListBox = CreateOptionList(mOptionWnd, mMainTContainer);
  const bool zoom = (TheSuperPage.Camera.CaptureYUVWidth > 320 || TheSuperPage.Camera.CaptureYUVHeight > 240) &&
                    mShutMode == GNONE;
  const bool locked = CheckLocked(CurrentName(), TRUE) == 1;
  for (const PostOptionRow& row : PostOptionRows(mOptionMode, zoom, mRotateEnable, locked)) {
    const std::u16string text = Text(row.text);
    if (row.subList.empty()) {
      mListBox->AddItem(reinterpret_cast<const UNICHAR*>(text.c_str()), kRow, nullptr, row.command, 0, false, 0, 1);
      continue;
    }
    const UINT32 index = mListBox->AddItem(reinterpret_cast<const UNICHAR*>(text.c_str()), kSubListRow, nullptr,
                                           row.command, 0, false, 0, static_cast<UINT32>(row.subList.size()));
    for (const PostOptionRow& sub : row.subList) {
      const std::u16string subText = Text(sub.text);
      mListBox->AddSubListBoxItem(index, reinterpret_cast<const UNICHAR*>(subText.c_str()), EListText, nullptr,
                                  sub.command, 0);
    }
  }
  mOptionWnd->InitOptionWnd(mListBox);
}

void CCameraPostExpWnd::CloseOptionWnd() {
  delete mListBox;
  mListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
}

void CCameraPostExpWnd::HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR*,
                                             UNICHAR*, INT32 aCmd) {
  const CamPostOptionReport r{static_cast<UINT32>(aEvent), aParentIndex, aChildIndex, aCmd};
  if (mPreviewWnd != nullptr) {
    mPreviewWnd->SetCommand(ECMD_MAIN_CAMERA_POST_MUI, ECMD_HANDLE_OPTIONWND, &r, sizeof r, CMODE_SUSPEND);
  }
}

void CCameraPostExpWnd::_HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aCommand) {
  if (aEvent == EOptionWndClosed || aEvent == EOptionWndCanceled) {
    if (TheSuperPage.HallSensing == 1) mRotateMode = TRUE;
    ShowViewIcons();
    PaintWindow();
    ShowWindow(nullptr);
    CloseOptionWnd();
    mKeyBlocking = FALSE;
    return;
  }
  if (aEvent != EOptionItemSelected) return;
  const UINT8 mode = mOptionMode;
  // The commands' places move with the mode: each mode's menu lists them from its own first.
  const INT32 lockCommand = mode == 1 ? 5 : 4;
  if (aCommand == ECMD_CAMERA_SET_AS_WALLPAPER) {
    mIPCCmd = aCommand;
    OpenSetAsWnd(mode);
  } else if (aCommand == ECMD_CAMERA_SET_AS_CALLER_IMAGE ||
             (mode == 2 && aCommand >= ECMD_CAMERA_SEND_VIA_MESSAGE && aCommand <= ECMD_CAMERA_SEND_VIA_BT)) {
    mPreviewWnd->HandleCommand(aCommand, GetFilePath(mode));
  } else if (mode == 0 && aCommand == 1) {
    CreateZoomOoops(0);
  } else if (mode == 1 && aCommand == 1) {
    // The picture on screen alone; a locked one stays.
    mMultiDeleteMode = 3;
    mDeleteLockItem = FALSE;
    LaunchDialog(ECamDlgDelete);
  } else if ((mode == 0 && aCommand == 2) || (mode == 1 && aCommand == 3)) {
    SweepProc(6);
  } else if (aCommand == lockCommand - 1) {
    mFlitItDlgID = requestRename(CurrentName());
  } else if (aCommand == lockCommand) {
    CheckLocked(CurrentName(), FALSE);
  } else if (aCommand == lockCommand + 1) {
    CheckBTVisibility(CurrentName());
  } else if (aCommand == lockCommand + 2) {
    PopDetailWnd(GetFilePath(mode));
  } else if (mode == 1 && aCommand == 0) {
    BackToPreview();
  }
}

const UNICHAR* CCameraPostExpWnd::CurrentName() {
  if (mOptionMode != 0 && mGrid != nullptr) {
    CGridItem* item = mGrid->GetModel()->GetGridItem(mGrid->GetCurrentItemIndex());
    if (item != nullptr && item->mImagePath != nullptr) return item->mImagePath;
  }
  return gwImageName;
}

// ---- Lock and Bluetooth visibility ----

INT8 CCameraPostExpWnd::CheckLocked(const UNICHAR* aFileName, BOOL aJustCheck) {
  const std::u16string folder = mPreviewWnd->CheckMMC() ? u"/b/My photos/" : u"/a/Images/My photos/";
  const std::u16string path = folder + aFileName;
  UINT32 id = 0;
  mAlbumDB->GetFileIDByName(aFileName, folder, &id);
  char locked = 0;
  if (id != 0) mAlbumDB->GetFileLock(id, &locked);
  TmpLock = static_cast<INT8>(locked);
  if (aJustCheck) return TmpLock;
  const bool lock = TmpLock != 1;
  LaunchDialog(lock ? ECamDlgLocked : ECamDlgUnLocked);
  FileManager().protectionSet(reinterpret_cast<const t_char*>(path.c_str()), lock ? 1 : 0);
  // A picture the library does not know has no row: writing one would change another file's.
  if (id != 0) {
    mAlbumDB->SetFileLock(id, lock ? 1 : 0);
  } else {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] %s not in the library: no lock row", Narrow(path).c_str());
  }
  RequestChangeProtectionCPFile(kImageFileType, lock, reinterpret_cast<const UNICHAR*>(path.c_str()));
  tagDetail.Locked = lock ? 1 : 0;
  bLock = TRUE;
  return static_cast<INT8>(locked);
}

UINT8 CCameraPostExpWnd::getLockCount() const {
  if (mGrid == nullptr) return 0;
  UINT8 count = 0;
  for (CGridItem* item : mGrid->GetAllItemsVector()) {
    if (item != nullptr && item->mFrontLockChecked) ++count;
  }
  return count;
}

void CCameraPostExpWnd::CheckBTVisibility(const UNICHAR* aFileName) {
  bLock = TRUE;
  if (mPreviewWnd->CheckMMC()) {
    const bool visible = CardBTVisibility() != 0;
    mCommand = ECMD_CAMERA_BT;
    mDlgText = Text(visible ? LDLG_MMC_BT_VISIBILITY_DISABLE : LDLG_MMC_BT_VISIBILITY_ENABLE);
    mCameraMMCBTConfirmDlgID = CAppInterface::RegisterAppDlg(
        this, EDlgConfirmation, ECmdYesNo, reinterpret_cast<const UNICHAR*>(mDlgText.c_str()), kDialogMs, 0);
    mCameraBTDisableConfirmDlgOpened = visible;
    mCameraBTEnableConfirmDlgOpened = !visible;
    return;
  }
  const std::u16string folder = u"/a/Images/My photos/";
  UINT32 id = 0;
  mAlbumDB->GetFileIDByName(aFileName, folder, &id);
  char visible = 0;
  if (id != 0) mAlbumDB->GetFileBTVisibleFromMultiField(id, &visible);
  LaunchDialog(visible != 0 ? ECamDlgBTVisibilityOff : ECamDlgBTVisibilityOn);
  const bool now = visible == 0;
  if (id != 0) {
    mAlbumDB->SetFileBTVisibleToMultiField(id, now ? 1 : 0);
  } else {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] %s not in the library: no visibility row", Narrow(folder + aFileName).c_str());
  }
  RequestChangeBTVisibility(kImageFileType, now, aFileName);
  tagDetail.BTVisibility = now;
}

// The memory card's question answered: the flag for the whole card changes only on Yes.
void CCameraPostExpWnd::AnswerCardVisibility(DialogWndEvent aDlgEvent, INT16 aOpCode) {
  if (aDlgEvent == EDlgWndClose && aOpCode == EIDYES) {
    CAppInterface::RequestWaitingDlgDelete(mCameraMMCBTConfirmDlgID);
    const bool enable = mCameraBTEnableConfirmDlgOpened;
    mCameraBTDisableConfirmDlgOpened = FALSE;
    mCameraBTEnableConfirmDlgOpened = FALSE;
    SetCardBTVisibility(enable ? 1 : 0);
    LaunchDialog(enable ? ECamDlgBTVisibilityOn : ECamDlgBTVisibilityOff);
    RequestChangeBTVisibility(kCardFileType, enable, u"/b/");
    tagDetail.BTVisibility = enable;
  } else if (aDlgEvent == EDlgWndClose) {
    CAppInterface::RequestWaitingDlgDelete(mCameraMMCBTConfirmDlgID);
    mCameraBTDisableConfirmDlgOpened = FALSE;
    mCameraBTEnableConfirmDlgOpened = FALSE;
  }
}

// ---- Rename ----

INT32 CCameraPostExpWnd::requestRename(const UNICHAR* aFileName) {
  const std::vector<UINT8> request = PostRenameRequest(aFileName);
  MSEAgent* agent = mPreviewWnd->mSEAgent;
  if (agent != nullptr) {
    agent->SendMessage(IPC_SEND_CMD_FILE, kTypedStringSub, request.data(), static_cast<UINT>(request.size()));
    agent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  }
  return CAppInterface::RequestSysDlg(kTypedStringDialog, nullptr);
}

void CCameraPostExpWnd::receiveRename(UINT aSize, const UINT8* aData) {
  if (aData == nullptr || aSize <= 1 || aData[0] == 0) return;
  std::u16string typed;
  for (UINT i = 0; i + 1 < aSize; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes::Le16(aData + i));
    if (c == 0) break;
    typed.push_back(c);
  }
  const std::u16string folder = GetFilePath(3);
  std::u16string name;
  if (!PostRenameName(typed, folder, &name)) {
    DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] typed name refused: %s", Narrow(typed).c_str());
    return;
  }
  const bool series = mOptionMode != 0;
  const std::u16string oldPath = GetFilePath(series ? 2 : 0);
  const std::u16string newName = name + u".jpg";
  const std::u16string newPath = folder + newName;
  const std::vector<UINT8> command = PostRenameCommand(oldPath, newPath);
  SetOpenedFile(u"NULL");
  if (mPreviewWnd->mSEAgent != nullptr) {
    mPreviewWnd->mSEAgent->Publish(IPC_CMD_FILE, IPC_SUB_CMD_RENAME_FILE, command.data(),
                                   static_cast<UINT>(command.size()));
  }
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] rename %s to %s", Narrow(oldPath).c_str(), Narrow(newPath).c_str());
  if (series && mGrid != nullptr) {
    CGridItem* item = mGrid->GetModel()->GetGridItem(mGrid->GetCurrentItemIndex());
    if (item != nullptr && item->mImagePath != nullptr) Copy(item->mImagePath, 512, newName);
    if (mOptionMode == 1) {
      tempGridItem = newName;
      ShowFilename(reinterpret_cast<const UNICHAR*>(newName.c_str()));
    } else {
      SelectedFileName();
    }
  } else {
    ShowFilename(reinterpret_cast<const UNICHAR*>(newName.c_str()));
  }
  if (newPath != oldPath) {
    if (!series) Copy(w_filename, std::size(w_filename), newPath);
    RequestInputStringRenameConfirm(reinterpret_cast<const UNICHAR*>(oldPath.c_str()),
                                    reinterpret_cast<const UNICHAR*>(newPath.c_str()));
  }
}

void CCameraPostExpWnd::RenameAnswered(UINT aSize, const UINT8* aData) {
  receiveRename(aSize, aData);
  if (mPreviewWnd->mSEAgent != nullptr) mPreviewWnd->mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  if (mFlitItDlgID != 0) CAppInterface::RequestSysDlgDelete(mFlitItDlgID);
  mFlitItDlgID = 0;
}

// ---- Set as ----

void CCameraPostExpWnd::OpenSetAsWnd(UINT8 aOptionMode) {
  delete mSetAsPopup;
  mSetAsPopup = new CSetAsPopup(this, mPreviewWnd);
  mSetAsPopup->InitPopup();
  mSetAsPopup->SetWallpaperData(GetFilePath(aOptionMode), 1);
  const std::u16string title = Text(LCAMERA_SET_AS_PREVIEW);
  mSetAsPopup->OpenPopup(reinterpret_cast<const UNICHAR*>(title.c_str()), ECmdViewfinderSetBack);
}

// ---- Zoom ----

void CCameraPostExpWnd::CreateZoomOoops(UINT8 aMode) {
  delete mZoomWnd;
  mZoomWnd = nullptr;
  mZoomPopup = FALSE;
  image* picture = mBigImage != nullptr ? mBigImage : mRotateImg;
  if (picture == nullptr) return;
  mZoomWnd = new CCamImageZoom(this, this);
  mZoomWnd->InitWindow(aMode == 0 ? w_filename : GetFilePath(1), picture);
  mZoomPopup = TRUE;
}

void CCameraPostExpWnd::DeleteZoomWnd() {
  mZoomPopup = FALSE;
  delete mZoomWnd;
  mZoomWnd = nullptr;
  PaintWindow();
  ShowWindow(nullptr);
}

// ---- Details ----

void CCameraPostExpWnd::PopDetailWnd(const UNICHAR* aPath) {
  ParsingDBTag(aPath, TRUE);
  tagDetail.Clear();
  tagDetail.FilePath = aPath;
  tagDetail.FileName = gwImageName;
  const bool card = mPreviewWnd->CheckMMC() && gTflashStatus;
  tagDetail.Location = Text(card ? LCAMERA_TAGDETAIL_LOCATION_MMC : LCAMERA_TAGDETAIL_LOCATION_PHONE);
  Copy(tagDetail.Title, std::size(tagDetail.Title), Text(LNONE));
  ImageInfo_t info{};
  mFileManager->GetImageInfo(aPath, info);
  Copy(tagDetail.Format, std::size(tagDetail.Format), u"JPG");
  t_stat st{};
  if (qnv5_stat(aPath, &st) == 0) {
    tagDetail.FileSize = st.st_size;
    tagDetail.CreatedDate = st.st_ctime;
  }
  tagDetail.Locked = CheckLocked(gwImageName, TRUE);
  static const ENUM_LCamera kSizes[] = {LCAMERA_SIZE_1600X1200, LCAMERA_SIZE_1280X960, LCAMERA_SIZE_1024X768,
                                        LCAMERA_SIZE_800X600,   LCAMERA_SIZE_640X480,  LCAMERA_SIZE_320X240,
                                        LCAMERA_SIZE_176X144};
  const UINT8 size = std::min<UINT8>(mCameraModel->GetViewfinderOptions()->Size, 6);
  const bool small = mShutMode == FRAMESHOT || mShutMode == GMOSAICSHOT || mShutMode == GMULTISHOT;
  Copy(tagDetail.Duration, std::size(tagDetail.Duration), Text(small ? LCAMERA_SIZE_320X240 : kSizes[size]));
  delete mDetailWnd;
  mDetailWnd = new CDetailWnd(this, nullptr);
  mDetailWnd->SetWindow(0, 0, 320, 240);
  mDetailWnd->SetData(&tagDetail, EDetailWndCameraStyle);
  mDetailWnd->ShowDetailInfo();
  DBG_LINE(KGRAFIX, "[CCameraPostExpWnd] details of %s", Narrow(tagDetail.FilePath).c_str());
}
