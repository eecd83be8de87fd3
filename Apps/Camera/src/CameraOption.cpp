// The camera's and the camcorder's option menu: which options and rows each menu has (the row
// order is also the value coding of the model's field), which row holds the current value and
// when a choice closes the menu at once; then the rail, the list, the focus and check mark,
// the keys and sweeps, and the auto-close timer.

#include "Apps/Camera/inc/CameraOption.h"

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraModel.h"
#include "Apps/Common/inc/app_interface.h"
#include "base/key_events.h"
#include "Apps/Common/inc/label.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/text_table.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "image_index.h"

namespace {

constexpr UINT16 kTitleHeight = 28, kRowHeight = 24;
constexpr UINT16 kWide = 150, kNarrow = 141;
// A row's text starts clear of the check mark (20 pixels, its ink up to the 19th) and ends
// clear of the sub-list arrow of a first-level row, or of the second level's arrow column.
constexpr INT32 kTextLeft = 23, kTextRightSub = 13, kTextRightSecond = 10, kTextRight = 3;
constexpr int kLines = 5;
constexpr INT32 kTitleFore = 0xBD97, kTitleFocusFore = 0xFFFF, kTitleBack = 0x490B;
constexpr INT32 kRowFore = 0xFFFF, kRowBack = 0xF81F, kRowFocusFore = 0xEFEB, kRowFocusBack = 0x490B;
constexpr UINT16 kRailY[11] = {17, 46, 76, 106, 136, 166, 196, 17, 46, 76, 106};

// One option of a menu: its icon pair, its title and the corner of its list.
struct OptionSpec {
  IMAGE_INDEX icon, selected;
  ENUM_LCamera title;
  UINT16 x, y;
  bool wide;  // long texts: the wide layout whatever the row count
};

const OptionSpec kCameraOptions[11] = {
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_SHOOTMODE, BMP_IMG_CAMERA_OPTION_OPTION_MENU_SHOOTMODE_SEL, LCAMERA_SHOOTING_MODE, 33, 17, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_SIZE, BMP_IMG_CAMERA_OPTION_OPTION_MENU_SIZE_SEL, LCAMERA_SIZE, 33, 46, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_TIMER, BMP_IMG_CAMERA_OPTION_OPTION_MENU_TIMER_SEL, LCAMERA_TIMER, 33, 76, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_EFFECT, BMP_IMG_CAMERA_OPTION_OPTION_MENU_EFFECT_SEL, LCAMERA_EFFECTS, 33, 92, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_FRAME, BMP_IMG_CAMERA_OPTION_OPTION_MENU_FRAME_SEL, LCAMERA_FRAMES, 33, 136, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_WB, BMP_IMG_CAMERA_OPTION_OPTION_MENU_WB_SEL, LCAMERA_WHITE_BALANCE, 33, 92, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_ISO, BMP_IMG_CAMERA_OPTION_OPTION_MENU_ISO_SEL, LCAMERA_ISO, 33, 92, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_ZOOM, BMP_IMG_CAMERA_OPTION_OPTION_MENU_ZOOM_SEL, LCAMERA_ZOOM, 33, 17, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_BRIGHTNESS, BMP_IMG_CAMERA_OPTION_OPTION_MENU_BRIGHTNESS_SEL, LCAMERA_BRIGHTNESS, 33, 46, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_VIEWFINDER, BMP_IMG_CAMERA_OPTION_OPTION_MENU_VIEWFINDER_SEL, LCAMERA_VIEWFINDER_MODE, 33, 76, true},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_SETTING, BMP_IMG_CAMERA_OPTION_OPTION_MENU_SETTING_SEL, LCAMERA_SETTINGS, 33, 106, false},
};

const OptionSpec kCamcorderOptions[8] = {
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_SIZE, BMP_IMG_CAMERA_OPTION_OPTION_MENU_SIZE_SEL, LCAMERA_SIZE, 33, 17, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_TIMER, BMP_IMG_CAMERA_OPTION_OPTION_MENU_TIMER_SEL, LCAMERA_TIMER, 33, 46, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_EFFECT, BMP_IMG_CAMERA_OPTION_OPTION_MENU_EFFECT_SEL, LCAMERA_EFFECTS, 33, 76, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_WB, BMP_IMG_CAMERA_OPTION_OPTION_MENU_WB_SEL, LCAMERA_WHITE_BALANCE, 33, 92, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_AUDIO, BMP_IMG_CAMERA_OPTION_OPTION_MENU_AUDIO_SEL, LCAMERA_RECORD_AUDIO, 33, 136, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_RECORDING_MODE, BMP_IMG_CAMERA_OPTION_OPTION_MENU_RECORDING_MODE_SEL, LCAMERA_RECORDING_MODE, 33, 92, false},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_VIEWFINDER, BMP_IMG_CAMERA_OPTION_OPTION_MENU_VIEWFINDER_SEL, LCAMERA_VIEWFINDER_MODE, 33, 140, true},
    {BMP_IMG_CAMERA_OPTION_OPTION_MENU_SETTING, BMP_IMG_CAMERA_OPTION_OPTION_MENU_SETTING_SEL, LCAMERA_SETTINGS, 33, 17, false},
};

// The rows of the lists, in row order.
const ENUM_LCamera kShootingRows[] = {LCAMERA_SHOOTING_MODE_SINGLE_SHOT, LCAMERA_SHOOTING_MODE_MULTI_SHOT,
                                      LCAMERA_SHOOTING_MODE_MOSAIC_SHOT};
const ENUM_LCamera kSingleRows[] = {LCAMERA_SHOOTING_MODE_SINGLE_SHOT_TAKE_AND_SAVE,
                                    LCAMERA_SHOOTING_MODE_SINGLE_SHOT_AUTOMATIC_SAVE, LCAMERA_SHOOTING_MODE_SELF_SHOT};
const ENUM_LCamera kMultiRows[] = {LCAMERA_SHOOTING_MODE_MULTI_SHOT6, LCAMERA_SHOOTING_MODE_MULTI_SHOT9,
                                   LCAMERA_SHOOTING_MODE_MULTI_SHOT15};
const ENUM_LCamera kCameraSizeRows[] = {LCAMERA_SIZE_1600X1200, LCAMERA_SIZE_1280X960, LCAMERA_SIZE_1024X768,
                                        LCAMERA_SIZE_800X600,   LCAMERA_SIZE_640X480,  LCAMERA_SIZE_320X240,
                                        LCAMERA_SIZE_176X144};
const ENUM_LCamera kCamcorderSizeRows[] = {LCAMERA_SIZE_320X240, LCAMERA_SIZE_176X144, LCAMERA_SIZE_128X96};
const ENUM_LCamera kTimerRows[] = {LCAMERA_TIMER_OFF, LCAMERA_TIMER_3SEC, LCAMERA_TIMER_5SEC, LCAMERA_TIMER_10SEC};
const ENUM_LCamera kEffectRows[] = {LCAMERA_EFFECTS_NO_EFFECTS, LCAMERA_EFFECTS_BLACK_AND_WHITE, LCAMERA_EFFECTS_SEPIA,
                                    LCAMERA_EFFECTS_NEGATIVE,   LCAMERA_EFFECTS_GREEN,           LCAMERA_EFFECTS_AQUA};
const ENUM_LCamera kWhiteBalanceRows[] = {LCAMERA_WHITE_BALANCE_AUTOMATIC, LCAMERA_WHITE_BALANCE_CLOUDY,
                                          LCAMERA_WHITE_BALANCE_DAYLIGHT, LCAMERA_WHITE_BALANCE_TUNGSTEN,
                                          LCAMERA_WHITE_BALANCE_FLUORESCENT};
const ENUM_LCamera kIsoRows[] = {LCAMERA_ISO_100, LCAMERA_ISO_200, LCAMERA_ISO_400, LCAMERA_ISO_AUTOMATIC};
const ENUM_LCamera kViewfinderRows[] = {LCAMERA_VIEWFINDER_MODE_FULL_SCREEN_VIEW,
                                        LCAMERA_VIEWFINDER_MODE_FULL_SCREEN_VIEW_AND_INDICATOR,
                                        LCAMERA_VIEWFINDER_MODE_FULL_SCREEN_VIEW_AND_GUIDELINES};
const ENUM_LCamera kAudioRows[] = {LCAMERA_NOT_RECORD_AUDIO, LCAMERA_RECORD_AUDIO};
const ENUM_LCamera kRecordingRows[] = {LCAMERA_LIMIT_FOR_MMS, LCAMERA_10SEC, LCAMERA_30SEC, LCAMERA_FOR_FULL_MEMORY};

constexpr UINT8 kNone = 255;

std::u16string Text(ENUM_LCamera aId) {
  UNICHAR* text = UTF8toUCS2_String(get_text(aId, TheSetting.GetData(DATA_LANGUAGE)));
  std::u16string out(reinterpret_cast<const char16_t*>(text));
  delete[] text;
  return out;
}

template <typename T>
void DeleteAll(T** aItems, int aCount) {
  for (int i = 0; i < aCount; ++i) {
    delete aItems[i];
    aItems[i] = nullptr;
  }
}

}  // namespace

CCameraOption::CCameraOption(CControlGrafixWnd* aParentWnd, CCameraCommonImpl* aCommonImpl,
                             MCameraOptionObserver* aObserver)
    : CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)),
      mParentWnd(aParentWnd),
      mCommonImpl(aCommonImpl),
      mObserver(aObserver) {
  CCameraModel* model = mCommonImpl->GetCameraModel();
  mCamMode = model->GetPreviewSettings()->CamMode == 1 ? ECamcorder : ECAMERA;
  mMaxMenuCnt = mCamMode == ECAMERA ? 11 : 8;
  mCamOption = model->GetViewfinderOptions();
  mRecordOption = model->GetRecordViewfinderOptions();
  for (int i = 0; i < kLines; ++i) {
    mFirstDisplayItemIndex[i] = i;
    mSecondDisplayItemIndex[i] = i;
  }
  mpSweeper = new CSweeper(this, nullptr);
  CreateTimer("OptionTimer", kOptionIdleMs, 0, NU_DISABLE_TIMER);
  DisableSoundOnVerticalSweep();
}

CCameraOption::~CCameraOption() {
  DeleteTimer();
  StopSliding();
  delete mpSweeper;
  DeleteLevel(0);
  delete mOptionDotBgMenuPicBox;
  DeleteAll(mOptionDotBgLinePicBox, 6);
  DeleteAll(mOptionMenu, 11);
}

const std::u16string& CCameraOption::RowText(int aRow) const {
  static const std::u16string kEmpty;
  CMenuItem* const* items = mCurrentMenuDepth == 0 ? mFirstMenuItem : mSecondMenuItem;
  if (aRow < 0 || aRow >= 10 || items[aRow] == nullptr) return kEmpty;
  return items[aRow]->mText;
}

// ---- Contents ----

bool CCameraOption::HasRows() const {
  if (mCamMode == ECAMERA) return mCurrentMenuIndex != 4 && mCurrentMenuIndex != 7 && mCurrentMenuIndex != 8 && mCurrentMenuIndex != 10;
  return mCurrentMenuIndex != 7;
}

void CCameraOption::SetMenuItem() {
  StopSliding();
  DeleteLevel(mCurrentMenuDepth);
  mIsLongText = FALSE;
  auto rows = [&](const ENUM_LCamera* aIds, int aFrom, int aTo) {
    mCurrentMenuItemCnt = static_cast<UINT8>(aTo - aFrom);
    mXPos = mXStartPos;
    mYPos = mYStartPos;
    return std::pair<const ENUM_LCamera*, int>(aIds + aFrom, aTo - aFrom);
  };
  if (mCurrentMenuDepth == 1) {
    // Only the camera's shooting mode opens a second list; its corner follows the row.
    const bool single = mFirstSelectedIndex == 0;
    mXStartPos = 169;
    mYStartPos = single ? 45 : 69;
    auto [ids, n] = rows(single ? kSingleRows : kMultiRows, 0, 3);
    for (int i = 0; i < n; ++i) AddRow(Text(ids[i]), FALSE);
    return;
  }
  const OptionSpec& spec = mCamMode == ECAMERA ? kCameraOptions[mCurrentMenuIndex] : kCamcorderOptions[mCurrentMenuIndex];
  mXStartPos = spec.x;
  mYStartPos = spec.y;
  const ENUM_LCamera* ids = nullptr;
  int from = 0, to = 0;
  if (mCamMode == ECAMERA) {
    const bool composed = mCamOption->ShootingMode == 1 || mCamOption->ShootingMode == 2 || mCamOption->Frames == 1;
    switch (mCurrentMenuIndex) {
      case 0: ids = kShootingRows, to = 3; break;
      case 1:
        // A series, a mosaic or a frame is always 320 x 240.
        ids = kCameraSizeRows;
        from = composed ? 5 : 0;
        to = composed ? 6 : 7;
        break;
      case 2: ids = kTimerRows, to = 4; break;
      case 3: ids = kEffectRows, to = 6; break;
      case 5: ids = kWhiteBalanceRows, to = 5; break;
      case 6: ids = kIsoRows, to = 4; break;
      case 9: ids = kViewfinderRows, to = mCamOption->ShootingMode == 2 ? 1 : 3; break;
      default: break;
    }
  } else {
    switch (mCurrentMenuIndex) {
      case 0:
        ids = kCamcorderSizeRows;
        from = mRecordOption->RecordingMode == 0 ? 1 : 0;
        to = 3;
        break;
      case 1: ids = kTimerRows, to = 4; break;
      case 2: ids = kEffectRows, to = 6; break;
      case 3: ids = kWhiteBalanceRows, to = 5; break;
      case 4: ids = kAudioRows, to = 2; break;
      case 5: ids = kRecordingRows, to = 4; break;
      case 6: ids = kViewfinderRows, to = 3; break;
      default: break;
    }
  }
  auto [rowIds, n] = ids != nullptr ? rows(ids, from, to) : rows(kTimerRows, 0, 0);
  mIsLongText = spec.wide ? TRUE : FALSE;
  AddTitle(Text(spec.title));
  for (int i = 0; i < n; ++i) {
    const bool sub = mCamMode == ECAMERA && mCurrentMenuIndex == 0 && i < 2;
    AddRow(Text(rowIds[i]), sub ? TRUE : FALSE);
  }
}

INT32 CCameraOption::ValueRow() const {
  if (mCurrentMenuDepth == 1) {
    const UINT8 v = mFirstSelectedIndex == 0 ? mCamOption->SingleSotMode : mCamOption->MultiShotMode;
    return v == kNone ? -1 : v;
  }
  UINT8 v = kNone;
  if (mCamMode == ECAMERA) {
    switch (mCurrentMenuIndex) {
      case 0: v = mCamOption->ShootingMode; break;
      case 1: v = mCurrentMenuItemCnt == 1 ? 0 : mCamOption->Size; break;
      case 2: v = mCamOption->CAMTimer; break;
      case 3: v = mCamOption->Effects; break;
      case 5: v = mCamOption->WhiteBalance; break;
      case 6: v = mCamOption->ISO; break;
      case 9: v = mCamOption->ShootingMode == 2 ? 0 : mCamOption->ViewfinderMode; break;
      default: break;
    }
  } else {
    switch (mCurrentMenuIndex) {
      case 0:
        v = mRecordOption->Size;
        if (mCurrentMenuItemCnt == 2) v = v <= 1 ? 0 : 1;
        break;
      case 1: v = mRecordOption->Timer; break;
      case 2: v = mRecordOption->Effects; break;
      case 3: v = mRecordOption->WhiteBalance; break;
      case 4: v = mRecordOption->RecordAudio; break;
      case 5: v = mRecordOption->RecordingMode; break;
      case 6: v = mRecordOption->ViewfinderMode; break;
      default: break;
    }
  }
  return v == kNone || v >= mCurrentMenuItemCnt ? -1 : v;
}

bool CCameraOption::ClosesAtOnce(INT32 aRow) const {
  if (mCamMode == ECAMERA) {
    switch (mCurrentMenuIndex) {
      case 0: return true;  // only "Mosaic shot" is a value row
      case 1: return mCurrentMenuItemCnt == 1 || aRow == mCamOption->Size;
      case 9: return mCamOption->ShootingMode == 2 || aRow == mCamOption->ViewfinderMode;
      default: return aRow == ValueRow();
    }
  }
  if (mCurrentMenuIndex == 0) {
    return mCurrentMenuItemCnt == 3 ? aRow == mRecordOption->Size : aRow + 1 == mRecordOption->Size;
  }
  return aRow == ValueRow();
}

// ---- Drawing ----

void CCameraOption::PopCameraOption() {
  for (int i = 0; i < kLines; ++i) mDisplayItemIndex[i] = &mFirstDisplayItemIndex[i];
  Draw();
  mIsHidden = FALSE;
  StartTimer();
  if (mCamMode == ECAMERA) {
    mOldMode = mCamOption->ShootingMode;
    mOldItem = mCamOption->SingleSotMode;
    mOldMultiItem = mCamOption->MultiShotMode;
  }
}

void CCameraOption::Draw() {
  mParentWnd->SaveScrPort();
  DrawRail();
  UpdateRail();
  SetMenuItem();
  DrawMenuItem();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

void CCameraOption::DrawRail() {
  if (mOptionDotBgMenuPicBox != nullptr) return;
  mOptionDotBgMenuPicBox = new CPictureBoxBase(mParentWnd);
  mOptionDotBgMenuPicBox->SetAndPrepare(BMP_IMG_CAMERA_OPTION_DOTBG_MENU, 0, 0, 32, 240, mParentWnd->GetCTLID(TRUE));
  for (int i = 0; i < 6; ++i) {
    mOptionDotBgLinePicBox[i] = new CPictureBoxBase(mParentWnd);
    mOptionDotBgLinePicBox[i]->SetAndPrepare(BMP_IMG_CAMERA_OPTION_DOTBG_LINE, 0, 44 + 30 * i, 32, 2,
                                             mParentWnd->GetCTLID(TRUE));
  }
  for (UINT32 i = 0; i < mMaxMenuCnt; ++i) {
    const OptionSpec& spec = mCamMode == ECAMERA ? kCameraOptions[i] : kCamcorderOptions[i];
    const bool recording = mCamMode == ECamcorder && i == 5;
    CToggleStruct t{};
    t.mImageIndex[0] = spec.icon;
    t.mImageIndex[1] = spec.selected;
    t.mXPos = 0;
    t.mYPos = mCamMode == ECAMERA ? kRailY[i] : (i == 7 ? 17 : kRailY[i]);
    t.mWidth = 32;
    t.mHeight = recording ? 27 : 28;
    t.mID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
    mOptionMenu[i] = new CPictureBoxToggle(mParentWnd);
    mOptionMenu[i]->SetData(&t);
    mOptionMenu[i]->PrepareControl();
  }
}

void CCameraOption::UpdateRail() {
  for (auto* line : mOptionDotBgLinePicBox) line->HideControl();
  for (UINT32 i = 0; i < mMaxMenuCnt; ++i) mOptionMenu[i]->HideControl();
  const bool second = mCurrentMenuIndex >= 7;
  const UINT32 first = second ? 7 : 0, last = second ? mMaxMenuCnt : 7;
  const UINT32 lines = second ? mMaxMenuCnt - 7 : 6;
  for (UINT32 i = 0; i < lines && i < 6; ++i) mOptionDotBgLinePicBox[i]->ShowControl();
  for (UINT32 i = first; i < last; ++i) mOptionMenu[i]->ShowControl();
  mOptionMenu[mOldMenuIndex]->ToggleTo(0);
  mOptionMenu[mCurrentMenuIndex]->ToggleTo(1);
}

void CCameraOption::AddTitle(const std::u16string& aText) {
  const bool wide = mIsLongText || mCurrentMenuItemCnt > kLines;
  const UINT16 w = wide ? kWide : kNarrow;
  mTitleBorderPicBox = new CPictureBoxBase(mParentWnd);
  mTitleBorderPicBox->SetAndPrepare(wide ? BMP_IMG_CAMERA_OPTION_TITLE_BORDER1 : BMP_IMG_CAMERA_OPTION_TITLE_BORDER2,
                                    mXPos, mYPos, w, kTitleHeight, mParentWnd->GetCTLID(TRUE));
  mTitleLabel = new CLabel(mParentWnd);
  mTitleLabel->CreateLabel(reinterpret_cast<const UNICHAR*>(aText.c_str()), CRect(mXPos + 2, mYPos, w - 4, kTitleHeight),
                           kTitleFocusFore, kTitleBack, kTitleFore, kTitleBack, TRUE);
  mTitleLabel->SetAttrib(SS_18b, alignCenter, -1);
  mTitleLabel->SetFocus(true);
  mYPos = static_cast<UINT16>(mYPos + kTitleHeight);
}

void CCameraOption::AddRow(const std::u16string& aText, BOOL aHasSub) {
  const int row = mCurrentMenuDepth == 0 ? [&] {
    int n = 0;
    while (n < 10 && mFirstMenuItem[n] != nullptr) ++n;
    return n;
  }()
                                         : [&] {
                                             int n = 0;
                                             while (n < 10 && mSecondMenuItem[n] != nullptr) ++n;
                                             return n;
                                           }();
  if (row >= 10) return;
  CMenuItem* item = new CMenuItem{aText, aHasSub};
  (mCurrentMenuDepth == 0 ? mFirstMenuItem : mSecondMenuItem)[row] = item;
  if (row < kLines) {
    const bool wide = mIsLongText || mCurrentMenuItemCnt > kLines;
    const UINT16 w = wide ? kWide : kNarrow;
    auto& bg = (mCurrentMenuDepth == 0 ? mFirstMenuItemBgPicBox : mSecondMenuItemBgPicBox)[row];
    bg = new CPictureBoxBase(mParentWnd);
    bg->SetAndPrepare(wide ? BMP_IMG_CAMERA_OPTION_DOTBG_LIST1 : BMP_IMG_CAMERA_OPTION_DOTBG_LIST2, mXPos, mYPos, w,
                      kRowHeight, mParentWnd->GetCTLID(TRUE));
    auto& label = (mCurrentMenuDepth == 0 ? mFirstTextLabel : mSecondTextLabel)[row];
    label = new CLabel(mParentWnd);
    label->CreateLabel(reinterpret_cast<const UNICHAR*>(aText.c_str()),
                       CRect(mXPos, mYPos, mIsLongText ? kWide : kNarrow, kRowHeight), kRowFocusFore, kRowFocusBack,
                       kRowFore, kRowBack, TRUE);
    label->SetAttrib(SS_18d, alignLeft, -1);
    // The right offset leaves room for the sub-list arrow of the first-level row at this place.
    const bool sub = mFirstMenuItem[row] != nullptr && mFirstMenuItem[row]->mHasSubItem;
    label->SetTextOffset(kTextLeft, sub ? (mCurrentMenuDepth == 0 ? kTextRightSub : kTextRightSecond) : kTextRight);
  }
  mYPos = static_cast<UINT16>(mYPos + kRowHeight);
}

void CCameraOption::DeleteLevel(UINT8 aLevel) {
  if (aLevel == 0) {
    delete mTitleLabel;
    mTitleLabel = nullptr;
    delete mTitleBorderPicBox;
    mTitleBorderPicBox = nullptr;
    DeleteAll(mFirstMenuItemBgPicBox, kLines);
    DeleteAll(mFirstTextLabel, kLines);
    DeleteAll(mFirstMenuItem, 10);
    DeleteAll(mFirstScroll, 2);
    DeleteAll(mSubIndiPicBox, kLines);
    mFirstFocusedLabel = nullptr;
    delete mCheckPicBox[0];
    mCheckPicBox[0] = nullptr;
  }
  DeleteAll(mSecondMenuItemBgPicBox, kLines);
  DeleteAll(mSecondTextLabel, kLines);
  DeleteAll(mSecondMenuItem, 10);
  DeleteAll(mSecondScroll, 2);
  mSecondFocusedLabel = nullptr;
  delete mCheckPicBox[1];
  mCheckPicBox[1] = nullptr;
}

void CCameraOption::ScrollLines() {
  INT32* first = mCurrentMenuDepth == 0 ? mFirstDisplayItemIndex : mSecondDisplayItemIndex;
  if (mCurrentMenuItemCnt <= kLines) {
    for (int i = 0; i < kLines; ++i) first[i] = i;
    return;
  }
  INT32 top = first[0];
  if (mCurrentMenuItemIndex < top) top = mCurrentMenuItemIndex;
  if (mCurrentMenuItemIndex > top + kLines - 1) top = mCurrentMenuItemCnt - kLines;
  for (int i = 0; i < kLines; ++i) first[i] = top + i;
}

void CCameraOption::ShowLines() {
  const bool firstLevel = mCurrentMenuDepth == 0;
  CLabel** labels = firstLevel ? mFirstTextLabel : mSecondTextLabel;
  CMenuItem** items = firstLevel ? mFirstMenuItem : mSecondMenuItem;
  const int lines = mCurrentMenuItemCnt < kLines ? mCurrentMenuItemCnt : kLines;
  const INT32 value = mCheckedRow;
  CPictureBoxBase*& check = mCheckPicBox[firstLevel ? 0 : 1];
  delete check;
  check = nullptr;
  CLabel*& focused = firstLevel ? mFirstFocusedLabel : mSecondFocusedLabel;
  focused = nullptr;
  for (int line = 0; line < lines; ++line) {
    const INT32 row = *mDisplayItemIndex[line];
    if (labels[line] == nullptr || items[row] == nullptr) continue;
    labels[line]->SetContext(reinterpret_cast<const UNICHAR*>(items[row]->mText.c_str()));
    const bool focus = row == mCurrentMenuItemIndex;
    labels[line]->SetFocus(focus);
    if (focus) focused = labels[line];
    if (row == value) {
      const INT32 y = mYStartPos + kRowHeight * (firstLevel ? line + 1 : line);
      check = new CPictureBoxBase(mParentWnd);
      check->SetAndPrepare(BMP_IMG_CAMERA_OPTION_POPUP_CHECK, mXStartPos, y, 20, kRowHeight, mParentWnd->GetCTLID(TRUE));
    }
    if (firstLevel && items[row]->mHasSubItem) {
      if (mSubIndiPicBox[line] == nullptr) mSubIndiPicBox[line] = new CPictureBoxBase(mParentWnd);
      mSubIndiPicBox[line]->SetAndPrepare(focus ? BMP_IMG_CAMERA_OPTION_POPUP_NEXT_FOCUS : BMP_IMG_CAMERA_OPTION_POPUP_NEXT_UNFOCUS,
                                          164, 53 + kRowHeight * line, 5, 9, mParentWnd->GetCTLID(TRUE));
      mSubIndiPicBox[line]->RedrawControl(focus ? BMP_IMG_CAMERA_OPTION_POPUP_NEXT_FOCUS : BMP_IMG_CAMERA_OPTION_POPUP_NEXT_UNFOCUS, FALSE);
    }
  }
}

void CCameraOption::DrawMenuItem() {
  mCheckedRow = -1;
  mCurrentMenuItemIndex = 0;
  if (mCurrentMenuItemCnt == 0) return;
  const INT32 value = ValueRow();
  mCurrentMenuItemIndex = value < 0 ? 0 : value;
  mCheckedRow = value;
  INT32* first = mCurrentMenuDepth == 0 ? mFirstDisplayItemIndex : mSecondDisplayItemIndex;
  for (int i = 0; i < kLines; ++i) first[i] = i;
  if (mCurrentMenuItemCnt > kLines) {
    ScrollLines();
    CPictureBoxBase** marks = mCurrentMenuDepth == 0 ? mFirstScroll : mSecondScroll;
    const UINT16 up = mCurrentMenuDepth == 0 ? 31 : 3, down = mCurrentMenuDepth == 0 ? 141 : 113;
    for (int i = 0; i < 2; ++i) {
      if (marks[i] == nullptr) marks[i] = new CPictureBoxBase(mParentWnd);
      marks[i]->SetAndPrepare(i == 0 ? BMP_IMG_CAMERA_OPTION_POPUP_SCROLLUP : BMP_IMG_CAMERA_OPTION_POPUP_SCROLLDOWN,
                              mXStartPos + kNarrow, mYStartPos + (i == 0 ? up : down), 9, 5, mParentWnd->GetCTLID(TRUE));
    }
  }
  ShowLines();
}

// ---- Moving ----

void CCameraOption::MoveFocus(int aStep) {
  if (mCurrentMenuItemCnt == 0) return;
  mOldMenuItemIndex = mCurrentMenuItemIndex;
  mCurrentMenuItemIndex = (mCurrentMenuItemIndex + aStep + mCurrentMenuItemCnt) % mCurrentMenuItemCnt;
  ScrollLines();
  mParentWnd->SaveScrPort();
  ShowLines();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

void CCameraOption::MoveMenu(int aStep) {
  mOldMenuIndex = mCurrentMenuIndex;
  mCurrentMenuIndex = (mCurrentMenuIndex + aStep + static_cast<INT32>(mMaxMenuCnt)) % static_cast<INT32>(mMaxMenuCnt);
  if (mCurrentMenuDepth == 1) DeleteLevel(1);
  mCurrentMenuDepth = 0;
  for (int i = 0; i < kLines; ++i) mDisplayItemIndex[i] = &mFirstDisplayItemIndex[i];
  mIsSecondSelected = FALSE;
  Draw();
}

void CCameraOption::Report(CameraOptionEvent aEvent, INT32 aMenu, INT32 aFirst, INT32 aSecond) {
  if (mObserver != nullptr) mObserver->HandleCameraOptionEvent(aEvent, aMenu, aFirst, aSecond);
}

void CCameraOption::CloseNow() {
  StopTimer();
  CloseObserver = TRUE;
  Report(ECameraOptionClosed, -1, -1, -1);
}

void CCameraOption::RestartTimer(UNSIGNED aInterval) {
  mHiddenInterval = aInterval;
  ResetTimer(aInterval, 0, NU_DISABLE_TIMER);
  StartTimer();
}

void CCameraOption::HandleSelect() {
  const INT32 row = mCurrentMenuItemIndex;
  if (mCurrentMenuDepth == 0) {
    if (!HasRows()) {
      StopTimer();
      CloseObserver = TRUE;
      Report(ECameraOptionSelected, mCurrentMenuIndex, -1, -1);
      return;
    }
    if (mFirstMenuItem[row] != nullptr && mFirstMenuItem[row]->mHasSubItem) {
      RestartTimer(mHiddenInterval);
      mFirstSelectedIndex = row;
      mFirstMenuItemCnt = mCurrentMenuItemCnt;
      mSecondSelectedIndex = -1;
      mIsSecondSelected = FALSE;
      mBackupXPos = mXStartPos;
      mBackupYPos = mYStartPos;
      mCurrentMenuDepth = 1;
      for (int i = 0; i < kLines; ++i) mDisplayItemIndex[i] = &mSecondDisplayItemIndex[i];
      mParentWnd->SaveScrPort();
      SetMenuItem();
      DrawMenuItem();
      mParentWnd->PaintWindow();
      mParentWnd->ShowWindow(nullptr);
      mParentWnd->RestoreScrPort();
      return;
    }
    // Whether the menu closes is decided against the value the field holds before the owner
    // stores the new one.
    const bool close = ClosesAtOnce(row);
    RestartTimer(kOptionChosenMs);
    Report(ECameraOptionItemSelected, mCurrentMenuIndex, row, -1);
    if (close) {
      CloseNow();
      return;
    }
    CheckRow(row);
    return;
  }
  if (row == mSecondSelectedIndex) {
    CloseNow();
    return;
  }
  mSecondSelectedIndex = row;
  mIsSecondSelected = TRUE;
  RestartTimer(kOptionChosenMs);
  mOldMode = mCamOption->ShootingMode;
  mOldItem = mCamOption->SingleSotMode;
  mOldMultiItem = mCamOption->MultiShotMode;
  mCamOption->ShootingMode = static_cast<UINT8>(mFirstSelectedIndex);
  Report(ECameraOptionItemSelected, mCurrentMenuIndex, mFirstSelectedIndex, row);
  if (mCamMode == ECAMERA && mCamOption->ShootingMode == mOldMode && mCamOption->SingleSotMode == mOldItem &&
      mCamOption->MultiShotMode == mOldMultiItem && (row == mCamOption->SingleSotMode || row == mCamOption->MultiShotMode)) {
    CloseNow();
    return;
  }
  CheckRow(row);
}

// The chosen row takes the check, and the menu shows it at once.
void CCameraOption::CheckRow(INT32 aRow) {
  mCheckedRow = aRow;
  mParentWnd->SaveScrPort();
  ShowLines();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

void CCameraOption::HandleBack() {
  if (mCurrentMenuDepth == 0) {
    CloseObserver = TRUE;
    Report(ECameraOptionClosed, -1, -1, -1);
    return;
  }
  StartTimer();
  mParentWnd->SaveScrPort();
  DeleteLevel(1);
  mCurrentMenuDepth = 0;
  for (int i = 0; i < kLines; ++i) mDisplayItemIndex[i] = &mFirstDisplayItemIndex[i];
  mCurrentMenuItemIndex = mFirstSelectedIndex;
  mCurrentMenuItemCnt = mFirstMenuItemCnt;
  mXStartPos = mBackupXPos;
  mYStartPos = mBackupYPos;
  // A value chosen below changed the shooting mode: the check mark follows it.
  mCheckedRow = mIsSecondSelected ? mCurrentMenuItemIndex : ValueRow();
  mIsSecondSelected = FALSE;
  ShowLines();
  mParentWnd->PaintWindow();
  mParentWnd->ShowWindow(nullptr);
  mParentWnd->RestoreScrPort();
}

void CCameraOption::StopSliding() {
  for (CLabel* label : {mFirstFocusedLabel, mSecondFocusedLabel}) {
    if (label == nullptr) continue;
    label->StopTimer();
    while (label->IsTimerRoutineExc()) NU_Sleep(50);
  }
}

// ---- Input ----

KeyEventConsumed CCameraOption::ControlProc(rsEvent* pEvent, INT32 aCommand, INT32) {
  if (pEvent == nullptr || mTimerExpirationStart || CloseObserver) return EKeyNotConsumed;
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick) {
    switch (pEvent->eventButtons) {
      case EKEYCENTER:
        RestartTimer(mHiddenInterval);
        StopSliding();
        HandleSelect();
        return EKeyConsumed;
      case EKEYDOWN:
        RestartTimer(mHiddenInterval);
        StopSliding();
        HandleBack();
        return EKeyConsumed;
      case EKEYCPHALLSENSINGON:
        RestartTimer(mHiddenInterval);
        StopSliding();
        HandleBack();
        return EKeyNotConsumed;
      default: return EKeyNotConsumed;
    }
  }
  // A sweep comes as one event or as its press, hold and release: all go to the sweeper.
  const UINT8 type = pEvent->eventType;
  if (type == tkeySweep || type == tkeySweepNHold || type == tkeySweepNPress || type == tkeySweepRelease) {
    RestartTimer(kOptionIdleMs);
    mpSweeper->SweepProcess(pEvent, false);
    return EKeyConsumed;
  }
  return EKeyNotConsumed;
}

void CCameraOption::SweepProc(INT16 aSweepState) {
  if (mTimerExpirationStart || CloseObserver) return;
  switch (aSweepState) {
    case ESweepUpperRightToLeft:
    case ESweepLowerRightToLeft:
      RestartTimer(mHiddenInterval);
      StopSliding();
      HandleBack();
      break;
    case ESweepLeftTopToBottom:
    case ESweepLeftBottomToTop:
      SoundOnMoveFocus();
      StopSliding();
      MoveMenu(aSweepState == ESweepLeftTopToBottom ? 1 : -1);
      break;
    case ESweepRightTopToBottom:
    case ESweepRightBottomToTop:
      SoundOnMoveFocus();
      StopSliding();
      MoveFocus(aSweepState == ESweepRightTopToBottom ? 1 : -1);
      break;
    default: break;
  }
}

void CCameraOption::TimerExpirationRoutineA(UNSIGNED) {
  mTimerExpirationStart = TRUE;
  StopTimer();
  if (gAlarmstatus != 0) {
    // The alarm's screen was waiting behind the menu: the alarm ends here for both sides.
    CAppInterface::DeletedSysDig();
    const UINT8 none = 0;
    if (mAgent != nullptr) mAgent->Publish(IPC_CMD_UI_EVENT, IPC_SUB_CMD_ALARM_END, &none, 1);
    const UINT8 record[6] = {static_cast<UINT8>(IPC_SEND_CMD_UI_EVENT), static_cast<UINT8>(IPC_SEND_CMD_UI_EVENT >> 8), 0, 0,
                             IPC_SEND_SUB_CMD_ALARM_RETURN, 0};
    SendMessage(record, sizeof record);
  }
  if (!CloseObserver) {
    CloseObserver = TRUE;
    Report(ECameraOptionClosed, -1, -1, -1);
  }
}
