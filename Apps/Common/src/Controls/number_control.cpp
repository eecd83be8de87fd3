// The password entry: digit places, the wheel, the arrows and the panel in the owner's window.

#include "Apps/Common/inc/number_control.h"

#include <algorithm>
#include <string>

#include "base/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "GLib/bmp_holder.h"
#include "Settings/setting_manager.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"

namespace {

constexpr IMAGE_INDEX kSmall[10] = {
    BMP_IMG_SETTING_SETTING_PINCODE_NUM02_0, BMP_IMG_SETTING_SETTING_PINCODE_NUM02_1,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM02_2, BMP_IMG_SETTING_SETTING_PINCODE_NUM02_3,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM02_4, BMP_IMG_SETTING_SETTING_PINCODE_NUM02_5,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM02_6, BMP_IMG_SETTING_SETTING_PINCODE_NUM02_7,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM02_8, BMP_IMG_SETTING_SETTING_PINCODE_NUM02_9};
constexpr IMAGE_INDEX kLarge[10] = {
    BMP_IMG_SETTING_SETTING_PINCODE_NUM03_0, BMP_IMG_SETTING_SETTING_PINCODE_NUM03_1,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM03_2, BMP_IMG_SETTING_SETTING_PINCODE_NUM03_3,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM03_4, BMP_IMG_SETTING_SETTING_PINCODE_NUM03_5,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM03_6, BMP_IMG_SETTING_SETTING_PINCODE_NUM03_7,
    BMP_IMG_SETTING_SETTING_PINCODE_NUM03_8, BMP_IMG_SETTING_SETTING_PINCODE_NUM03_9};
constexpr INT32 kStar = 10;
constexpr INT32 kDigitW = 16, kDigitH = 21, kLargeH = 28;

}  // namespace

CNumberControl::CNumberControl(CControlGrafixWnd* aParentWnd, MNumberCtrlObserver* aObserver)
    : CControlGrafixWnd(TRUE), mParentWnd(aParentWnd), mObserver(aObserver) {}

CNumberControl::~CNumberControl() {
  for (auto* box : mNumberPictureBox) delete box;
  for (CPictureBoxBase* box :
       {mFixedNumberPictureBox, mFixedTNumberPictureBox, mFixedBNumberPictureBox,
        mLeftArrowPictureBox, mRightArrowPictureBox, mUpArrowPictureBox, mDownArrowPictureBox,
        mNumberCtrlBackgrond, mNumberCtrlInputBox, mNumberCtrlLeftKey}) {
    delete box;
  }
  DeleteControl(mBackground);
  DeleteControl(mMainTitle);
}

void CNumberControl::DeleteControl(CTRL*& aControl) {
  if (aControl == nullptr) return;
  if (mParentWnd->mWindow != nullptr) CTRL_Delete_Control(aControl, mParentWnd->mWindow);
  aControl = nullptr;
}

void CNumberControl::SetData() {
  std::copy(std::begin(kSmall), std::end(kSmall), mWNumberPic);
  mWNumberPic[kStar] = BMP_IMG_SETTING_SETTING_PINCODE_STAR;
  std::copy(std::begin(kLarge), std::end(kLarge), mFixedWNumberPic);
  std::copy(std::begin(kSmall), std::end(kSmall), mFixedGNumberPic);
  for (INT32 i = 0; i < kPlaces; ++i) mNumXPos[i] = 128 + 20 * i;
  mNumYPos = 110;
  mFixedNumXPos = 54;
  mFixedNumCenterXPos = 52;
  mFixedNumYPos = 105;
  mFixedTNumYPos = 81;
  mFixedBNumYPos = 136;
  mArrowYPos = 112;
  mArrowLeftXPos = 116;
  mArrowRightXPos = 288;
  mUpDownArrowXPos = 53;
  mArrowUpYPos = 68;
  mArrowDownYPos = 163;
  for (auto*& box : mNumberPictureBox) box = nullptr;
  std::fill(std::begin(mSaveNum), std::end(mSaveNum), -1);
}

void CNumberControl::InitControl() {
  mCurrNumIndex = 0;
  mCurrentNum = 0;
  for (INT32 i = 0; i < kPlaces; ++i) {
    mNumberPictureBoxID[i] = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
    mNumberPictureBox[i] = new CPictureBoxBase(mParentWnd);
  }
  CreateBackground();
  DrawNumControl();
}

CPictureBoxBase* CNumberControl::NewBox(CPictureBoxBase*& aBox, INT32& aID, IMAGE_INDEX aPic,
                                        INT32 aX, INT32 aY, INT32 aW, INT32 aH) {
  delete aBox;
  aBox = new CPictureBoxBase(mParentWnd);
  aID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  aBox->SetData(aPic, aX, aY, aW, aH);
  aBox->PrepareControl(aID);
  return aBox;
}

void CNumberControl::CreateBackground() {
  std::fill(std::begin(mainTitleText), std::end(mainTitleText), u'\0');
  DeleteControl(mBackground);
  mBackgroundID = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  mBackground = TK_Create_Control(mParentWnd->mWindow, LTEXT, nullptr, 35, 75, 250, 90, nullptr,
                                  0, mBackgroundID);
  TK_Init_Control_Setup();
  theCtrlSetUp.cBack = 0x2104;
  theCtrlSetUp.cBackChangeFlag = 1;
  TK_Control_Setup(mParentWnd->mWindow, mBackgroundID);

  INT32 id = 0;
  mNumberCtrlbackgroundStruct = {BMP_IMG_POPUP_MESSAGE_POPUP_MEAAGE_03, 5, 26, 310, 189};
  NewBox(mNumberCtrlBackgrond, id, mNumberCtrlbackgroundStruct.mImageIndex, 5, 26, 310, 189);
  mNumberCtrlInputBoxStruct = {BMP_IMG_SETTING_PINCODE_INPUTBOX_01, 110, 103, 192, 34};
  NewBox(mNumberCtrlInputBox, id, mNumberCtrlInputBoxStruct.mImageIndex, 110, 103, 192, 34);
  mNumberCtrlLeftKeyStruct = {BMP_IMG_01_WIDGET_WIDGET_SOFT_OK_CENTER, 134, 184, 55, 21};
  NewBox(mNumberCtrlLeftKey, id, mNumberCtrlLeftKeyStruct.mImageIndex, 134, 184, 55, 21);

  const UNICHAR* title = UTF8toUCS2_String(
      get_text(LDLG_PHONE_PASSWORD, static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE))));
  if (title != nullptr) {
    std::copy_n(title, std::min<size_t>(std::char_traits<char16_t>::length(title), 127),
                mainTitleText);
    delete[] title;
  }
  DeleteControl(mMainTitle);
  mMainTitle = TK_Create_Control(mParentWnd->mWindow, CTEXT, mainTitleText, 5, 36, 310, 36,
                                 nullptr, inContent,
                                 static_cast<INT32>(mParentWnd->GetCTLID(TRUE)));
  mMainTitle->font = SS_20b;
  mMainTitle->cFore = 0xFFFF;
  mMainTitle->cBack = 0xF81F;
}

void CNumberControl::CreateArrow() {
  NewBox(mLeftArrowPictureBox, mLeftArrowPictureBoxID, BMP_IMG_SETTING_ARROW_LEFT,
         mArrowLeftXPos, mArrowYPos, 7, 13);
  NewBox(mRightArrowPictureBox, mRightArrowPictureBoxID, BMP_IMG_SETTING_ARROW_RIGHT,
         mArrowRightXPos, mArrowYPos, 7, 13);
}

void CNumberControl::CreateUpDownArrow() {
  NewBox(mUpArrowPictureBox, mUpArrowPictureBoxID, BMP_IMG_SETTING_BRIGHTNESS_ARROW_UP,
         mUpDownArrowXPos, mArrowUpYPos, 13, 7);
  NewBox(mDownArrowPictureBox, mDownArrowPictureBoxID, BMP_IMG_SETTING_BRIGHTNESS_ARROW_DOWN,
         mUpDownArrowXPos, mArrowDownYPos, 13, 7);
}

void CNumberControl::DrawNumControl() {
  CPictureBoxBase* place = mNumberPictureBox[mCurrNumIndex];
  place->SetData(mWNumberPic[mCurrentNum % 10], mNumXPos[mCurrNumIndex], mNumYPos, kDigitW,
                 kDigitH);
  place->PrepareControl(mNumberPictureBoxID[mCurrNumIndex]);
  // The wheel always shows the digits on either side of the current one.
  NewBox(mFixedNumberPictureBox, mFixedNumberPictureBoxID, mFixedWNumberPic[mCurrentNum % 10],
         mFixedNumCenterXPos, mFixedNumYPos, kDigitW, kLargeH);
  NewBox(mFixedTNumberPictureBox, mFixedTNumberPictureBoxID,
         mFixedGNumberPic[(mCurrentNum + 9) % 10], mFixedNumXPos, mFixedTNumYPos, kDigitW,
         kDigitH);
  NewBox(mFixedBNumberPictureBox, mFixedBNumberPictureBoxID,
         mFixedGNumberPic[(mCurrentNum + 1) % 10], mFixedNumXPos, mFixedBNumYPos, kDigitW,
         kDigitH);
  CreateArrow();
  CreateUpDownArrow();
  DrawControl();
}

void CNumberControl::DrawControl() {
  mParentWnd->SaveScrPort();
  for (INT32 i = 0; i <= mCurrNumIndex; ++i) {
    mNumberPictureBox[i]->ShowControl();
    mNumberPictureBox[i]->DrawControl();
  }
  for (CPictureBoxBase* box :
       {mFixedTNumberPictureBox, mFixedBNumberPictureBox, mFixedNumberPictureBox,
        mLeftArrowPictureBox, mRightArrowPictureBox, mUpArrowPictureBox, mDownArrowPictureBox,
        mNumberCtrlBackgrond, mNumberCtrlInputBox, mNumberCtrlLeftKey}) {
    if (box != nullptr) box->DrawControl();
  }
  const rect whole = mParentWnd->GetWndRect().GetRect();
  mParentWnd->UpdateWindowRect(&whole);
  mParentWnd->RestoreScrPort();
}

void CNumberControl::HideControl() {
  mParentWnd->SaveScrPort();
  for (INT32 i = 0; i <= mCurrNumIndex && i < kPlaces; ++i) mNumberPictureBox[i]->HideControl();
  for (CPictureBoxBase* box :
       {mFixedNumberPictureBox, mFixedTNumberPictureBox, mFixedBNumberPictureBox,
        mLeftArrowPictureBox, mRightArrowPictureBox, mUpArrowPictureBox, mDownArrowPictureBox,
        mNumberCtrlBackgrond, mNumberCtrlInputBox, mNumberCtrlLeftKey}) {
    if (box != nullptr) box->HideControl();
  }
  DeleteControl(mBackground);
  DeleteControl(mMainTitle);
  mParentWnd->RestoreScrPort();
}

void CNumberControl::Up() {
  mCurrentNum = (mCurrentNum + 9) % 10;
  DrawNumControl();
}

void CNumberControl::Down() {
  mCurrentNum = (mCurrentNum + 1) % 10;
  DrawNumControl();
}

void CNumberControl::MoveRight() {
  if (mCurrNumIndex + 2 > kPlaces) {
    SoundOnErrorKey();
    return;
  }
  MSoundProc::SoundOnKeyRight();
  mSaveNum[mCurrNumIndex] = mCurrentNum;
  CPictureBoxBase* place = mNumberPictureBox[mCurrNumIndex];
  place->SetData(mWNumberPic[kStar], mNumXPos[mCurrNumIndex], mNumYPos, kDigitW, kDigitH);
  place->PrepareControl(mNumberPictureBoxID[mCurrNumIndex]);
  mCurrentNum = 0;
  ++mCurrNumIndex;
  DrawNumControl();
}

void CNumberControl::MoveLeft() {
  if (mCurrNumIndex == 0) {
    SoundOnErrorKey();
    return;
  }
  MSoundProc::SoundOnKeyLeft();
  mNumberPictureBox[mCurrNumIndex]->HideControl();
  mNumberPictureBox[mCurrNumIndex - 1]->HideControl();
  mCurrentNum = 0;
  mSaveNum[mCurrNumIndex] = -1;
  --mCurrNumIndex;
  DrawNumControl();
}

// The entry is the phone password: the log says that digits were entered, never which.
char* CNumberControl::SaveNumber() {
  ASSERT(mCurrNumIndex < kPlaces);
  if (mCurrNumIndex >= kPlaces) return mSaveCharNum;
  mSaveNum[mCurrNumIndex] = mCurrentNum;
  for (INT32 i = 0; i <= mCurrNumIndex; ++i) {
    mSaveCharNum[i] = static_cast<char>('0' + mSaveNum[i]);
    DBG_LINE(KGRAFIX, "[CNumberControl] SaveNumber *");
  }
  mSaveCharNum[mCurrNumIndex + 1] = '\0';
  return mSaveCharNum;
}

INT32 CNumberControl::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  if (mCurrNumIndex >= 0 && mCurrNumIndex + 1 <= kPlaces) SoundProc(pEvent, aCommand);
  if (pEvent->eventType == tkeyClick) {
    DBG_LINE(KGRAFIX, "[CNumberControl] GrafixWndProc tkeyClick %d", pEvent->eventButtons);
    switch (pEvent->eventButtons) {
      case EKEYLEFT: MoveLeft(); break;
      case EKEYCENTER:
        if (mObserver != nullptr) mObserver->NumberControlEvent(SaveNumber(), CenterKeyClosed);
        break;
      case EKEYDOWN:
        if (mObserver != nullptr) mObserver->NumberControlEvent(nullptr, DownKeyClosed);
        break;
      case EKEYRIGHT: MoveRight(); break;
      default: break;
    }
  } else if (pEvent->eventType == tkeySweep) {
    const INT16 strip = pEvent->eventButtons;
    if (strip == ESWEEPONLEFT || strip == ESWEEPONRIGHT) {
      if (pEvent->eventUser[1] == ESWEEPDOWN2UP) Up();
      if (pEvent->eventUser[1] == ESWEEPUP2DOWN) Down();
    }
    DBG_LINE(KGRAFIX, "[Settings] mSettingPage - GrafixWndProc tkeySweep");
  }
  return 0;
}
