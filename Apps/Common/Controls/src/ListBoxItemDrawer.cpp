// One row of a list box on the window: its controls are created from the row's type bits,
// kept across rows where they can be (first-line label, marks, second-line controls) and
// recreated where the row decides them (icons, document icon, album art).

#include "Apps/Common/Controls/inc/ListBoxItemDrawer.h"

#include <cstring>
#include <string>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/grid.h"
#include "VOZarod/PcmPlayer/pcm_player.h"
#include "base/file_type.h"
#include "GLib/bmp_holder.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

namespace {

constexpr UINT16 kSwatchText = 0xBDD7;
constexpr UINT16 kValueBoxBack = 0xEFEB;
constexpr UINT16 kRemovedFileText = 0xC455;
constexpr UINT16 kGrayText = 0xEF1C;
constexpr UINT16 kExtraText = 0xEFEB;
constexpr UINT32 kSmallArtBytes = 8470;  // a 65 x 65 record
constexpr INT32 kMaxArtSide = 88;

fontRcd* FirstLineFont(ListBoxDrawingType type) {
  switch (type) {
    case EQuickmenuList:
    case EQuickmenuSubLibrary:
    case EPopupList: return SS_18d;
    case ESettingList: return SS_20d;
    default: return SS_18b;
  }
}

// Document pictures by kind (the row's command); the focused column lies 20 entries on.
constexpr IMAGE_INDEX kDocumentIcons[2][10] = {
    {BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PPT,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_WORD,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PDF,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_EXCEL,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML},
    {BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PPT_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_WORD_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PDF_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_EXCEL_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML_FOCUS,
     BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML_FOCUS},
};

// A picture record the toolkit can draw from the bytes read: a 16-bit image of at most
// 88 x 88 whose rows all lie within them.
bool ArtHeaderFits(const UINT8* buffer, INT32 bytesRead) {
  if (bytesRead < static_cast<INT32>(sizeof(image))) return false;
  image header;
  std::memcpy(&header, buffer, sizeof header);
  if (header.imWidth < 1 || header.imWidth > kMaxArtSide || header.imHeight < 1 ||
      header.imHeight > kMaxArtSide || header.imBits != 16 || header.imPlanes != 1 ||
      header.imBytes < header.imWidth * 2) {
    return false;
  }
  const INT64 needed = static_cast<INT64>(sizeof(image)) +
                       static_cast<INT64>(header.imBytes) * header.imHeight;
  return needed <= bytesRead;
}

}  // namespace

// The data manager writes album art as picture records; a file it did not write, or one cut
// short, must not be drawn as one: only what was read and what the header claims is trusted.
bool ReadAlbumArt(const UNICHAR* aPath, UINT8* aBuffer, IMAGE_INDEX aFallback,
                  UINT32 aFallbackBytes) {
  std::memset(aBuffer, 0, kAlbumArtBufferSize);
  std::u16string path = u"/c/";
  if (aPath != nullptr) path += aPath;
  FileManager file;
  bool taken = false;
  if (file.openFile(path.c_str(), 0, GENERAL) >= 0) {
    DBG_LINE(0x1, "[ControlPanel] Image file open ok!!!");
    const UINT32 size = file.seekFile(0, END_OF_FILE);
    file.seekFile(0, START);
    const UINT32 wanted = size < kAlbumArtBufferSize ? size : kAlbumArtBufferSize;
    const INT32 read = file.readFile(aBuffer, wanted);
    file.closeFile();
    DBG_LINE(0x1, "[ControlPanel] Image file read => [%d, %d]", static_cast<int>(read),
             static_cast<int>(size));
    taken = size <= kAlbumArtBufferSize && ArtHeaderFits(aBuffer, read);
  } else {
    sprintln("[ControlPanel] Image file open error!!! ");
  }
  if (!taken) {
    image* picture = nullptr;
    palData* palette = nullptr;
    std::memset(aBuffer, 0, kAlbumArtBufferSize);
    if (GetBmpImage(aFallback, &picture, &palette)) {
      const UINT32 whole = static_cast<UINT32>(sizeof(image)) +
                           static_cast<UINT32>(picture->imBytes * picture->imHeight);
      std::memcpy(aBuffer, picture, aFallbackBytes < whole ? aFallbackBytes : whole);
    }
  }
  return taken;
}

// ---- Lifetime ----

CListBoxItemDrawer::CListBoxItemDrawer(CControlGrafixWnd* aParentWnd,
                                       CAsyncTimerContainer* aTContainer)
    : mParentWnd(aParentWnd), mTContainer(aTContainer) {}

CListBoxItemDrawer::~CListBoxItemDrawer() {
  delete mpExtraItem;
  delete m1stLineText;
  delete m2ndLineTextLabel;
  DeleteControl(m2ndLineText);
  delete m2ndLineBgImage;
  delete mFrontNumberImage;
  DeleteControl(m2ndLineSLV);
  DeleteControl(m2ndLineSLV2);
  delete mCheckbox;
  delete mRadioBtn;
  delete mSubArrow;
  delete mLockImage;
  delete mBTVImage;
  delete mDNPImage;
  delete mRearMarkImage;
  delete mImageFolderImage;
  delete mSoundFolderImage;
  delete mVideoFolderImage;
  delete mOtherFolderImage;
  delete mpDocument1stIcon;
  DeleteControl(mAlbumArt);
  delete[] mAlbumArtImage;
}

INT32 CListBoxItemDrawer::NewId() { return static_cast<INT32>(mParentWnd->GetCTLID(TRUE)); }

void CListBoxItemDrawer::DeleteControl(CTRL*& aControl) {
  if (aControl == nullptr) return;
  CTRL_Delete_Control(aControl, mParentWnd->mWindow);
  aControl = nullptr;
}

void CListBoxItemDrawer::SetHidden(CTRL* aControl, bool aHidden) {
  if (aControl == nullptr) return;
  if (aHidden) theCtrlSetUp.addAttrib = HIDEATTR;
  else theCtrlSetUp.removeAttrib = HIDEATTR;
  TK_Control_Setup(mParentWnd->mWindow, aControl->id);
}

void CListBoxItemDrawer::DrawTk(CTRL* aControl) {
  if (aControl == nullptr) return;
  mParentWnd->SaveScrPort();
  TK_Draw_Control(mParentWnd->mWindow, aControl);
  mParentWnd->RestoreScrPort();
}

CListBox* CListBoxItemDrawer::SubList() const {
  if (mListBoxItem == nullptr || (mListBoxItem->mListBoxItemType & ESubListBox) == 0) {
    return nullptr;
  }
  return mListBoxItem->mListBoxSubItem.mSubListBox;
}

CGrid* CListBoxItemDrawer::SubGridOf() const {
  if (mListBoxItem == nullptr || (mListBoxItem->mListBoxItemType & ESubGrid) == 0) return nullptr;
  return mListBoxItem->mListBoxSubItem.mSubGrid;
}

// ---- Place ----

void CListBoxItemDrawer::InitItemDrawer(UINT32 aX, UINT32 aY, const CListBoxItemDrawerInfo& aInfo) {
  mXPos = aX;
  mYPos = aY;
  mItemDrawerInfo = aInfo;
  mParentWnd = aInfo.mWnd != nullptr ? aInfo.mWnd : mParentWnd;
}

void CListBoxItemDrawer::SetData(CListBoxItem* aItem) {
  mListBoxItem = aItem;
  PrepareControl();
}

// Rows are placed once: the list drawing calls this with the row's own place. Only the
// dynamic second-line style moves rows, as its focus moves.
void CListBoxItemDrawer::SetPosition(UINT32 aX, UINT32 aY, UINT32 aWidth) {
  if (aWidth != 0) {
    if (aX == mXPos && aY == mYPos && aWidth == mItemDrawerInfo.mWidth) return;
  } else if (aX == mXPos && aY == mYPos) {
    return;
  }
  mXPos = aX;
  mYPos = aY;
  if (aWidth != 0) mItemDrawerInfo.mWidth = aWidth;
  ASSERT(mItemDrawerInfo.mSettingStyle == ESettingDynamic2ndLine);
}

void CListBoxItemDrawer::SetItemRect(UINT32 aX, UINT32 aY, UINT32 aWidth, UINT32 aHeight) {
  mXPos = aX;
  mYPos = aY;
  mItemDrawerInfo.mWidth = aWidth;
  mItemDrawerInfo.mNarrowHeight = aHeight;
}

void CListBoxItemDrawer::SetItemWidth(UINT32 aWidth) {
  if (aWidth == mItemDrawerInfo.mWidth) return;
  mItemDrawerInfo.mWidth = aWidth;
  if (m1stLineText != nullptr) m1stLineText->SetWidth(aWidth);
}

void CListBoxItemDrawer::CalcItemHighlightRect(UINT32& aX, UINT32& aY, UINT32& aHeight,
                                               UINT32& aWidth) const {
  aX = mXPos;
  aY = mYPos;
  aWidth = mItemDrawerInfo.mWidth;
  const bool twoLines = (mItemDrawerInfo.mDrawingType == ESettingList &&
                         mItemDrawerInfo.mSettingStyle == ESettingFixed2ndLine) ||
                        mItemDrawerInfo.mDrawingType == EFileViewerLibrary;
  aHeight = twoLines ? mItemDrawerInfo.mNarrowHeight / 2 : mItemDrawerInfo.mNarrowHeight;
}

// ---- Controls from the row's bits ----

void CListBoxItemDrawer::PrepareControl() {
  const CListBoxItemDrawerInfo& info = mItemDrawerInfo;
  if (mListBoxItem == nullptr) {
    delete m1stLineText;
    m1stLineText = nullptr;
    DeleteControl(m2ndLineText);
    delete m2ndLineTextLabel;
    m2ndLineTextLabel = nullptr;
    delete m2ndLineBgImage;
    m2ndLineBgImage = nullptr;
    delete mSubArrow;
    mSubArrow = nullptr;
    delete mLockImage;
    mLockImage = nullptr;
    delete mBTVImage;
    mBTVImage = nullptr;
    delete mDNPImage;
    mDNPImage = nullptr;
    delete mRearMarkImage;
    mRearMarkImage = nullptr;
    delete mImageFolderImage;
    mImageFolderImage = nullptr;
    delete mSoundFolderImage;
    mSoundFolderImage = nullptr;
    delete mVideoFolderImage;
    mVideoFolderImage = nullptr;
    delete mOtherFolderImage;
    mOtherFolderImage = nullptr;
    delete mpExtraItem;
    mpExtraItem = nullptr;
    // The album-art control draws from the buffer: both go together, or the next window
    // repaint would read freed memory.
    DeleteControl(mAlbumArt);
    delete[] mAlbumArtImage;
    mAlbumArtImage = nullptr;
    return;
  }
  UINT32 ux, uy, uh, uw;
  CalcItemHighlightRect(ux, uy, uh, uw);
  const INT32 X = static_cast<INT32>(ux), Y = static_cast<INT32>(uy);
  const INT32 H = static_cast<INT32>(uh);
  const INT32 O = static_cast<INT32>(mListBoxItem->mTextXOffset);
  const UINT32 bits = mListBoxItem->mListBoxItemType;

  if ((bits & EListText) != 0) {
    if (m1stLineText != nullptr) {
      m1stLineText->SetContext(mListBoxItem->mListBoxItemText);
    } else {
      m1stLineText = new CLabel(mParentWnd);
      m1stLineText->CreateLabel(nullptr, CRect(X, Y, uw, uh), info.aFocusedFgColor,
                                info.aFocusedBgColor, info.aNonFocusedFgColor,
                                info.aNonFocusedBgColor, false);
      m1stLineText->SetAttrib(FirstLineFont(info.mDrawingType), alignLeft, -1);
      m1stLineText->SetTextOffset(O, 1);
    }
  }
  if ((bits & EListAlbumArt) != 0) PrepareAlbumArt(false);
  if ((bits & EListCheckBox) != 0 && mCheckbox == nullptr) {
    mCheckbox = new CCheckMark(mParentWnd);
    mCheckBoxId = static_cast<UINT32>(NewId());
    mCheckbox->SetData(X + (O - 15) / 2, Y + (H - 15) / 2, static_cast<INT32>(mCheckBoxId));
  }
  if ((bits & EListRadioBtn) != 0 && mRadioBtn == nullptr) {
    mRadioBtn = new CRadioMark(mParentWnd);
    mRadioBtnId = static_cast<UINT32>(NewId());
    mRadioBtn->SetData(X + (O - 15) / 2, Y + (H - 15) / 2, static_cast<INT32>(mRadioBtnId));
  }
  // Folder icons stand centred in the text offset.
  auto folder = [&](auto*& icon, UINT32& id, UINT32 bit) {
    delete icon;
    icon = nullptr;
    if ((bits & bit) == 0) return;
    icon = new std::remove_reference_t<decltype(*icon)>(mParentWnd);
    id = static_cast<UINT32>(NewId());
    icon->SetData(X + (O - 28) / 2, Y + (H - 24) / 2, static_cast<INT32>(id));
  };
  folder(mImageFolderImage, mImageFolderImageId, EListFloderImgImage);
  folder(mSoundFolderImage, mSoundFolderImageId, EListFloderImgSound);
  folder(mVideoFolderImage, mVideoFolderImageId, EListFloderImgVideo);
  folder(mOtherFolderImage, mOtherFolderImageId, EListFloderImgOther);
  PrepareRightIcons(ux, uy, uw, uh);
  if ((bits & E2ndLineText) != 0) Prepare2ndLineText(ux, uy, uw, uh);
  if ((bits & E2ndLineSpecialListVal) != 0) Prepare2ndLineSLV(ux, uy, uw, uh);
  mItemShown = false;
}

// Icons at the right edge, from the rear mark inwards; the text stops short of them.
void CListBoxItemDrawer::PrepareRightIcons(UINT32 uX, UINT32 uY, UINT32 uW, UINT32 uH) {
  const INT32 X = static_cast<INT32>(uX), Y = static_cast<INT32>(uY);
  const INT32 W = static_cast<INT32>(uW), H = static_cast<INT32>(uH);
  const UINT32 bits = mListBoxItem->mListBoxItemType;
  INT32 R = 1;
  delete mRearMarkImage;
  mRearMarkImage = nullptr;
  if ((bits & EListMarkImage) != 0) {
    mRearMarkImage = new CRearMarkImage(mParentWnd);
    mRearMarkImageId = static_cast<UINT32>(NewId());
    mRearMarkImage->SetData(X + W - 17, Y + (H - 16) / 2, static_cast<INT32>(mRearMarkImageId));
    R = mRearMarkImage->GetWidth() + 2;
  }
  delete mLockImage;
  mLockImage = nullptr;
  if ((bits & EListLockImage) != 0) {
    mLockImage = new CLockImage(mParentWnd);
    mLockImageId = static_cast<UINT32>(NewId());
    mLockImage->SetData(X + W - R - 17, Y + (H - 17) / 2, static_cast<INT32>(mLockImageId));
    R += mLockImage->GetWidth() + 1;
  }
  delete mBTVImage;
  mBTVImage = nullptr;
  if ((bits & EListBTVisibility) != 0) {
    mBTVImage = new CBTVisibilityImage(mParentWnd);
    mBTVImageId = static_cast<UINT32>(NewId());
    mBTVImage->SetData(X + W - R - 15, Y + (H - 15) / 2, static_cast<INT32>(mBTVImageId));
    R += mBTVImage->GetWidth() + 1;
  }
  delete mDNPImage;
  mDNPImage = nullptr;
  if ((bits & EListDoNotPlayImage) != 0) {
    mDNPImage = new CDoNotPlayImage(mParentWnd);
    mDNPImageId = static_cast<UINT32>(NewId());
    mDNPImage->SetData(X + W - R - 27, Y + (H - 23) / 2, static_cast<INT32>(mDNPImageId));
    R += mDNPImage->GetWidth() + 1;
  }
  if (m1stLineText != nullptr) {
    m1stLineText->SetTextOffset(static_cast<INT32>(mListBoxItem->mTextXOffset), R);
  }
}

void CListBoxItemDrawer::Prepare2ndLineText(UINT32 uX, UINT32 uY, UINT32 uW, UINT32 uH) {
  const CListBoxItemDrawerInfo& info = mItemDrawerInfo;
  const INT32 X = static_cast<INT32>(uX), Y = static_cast<INT32>(uY);
  const INT32 W = static_cast<INT32>(uW), H = static_cast<INT32>(uH);
  UNICHAR* text = mListBoxItem->mListBoxSubItem.mSubItemText;
  if (info.mDrawingType == EFileViewerLibrary) {
    mDoncument1stIconStruct = {GetDocumentImageIndex(false), 13, Y + 6, 40, 40};
    RecreateDocumentIcon(false);
  }
  if (m2ndLineText != nullptr) {
    m2ndLineText->data = text;
  } else {
    m2ndLineTextId = static_cast<UINT32>(NewId());
    m2ndLineText = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, X, Y + H, W, H, nullptr,
                                     inContent, static_cast<INT32>(m2ndLineTextId));
    m2ndLineText->data = text;
    m2ndLineText->cFore = info.aFocusedFgColor;
    m2ndLineText->cBack = info.aFocusedBgColor;
    if (info.mDrawingType == ESettingList) {
      m2ndLineText->cAttrib |= CENTERED | HIDEATTR;
      m2ndLineText->hJustify = alignCenter;
      m2ndLineText->font = SS_20d;
    } else {
      m2ndLineText->cAttrib &= ~HIDEATTR;
      m2ndLineText->hJustify = alignLeft;
      m2ndLineText->font = SS_18b;
      m2ndLineText->textXOffset = 62;
    }
  }
  if (info.mDrawingType == ESettingList && m2ndLineTextLabel == nullptr) {
    // The window paints its controls in the order they were made, so the value box comes
    // first: made after the label, every repaint of the page would cover the value with it.
    m2ndLineBgImage = new C2ndLineBgImage(mParentWnd);
    m2ndLineBgImageId = static_cast<UINT32>(NewId());
    m2ndLineBgImage->SetData(10, Y + 28, static_cast<INT32>(m2ndLineBgImageId));
    m2ndLineTextLabel = new CLabel(mParentWnd);
    m2ndLineTextLabel->CreateLabel(text, CRect(X, Y + H, uW, uH), info.aFocusedFgColor,
                                   info.aFocusedBgColor, info.aNonFocusedFgColor,
                                   info.aNonFocusedBgColor, false);
    m2ndLineTextLabel->SetAttrib(SS_20d, alignCenter, -1);
  }
}

void CListBoxItemDrawer::Prepare2ndLineSLV(UINT32 uX, UINT32 uY, UINT32 uW, UINT32 uH) {
  const CListBoxItemDrawerInfo& info = mItemDrawerInfo;
  const INT32 X = static_cast<INT32>(uX), Y = static_cast<INT32>(uY);
  const INT32 W = static_cast<INT32>(uW), H = static_cast<INT32>(uH);
  const bool fixed = info.mSettingStyle == ESettingFixed2ndLine;
  const UINT32 hidden = fixed ? 0 : HIDEATTR;
  const CListBoxSpecialListVal& value = mListBoxItem->mSpecialListVal;
  const bool colour = value.mSpecialListValType == ESpecialListValColor;
  if (m2ndLineText == nullptr) {
    m2ndLineTextId = static_cast<UINT32>(NewId());
    m2ndLineText = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, X, Y + H, W, H, nullptr,
                                     inContent, static_cast<INT32>(m2ndLineTextId));
    m2ndLineText->data = const_cast<UNICHAR*>(u"");
    m2ndLineText->cFore = info.aNonFocusedFgColor;
    m2ndLineText->cBack = info.aNonFocusedBgColor;
    m2ndLineText->cAttrib |= CENTERED | hidden;
    m2ndLineText->hJustify = alignCenter;
  }
  if (m2ndLineSLV == nullptr) {
    m2ndLineSLVId = static_cast<UINT32>(NewId());
    m2ndLineSLV = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, X + W - 104, Y + H + 3,
                                    100, 24, nullptr, inContent, static_cast<INT32>(m2ndLineSLVId));
    m2ndLineSLV->data =
        colour ? const_cast<UNICHAR*>(u"") : value.mSpecialListVal.mTextVal;
    m2ndLineSLV->cBack = kValueBoxBack;
    m2ndLineSLV->cFore = info.aNonFocusedFgColor;
    m2ndLineSLV->cAttrib |= HAS3DBORDER | HASBORDER | CENTERED | hidden;
    m2ndLineSLV->hJustify = alignCenter;
  }
  if (colour && m2ndLineSLV2 == nullptr) {
    m2ndLineSLVId2 = static_cast<UINT32>(NewId());
    m2ndLineSLV2 = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, X + W - 101, Y + H + 6,
                                     94, 18, nullptr, inContent, static_cast<INT32>(m2ndLineSLVId2));
    m2ndLineSLV2->data = const_cast<UNICHAR*>(u"");
    m2ndLineSLV2->cBack = static_cast<INT32>(value.mSpecialListVal.mIntVal & 0xFFFF);
    m2ndLineSLV2->cFore = kSwatchText;
    m2ndLineSLV2->cAttrib |= HASBORDER | CENTERED | hidden;
    m2ndLineSLV2->hJustify = alignCenter;
  }
}

// Album art: the small picture in the row, the large one for the focused row.
void CListBoxItemDrawer::PrepareAlbumArt(bool aLarge) {
  const INT32 side = aLarge ? 88 : 65;
  if (!aLarge) {
    DBG_LINE(0x1, "[ListBox] Show EListAlbumArt ");
    mAlbumArtStruct = {static_cast<IMAGE_INDEX>(0), 41, static_cast<INT32>(mYPos) + 6, 65, 65};
  }
  delete[] mAlbumArtImage;
  mAlbumArtImage = new UINT8[kAlbumArtBufferSize];
  ReadAlbumArt(mListBoxItem->mListBoxAdditionalText, mAlbumArtImage,
               aLarge ? BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_BIG
                      : BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_SMALL,
               aLarge ? kAlbumArtBufferSize : kSmallArtBytes);
  DeleteControl(mAlbumArt);
  mAlbumArtImageId = static_cast<UINT32>(NewId());
  const INT32 x = aLarge ? 30 : 41;
  const INT32 y = aLarge ? 105 : static_cast<INT32>(mYPos) + 3;
  mAlbumArt = TK_Create_Control(mParentWnd->mWindow, PICTURE_BOX, nullptr, x, y, side, side,
                                nullptr, inContent, static_cast<INT32>(mAlbumArtImageId));
  TK_Prep_Control(mParentWnd->mWindow, nullptr, 0, reinterpret_cast<image*>(mAlbumArtImage),
                  nullptr, static_cast<INT32>(mAlbumArtImageId));
  theCtrlSetUp.removeAttrib = HASBORDER;
  TK_Control_Setup(mParentWnd->mWindow, static_cast<INT32>(mAlbumArtImageId));
}

void CListBoxItemDrawer::RecreateDocumentIcon(bool aFocused) {
  mDoncument1stIconStruct.mImageIndex = GetDocumentImageIndex(aFocused);
  delete mpDocument1stIcon;
  if (mDocument1stIconId == 0) mDocument1stIconId = static_cast<UINT32>(NewId());
  mpDocument1stIcon = new CPictureBoxBase(mParentWnd);
  mpDocument1stIcon->SetAndPrepare(&mDoncument1stIconStruct,
                                   static_cast<INT32>(mDocument1stIconId));
}

IMAGE_INDEX CListBoxItemDrawer::GetDocumentImageIndex(bool isFocusedImage) const {
  ASSERT(mItemDrawerInfo.mDrawingType == EFileViewerLibrary);
  const INT32 kind = mListBoxItem != nullptr ? mListBoxItem->mListBoxItemCmd : 0;
  // A kind outside the table has no focused picture of its own.
  if (kind < 0 || kind > 9) return BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN;
  return kDocumentIcons[isFocusedImage ? 1 : 0][kind];
}

// ---- Show, hide, focus ----

void CListBoxItemDrawer::ShowItem() {
  if (mpExtraItem != nullptr) {
    mpExtraItem->ShowControl();
    mpExtraItem->DrawControl();
  }
  if (m1stLineText != nullptr) {
    m1stLineText->SetContext(mListBoxItem != nullptr ? mListBoxItem->mListBoxItemText : u"");
    m1stLineText->ShowControl();
    m1stLineText->DrawControl();
  }
  if (mListBoxItem == nullptr) return;
  const UINT32 bits = mListBoxItem->mListBoxItemType;
  if (mFrontNumberImage != nullptr) mFrontNumberImage->ShowControl();
  for (CImage* icon : {static_cast<CImage*>(mImageFolderImage),
                       static_cast<CImage*>(mSoundFolderImage),
                       static_cast<CImage*>(mVideoFolderImage),
                       static_cast<CImage*>(mOtherFolderImage)}) {
    if (icon != nullptr) {
      icon->Show();
      icon->Draw();
    }
  }
  if ((bits & EListCheckBox) != 0 && mCheckbox != nullptr) {
    if (mListBoxItem->mFrontChecked) mCheckbox->Check();
    else mCheckbox->UnCheck();
  }
  if ((bits & EListRadioBtn) != 0 && mRadioBtn != nullptr) {
    if (mListBoxItem->mFrontChecked) mRadioBtn->Check();
    else mRadioBtn->UnCheck();
  }
  for (CImage* icon : {static_cast<CImage*>(mSubArrow), static_cast<CImage*>(mRearMarkImage),
                       static_cast<CImage*>(mLockImage), static_cast<CImage*>(mBTVImage),
                       static_cast<CImage*>(mDNPImage)}) {
    if (icon != nullptr) {
      icon->Show();
      icon->Draw();
    }
  }
  if (mItemDrawerInfo.mDrawingType == EFileViewerLibrary && mpDocument1stIcon != nullptr) {
    mpDocument1stIcon->ShowControl();
    mpDocument1stIcon->DrawControl();
  }
  if (mAlbumArt != nullptr) {
    mAlbumArt->cAttrib &= ~HIDEATTR;
    DrawTk(mAlbumArt);
  }
  UNICHAR* subText = mListBoxItem->mListBoxSubItem.mSubItemText;
  auto showSecondLine = [&](bool withText) {
    SetHidden(m2ndLineText, false);
    if (m2ndLineText != nullptr && withText && (bits & E2ndLineText) != 0) {
      m2ndLineText->data = subText;
    }
    DrawTk(m2ndLineText);
    SetHidden(m2ndLineSLV, false);
    DrawTk(m2ndLineSLV);
    SetHidden(m2ndLineSLV2, false);
    DrawTk(m2ndLineSLV2);
  };
  switch (mItemDrawerInfo.mSettingStyle) {
    case ESettingFixed2ndLine:
      if (m2ndLineTextLabel != nullptr) {
        m2ndLineTextLabel->SetContext((bits & E2ndLineText) != 0 ? subText : u"");
        if (m2ndLineBgImage != nullptr) {
          m2ndLineBgImage->Show();
          m2ndLineBgImage->Draw();
        }
        m2ndLineTextLabel->ShowControl();
        m2ndLineTextLabel->DrawControl();
        SetHidden(m2ndLineSLV, false);
        DrawTk(m2ndLineSLV);
        SetHidden(m2ndLineSLV2, false);
        DrawTk(m2ndLineSLV2);
      } else {
        if (m2ndLineBgImage != nullptr) {
          m2ndLineBgImage->Show();
          m2ndLineBgImage->Draw();
        }
        showSecondLine(true);
      }
      break;
    case ESettingDynamic2ndLine:
      if (mFocused) {
        showSecondLine(true);
      } else {
        for (CTRL* c : {m2ndLineText, m2ndLineSLV, m2ndLineSLV2}) {
          SetHidden(c, true);
          DrawTk(c);
        }
      }
      break;
    default:
      if (mFocused && !mSubItemShown) showSecondLine(true);
      break;
  }
  if (mFocused && (bits & EListSoundSetting) != 0) PcmPlayer_Play(mListBoxItem->mSoundIndex);
  mItemShown = true;
}

void CListBoxItemDrawer::HideItem() {
  if (mpExtraItem != nullptr) mpExtraItem->HideControl();
  if (m1stLineText != nullptr) m1stLineText->HideControl();
  if (m2ndLineTextLabel != nullptr) m2ndLineTextLabel->HideControl();
  if (mFrontNumberImage != nullptr) mFrontNumberImage->HideControl();
  if (mCheckbox != nullptr) mCheckbox->Hide();
  if (mRadioBtn != nullptr) mRadioBtn->Hide();
  for (CImage* icon : {static_cast<CImage*>(mSubArrow), static_cast<CImage*>(mLockImage),
                       static_cast<CImage*>(mBTVImage), static_cast<CImage*>(mDNPImage),
                       static_cast<CImage*>(mRearMarkImage),
                       static_cast<CImage*>(mImageFolderImage),
                       static_cast<CImage*>(mSoundFolderImage),
                       static_cast<CImage*>(mVideoFolderImage),
                       static_cast<CImage*>(mOtherFolderImage)}) {
    if (icon != nullptr) icon->Hide();
  }
  if (mpDocument1stIcon != nullptr) mpDocument1stIcon->HideControl();
  SetHidden(m2ndLineText, true);
  if (mItemDrawerInfo.mSettingStyle == ESettingFixed2ndLine && m2ndLineBgImage != nullptr) {
    m2ndLineBgImage->Hide();
  }
  SetHidden(m2ndLineSLV, true);
  SetHidden(m2ndLineSLV2, true);
  if (mListBoxItem != nullptr) {
    CListBox* sub = SubList();
    if (sub != nullptr &&
        (mSubItemShown || (mListBoxItem->mListBoxItemType & EListAlbumArt) != 0)) {
      sub->HideListBox();
    }
    if (CGrid* grid = SubGridOf()) grid->HideGrid();
  }
  mSubItemShown = false;
  if (mAlbumArt != nullptr) mAlbumArt->cAttrib |= HIDEATTR;
  mItemShown = false;
}

void CListBoxItemDrawer::SetFocus(bool aFocus) {
  mFocused = aFocus;
  if (mListBoxItem == nullptr) {
    if (m1stLineText != nullptr) m1stLineText->SetFocus(aFocus);
    return;
  }
  const CListBoxItemDrawerInfo& info = mItemDrawerInfo;
  const UINT32 bits = mListBoxItem->mListBoxItemType;
  if ((bits & EListText) != 0 && m1stLineText != nullptr) {
    if ((bits & EListNoneFocused) != 0) {
      // A row that never takes the focus keeps its look.
      mFocused = false;
      return;
    }
    m1stLineText->SetFocus(mFocused);
    if (m2ndLineTextLabel != nullptr) m2ndLineTextLabel->SetFocus(mFocused);
    if (m2ndLineText != nullptr) {
      m2ndLineText->cFore = mFocused ? info.aFocusedFgColor : info.aNonFocusedFgColor;
      m2ndLineText->cBack = mFocused ? info.aFocusedBgColor : info.aNonFocusedBgColor;
    }
  }
  if ((bits & E2ndLineText) != 0 && info.mDrawingType == EFileViewerLibrary) {
    RecreateDocumentIcon(mFocused);
  }
  if ((bits & EListAlbumArt) != 0 && mFocused) PrepareAlbumArt(true);
  delete mSubArrow;
  mSubArrow = nullptr;
  if (mFocused && info.mDrawingType == EQuickmenuList &&
      mListBoxItem->mListBoxSubItem.mSubListBox != nullptr) {
    mSubArrow = new CSubArrow(mParentWnd);
    mSubArrowId = static_cast<UINT32>(NewId());
    mSubArrow->SetData(295, static_cast<INT32>(mYPos) + 7, static_cast<INT32>(mSubArrowId));
  }
  if ((bits & EListRemovedFile) != 0 && m1stLineText != nullptr) {
    m1stLineText->SetColor(kRemovedFileText,
                           mFocused ? info.aFocusedBgColor : info.aNonFocusedBgColor);
  }
  if ((bits & E2ndLineSpecialListVal) != 0 && m2ndLineText != nullptr) {
    const bool text = mListBoxItem->mSpecialListVal.mSpecialListValType == ESpecialListValSimpleText;
    auto pair = [&](CTRL* c) {
      c->cFore = mFocused ? info.aFocusedFgColor : info.aNonFocusedFgColor;
      c->cBack = mFocused ? info.aFocusedBgColor : info.aNonFocusedBgColor;
    };
    auto box = [&]() {
      if (m2ndLineSLV == nullptr) return;
      m2ndLineSLV->cFore = mFocused ? info.aFocusedFgColor : info.aNonFocusedFgColor;
      m2ndLineSLV->cBack = mFocused ? info.aFocusedBgColor : kValueBoxBack;
    };
    switch (info.mSettingStyle) {
      case ESettingFixed2ndLine:
        pair(m2ndLineText);
        box();
        break;
      case ESettingDynamic2ndLine:
        pair(m2ndLineText);
        SetHidden(m2ndLineText, !mFocused);
        if (text) box();
        SetHidden(m2ndLineSLV, !mFocused);
        SetHidden(m2ndLineSLV2, !mFocused);
        break;
      default:
        pair(m2ndLineText);
        SetHidden(m2ndLineText, !mFocused);
        break;
    }
  }
}

// ---- Second line, sub list, sub grid ----

void CListBoxItemDrawer::Show2ndListItem(bool aUpdateFlag) {
  if (mListBoxItem == nullptr) return;
  const UINT32 bits = mListBoxItem->mListBoxItemType;
  if ((bits & ESubListBox) != 0) ShowSubListBox(aUpdateFlag, false);
  else if ((bits & E2ndLineText) != 0) Show2ndLineText();
  else if ((bits & E2ndLineSpecialListVal) != 0) Show2ndLineSLV();
  else if ((bits & ESubGrid) != 0) ExpandSubGrid();
  else return;
  mSubItemShown = true;
}

void CListBoxItemDrawer::Hide2ndListItem() {
  if (mListBoxItem == nullptr) return;
  const UINT32 bits = mListBoxItem->mListBoxItemType;
  if ((bits & ESubListBox) != 0) HideSubListBox();
  else if ((bits & E2ndLineText) != 0) Hide2ndLineText();
  else if ((bits & E2ndLineSpecialListVal) != 0) Hide2ndLineSLV();
  else if ((bits & ESubGrid) != 0) HideSubGrid();
  mSubItemShown = false;
}

void CListBoxItemDrawer::ShowSubListBox(bool aUpdateFlag, bool isGrayMode) {
  CListBox* sub = SubList();
  if (sub == nullptr) return;
  sub->SetYPosition(mYPos);
  if (!mSubItemShown) {
    if ((mListBoxItem->mListBoxItemType & EListAlbumArt) != 0) sub->SetExpandedType(!isGrayMode);
    sub->DrawListBox(aUpdateFlag);
  } else if (aUpdateFlag) {
    sub->RefreshListBox();
  }
}

void CListBoxItemDrawer::HideSubListBox() {
  if (CListBox* sub = SubList()) sub->HideListBox();
}

void CListBoxItemDrawer::SetGraySubListBox(bool isGrayMode) {
  if (SubList() == nullptr) return;
  ShowSubListBox(false, isGrayMode);
  SubList()->SetGrayList(-1);
}

void CListBoxItemDrawer::Show2ndLineText() {
  if (m2ndLineTextLabel != nullptr) {
    m2ndLineTextLabel->ShowControl();
    m2ndLineTextLabel->DrawControl();
    return;
  }
  SetHidden(m2ndLineText, false);
  DrawTk(m2ndLineText);
}

void CListBoxItemDrawer::Hide2ndLineText() {
  if (m2ndLineTextLabel != nullptr) {
    m2ndLineTextLabel->HideControl();
    return;
  }
  SetHidden(m2ndLineText, true);
  DrawTk(m2ndLineText);
}

void CListBoxItemDrawer::Show2ndLineSLV() {
  const SettingStyle style = mItemDrawerInfo.mSettingStyle;
  if (style == ESettingFixed2ndLine || style == ESettingDynamic2ndLine) return;
  SetHidden(m2ndLineText, false);
  DrawTk(m2ndLineText);
}

void CListBoxItemDrawer::Hide2ndLineSLV() {
  SetHidden(m2ndLineText, true);
  DrawTk(m2ndLineText);
}

void CListBoxItemDrawer::ExpandSubGrid() {
  CGrid* grid = SubGridOf();
  if (grid == nullptr) return;
  gExpandedListGrid = true;
  grid->InitGridItemDrawer(false);
  grid->RefreshGrid();
}

void CListBoxItemDrawer::NonExpandSubGrid() {
  CGrid* grid = SubGridOf();
  if (grid == nullptr) return;
  gExpandedListGrid = false;
  grid->InitGridItemDrawer(true);
  grid->DrawGrid();
}

void CListBoxItemDrawer::ShowSubGrid() {
  if (CGrid* grid = SubGridOf()) grid->DrawGrid();
}

void CListBoxItemDrawer::HideSubGrid() {
  if (CGrid* grid = SubGridOf()) {
    grid->HideGrid();
    grid->InitGridItemDrawer(true);
  }
}

// ---- Forwarders to the sub list and the sub grid ----

bool CListBoxItemDrawer::SubListBoxScrollDown() {
  CListBox* sub = SubList();
  if (sub == nullptr) return false;
  sub->LeftScrollDown();
  return true;
}

bool CListBoxItemDrawer::SubListBoxScrollUp() {
  CListBox* sub = SubList();
  if (sub == nullptr) return false;
  sub->LeftScrollUp();
  return true;
}

bool CListBoxItemDrawer::SubListBoxScrollEnd() {
  CListBox* sub = SubList();
  if (sub == nullptr) return false;
  sub->ScrollEnd();
  return true;
}

bool CListBoxItemDrawer::SubListBoxScrollFirst() {
  CListBox* sub = SubList();
  if (sub == nullptr) return false;
  sub->ScrollFirst();
  return true;
}

bool CListBoxItemDrawer::IsSubListBoxDownScrollable() {
  CListBox* sub = SubList();
  return sub != nullptr && sub->IsDownScrollable();
}

bool CListBoxItemDrawer::IsSubListBoxUpScrollable() {
  CListBox* sub = SubList();
  return sub != nullptr && sub->IsUpScrollable();
}

INT32 CListBoxItemDrawer::GetSubListBoxCurrentItemIndex() {
  CListBox* sub = SubList();
  if (sub == nullptr || sub->GetListBoxItemCount() == 0) return -1;
  return static_cast<INT32>(sub->GetCurrentItemIndex());
}

bool CListBoxItemDrawer::SubListBoxScrollUpForMoveTrack() {
  CListBox* sub = SubList();
  if (sub == nullptr) return false;
  sub->GetDrawer()->MoveTrackForUpScroll();
  return true;
}

bool CListBoxItemDrawer::SubListBoxScrollDownForMoveTrack() {
  CListBox* sub = SubList();
  if (sub == nullptr) return false;
  sub->GetDrawer()->MoveTrackForDownScroll();
  return true;
}

bool CListBoxItemDrawer::SubGridScrollDown() {
  CGrid* grid = SubGridOf();
  if (grid == nullptr) return false;
  grid->ScrollDown();
  return true;
}

bool CListBoxItemDrawer::SubGridScrollUp() {
  CGrid* grid = SubGridOf();
  if (grid == nullptr) return false;
  grid->ScrollUp();
  return true;
}

bool CListBoxItemDrawer::SubGridScrollEnd() {
  CGrid* grid = SubGridOf();
  if (grid == nullptr) return false;
  grid->ScrollEnd();
  return true;
}

bool CListBoxItemDrawer::SubGridScrollFirst() {
  CGrid* grid = SubGridOf();
  if (grid == nullptr) return false;
  grid->ScrollFirst();
  return true;
}

bool CListBoxItemDrawer::IsSubGridDownScrollable() {
  CGrid* grid = SubGridOf();
  return grid != nullptr && grid->IsDownScrollable();
}

bool CListBoxItemDrawer::IsSubGridUpScrollable() {
  CGrid* grid = SubGridOf();
  return grid != nullptr && grid->IsUpScrollable();
}

// ---- Marks, extra label, colours ----

void CListBoxItemDrawer::SelectFront(bool aSelect) {
  if (mListBoxItem == nullptr || aSelect == mListBoxItem->mFrontChecked) return;
  if (mCheckbox != nullptr) {
    if (aSelect) mCheckbox->Check();
    else mCheckbox->UnCheck();
  }
  if (mRadioBtn != nullptr) {
    if (aSelect) mRadioBtn->Check();
    else mRadioBtn->UnCheck();
  }
}

void CListBoxItemDrawer::ShowExtraItem(BOOL aListByAlbumSublistActive) {
  delete mpExtraItem;
  mpExtraItem = nullptr;
  if (mListBoxItem == nullptr) return;
  mpExtraItem = new CLabel(mParentWnd);
  if ((mListBoxItem->mListBoxItemType & EListAlbumArt) != 0) {
    mpExtraItem->CreateLabel(mListBoxItem->mListBoxAdditionalText,
                             CRect(125, aListByAlbumSublistActive ? 60 : 72, 195, 26), kExtraText,
                             kTransparent565, kExtraText, kTransparent565, true);
    mpExtraItem->SetTextOffset(11, 0);
    mpExtraItem->StopSlide();
  } else {
    const UNICHAR* text = m1stLineText != nullptr ? m1stLineText->DisplayedText() : u"";
    const CRect r = m1stLineText != nullptr ? m1stLineText->mRect
                                            : CRect(static_cast<INT32>(mXPos), 16,
                                                    mItemDrawerInfo.mWidth,
                                                    mItemDrawerInfo.mNarrowHeight);
    mpExtraItem->CreateLabel(text, CRect(r.mXPos, 16, r.mWidth, r.mHeight), kExtraText,
                             kTransparent565, kExtraText, kTransparent565, true);
    mpExtraItem->SetTextOffset(22, 0);
  }
  mpExtraItem->SetAttrib(SS_18d, alignLeft, -1);
  mpExtraItem->ShowControl();
  mpExtraItem->DrawControl();
}

void CListBoxItemDrawer::HideExtraItem() {
  delete mpExtraItem;
  mpExtraItem = nullptr;
}

void CListBoxItemDrawer::SetGrayColor() {
  if (m1stLineText != nullptr) m1stLineText->SetColor(kGrayText, mItemDrawerInfo.aNonFocusedBgColor);
}

void CListBoxItemDrawer::SetBGColorForMoveTrack() {
  if (m1stLineText != nullptr) m1stLineText->SetColor(0xFFFF, 0xC7E0);
}
