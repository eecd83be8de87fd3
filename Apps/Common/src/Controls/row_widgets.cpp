// The row widgets.

#include "Apps/Common/inc/row_widgets.h"

namespace {

constexpr INT32 kMarkSize = 15;

// Clears or sets HIDEATTR of the control through the toolkit's set-up record.
void SetHidden(CControlGrafixWnd* aWindow, INT32 aID, bool aHidden) {
  if (aHidden) {
    theCtrlSetUp.addAttrib = HIDEATTR;
  } else {
    theCtrlSetUp.removeAttrib = HIDEATTR;
  }
  TK_Control_Setup(aWindow->GetWindowHandle(), aID);
}

// A mark's toggle box, made on first use, prepared off at (aX, aY).
CTRL* PrepareMark(CControlGrafixWnd* aWindow, CPictureBoxToggle*& aBox, IMAGE_INDEX aOff,
                  IMAGE_INDEX aOn, INT32 aX, INT32 aY, INT32 aID) {
  if (aBox == nullptr) aBox = new CPictureBoxToggle(aWindow);
  const CToggleStruct record{{aOff, aOn, kNoPicture}, aX, aY, kMarkSize, kMarkSize, aID, 0};
  aBox->SetData(&record);
  return aBox->PrepareControl();
}

// Check and UnCheck: the mark becomes visible, then shows its on or off picture.
void SwitchMark(CControlGrafixWnd* aWindow, INT32 aID, CPictureBoxToggle* aBox, UINT8 aState) {
  if (aBox == nullptr) return;
  SetHidden(aWindow, aID, false);
  aBox->ToggleTo(aState);
}

void DrawMark(CPictureBoxToggle* aBox) {
  if (aBox != nullptr) aBox->DrawControl();
}

void ShowMark(CControlGrafixWnd* aWindow, INT32 aID, CPictureBoxToggle* aBox) {
  SetHidden(aWindow, aID, false);
  DrawMark(aBox);
}

struct Indicator {
  IMAGE_INDEX picture;
  INT32 width, height;
};
struct IndicatorPair {
  Indicator unfocused, focused;
};

constexpr IndicatorPair k4X3 = {{BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_50_DIM, 70, 50},
                                {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_S, 86, 68}};
constexpr IndicatorPair k3X2 = {{BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_96_76_DIM, 96, 76},
                                {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_B, 112, 88}};
constexpr IndicatorPair kFilmStrip = {{BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_48_36_DIM, 48, 36},
                                      {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_58, 80, 58}};
constexpr IndicatorPair kListExpanded = {
    {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_108_80_DIM, 108, 80},
    {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_144_100, 144, 100}};
constexpr IndicatorPair kDeleteAddExpanded = {
    {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_90_57_DIM, 90, 57},
    {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_128_90, 128, 90}};
constexpr IndicatorPair kOther = {{BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_42_DIM, 70, 42},
                                  {BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_60, 80, 60}};

// The two list layouts take the film strip's size unless a row has opened its grid large.
const IndicatorPair& IndicatorFor(GridDrawingType aType) {
  switch (aType) {
    case EAlbum4X3: return k4X3;
    case EAlbum3X2: return k3X2;
    case EAlbumFilmStrip1X3: return kFilmStrip;
    case EAlbumList1X3: return gExpandedListGrid ? kListExpanded : kFilmStrip;
    case EDeleteAdd1X3: return gExpandedListGrid ? kDeleteAddExpanded : kFilmStrip;
    default: return kOther;
  }
}

}  // namespace

// ---- CCheckMark ----

void CCheckMark::SetData(INT32 aX, INT32 aY, INT32 aID) {
  mXPos = aX;
  mYPos = aY;
  mID = aID;
  CreateCheckMark();
}

void CCheckMark::CreateCheckMark() {
  mCheckMarkControl = PrepareMark(mWindow, mToggleBox, BMP_IMG_ALBUM_ICON_CHECKBOX_OFF,
                                  BMP_IMG_ALBUM_ICON_CHECKBOX_ON, mXPos, mYPos, mID);
}

void CCheckMark::Check() { SwitchMark(mWindow, mID, mToggleBox, 1); }

void CCheckMark::UnCheck() { SwitchMark(mWindow, mID, mToggleBox, 0); }

void CCheckMark::Show() { ShowMark(mWindow, mID, mToggleBox); }

void CCheckMark::Hide() { SetHidden(mWindow, mID, true); }

void CCheckMark::Draw() { DrawMark(mToggleBox); }

// ---- CRadioMark ----

void CRadioMark::SetData(INT32 aX, INT32 aY, INT32 aID) {
  mXPos = aX;
  mYPos = aY;
  mID = aID;
  CreateRadioMark();
}

void CRadioMark::CreateRadioMark() {
  mRadioMarkControl = PrepareMark(mWindow, mRadioToggleBox, BMP_IMG_SETTING_RADIO_OFF,
                                  BMP_IMG_SETTING_RADIO_ON, mXPos, mYPos, mID);
}

void CRadioMark::Check() { SwitchMark(mWindow, mID, mRadioToggleBox, 1); }

void CRadioMark::UnCheck() { SwitchMark(mWindow, mID, mRadioToggleBox, 0); }

void CRadioMark::Show() { ShowMark(mWindow, mID, mRadioToggleBox); }

// The toolkit draws a single control whether or not it is hidden, so the radio mark's picture
// stays in the port until the window is painted again; the rows that use it repaint right
// after.
void CRadioMark::Hide() {
  SetHidden(mWindow, mID, true);
  Draw();
}

void CRadioMark::Draw() { DrawMark(mRadioToggleBox); }

// ---- CImage ----

void CImage::SetData(INT32 aX, INT32 aY, INT32 aID, IMAGE_INDEX aImage, INT32 aWidth,
                     INT32 aHeight) {
  mXPos = aX;
  mYPos = aY;
  mID = aID;
  mImageIndex = aImage;
  mWidth = aWidth;
  mHeight = aHeight;
  CreateImage();
}

void CImage::CreateImage() {
  if (mPictureBox == nullptr) mPictureBox = new CPictureBoxBase(mWindow);
  mImageControl = mPictureBox->SetAndPrepare(mImageIndex, mXPos, mYPos, mWidth, mHeight, mID);
}

// A widget without a picture box (a plain folder) has nothing to show.
void CImage::Show() {
  if (mPictureBox != nullptr) mPictureBox->ShowControl();
}

void CImage::Hide() {
  if (mPictureBox != nullptr) mPictureBox->HideControl();
}

void CImage::Draw() {
  if (mPictureBox != nullptr) mPictureBox->DrawControl();
}

void CVideoIndicator::SetData(INT32 aX, INT32 aY, INT32 aID, GridDrawingType aType,
                              bool aFocused) {
  const IndicatorPair& pair = IndicatorFor(aType);
  const Indicator& i = aFocused ? pair.focused : pair.unfocused;
  CImage::SetData(aX, aY, aID, i.picture, i.width, i.height);
}
