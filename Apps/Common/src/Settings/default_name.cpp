// The default-name editor: the request to the modem side's input screen, the answer stored in
// the settings table and the running camera's copy, and the page told once the screen is back.

#include "Apps/Common/inc/default_name.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Apps/Common/inc/app_interface.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/setting_page.h"
#include "FSDB/MediaDB/SettingDB.h"
#include "FSDB/MediaDB/SettingRecords.h"
#include "base/ipc_categories.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"

namespace {
constexpr UINT8 kStringInputSub = 10;     // the modem side's text input screen
constexpr UINT8 kCameraApplication = 1;   // who asks (the album asks as 0)
constexpr UINT8 kDefaultNameInput = 19;   // what is typed (a rename is 18)
constexpr UINT16 kSwitchScreensDialog = 4;
constexpr size_t kRequestBytes = 516;
constexpr INT32 kCameraNameRow = 7, kCamcorderNameRow = 2;

const char16_t* CounterFile(INT32 aMode) {
  return aMode == 1 ? u"/c/videofile_count" : u"/c/CAMERA_Image_FileName";
}

std::u16string Stored(const UNICHAR* aName) {
  std::u16string s;
  if (aName == nullptr) return s;
  for (size_t i = 0; i < kDefaultNameChars && aName[i] != 0; ++i) s.push_back(static_cast<char16_t>(aName[i]));
  return s;
}
}  // namespace

std::u16string CheckedDefaultName(std::u16string aTyped) {
  const size_t end = aTyped.find(u'\0');
  if (end != std::u16string::npos) aTyped.resize(end);
  // The name field holds 29 characters and its terminator.
  if (aTyped.size() > kDefaultNameChars - 1) aTyped.resize(kDefaultNameChars - 1);
  if (aTyped.empty() || aTyped == u"." || aTyped.find(u"..") != std::u16string::npos) return u"";
  for (char16_t c : aTyped) {
    if (c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos) return u"";
  }
  // FAT drops trailing dots and spaces, which would change the name the files carry.
  if (aTyped.back() == u'.' || aTyped.back() == u' ') return u"";
  return aTyped;
}

CDefaultname::CDefaultname(MSEAgent* aAgent, CSettingPage* aSettingPage, CameraSettingDB* aCameraDB,
                           CamcorderSettingDB* aRecordDB, CCamSettings* aCameraLive, CRecordSettings* aRecordLive)
    : mSEAgent(aAgent),
      mCamSettingDB(aCameraDB),
      mRecordSettingDB(aRecordDB),
      mSettingPage(aSettingPage),
      mCameraLive(aCameraLive),
      mRecordLive(aRecordLive) {}

CDefaultname::~CDefaultname() {
  deleteDlg();
  mSEAgent = nullptr;
  mSettingPage = nullptr;
  isResponse = FALSE;
  isLockKey = FALSE;
}

void CDefaultname::request() {
  std::fill(std::begin(defaultName), std::end(defaultName), 0);
  if (mode == 1) {
    if (mRecordSettingDB != nullptr) mRecordSettingDB->GetDefaultName(defaultName);
  } else if (mCamSettingDB != nullptr) {
    mCamSettingDB->GetDefaultName(defaultName);
  }
  defaultName[kDefaultNameChars - 1] = 0;
  std::vector<UINT8> payload(kRequestBytes, 0);
  payload[0] = kCameraApplication;
  payload[1] = kDefaultNameInput;
  size_t n = 0;
  for (; defaultName[n] != 0; ++n) {
    payload[2 + 2 * n] = static_cast<UINT8>(defaultName[n]);
    payload[3 + 2 * n] = static_cast<UINT8>(defaultName[n] >> 8);
  }
  if (mSEAgent == nullptr) return;
  DBG_LINE(KCAM, "[CAMERA UI ] request ");
  mSEAgent->SendMessage(IPC_SEND_CMD_FILE, kStringInputSub, payload.data(), static_cast<UINT>(2 + 2 * n + 2));
  mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  mSEAgent->Subscribe(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY);
  if (mSettingPage != nullptr) {
    mSettingPage->mStopCameraTimeFlag = true;
    mSettingPage->StopSettingTimer();
  }
  launchDlg();
  isResponse = FALSE;
  isLockKey = FALSE;
}

void CDefaultname::receiveIPC(const UNICHAR* aNewName) {
  DBG_LINE(KCAM, "[CAMERA UI ] receiveIPC ");
  isResponse = TRUE;
  if (mSEAgent != nullptr) mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_INPUTED_STRING);
  changeDefaultname(aNewName);
  deleteDlg();
  refreshSetting();
}

void CDefaultname::receiveLOCK() {
  isLockKey = TRUE;
  DBG_LINE(KCAM, "[CAMERA UI ] receiveLOCK ");
  refreshSetting();
}

void CDefaultname::changeDefaultname(const UNICHAR* aNewName) {
  DBG_LINE(KCAM, "[CAMERA UI ] changeDefaultname ");
  if (aNewName == nullptr || aNewName[0] == 0) return;
  std::u16string typed;
  // The answer is bounded here, whatever its length: a longer one is cut below anyway.
  for (size_t i = 0; i < 1024 && aNewName[i] != 0; ++i) typed.push_back(static_cast<char16_t>(aNewName[i]));
  const std::u16string name = CheckedDefaultName(typed);
  if (name.empty()) {
    // A name that cannot name a file in its folder is refused; the old one stays.
    DBG_LINE(KCAM, "[CAMERA UI ] changeDefaultname refused");
    return;
  }
  if (name == Stored(defaultName)) return;
  if (qnv5_unlink(CounterFile(mode)) != 0) {
    DBG_LINE(KERROR, "Remove file error: %d \r\n", static_cast<int>(qnv5_get_errno()));
  }
  std::fill(std::begin(defaultName), std::end(defaultName), 0);
  std::copy(name.begin(), name.end(), defaultName);
  if (mode == 1) {
    if (mRecordSettingDB != nullptr) mRecordSettingDB->SetDefaultName(defaultName);
    if (mRecordLive != nullptr) std::copy(std::begin(defaultName), std::end(defaultName), mRecordLive->DefaultName);
  } else {
    if (mCamSettingDB != nullptr) mCamSettingDB->SetDefaultName(defaultName);
    if (mCameraLive != nullptr) std::copy(std::begin(defaultName), std::end(defaultName), mCameraLive->DefaultName);
  }
}

void CDefaultname::refreshSetting() {
  DBG_LINE(KCAM, "[CAMERA UI] refreshSetting = %d, %d", isLockKey, isResponse);
  if (!isLockKey || !isResponse) return;
  if (mSettingPage != nullptr) {
    mSettingPage->HandleSettingHandlerEvent(ESettingPopupSavedAndClosed, mode == 1 ? kCamcorderNameRow : kCameraNameRow,
                                            -1);
    mSettingPage->mStopCameraTimeFlag = false;
    mSettingPage->StartSettingTimer();
  }
  isLockKey = FALSE;
  isResponse = FALSE;
  isComplete = TRUE;
}

void CDefaultname::launchDlg() { mFlitItDlgID = CAppInterface::RequestSysDlg(kSwitchScreensDialog, nullptr); }

void CDefaultname::deleteDlg() {
  if (mFlitItDlgID == 0) return;
  CAppInterface::RequestSysDlgDelete(mFlitItDlgID);
  mFlitItDlgID = 0;
}
