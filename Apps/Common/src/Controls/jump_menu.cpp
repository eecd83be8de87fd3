// The jump menu: six application icons in one picture per highlight, two arrows.

#include "Apps/Common/inc/jump_menu.h"

#include "base/key_events.h"
#include "GLib/bmp_holder.h"

namespace {

constexpr INT16 kApps = 6;  // EAppVideoPlayer to EAppSetting
constexpr INT32 kRowW = 308, kRowH = 44, kArrowW = 22, kArrowH = 15;
constexpr INT32 kArrowLeftX = 10, kArrowRightX = 288;

CToggleStruct Arrow(IMAGE_INDEX aOff, IMAGE_INDEX aOn, INT32 aX, INT32 aY, INT32 aID, UINT8 aState) {
  return CToggleStruct{{aOff, aOn, IMAGE_INDEX{}}, aX, aY, kArrowW, kArrowH, aID, aState};
}

}  // namespace

CJumpMenu::CJumpMenu(TK_WINDOW aWnd, MCommandProc* aCmdProc, CControlGrafixWnd* aParentWnd,
                     MJumpMenuObserver* aObserver, CAsyncTimerContainer* aTContainer,
                     UINT8 aHasList)
    : mWnd(aWnd),
      mCmdProc(aCmdProc),
      mParentWnd(aParentWnd),
      mObserver(aObserver),
      mTContainer(aTContainer),
      mHasList(aHasList) {}

CJumpMenu::~CJumpMenu() {
  delete mPicMultiToggle;
  delete mArrowLeft;
  delete mArrowRight;
}

void CJumpMenu::SetData(CRect aRegion, UINT16 aAppId) {
  mRegion = aRegion;
  mCRection = aRegion.GetRect();
  mCurrentFocusedAppId = static_cast<INT16>(aAppId);
}

void CJumpMenu::PrepareControl() {
  CMultiToggleStruct row{};
  row.mImageIndex[EAppVideoPlayer] = BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_VIDEO;
  row.mImageIndex[EAppMusicPlayer] = BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_MUSIC;
  row.mImageIndex[EAppAlbum] = BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_ALBUM;
  row.mImageIndex[EAppEbookViewer] = BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_DOCUMENT;
  row.mImageIndex[EAppCamera] = BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_CAMERA;
  row.mImageIndex[EAppSetting] = BMP_IMG_QUICK_MENU_K410_JUMPPOPUP_ICON_SETTING;
  row.mXPos = mRegion.mXPos;
  row.mYPos = mRegion.mYPos;
  row.mWidth = kRowW;
  row.mHeight = kRowH;
  row.mID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  row.mCurrentIndexCount = static_cast<UINT8>(mCurrentFocusedAppId);
  mCTLID = static_cast<UINT32>(row.mID);
  if (mPicMultiToggle == nullptr) mPicMultiToggle = new CPictureBoxMultiToggle(mParentWnd);
  mPicMultiToggle->SetData(&row);
  mPicMultiToggle->PrepareControl();

  // Beside a list the arrows stand low and start dark; alone they stand by the icons, lit.
  const INT32 y = mHasList ? 163 : 32;
  const UINT8 state = mHasList ? 0 : 1;
  if (mArrowLeft == nullptr) mArrowLeft = new CPictureBoxToggle(mParentWnd);
  if (mArrowRight == nullptr) mArrowRight = new CPictureBoxToggle(mParentWnd);
  CToggleStruct left = Arrow(BMP_IMG_QUICK_MENU_JUMPPOPUP_ARROW_L_01,
                             BMP_IMG_QUICK_MENU_JUMPPOPUP_ARROW_L_02, kArrowLeftX, y,
                             static_cast<INT32>(mParentWnd->GetCTLID(TRUE)), state);
  mArrowLeft->SetData(&left);
  mArrowLeft->PrepareControl();
  CToggleStruct right = Arrow(BMP_IMG_QUICK_MENU_JUMPPOPUP_ARROW_R_01,
                              BMP_IMG_QUICK_MENU_JUMPPOPUP_ARROW_R_02, kArrowRightX, y,
                              static_cast<INT32>(mParentWnd->GetCTLID(TRUE)), state);
  mArrowRight->SetData(&right);
  mArrowRight->PrepareControl();
}

void CJumpMenu::DrawControl() {
  mParentWnd->SaveScrPort();
  for (CPictureBoxBase* box : {static_cast<CPictureBoxBase*>(mPicMultiToggle),
                               static_cast<CPictureBoxBase*>(mArrowLeft),
                               static_cast<CPictureBoxBase*>(mArrowRight)}) {
    if (box == nullptr) continue;
    box->ShowControl();
    box->DrawControl();
  }
  mParentWnd->RestoreScrPort();
}

void CJumpMenu::ArrowToggle(BOOL aFocus) {
  if (mArrowLeft != nullptr) mArrowLeft->ToggleTo(aFocus ? 1 : 0);
  if (mArrowRight != nullptr) mArrowRight->ToggleTo(aFocus ? 1 : 0);
}

KeyEventConsumed CJumpMenu::ControlProc(rsEvent* aEvent, INT32, INT32) {
  if (aEvent->eventType != tkeyClick) return EKeyNotConsumed;
  switch (aEvent->eventButtons) {
    case EKEYLEFT:
    case EKEYRIGHT: {
      const INT16 step = aEvent->eventButtons == EKEYLEFT ? kApps - 1 : 1;
      mCurrentFocusedAppId = static_cast<INT16>((mCurrentFocusedAppId + step) % kApps);
      mParentWnd->SaveScrPort();
      if (mPicMultiToggle != nullptr)
        mPicMultiToggle->ToggleTo(static_cast<UINT8>(mCurrentFocusedAppId));
      ArrowToggle(TRUE);
      mParentWnd->ShowWindow(&mCRection, FALSE);
      mParentWnd->RestoreScrPort();
      if (mObserver != nullptr) mObserver->JumpMenuKeyClicked(-1);
      return EKeyConsumed;
    }
    case EKEYCENTER:
      if (mObserver != nullptr) mObserver->JumpMenuKeyClicked(mCurrentFocusedAppId);
      return EKeyConsumed;
    default:
      return EKeyNotConsumed;
  }
}
