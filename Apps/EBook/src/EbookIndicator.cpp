// The viewer's indicators (see EbookIndicator.h).

#include "Apps/EBook/inc/EbookIndicator.h"

#include <cstdio>
#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"

namespace {
constexpr size_t kNameChars = 256;  // 512 bytes: 255 characters and the terminator
constexpr size_t kPageChars = 20;   // 40 bytes
constexpr INT32 kWhite = 0xFFFF;
constexpr INT32 kLightYellow = 0xEFEB;
constexpr INT32 kSeeThrough = 0xF81F;
constexpr INT32 kOutline = 0x0020;
constexpr UNSIGNED kZoomBarHideTicks = 3000;
const CRect kFileNameRect(40, 1, 220, 30);
const CRect kZoomBarRect(57, 12, 200, 39);

struct Picture {
  IMAGE_INDEX image;
  INT32 x, y, w, h;
};
const Picture kSweepLeft{BMP_IMG_CAMERA_BOT_SWEEP_LEFT, 14, 219, 16, 13};
const Picture kSweepRight{BMP_IMG_CAMERA_BOT_SWEEP_RIGHT, 290, 219, 16, 13};
const Picture kZoomModeIcon{BMP_IMG_ALBUM_ALBUM_ZOOM_IN, 150, 215, 23, 23};
const Picture kNormalModeIcon{BMP_IMG_ALBUM_ALBUM_ZOOM_OUT, 150, 215, 23, 23};
const Picture kModeSwitch{BMP_IMG_ALBUM_ALBUM_CENTER_ARROW, 140, 219, 8, 13};
const Picture kLeftArrow{BMP_IMG_ALBUM_ALBUM_ARROW_01, 27, 101, 9, 13};
const Picture kRightArrow{BMP_IMG_ALBUM_ALBUM_ARROW_02, 284, 101, 9, 13};
const Picture kDownArrow{BMP_IMG_ALBUM_ALBUM_ARROW_03, 153, 190, 13, 9};
const Picture kUpArrow{BMP_IMG_ALBUM_ALBUM_ARROW_04, 153, 38, 13, 9};
const Picture kCaptureIcon{BMP_IMG_DOCUMENTS_DOCUMENT_SCREEN_CAPTURE_ICON, 149, 215, 28, 21};
const Picture kSweepLeftPressed{BMP_IMG_ALBUM_ALBUM_ARROW_L_02, 14, 219, 16, 13};
const Picture kSweepRightPressed{BMP_IMG_ALBUM_ALBUM_ARROW_R_02, 290, 219, 16, 13};
const Picture kLeftArrowPressed{BMP_IMG_ALBUM_ALBUM_ARROW_LEFT_02, 27, 101, 9, 13};
const Picture kRightArrowPressed{BMP_IMG_ALBUM_ALBUM_ARROW_RIGHT_02, 284, 101, 9, 13};
const Picture kUpArrowPressed{BMP_IMG_ALBUM_ALBUM_ARROW_UP_02, 153, 38, 13, 9};
const Picture kDownArrowPressed{BMP_IMG_ALBUM_ALBUM_ARROW_DOWN_02, 153, 190, 13, 9};

// The flags a show or hide type stands for in each view; any other type shows nothing.
UINT16 NormalShowFlags(UINT8 aType) {
  switch (aType) {
    case INDICATOR_ALL: return ESweepIndicator | EZoomModeIndicator | EFileNameIndicator | EPageNumIndicator;
    case INDICATOR_EXCEPTPAGENUM: return ESweepIndicator | EZoomModeIndicator | EFileNameIndicator;
    case INDICATOR_RENAMEFILE: return EFileNameIndicator;
    case INDICATOR_EXCEPT_NAME_AND_PAGE: return ESweepIndicator | EZoomModeIndicator;
    default: return 0;
  }
}
UINT16 NormalHideFlags(UINT8 aType) {
  if (aType == INDICATOR_ALL) return NormalShowFlags(INDICATOR_ALL);
  return aType == INDICATOR_NAME_AND_PAGE ? EFileNameIndicator | EPageNumIndicator : 0;
}
UINT16 ZoomFlags(UINT8 aType, bool aShow) {
  switch (aType) {
    case INDICATOR_ALL: return ENormalModeIndicator | ESweepIndicator | EZoomInIndicator | EZoomOutIndicator |
                               EArrowIndicator | EZoomLevelIndicator;
    case INDICATOR_ZOOM: return EZoomLevelIndicator;
    case INDICATOR_ARROW: return EArrowIndicator;
    case INDICATOR_EXCEPTZOOM:
      return aShow ? ENormalModeIndicator | ESweepIndicator | EZoomInIndicator | EZoomOutIndicator | EArrowIndicator
                   : 0;
    default: return 0;
  }
}
UINT16 CaptureFlags(UINT8 aType, bool aShow) {
  switch (aType) {
    case INDICATOR_ALL: return ECaptureIndicator | EArrowIndicator | EZoomLevelIndicator;
    case INDICATOR_ZOOM: return EZoomLevelIndicator;
    case INDICATOR_ARROW: return EArrowIndicator;
    case INDICATOR_EXCEPTZOOM:
    case INDICATOR_SCREENCAPTURE_SAVED: return aShow ? ECaptureIndicator | EArrowIndicator : 0;
    default: return 0;
  }
}

// Decimal digits of a page number into a 20-character buffer, after an optional prefix.
void Digits(UNICHAR* aOut, UINT32 aValue, const char16_t* aPrefix) {
  char text[12];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(aValue));
  size_t n = 0;
  for (; aPrefix != nullptr && aPrefix[n] != 0; ++n) aOut[n] = aPrefix[n];
  for (size_t i = 0; text[i] != 0 && n + 1 < kPageChars; ++i) aOut[n++] = static_cast<UNICHAR>(text[i]);
  aOut[n] = 0;
}
UINT8 DigitWidth(UINT32 aValue, UINT8 aStep, UINT8 aBase) {
  if (aValue >= 100) return static_cast<UINT8>(aBase + 2 * aStep);
  return static_cast<UINT8>(aValue >= 10 ? aBase + aStep : aBase);
}
}  // namespace

CEbookIndicator::CEbookIndicator(CControlGrafixWnd* aParentWnd)
    : CControlGrafixWnd(FALSE), mParentWnd(aParentWnd), mNameBuf(new UNICHAR[kNameChars]()),
      mCurrentPageBuf(new UNICHAR[kPageChars]()), mTotalPageBuf(new UNICHAR[kPageChars]()) {
  ASSERT(mNameBuf != nullptr && mCurrentPageBuf != nullptr && mTotalPageBuf != nullptr);
}

CEbookIndicator::~CEbookIndicator() {
  DeleteControls();
  delete[] mNameBuf;
  delete[] mCurrentPageBuf;
  delete[] mTotalPageBuf;
}

void CEbookIndicator::DeleteControls() {
  CPictureBoxBase** boxes[] = {&mSweepLeftIndicator,      &mSweepRightIndicator,      &mZoomModeIndicator,
                               &mNormalModeIndicator,     &mLeftArrowIndicator,       &mRightArrowIndicator,
                               &mUpArrowIndicator,        &mDownArrowIndicator,       &mScreenCaptureIndicator,
                               &mModeSwitchIndicator,     &mSweepLeftClickIndicator,  &mSweepRightClickIndicator,
                               &mLeftArrowClickIndicator, &mRightArrowClickIndicator, &mUpArrowClickIndicator,
                               &mDownArrowClickIndicator};
  for (CPictureBoxBase** box : boxes) {
    delete *box;
    *box = nullptr;
  }
  for (COutLineLabel** label : {&mFileName, &mCurrentPage, &mTotalPage}) {
    delete *label;
    *label = nullptr;
  }
  delete mZoomLevelIndicator;
  mZoomLevelIndicator = nullptr;
}

// Every show makes the control anew with the next id of the documents window.
void CEbookIndicator::Show(CPictureBoxBase*& aBox, IMAGE_INDEX aImage, INT32 aX, INT32 aY, INT32 aW, INT32 aH) {
  if (mParentWnd == nullptr) return;
  delete aBox;
  aBox = new CPictureBoxBase(mParentWnd);
  aBox->SetAndPrepare(aImage, aX, aY, aW, aH, static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  aBox->ShowControl();
  aBox->DrawControl();
}

void CEbookIndicator::Hide(CPictureBoxBase* aBox) {
  if (aBox != nullptr) aBox->HideControl();
}

#define SHOW(box, p) Show(box, (p).image, (p).x, (p).y, (p).w, (p).h)

void CEbookIndicator::ShowArrows() {
  SHOW(mRightArrowIndicator, kRightArrow);
  SHOW(mLeftArrowIndicator, kLeftArrow);
  SHOW(mUpArrowIndicator, kUpArrow);
  SHOW(mDownArrowIndicator, kDownArrow);
}

void CEbookIndicator::HideArrows() {
  for (CPictureBoxBase* box : {mRightArrowIndicator, mLeftArrowIndicator, mUpArrowIndicator, mDownArrowIndicator}) {
    Hide(box);
  }
}

void CEbookIndicator::NewZoomBar(INT32 aValue) {
  if (mParentWnd == nullptr) return;
  delete mZoomLevelIndicator;
  mZoomLevelIndicator = new CSpinControl(mParentWnd, nullptr);
  mZoomLevelIndicator->SetData(kZoomBarRect, EPixelViewerSpinStyle);
  mZoomLevelIndicator->SetTimer(kZoomBarHideTicks);
  mZoomLevelIndicator->SetInitValue(aValue);
  mZoomLevelIndicator->InitControl();
}

void CEbookIndicator::HideZoomBar() {
  if (mZoomLevelIndicator == nullptr) return;
  mZoomLevelIndicator->StopTimer();
  mZoomLevelIndicator->HideControl();
}

void CEbookIndicator::ShowIndicator_NormalMode(UINT8 aShowType) {
  mIndicatorType = NormalShowFlags(aShowType);
  if (mIndicatorType & ESweepIndicator) {
    SHOW(mSweepLeftIndicator, kSweepLeft);
    SHOW(mSweepRightIndicator, kSweepRight);
  }
  if (mIndicatorType & EZoomModeIndicator) {
    SHOW(mZoomModeIndicator, kZoomModeIcon);
    SHOW(mModeSwitchIndicator, kModeSwitch);
  }
  if ((mIndicatorType & EFileNameIndicator) && mParentWnd != nullptr) {
    delete mFileName;
    mFileName = new COutLineLabel(mParentWnd);
    mFileName->CreateLabel(mNameBuf, kFileNameRect, kWhite, kSeeThrough, kWhite, kSeeThrough, TRUE);
    mFileName->SetOutLineColor(kOutline, kSeeThrough, kOutline, kSeeThrough);
    mFileName->SetAttrib(SS_24b, alignCenter, -1);
    mFileName->ShowControl();
    mFileName->DrawControl();
  }
  if (mIndicatorType & EPageNumIndicator) ShowPageNumber();
}

void CEbookIndicator::HideIndicator_NormalMode(UINT8 aHideType) {
  mIndicatorType = NormalHideFlags(aHideType);
  if (mIndicatorType & ESweepIndicator) {
    Hide(mSweepLeftIndicator);
    Hide(mSweepRightIndicator);
  }
  if (mIndicatorType & EZoomModeIndicator) {
    Hide(mZoomModeIndicator);
    Hide(mModeSwitchIndicator);
  }
  if ((mIndicatorType & EFileNameIndicator) && mFileName != nullptr) mFileName->HideControl();
  if (mIndicatorType & EPageNumIndicator) {
    if (mCurrentPage != nullptr) mCurrentPage->HideControl();
    if (mTotalPage != nullptr) mTotalPage->HideControl();
  }
}

void CEbookIndicator::ShowIndicator_ZoomMode(UINT8 aShowType) {
  mIndicatorType = ZoomFlags(aShowType, true);
  if (mIndicatorType & ENormalModeIndicator) {
    SHOW(mNormalModeIndicator, kNormalModeIcon);
    SHOW(mModeSwitchIndicator, kModeSwitch);
  }
  if (mIndicatorType & ESweepIndicator) {
    SHOW(mSweepLeftIndicator, kSweepLeft);
    SHOW(mSweepRightIndicator, kSweepRight);
  }
  if (mIndicatorType & EArrowIndicator) ShowArrows();
  if (mIndicatorType & EZoomLevelIndicator) NewZoomBar(0);
}

void CEbookIndicator::HideIndicator_ZoomMode(UINT8 aHideType) {
  mIndicatorType = ZoomFlags(aHideType, false);
  if (mIndicatorType & ENormalModeIndicator) {
    Hide(mNormalModeIndicator);
    Hide(mModeSwitchIndicator);
  }
  if (mIndicatorType & ESweepIndicator) {
    Hide(mSweepLeftIndicator);
    Hide(mSweepRightIndicator);
  }
  if (mIndicatorType & EArrowIndicator) HideArrows();
  if (mIndicatorType & EZoomLevelIndicator) HideZoomBar();
}

void CEbookIndicator::ShowIndicator_ScreenCaptureMode(UINT8 aShowType) {
  mIndicatorType = CaptureFlags(aShowType, true);
  if (mIndicatorType & ECaptureIndicator) SHOW(mScreenCaptureIndicator, kCaptureIcon);
  if (mIndicatorType & EArrowIndicator) ShowArrows();
  if (mIndicatorType & EZoomLevelIndicator) NewZoomBar(0);
}

void CEbookIndicator::HideIndicator_ScreenCaptureMode(UINT8 aHideType) {
  mIndicatorType = CaptureFlags(aHideType, false);
  if (mIndicatorType & ECaptureIndicator) Hide(mScreenCaptureIndicator);
  if (mIndicatorType & EArrowIndicator) HideArrows();
  if (mIndicatorType & EZoomLevelIndicator) HideZoomBar();
}

void CEbookIndicator::Indicator_MoveZoomBar(UINT8 aZoomInOut, UINT8 aCurrentZoomLevel) {
  switch (aZoomInOut) {
    case ZOOMIN:
      if (mZoomLevelIndicator != nullptr) mZoomLevelIndicator->Up();
      break;
    case ZOOMOUT:
      if (mZoomLevelIndicator != nullptr) mZoomLevelIndicator->Down();
      break;
    case ZOOMCURRENTVALUE: NewZoomBar(aCurrentZoomLevel); break;
    case ZOOMINIT:
      NewZoomBar(0);
      HideZoomBar();
      break;
    default: break;
  }
}

void CEbookIndicator::ShowIndicator_KeyEvent(UINT8 aKeyType) {
  CPictureBoxBase* normal = nullptr;
  CPictureBoxBase** pressed = nullptr;
  const Picture* picture = nullptr;
  switch (aKeyType) {
    case ELeftClickKeyEvent: normal = mSweepLeftIndicator, pressed = &mSweepLeftClickIndicator, picture = &kSweepLeftPressed; break;
    case ERightClickKeyEvent: normal = mSweepRightIndicator, pressed = &mSweepRightClickIndicator, picture = &kSweepRightPressed; break;
    case ELeftSweepKeyEvent: normal = mLeftArrowIndicator, pressed = &mLeftArrowClickIndicator, picture = &kLeftArrowPressed; break;
    case ERightSweepKeyEvent: normal = mRightArrowIndicator, pressed = &mRightArrowClickIndicator, picture = &kRightArrowPressed; break;
    case EUpSweepKeyEvent: normal = mUpArrowIndicator, pressed = &mUpArrowClickIndicator, picture = &kUpArrowPressed; break;
    case EDownSweepKeyEvent: normal = mDownArrowIndicator, pressed = &mDownArrowClickIndicator, picture = &kDownArrowPressed; break;
    default: return;
  }
  Hide(normal);
  // The pressed picture is made once and shown again on later presses.
  if (*pressed == nullptr) {
    SHOW(*pressed, *picture);
  } else {
    (*pressed)->ShowControl();
    (*pressed)->DrawControl();
  }
}

void CEbookIndicator::HideIndicator_KeyEvent(UINT8 aKeyType) {
  switch (aKeyType) {
    case ELeftClickKeyEvent: Hide(mSweepLeftClickIndicator), SHOW(mSweepLeftIndicator, kSweepLeft); break;
    case ERightClickKeyEvent: Hide(mSweepRightClickIndicator), SHOW(mSweepRightIndicator, kSweepRight); break;
    case ELeftSweepKeyEvent: Hide(mLeftArrowClickIndicator), SHOW(mLeftArrowIndicator, kLeftArrow); break;
    case ERightSweepKeyEvent: Hide(mRightArrowClickIndicator), SHOW(mRightArrowIndicator, kRightArrow); break;
    case EUpSweepKeyEvent: Hide(mUpArrowClickIndicator), SHOW(mUpArrowIndicator, kUpArrow); break;
    case EDownSweepKeyEvent: Hide(mDownArrowClickIndicator), SHOW(mDownArrowIndicator, kDownArrow); break;
    default: break;
  }
}

#undef SHOW

void CEbookIndicator::Parser_FileName(const UNICHAR* aFilePath) {
  std::memset(mNameBuf, 0, kNameChars * sizeof(UNICHAR));
  if (aFilePath == nullptr) return;
  const UNICHAR* name = aFilePath;
  for (const UNICHAR* p = aFilePath; *p != 0; ++p) {
    if (*p == u'/' || *p == u'\\') name = p + 1;
  }
  size_t n = 0;
  for (; name[n] != 0 && n + 1 < kNameChars; ++n) mNameBuf[n] = name[n];
}

void CEbookIndicator::UpdatePageNumber(UINT32 aCurrentPage, UINT32 aTotalPage) {
  std::memset(mCurrentPageBuf, 0, kPageChars * sizeof(UNICHAR));
  std::memset(mTotalPageBuf, 0, kPageChars * sizeof(UNICHAR));
  Digits(mCurrentPageBuf, aCurrentPage, nullptr);
  Digits(mTotalPageBuf, aTotalPage, u"/");
  mPixelSizeofCurrentPage = DigitWidth(aCurrentPage, 9, 9);
  mPixelSizeofTotalPage = DigitWidth(aTotalPage, 8, 16);
}

CRect CEbookIndicator::TotalPageRect() const {
  return CRect(314 - mPixelSizeofTotalPage, 1, mPixelSizeofTotalPage + 2u, 25);
}

CRect CEbookIndicator::CurrentPageRect() const {
  return CRect(312 - mPixelSizeofTotalPage - mPixelSizeofCurrentPage, 1, mPixelSizeofCurrentPage + 2u, 25);
}

void CEbookIndicator::ShowPageNumber() {
  delete mTotalPage;
  delete mCurrentPage;
  mTotalPage = mCurrentPage = nullptr;
  if (mParentWnd == nullptr) return;
  const struct {
    COutLineLabel** label;
    CRect rect;
    const UNICHAR* text;
    INT32 colour;
  } kLabels[] = {{&mTotalPage, TotalPageRect(), mTotalPageBuf, kWhite},
                 {&mCurrentPage, CurrentPageRect(), mCurrentPageBuf, kLightYellow}};
  for (const auto& l : kLabels) {
    *l.label = new COutLineLabel(mParentWnd);
    (*l.label)->CreateLabel(l.text, l.rect, l.colour, kSeeThrough, l.colour, kSeeThrough, TRUE);
    (*l.label)->SetOutLineColor(kOutline, kSeeThrough, kOutline, kSeeThrough);
    (*l.label)->SetAttrib(SS_20d, alignRight, -1);
    (*l.label)->ShowControl();
    (*l.label)->DrawControl();
  }
}

void CEbookIndicator::ShutdownIndicator() {
  HideIndicator_NormalMode(INDICATOR_ALL);
  HideIndicator_ZoomMode(INDICATOR_ALL);
  HideIndicator_ScreenCaptureMode(INDICATOR_ALL);
  DeleteControls();
  std::memset(mNameBuf, 0, kNameChars * sizeof(UNICHAR));
  std::memset(mCurrentPageBuf, 0, kPageChars * sizeof(UNICHAR));
  std::memset(mTotalPageBuf, 0, kPageChars * sizeof(UNICHAR));
}
