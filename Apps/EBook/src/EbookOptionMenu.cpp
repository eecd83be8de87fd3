// The documents viewer's option menu: the up key's numbered list of viewer commands over the
// document, built for the document's origin and the view's state, and the commands it runs.

#include <string>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/window_lists.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "base/ipc_categories.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"

namespace {
constexpr UINT32 kRow = EListText | EFrontNumber;
constexpr UINT32 kSubListRow = EListText | ESubListBox | EFrontNumber;
constexpr UINT32 kSubItem = EListText;
// Messages carry documents below 300 KiB.
constexpr UINT32 kMessageSizeLimit = 307199;
constexpr INT32 kDialogMs = 3000;
constexpr UINT8 kDocumentType = 3;  // EDocument

enum OptionCommand : INT32 {
  ECMD_FILEVIEWER_BT_VISIBILITY_SELECTED = 57,
  ECMD_FILEVIEWER_DETAILS = 61,
  ECMD_FILEVIEWER_ZOOM_IN = 62,
  ECMD_FILEVIEWER_ZOOM_OUT = 63,
  ECMD_FILEVIEWER_FIT_TO_WIDTH = 64,
  ECMD_FILEVIEWER_FIT_TO_HEIGHT = 65,
  ECMD_FILEVIEWER_ROTATE_CLOCKWISE = 66,
  ECMD_FILEVIEWER_ROTATE_ANTICLOCKWISE = 67,
  ECMD_FILEVIEWER_GOTO_PREVIOUS_PAGE = 68,
  ECMD_FILEVIEWER_GOTO_NEXT_PAGE = 69,
  ECMD_FILEVIEWER_GOTO_FIRST_PAGE = 70,
  ECMD_FILEVIEWER_GOTO_LAST_PAGE = 71,
  ECMD_FILEVIEWER_SCREEN_CAPTURE = 73,
  ECMD_FILEVIEWER_LOCK = 76,
  ECMD_FILEVIEWER_SETTING = 78,
};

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

void CEbookWnd::PopOptionWnd() {
  if (mOptionWnd != nullptr) {
    delete mOptionListBox;
    mOptionListBox = nullptr;
    delete mOptionWnd;
    mOptionWnd = nullptr;
  }
  const BOOL hasList = KitUp() ? TRUE : FALSE;
  const BOOL jump = mFileOpenTarget == TargetToDirectPlay ? TRUE : FALSE;
  if (jump) {
    DBG_LINE(KGRAFIX, "[Documents] Option Menu Include Jump Menu");
  } else {
    DBG_LINE(KGRAFIX, "[Documents] Option Menu NOT Include Jump Menu");
  }
  mOptionWnd = new COptionWnd(hasList, jump, nullptr);
  mOptionWnd->CreateWindow(false, this, static_cast<UINT16>(EAppEbookViewer), this);
  if (hasList) {
    mOptionListBox = CreateOptionList(mOptionWnd, mMainTContainer);
    RefreshOptionItems();
  }
  mOptionWnd->InitOptionWnd(mOptionListBox);
}

// The rows follow the document's origin: a temporary folder's document ends after "Go to", a
// modem-side one has no "Settings"; "Fit to" only while reflow is not in force.
void CEbookWnd::RefreshOptionItems() {
  if (mOptionListBox == nullptr) return;
  const UINT32 id = mEbookOptionCommand != nullptr ? mEbookOptionCommand->GetFileID(mFilePath) : 0;
  const bool locked = mFileOpenTarget == TargetToRemotePlayInCpMemory
                          ? mCPFileInfo.Locked != 0
                          : (mEbookOptionCommand != nullptr && id != 0 && mEbookOptionCommand->GetFileLocked(id) != 0);
  const bool temp = mFileOpenTarget == TargetToMMSTemp || mFileOpenTarget == TargetToEmailTemp;

  UINT32 row = mOptionListBox->AddItem(U(Text(LDOC_ZOOM_S)), kSubListRow, nullptr, -1, 0, false, 0, 2);
  if (mZoomLevel < MAXZOOMLEVEL) {
    mOptionListBox->AddSubListBoxItem(row, U(Text(LDOC_ZOOM_IN)), kSubItem, nullptr, ECMD_FILEVIEWER_ZOOM_IN, 0);
  }
  if (mZoomLevel > MINZOOMLEVEL) {
    mOptionListBox->AddSubListBoxItem(row, U(Text(LDOC_ZOOM_OUT)), kSubItem, nullptr, ECMD_FILEVIEWER_ZOOM_OUT, 0);
  }
  if (!ReflowActive()) {
    row = mOptionListBox->AddItem(U(Text(LDOC_FIT_TO_S)), kSubListRow, nullptr, -1, 0, false, 0, 2);
    mOptionListBox->AddSubListBoxItem(row, U(Text(LDOC_FIT_TO_WIDTH)), kSubItem, nullptr,
                                      ECMD_FILEVIEWER_FIT_TO_WIDTH, 0);
    mOptionListBox->AddSubListBoxItem(row, U(Text(LDOC_FIT_TO_HEIGHT)), kSubItem, nullptr,
                                      ECMD_FILEVIEWER_FIT_TO_HEIGHT, 0);
  }
  if (mIsClockWiseRotate) {
    mOptionListBox->AddItem(U(Text(LDOC_ROTATE_LANDSCAPE)), kRow, nullptr, ECMD_FILEVIEWER_ROTATE_CLOCKWISE, 0, false,
                            0, 1);
  } else {
    mOptionListBox->AddItem(U(Text(LDOC_ROTATE_PORTRAIT)), kRow, nullptr, ECMD_FILEVIEWER_ROTATE_ANTICLOCKWISE, 0,
                            false, 0, 1);
  }
  row = mOptionListBox->AddItem(U(Text(LDOC_GO_TO_S)), kSubListRow, nullptr, -1, 0, false, 0, 3);
  const struct {
    ENUM_LDocuments text;
    INT32 command;
  } kGoTo[] = {{LDOC_GO_TO_PREVIOUS_PAGE, ECMD_FILEVIEWER_GOTO_PREVIOUS_PAGE},
               {LDOC_GO_TO_NEXT, ECMD_FILEVIEWER_GOTO_NEXT_PAGE},
               {LDOC_GO_TO_FIRST_PAGE, ECMD_FILEVIEWER_GOTO_FIRST_PAGE},
               {LDOC_GO_TO_LAST_PAGE, ECMD_FILEVIEWER_GOTO_LAST_PAGE}};
  for (const auto& g : kGoTo) mOptionListBox->AddSubListBoxItem(row, U(Text(g.text)), kSubItem, nullptr, g.command, 0);
  if (temp) return;
  mOptionListBox->AddItem(U(Text(LDOC_SCREEN_CAPTURE)), kRow, nullptr, ECMD_FILEVIEWER_SCREEN_CAPTURE, 0, false, 0, 1);
  row = mOptionListBox->AddItem(U(Text(LOPT_SEND_VIA_S)), kSubListRow, nullptr, -1, 0, false, 0, 3);
  mOptionListBox->AddSubListBoxItem(row, U(Text(LOPT_MMS)), kSubItem, nullptr,
                                    static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_MM_MSG), 0);
  mOptionListBox->AddSubListBoxItem(row, U(Text(LOPT_EMAIL)), kSubItem, nullptr,
                                    static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_EMAIL), 0);
  mOptionListBox->AddSubListBoxItem(row, U(Text(LOPT_BT)), kSubItem, nullptr,
                                    static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_BT), 0);
  mOptionListBox->AddItem(U(Text(LOPT_BT_VISIBILITY)), kRow, nullptr, ECMD_FILEVIEWER_BT_VISIBILITY_SELECTED, 0, false,
                          0, 1);
  mOptionListBox->AddItem(U(Text(locked ? LOPT_UNLOCK : LOPT_LOCK)), kRow, nullptr, ECMD_FILEVIEWER_LOCK, 0, false, 0,
                          1);
  mOptionListBox->AddItem(U(Text(LDOC_DETAILS)), kRow, nullptr, ECMD_FILEVIEWER_DETAILS, 0, false, 0, 1);
  if (mFileOpenTarget == TargetToDirectPlay) {
    mOptionListBox->AddItem(U(Text(LSETTINGS)), kRow, nullptr, ECMD_FILEVIEWER_SETTING, 0, false, 0, 1);
  }
}

void CEbookWnd::HandleOptionWndEvent(OptionWndEvent aEvent, INT32, INT32, UNICHAR*, UNICHAR*, INT32 aCmd) {
  DBG_LINE(KGRAFIX, "[Ebook] Ebook CEbookWnd::HandleOptionWndEvent : %d", static_cast<int>(aEvent));
  const bool shown = mIsControllerDisplay && mEbookIndicator != nullptr;
  switch (aEvent) {
    case EOptionWndClosed:
    case EOptionWndCanceled:
      // The viewer takes the keys again.
      if (mWindow != nullptr) {
        WIND_Order_Windows(mWindow);
        TK_Set_Focus(mWindow);
      }
      if (!KitUp()) break;
      if (shown && PicselAgent->GetZoomMode()) {
        StartTimer();
      } else if (shown) {
        mEbookIndicator->ShowPageNumber();
      }
      PicselScreen_redraw(picselContext);
      UpdateIfActive();
      break;
    case EOptionItemSelected:
      switch (aCmd) {
        case static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_MM_MSG):
        case static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_EMAIL):
        case static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_BT): {
          t_stat st{};
          const UINT32 size =
              qnv5_stat(reinterpret_cast<const t_char*>(mFilePath.c_str()), &st) == 0 ? st.st_size : 0;
          if (aCmd != static_cast<INT32>(ECMD_FILEVIEWER_SEND_VIA_BT) && size > kMessageSizeLimit) {
            const std::u16string text = Text(LPMP_FILESIZE_LIMIT);
            if (gDialogManager != nullptr) {
              gDialogManager->RegisterAppDlg(nullptr, EDlgWarning, ECmdNone, U(text), kDialogMs, 0);
            }
            break;
          }
          if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
          if (mFileOpenTarget == TargetToRemotePlayInCpMemory) {
            SendViaAboutCPFile(static_cast<UNSIGNED>(aCmd), mCPFileInfo.FilePath, mCPFileInfo.FileSize);
          } else if (mEbookOptionCommand != nullptr) {
            mEbookOptionCommand->SendVia(static_cast<UINT32>(aCmd), mFilePath);
          }
          break;
        }
        case ECMD_FILEVIEWER_ZOOM_IN:
        case ECMD_FILEVIEWER_ZOOM_OUT: {
          const bool in = aCmd == ECMD_FILEVIEWER_ZOOM_IN;
          if (PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, in ? PicselKeyZoomIn : PicselKeyZoomOut) == 0) break;
          if ((in && mZoomLevel >= MAXZOOMLEVEL) || (!in && mZoomLevel <= MINZOOMLEVEL)) break;
          mZoomLevel = static_cast<UINT8>(in ? mZoomLevel + 1 : mZoomLevel - 1);
          DBG_LINE(KGRAFIX, "[File Viewer] Current Zoom Level = %d", mZoomLevel);
          if (shown && PicselAgent->GetZoomMode()) {
            mEbookIndicator->Indicator_MoveZoomBar(in ? ZOOMIN : ZOOMOUT, 0);
            UpdateIfActive();
          }
          PlayWindowSound(in ? BIN_SOUND_CAMERA_0_5S_ZOOM_IN : BIN_SOUND_CAMERA_0_5S_ZOOM_OUT);
          break;
        }
        case ECMD_FILEVIEWER_FIT_TO_WIDTH:
        case ECMD_FILEVIEWER_FIT_TO_HEIGHT:
          mZoomLevel = 0;
          if (PicselAgent->GetZoomMode() && mEbookIndicator != nullptr) {
            mEbookIndicator->Indicator_MoveZoomBar(ZOOMINIT, 0);
            if (shown) UpdateIfActive();
          }
          PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS,
                                      aCmd == ECMD_FILEVIEWER_FIT_TO_WIDTH ? PicselKeyFitWidth : PicselKeyFitHeight);
          break;
        case ECMD_FILEVIEWER_ROTATE_CLOCKWISE:
          if (PicselAgent->SetPicselRotation(EPicselRotationClockwise) != 0) mIsClockWiseRotate = FALSE;
          break;
        case ECMD_FILEVIEWER_ROTATE_ANTICLOCKWISE:
          if (PicselAgent->SetPicselRotation(EPicselRotationAntiClockwise) != 0) mIsClockWiseRotate = TRUE;
          break;
        case ECMD_FILEVIEWER_GOTO_PREVIOUS_PAGE: PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, PicselKeyPreviousPage); break;
        case ECMD_FILEVIEWER_GOTO_NEXT_PAGE: PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, PicselKeyNextPage); break;
        case ECMD_FILEVIEWER_GOTO_FIRST_PAGE: PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, PicselKeyFirstPage); break;
        case ECMD_FILEVIEWER_GOTO_LAST_PAGE: PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, PicselKeyLastPage); break;
        case ECMD_FILEVIEWER_SCREEN_CAPTURE: DoScreenCapture(); break;
        default: HandleOptionCmd(aCmd); break;
      }
      break;
    default: break;
  }
}

// The settings open as the sweep opens them; a modem-side document's details come from the
// modem side, with a waiting dialog until they arrive.
void CEbookWnd::HandleOptionCmd(INT32 aCmd) {
  switch (aCmd) {
    case ECMD_FILEVIEWER_BT_VISIBILITY_SELECTED: DoBTVisibilityToggle(); break;
    case ECMD_FILEVIEWER_LOCK: DoLockToggle(); break;
    case ECMD_FILEVIEWER_DETAILS:
      mDetailInfo.Clear();
      if (mFileOpenTarget == TargetToRemotePlayInCpMemory) {
        const std::u16string waiting = Text(LDLG_WAITING);
        mDlgId = gDialogManager != nullptr
                     ? gDialogManager->RegisterAppDlg(this, EDlgWaiting, ECmdNone, U(waiting), kDialogMs, 0)
                     : 0;
        if (mSEAgent != nullptr) mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
        RequestDetailCPFile(kDocumentType, U(mCPFileInfo.FilePath));
      } else if (mEbookOptionCommand != nullptr) {
        mDetailInfo = mEbookOptionCommand->GetDetailInfo(mFilePath);
        mEbookOptionCommand->Detail(mDetailInfo);
        mIsDisplayDlg = TRUE;
      }
      break;
    case ECMD_FILEVIEWER_SETTING:
      if (mEbookSettings == nullptr) break;
      mEbookState = EEbookSettingsActivated;
      mEbookSettings->OpenEbookSettingsWnd();
      mOpenedSettingWnd = TRUE;
      break;
    default: break;
  }
}

void CEbookWnd::DoScreenCapture() {
  mScreenCaptureMode = TRUE;
  if (!mIsControllerDisplay || mEbookIndicator == nullptr) return;
  SaveScrPort();
  if (PicselAgent != nullptr && PicselAgent->GetZoomMode()) {
    mEbookIndicator->HideIndicator_ZoomMode(INDICATOR_ALL);
    StopTimer();
  } else {
    mEbookIndicator->HideIndicator_NormalMode(INDICATOR_ALL);
  }
  mEbookIndicator->ShowIndicator_ScreenCaptureMode(INDICATOR_EXCEPTZOOM);
  mEbookIndicator->Indicator_MoveZoomBar(ZOOMCURRENTVALUE, mZoomLevel);
  StartTimer();
  UpdateIfActive();
  RestoreScrPort();
}

// The result as the user reads it; capture mode stays on for the next one.
void CEbookWnd::SaveScreenCapture() {
  const std::u16string saving = Text(LCAMERA_SAVING);
  const INT32 wait = gDialogManager != nullptr
                         ? gDialogManager->RegisterAppDlg(this, EDlgWaiting, ECmdNone, U(saving), kDialogMs, 0)
                         : 0;
  const UINT8 result = PicselAgent->ShotScreenCapture();
  CAppInterface::RequestWaitingDlgDelete(wait);
  std::u16string text;
  switch (result) {
    case CAPTURE_OK: text = Text(LDLG_SAVED); break;
    case CAPTURE_REJECT: text = Text(LDOC_CAPTURE_REJECT); break;
    case CAPTURE_MEMORY_FULL: text = Text(LDLG_MEMORY_FULL); break;
    case CAPTURE_GENERATE_FILENAME_FAIL: text = Text(LDOC_CAPTURE_GENERATE_FILENAME_FAIL); break;
    case CAPTURE_JPEG_FAIL: text = Text(LDOC_CAPTURE_JPEG_FAIL); break;
    case CAPTURE_SAVE_FAIL: text = Text(LDOC_CAPTURE_FILE_SAVE_FAIL); break;
    default: return;
  }
  if (gDialogManager != nullptr) gDialogManager->RegisterAppDlg(this, EDlgConfirmation, ECmdNone, U(text), kDialogMs, 0);
  mIsDisplayDlg = TRUE;
}

void CEbookWnd::LeaveScreenCapture() {
  StopTimer();
  mScreenCaptureMode = FALSE;
  const bool zoom = PicselAgent != nullptr && PicselAgent->GetZoomMode();
  if (mIsControllerDisplay && mEbookIndicator != nullptr) {
    SaveScrPort();
    mEbookIndicator->HideIndicator_ScreenCaptureMode(INDICATOR_ALL);
    if (zoom) {
      ShowZoomIndicators();
    } else {
      mEbookIndicator->ShowIndicator_NormalMode(INDICATOR_ALL);
    }
    UpdateIfActive();
    RestoreScrPort();
  }
  if (!zoom) {
    if (!ReflowActive()) mZoomLevel = 0;
    if (PicselAgent != nullptr) PicselAgent->PicselKeyEvent(PICSEL_KEY_PRESS, PicselKeyFitWidth);
  }
}
