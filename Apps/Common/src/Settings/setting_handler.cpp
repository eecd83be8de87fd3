// The setting handlers: the value popups of the settings pages' rows and the store of the
// values saved in them.

#include "Apps/Common/inc/setting_handler.h"

#include "Apps/Common/inc/command_bar.h"
#include "Apps/Common/inc/default_name.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/window_lists.h"
#include "base/DBGUTL/debug.h"
#include "image_index.h"

namespace {

const CRect kBrightnessSpinRect(62, 40, 204, 164);
// The camera's shutter-sound row offers a preview of each sound but the last (none).
constexpr INT32 kCameraShutterRow = 3;
const IMAGE_INDEX kShutterSounds[] = {BIN_SOUND_CAMERA_SHUTTER_01, BIN_SOUND_CAMERA_SHUTTER_02,
                                      BIN_SOUND_CAMERA_SHUTTER_03};

}  // namespace

CSettingHandlerBase::CSettingHandlerBase(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver)
    : mParentWnd(aParentWnd), mObserver(aObserver) {}

CSettingHandlerBase::~CSettingHandlerBase() { DeletePopup(); }

void DeleteValuePopup(CSpinControl*& aSpin, CListBox*& aList, CPopupWnd*& aPopup) {
  delete aSpin;
  aSpin = nullptr;
  delete aList;
  aList = nullptr;
  delete aPopup;
  aPopup = nullptr;
}

void CSettingHandlerBase::DeletePopup() { DeleteValuePopup(mSpinControl, mPopupListBox, mPopupWnd); }

void CSettingHandlerBase::Report(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex) {
  if (mObserver != nullptr) mObserver->HandleSettingHandlerEvent(aEvent, aParentIndex, aChildIndex);
}

INT32 CSettingHandlerBase::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (mPopupWnd != nullptr && !mPopupWnd->IsHidden()) return mPopupWnd->GrafixWndProc(aWnd, pEvent, aCommand);
  return EKeyConsumed;
}

void CSettingHandlerBase::HandlePopupWndEvent(PopupWndEvent aEvent, INT32 aItemIndex, void* /*aData*/) {
  const INT32 row = mListBox != nullptr ? static_cast<INT32>(mListBox->GetCurrentItemIndex()) : -1;
  switch (aEvent) {
    case EPopupWndClosed:
      Report(ESettingPopupWndClosed, -1, -1);
      break;
    case EPopupItemValueChanged:
      Report(ESettingPopupItemValueChanged, row, aItemIndex);
      break;
    case EPopupContextSaved:
      DoRefreshItem(row, aItemIndex);
      Report(ESettingPopupContextSaved, -1, -1);
      break;
    case EPopupSavedAndClosed:
      DoRefreshItem(row, aItemIndex);
      Report(ESettingPopupSavedAndClosed, row, aItemIndex);
      DBG_LINE(KGRAFIX, "CSettingHandlerBase::HandlePopupWndEvent parentIndex = %d, aItemIndex = %d", row,
               aItemIndex);
      break;
    case EPopupCancelAndClosed:
      Report(ESettingPopupCancelAndClosed, -1, -1);
      break;
    default:
      break;
  }
}

namespace {
// The name is typed on the modem side; the editor belongs to the page's owner (the camera
// window while the camera runs, the settings application otherwise), which answers it.
void EditDefaultName(CControlGrafixWnd* aPageWnd, CSettingRows& aRows) {
  auto* page = dynamic_cast<CSettingPage*>(aPageWnd);
  auto* host = page != nullptr ? dynamic_cast<MDefaultNameHost*>(page->mParentWnd) : nullptr;
  if (host == nullptr) {
    DBG_LINE(KGRAFIX, "[CSettingHandler] default name: no name editor");
    return;
  }
  host->EditDefaultName(page, aRows.App() == EAppCamcorder ? 1 : 0, aRows.CameraTable(), aRows.CamcorderTable());
}
}  // namespace

CSettingHandlerRows::CSettingHandlerRows(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                                         std::unique_ptr<CSettingRows> aRows, UINT32 aCmdBar,
                                         ListScrollBarType aScrollBar)
    : CSettingHandlerBase(aParentWnd, aObserver), mRows(std::move(aRows)), mCmdBar(aCmdBar), mScrollBar(aScrollBar) {}

void CSettingHandlerRows::DoNextOperation(UINT32 aTabIndex, UINT32 aParentItemIndex) {
  mCurrentTabIndex = static_cast<INT32>(aTabIndex);
  const INT32 index = static_cast<INT32>(aParentItemIndex);
  const SettingRow* row = mRows->Row(index);
  if (aTabIndex != 0 || row == nullptr) return;
  switch (row->mKind) {
    case ESettingBrightnessRow:
      OpenBrightness(index);
      break;
    case ESettingNameRow:
      EditDefaultName(mParentWnd, *mRows);
      break;
    default:
      OpenList(index);
      break;
  }
}

void CSettingHandlerRows::OpenList(INT32 aRow) {
  const SettingRow* row = mRows->Row(aRow);
  const std::vector<SettingTextFn> choices = mRows->Choices(aRow);
  const INT32 count = static_cast<INT32>(choices.size());
  // The storage row puts a memory card no longer present back to the phone first.
  INT32 selected = row->mKind == ESettingStorageRow ? mRows->ShownChoice(aRow) : mRows->Read(aRow);
  if (mRows->App() == EAppCamcorder && aRow == 0 && mRows->CamcorderSaveModeZero()) selected = 0;
  if (selected >= count) selected = -1;
  // The two-row On/Off choices offer the other value under the focus.
  const INT32 focus = row->mOnOff && selected >= 0 ? selected ^ 1 : selected;

  DeletePopup();
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  const std::u16string title = SettingText(row->mTitle);
  mPopupWnd->CreatePopupWnd(true, reinterpret_cast<const UNICHAR*>(title.c_str()), mCmdBar);

  mPopupListBox = CreatePopupList(mPopupWnd, nullptr, row->mPerPage, mScrollBar);
  for (INT32 i = 0; i < count; ++i) {
    const std::u16string text = SettingText(choices[static_cast<size_t>(i)]);
    mPopupListBox->AddItem(reinterpret_cast<const UNICHAR*>(text.c_str()), EListText | EListRadioBtn, nullptr, 0,
                           static_cast<UINT32>(i));
  }
  if (mRows->App() == EAppCamera && aRow == kCameraShutterRow) {
    for (UINT32 i = 0; i < 3; ++i) mPopupListBox->AddSoundSettingListBox(i, kShutterSounds[i]);
  }
  if (selected >= 0) {
    mPopupListBox->SetFocus(static_cast<UINT32>(focus));
    mPopupListBox->SelectItemFront(static_cast<UINT32>(selected), true);
  }
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, false);
  mPopupOpended = true;
  Report(ESettingPopupWndOpened, -1, -1);
}

void CSettingHandlerRows::OpenBrightness(INT32 aRow) {
  const SettingRow* row = mRows->Row(aRow);
  DeletePopup();
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  const std::u16string title = SettingText(row->mTitle);
  mPopupWnd->CreatePopupWnd(false, reinterpret_cast<const UNICHAR*>(title.c_str()), ECmdSaveCancel);
  mSpinControl = new CSpinControl(mPopupWnd, nullptr);
  mSpinControl->SetData(kBrightnessSpinRect, ESettingBrightnessSpinStyle);
  // The spin's levels are 1 to 5; a stored 0 opens at the lowest.
  INT32 level = mRows->Read(aRow);
  if (level < 1) level = 1;
  if (level > 5) level = 5;
  mSpinControl->SetInitValue(level);
  mPopupWnd->InitPopupWnd(nullptr, mSpinControl, false);
  mPopupOpended = true;
  Report(ESettingPopupWndOpened, -1, -1);
}

void CSettingHandlerRows::DoRefreshItem(INT32 aParentIndex, INT32 aChildIndex) {
  if (mCurrentTabIndex != 0 || aParentIndex < 0 || aChildIndex < 0) return;
  mRows->Write(aParentIndex, aChildIndex);
}

CSettingHandlerVideo::CSettingHandlerVideo(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver)
    : CSettingHandlerRows(aParentWnd, aObserver, std::make_unique<CSettingRows>(EAppVideoPlayer), ECmdSaveCancel,
                          EScrollBarRight) {}

CSettingHandlerMusic::CSettingHandlerMusic(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver)
    : CSettingHandlerRows(aParentWnd, aObserver, std::make_unique<CSettingRows>(EAppMusicPlayer), ECmdSaveCancel,
                          EScrollBarRight) {}

CSettingHandlerAlbum::CSettingHandlerAlbum(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver)
    : CSettingHandlerRows(aParentWnd, aObserver, std::make_unique<CSettingRows>(EAppAlbum), ECmdSaveCancel,
                          EScrollBarRight) {}

CSettingHandlerEbook::CSettingHandlerEbook(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                                           CEbookSettings* aEbookSettings, bool aCanReflow)
    : CSettingHandlerRows(aParentWnd, aObserver,
                          std::make_unique<CSettingRows>(EAppEbookViewer, aEbookSettings, aCanReflow),
                          ECmdSaveCancel, EScrollBarLeft),
      mEbookSettings(aEbookSettings) {}

CSettingHandlerCamera::CSettingHandlerCamera(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                                             CSettingPage* aSettingPage)
    : CSettingHandlerRows(aParentWnd, aObserver, std::make_unique<CSettingRows>(EAppCamera), ECmdSelectCancel,
                          EScrollBarRight),
      mSettingPage(aSettingPage) {}

CSettingHandlerCamcorder::CSettingHandlerCamcorder(CControlGrafixWnd* aParentWnd, MSettingHandlerObserver* aObserver,
                                                   CSettingPage* aSettingPage, CControlGrafixWnd* aCameraWnd)
    : CSettingHandlerRows(aParentWnd, aObserver, std::make_unique<CSettingRows>(EAppCamcorder), ECmdSaveCancel,
                          EScrollBarRight),
      mSettingPage(aSettingPage),
      mCameraWnd(aCameraWnd) {}
