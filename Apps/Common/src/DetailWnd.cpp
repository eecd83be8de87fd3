// The file detail window: its window, list, captions and keys (the thumbnail and icons are in
// DetailWndThumb.cpp).

#include "Apps/Common/inc/DetailWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "VOZarod/ImageService/ImageHandler.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/grafix_system.h"
#include "base/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"

INT32 XPOS = kDetailPictureXPos;
UINT8 gName = 0, gTitle = 0, gSize = 0, gFormat = 0, gResolution = 0, gDuration = 0, gCreated = 0, gDate = 0,
      gTime = 0, gLocation = 0;
fontRcd* gOriginalFont = nullptr;

namespace {
constexpr INT32 kTransparent = 0xF81F;
constexpr INT32 kCaptionColour = 0xD558;
constexpr INT32 kCaptionFocusColour = 0xEFB4;
constexpr INT32 kTitleColour = 0xFFFF;
constexpr INT32 kRowHeight = 26;
constexpr INT32 kCaptionY = 69;
constexpr INT32 kListY = 72;
constexpr UINT32 kListHeight = 130;
constexpr UINT32 kPathRowOffset = 10;

std::u16string Ascii(const char* aText) { return std::u16string(aText, aText + std::strlen(aText)); }

// A text of a fixed-size field, which need not end within it.
std::u16string Field(const UNICHAR* aText, size_t aUnits) {
  size_t n = 0;
  while (n < aUnits && aText[n] != 0) ++n;
  return std::u16string(reinterpret_cast<const char16_t*>(aText), n);
}

void Store(UNICHAR (&aOut)[kDetailValueUnits], const std::u16string& aText) {
  const size_t n = std::min(aText.size(), static_cast<size_t>(kDetailValueUnits - 1));
  std::copy_n(aText.begin(), n, aOut);
  aOut[n] = 0;
}

const UNICHAR* U(const std::u16string& aText) { return reinterpret_cast<const UNICHAR*>(aText.c_str()); }

UINT8 CaptionWidth(const std::u16string& aText) {
  const INT32 width = StringWidth16(aText.c_str()) + 20;
  return static_cast<UINT8>(std::clamp(width, 0, 255));
}

enum RowKind { kName, kTitleRow, kSizeRow, kFormatRow, kLengthRow, kCreatedRow, kDateRow, kTimeRow, kLocationRow, kPathRow };

constexpr RowKind kMediaRows[] = {kName, kTitleRow, kSizeRow, kFormatRow, kLengthRow,
                                  kCreatedRow, kDateRow, kTimeRow, kLocationRow, kPathRow};
constexpr RowKind kDocumentRows[] = {kName, kSizeRow, kFormatRow, kCreatedRow, kDateRow, kTimeRow, kLocationRow, kPathRow};
}  // namespace

// ---- The value texts ----

std::u16string DetailSizeText(UINT32 aBytes) {
  const UINT32 kb = aBytes / 1024 + (aBytes % 1024 != 0 ? 1 : 0);
  return Ascii(std::to_string(kb).c_str()) + AlbumText(LSETTING_MEMORY_STATUS_KB);
}

std::u16string DetailDurationText(const UNICHAR* aMilliseconds, size_t aUnits) {
  UINT64 ms = 0;
  for (size_t i = 0; i < aUnits && aMilliseconds[i] >= u'0' && aMilliseconds[i] <= u'9'; ++i) {
    // Digits past what 64 bits hold leave the value at its largest.
    const UINT64 digit = static_cast<UINT64>(aMilliseconds[i] - u'0');
    ms = ms > (UINT64_MAX - digit) / 10 ? UINT64_MAX : ms * 10 + digit;
  }
  const UINT64 s = ms / 1000;
  char text[kDetailValueUnits];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                static_cast<unsigned long long>(s % 3600 / 60), static_cast<unsigned long long>(s % 60));
  return Ascii(text);
}

std::u16string DetailDateText(UINT32 aPacked, INT aDateFormat) {
  const int year = static_cast<int>(aPacked >> 25) + 1980;
  const int month = static_cast<int>((aPacked >> 21) & 15);
  const int day = static_cast<int>((aPacked >> 16) & 31);
  char text[kDetailValueUnits];
  switch (aDateFormat) {
    case 1: std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year); break;
    case 2: std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, day, month); break;
    case 3: std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day); break;
    default: std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year); break;
  }
  return Ascii(text);
}

std::u16string DetailTimeText(UINT32 aPacked, INT aTimeFormat) {
  const int hour = static_cast<int>((aPacked >> 11) & 31);
  const int minute = static_cast<int>((aPacked >> 5) & 63);
  const int second = static_cast<int>(aPacked & 31) * 2;
  char text[kDetailValueUnits];
  if (aTimeFormat != 1) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  } else if (hour < 12) {
    std::snprintf(text, sizeof text, "AM %02d:%02d:%02d", hour, minute, second);
  } else {
    std::snprintf(text, sizeof text, "PM %02d:%02d:%02d", hour == 12 ? 12 : hour - 12, minute, second);
  }
  return Ascii(text);
}

std::u16string DetailLocationText(const std::u16string& aLocation, const std::u16string& aFileName) {
  static const struct {
    const char16_t* prefix;
    const char16_t* shown;
    size_t from;
  } kPrefixes[] = {
      {u"/a/", u"PMP", 2},
      {u"/b/", u"Memory card", 2},
      {u"brew/mm/Vid/", u"Phone/Videos", 11},
      {u"brew/mm/Img/", u"Phone/Images", 11},
      {u"brew/mm/", u"Phone", 7},
  };
  for (const auto& p : kPrefixes) {
    if (aLocation.rfind(p.prefix, 0) == 0) return p.shown + aLocation.substr(p.from) + aFileName;
  }
  return aLocation + aFileName;
}

bool DetailBTVisible(const TagDetail& aDetail) {
  if (aDetail.Location.size() > 1 && aDetail.Location[1] == u'b') {
    UINT8 card = 0;
    gSetting.GetBTVisibleForMMC(&card);
    return card != 0;
  }
  return aDetail.BTVisibility == 1;
}

// ---- The window ----

CDetailWnd::CDetailWnd(CControlGrafixWnd* aParentWnd, MDetailWndObserver* aObserver)
    : CControlGrafixWnd(FALSE), mParentWnd(aParentWnd), mObserver(aObserver) {
  savedTagDetail.Clear();
}

CDetailWnd::~CDetailWnd() {
  if (gOriginalFont != nullptr) SetFont(gOriginalFont);
  DeleteThumbnailControl();
  delete mScrollbar;
  for (CPictureBoxBase** box : {&mDetailBgPicBox, &mTitleBgPicBox, &mBackPicBox, &mKeyLockPicBox, &mBTPicBox,
                                &mNoImagePicBox}) {
    delete *box;
    *box = nullptr;
  }
  delete mImageHandler;
  FreeThumbnail();
  DeleteLabels();
  if (mDetailListBox != nullptr) {
    DeRegisterControl(mDetailListBoxId);
    delete mDetailListBox;
  }
}

bool CDetailWnd::PictureStyle() const {
  return mDetailWndStyle == EDetailWndCameraStyle || mDetailWndStyle == EDetailWndAlbumStyle ||
         mDetailWndStyle == EDetailWndDocumentStyle;
}

void CDetailWnd::SetWindow(INT32 aX, INT32 aY, INT32 aWidth, INT32 aHeight) {
  CreateWindow(mParentWnd, APPLICATION, u"CDetailWnd", aX, aY, aWidth, aHeight, 0, 0);
  // The background under the rows is the client's: the frame's colour alone left the toolkit's
  // light grey under the pale captions.
  theWndSetUp.wBack = 0x0020;
  theWndSetUp.wBackChangeFlag = 1;
  theWndSetUp.cBack = 0x0020;
  theWndSetUp.cBackChangeFlag = 1;
  WindowSetup();
  MoveToFront();
  TK_Set_Focus(mWindow);
  PaintWindow();
  const struct {
    CPictureBoxBase** box;
    IMAGE_INDEX picture;
    INT32 x, y, w, h;
  } kPictures[] = {
      {&mDetailBgPicBox, BMP_IMG_01_WIDGET_WIDGET_LIST_BG, aX, aY, 320, 240},
      {&mTitleBgPicBox, BMP_IMG_01_WIDGET_WIDGET_TITLE_BG3, aX, aY, 320, 60},
      {&mBackPicBox, BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK, 253, 216, 55, 21},
  };
  for (const auto& p : kPictures) {
    if (*p.box != nullptr) continue;
    *p.box = new CPictureBoxBase(this);
    (*p.box)->SetAndPrepare(p.picture, p.x, p.y, p.w, p.h, static_cast<INT32>(GetCTLID(TRUE)));
  }
  grafPort* port = thePort();
  gOriginalFont = port != nullptr ? port->txFont : nullptr;
  if (SS_20b != nullptr) SetFont(SS_20b);
  const struct {
    UINT8* width;
    ENUM_LCommon text;
  } kCaptions[] = {{&gName, LDETAILS_NAME},         {&gTitle, LDETAILS_TITLE},     {&gSize, LDETAILS_SIZE},
                   {&gFormat, LDETAILS_FORMAT},     {&gResolution, LDETAILS_RESOLUTION},
                   {&gDuration, LDETAILS_DURATION}, {&gCreated, LDETAILS_CREATED}, {&gDate, LDETAILS_DATE},
                   {&gTime, LDETAILS_TIME},         {&gLocation, LDETAILS_LOCATION}};
  for (const auto& c : kCaptions) *c.width = CaptionWidth(AlbumText(c.text));
  delete mScrollbar;
  mScrollbar = new CScrollBarBio(this);
  mScrollbar->SetData(CScrollStructBio{150, 65, 150, 204});
  mScrollbar->PrepareControl();
  mScrollbar->ChangeState(ForeGround);
}

UINT32 CDetailWnd::RowCount() const {
  return mDetailWndStyle == EDetailWndDocumentStyle ? static_cast<UINT32>(std::size(kDocumentRows))
                                                    : static_cast<UINT32>(std::size(kMediaRows));
}

std::u16string CDetailWnd::RowCaption(UINT32 aRow) const {
  if (aRow >= RowCount()) return u" ";
  const RowKind kind = mDetailWndStyle == EDetailWndDocumentStyle ? kDocumentRows[aRow] : kMediaRows[aRow];
  switch (kind) {
    case kName: return AlbumText(LDETAILS_NAME);
    case kTitleRow: return AlbumText(LDETAILS_TITLE);
    case kSizeRow: return AlbumText(LDETAILS_SIZE);
    case kFormatRow: return AlbumText(LDETAILS_FORMAT);
    case kLengthRow:
      return AlbumText(mDetailWndStyle == EDetailWndCameraStyle ? LDETAILS_RESOLUTION : LDETAILS_DURATION);
    case kCreatedRow: return AlbumText(LDETAILS_CREATED);
    case kDateRow: return AlbumText(LDETAILS_DATE);
    case kTimeRow: return AlbumText(LDETAILS_TIME);
    case kLocationRow: return AlbumText(LDETAILS_LOCATION);
    case kPathRow: break;
  }
  return u" ";
}

INT32 CDetailWnd::SetData(TagDetail* aTagDetail, DetailWndStyle aDetailWndStyle) {
  for (UNICHAR* buffer : {mWFileSize, mWDuration, mWDate, mWTime}) buffer[0] = 0;
  mDetailWndStyle = aDetailWndStyle;
  if (!PictureStyle()) {
    needImageDecode = false;
    FreeThumbnail();
    DeleteThumbnailControl();
  } else {
    needImageDecode = true;
    // The same file again keeps its thumbnail.
    if (mThumbnailImage != nullptr && mThumbnailCtrl != nullptr && aTagDetail->FilePath == savedTagDetail.FilePath &&
        aTagDetail->FileName == savedTagDetail.FileName && aTagDetail->FileSize == savedTagDetail.FileSize) {
      needImageDecode = false;
    }
  }
  mTagDetail = aTagDetail;
  savedTagDetail = *aTagDetail;
  DeleteLabels();

  const TagDetail& d = *mTagDetail;
  const UINT32 packed = static_cast<UINT32>(d.CreatedDate);
  Store(mWFileSize, DetailSizeText(d.FileSize));
  if (!PictureStyle()) Store(mWDuration, DetailDurationText(d.Duration, std::size(d.Duration)));
  Store(mWDate, DetailDateText(packed, gDateFormat));
  Store(mWTime, DetailTimeText(packed, gTimeFormat));
  mWLocation = DetailLocationText(d.Location, d.FileName);

  if (mKeyLockPicBox != nullptr) {
    delete mKeyLockPicBox;
    mKeyLockPicBox = nullptr;
  }
  if (mBTPicBox != nullptr) {
    delete mBTPicBox;
    mBTPicBox = nullptr;
  }
  if (PictureStyle()) CheckEtcInfo();

  if (mDetailListBox != nullptr) {
    DeRegisterControl(mDetailListBoxId);
    delete mDetailListBox;
    mDetailListBox = nullptr;
  }
  XPOS = PictureStyle() ? kDetailPictureXPos : kDetailMediaXPos;
  mDetailListBox = new CListBox(this, this, nullptr);
  CListBoxInfo info;
  info.mWnd = mWindow;
  info.mNumberOfItemsPerPage = kDetailRowsPerPage;
  info.mListBoxRect = CRect(XPOS - 10, kListY, static_cast<UINT32>(330 - XPOS), kListHeight);
  info.mDrawingType = EDetailWndStyle;
  info.mScrollBarType = EScrollBarLeft;
  info.mFlushType = EDelayedFlush;
  info.mSettingStyle = ESettingStyleNone;
  mDetailListBox->InitListBox(info, -1);
  mDetailListBoxId = static_cast<INT32>(GetCTLID(TRUE));
  RegisterControl(mDetailListBoxId, mDetailListBox);

  UINT32 titleType = EListText;
  if (!PictureStyle()) {
    if (DetailBTVisible(d)) titleType |= EListBTVisibility;
    if (d.Locked == 1) titleType |= EListLockImage;
  }
  const std::u16string name = d.FileName;
  const std::u16string title = Field(d.Title, std::size(d.Title));
  const std::u16string format = Field(d.Format, std::size(d.Format));
  std::u16string length;
  if (mDetailWndStyle == EDetailWndCameraStyle) {
    length = Field(d.Duration, std::size(d.Duration));
  } else if (!PictureStyle()) {
    length = reinterpret_cast<const char16_t*>(mWDuration);
  }
  auto add = [this](const std::u16string& aValue, UINT32 aType, UINT32 aOffset) {
    mDetailListBox->AddItem(U(aValue), aType, nullptr, -1, 0, false, 0, 0, aOffset);
  };
  add(name, titleType, gName);
  if (mDetailWndStyle != EDetailWndDocumentStyle) add(title, EListText, gTitle);
  add(reinterpret_cast<const char16_t*>(mWFileSize), EListText, gSize);
  add(format, EListText, gFormat);
  if (mDetailWndStyle != EDetailWndDocumentStyle) {
    add(length, EListText, mDetailWndStyle == EDetailWndCameraStyle ? gResolution : gDuration);
  }
  add(u" ", EListText, 1);
  add(reinterpret_cast<const char16_t*>(mWDate), EListText, gDate);
  add(reinterpret_cast<const char16_t*>(mWTime), EListText, gTime);
  add(u" ", EListText, 1);
  add(mWLocation, EListText, kPathRowOffset);
  mDetailListBox->DrawListBox(false);

  SaveScrPort();
  mDetailTxt = MakeTxtControl(AlbumText(LDETAILS), CRect(15, 25, 290, 30), 1, kTitleColour, kTitleColour);
  MakeCaptions(0);
  RestoreScrPort();
  if (mItemTxt[0] != nullptr) mItemTxt[0]->SetFocus(true);
  if (needImageDecode) MakeThumbnailImage();
  return 0;
}

CLabel* CDetailWnd::MakeTxtControl(const std::u16string& aText, const CRect& aRect, INT32 aHAlign, INT32 aFore,
                                   INT32 aFocusedFore) {
  std::u16string text = aText;
  if (text.empty()) {
    text = u"None";
    DBG_LINE(KGRAFIX, "[Detailwnd] MakeTxtControl() - Txt is None~!!");
  }
  auto* label = new CLabel(this);
  label->CreateLabel(U(text), aRect, aFocusedFore, kTransparent, aFore, kTransparent, TRUE);
  label->SetAttrib(SS_20b, aHAlign, 2);
  label->SetContext(U(text));
  label->SetTextOffset(1, 1);
  label->ShowControl();
  label->DrawControl();
  return label;
}

void CDetailWnd::MakeCaptions(UINT32 aTop) {
  for (INT32 i = 0; i < kDetailRowsPerPage; ++i) {
    const UINT32 row = aTop + static_cast<UINT32>(i);
    const std::u16string caption = RowCaption(row);
    const UINT32 width = row + 1 == RowCount() ? 1 : CaptionWidth(caption);
    mItemTxt[i] = MakeTxtControl(caption, CRect(XPOS, kCaptionY + kRowHeight * i, width, 30), 0, kCaptionColour,
                                 kCaptionFocusColour);
  }
}

void CDetailWnd::DeleteLabel(CLabel*& aLabel) {
  if (aLabel == nullptr) return;
  if (aLabel->HasFocus()) aLabel->SetFocus(false);
  delete aLabel;
  aLabel = nullptr;
}

void CDetailWnd::DeleteLabels() {
  DeleteLabel(mDetailTxt);
  for (CLabel*& label : mItemTxt) DeleteLabel(label);
}

void CDetailWnd::ReMakeTxtControl() {
  for (CLabel*& label : mItemTxt) DeleteLabel(label);
  if (mDetailListBox == nullptr) return;
  const UINT32 top = mDetailListBox->GetTopIndex();
  SaveScrPort();
  MakeCaptions(top);
  RestoreScrPort();
  const UINT32 focused = mDetailListBox->GetFocusedIndex();
  if (focused >= top && focused - top < static_cast<UINT32>(kDetailRowsPerPage) && mItemTxt[focused - top] != nullptr) {
    mItemTxt[focused - top]->SetFocus(true);
  }
}

void CDetailWnd::ShowDetailInfo() {
  SaveScrPort();
  for (CPictureBoxBase* box : {mDetailBgPicBox, mTitleBgPicBox, mBackPicBox}) {
    if (box == nullptr) continue;
    box->ShowControl();
    box->DrawControl();
  }
  if (mScrollbar != nullptr) {
    mScrollbar->ShowScrollBar();
    mScrollbar->DrawControl();
  }
  for (CLabel* label : mItemTxt) {
    if (label != nullptr) label->ShowControl();
  }
  RestoreScrPort();
  // The window is open since SetWindow. The toolkit's open would erase its client and show it
  // bare: unless another window repainted it afterwards, the list, the captions and the
  // thumbnail never reached the screen. The full paint draws the controls and shows them.
  if (!IsNowShowing()) CGrafixWnd::UnHideWindow(false);
  PaintWindow();
  mIsHidden = FALSE;
  DisableSoundOnVerticalSweep();
}

void CDetailWnd::UnHideWindow() {
  CControlGrafixWnd::UnHideWindow(true);
  mIsHidden = FALSE;
}

void CDetailWnd::HideWindow() {
  if (mDetailListBox != nullptr) mDetailListBox->HideListBox();
  if (mWindow != nullptr) CControlGrafixWnd::HideWindow();
  mIsHidden = TRUE;
}

INT32 CDetailWnd::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick) {
    if (pEvent->eventButtons == EKEYDOWN || pEvent->eventButtons == EKEYRIGHT) {
      HideWindow();
      return -1;
    }
    return 0;
  }
  if (pEvent->eventType == tkeySweep) {
    const INT16 speed = pEvent->eventUser[0];
    const INT16 direction = pEvent->eventUser[1];
    const bool strip = pEvent->eventButtons == ESWEEPONLEFT || pEvent->eventButtons == ESWEEPONRIGHT;
    if (speed >= 0 && speed <= 3 && strip && (direction == ESWEEPDOWN2UP || direction == ESWEEPUP2DOWN) &&
        mDetailListBox != nullptr) {
      mDetailListBox->ControlProc(pEvent, aCommand, 0);
      ReMakeTxtControl();
      if (mWindow != nullptr) UpdateWindowRect(&mWindow->wRect);
    }
  }
  return 0;
}
