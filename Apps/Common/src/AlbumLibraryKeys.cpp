// The album library window's keys, key sounds and embedded picker.

#include <algorithm>

#include "Apps/Album/AppUI/inc/AlbumCommand.h"
#include "Apps/Album/AppUI/inc/AlbumText.h"
#include "Apps/Common/inc/AlbumLibraryWnd.h"
#include "Apps/Common/inc/sweeper.h"
#include "base/key_events.h"
#include "base/GLib/bmp_holder.h"
#include "base/base/panic.h"
#include "base/base/superpage.h"
#include "drivers/lcd/lcdc_task.h"
#include "image_index.h"

namespace {
constexpr INT32 kTransparent = 0xF81F;

bool EventBit(UNSIGNED aBit) {
  UNSIGNED got = 0;
  return NU_Retrieve_Events(&evGrafixDefaultEvent, aBit, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
}

// Every event counts as user activity for the backlight.
void LcdOn() {
  NU_QUEUE* queue = LCDC_GetQueue();
  if (queue == nullptr) return;
  UNSIGNED message = LCD_ON;
  const STATUS status = NU_Send_To_Queue(queue, &message, 1, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

}  // namespace

INT32 CAlbumLibraryWnd::GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) {
  if (pEvent == nullptr) return 0;
  const bool exiting = EventBit(EV_ALBUM_EXITAPPFUNC_LAUNCH);
  LcdOn();
  if (exiting) return 0;
  // A pop-up of the album's commands (a preview, a check-box grid) lies over the library's own
  // controls: while one shows, every event is the pop-up's, which the album window routes.
  if (mAlbumCommand != nullptr && !mAlbumCommand->IsHidden()) {
    OfferKeyEvent(aWnd, pEvent, aCommand);
    return 0;
  }
  if (Landscape()) {
    if (pEvent->eventType != tkeyClick) return 0;
    if (Is_lcd_off()) {
      LcdOn();
      return 0;
    }
    // The keypad's 0 and # and the side keys move through the list; the rest go on.
    const INT16 key = pEvent->eventButtons;
    if (key == EKEYCP0 || key == EKEYCPPOUND || key == EKEYCPSIDEUP || key == EKEYCPSIDEDOWN) {
      SoundProc(pEvent, aCommand);
      OfferControlProc(pEvent, aCommand);
    } else {
      OfferKeyEvent(aWnd, pEvent, aCommand);
    }
    return 0;
  }
  if (pEvent->eventType == tkeyClick) {
    const bool favourites = !Embedded() && mCurrentTab == EAlbumFavouritesTab;
    const bool inCategory = favourites && mCurrentFavouriteDepth == 1;
    auto tabControl = [&] {
      SoundProc(pEvent, aCommand);
      if (mTabControl != nullptr) mTabControl->ControlProc(pEvent, aCommand, 0);
    };
    switch (pEvent->eventButtons) {
      case EKEYLEFT:
        if (inCategory) break;
        if (Embedded()) {
          OfferKeyEvent(aWnd, pEvent, aCommand);
        } else {
          tabControl();
        }
        break;
      case EKEYRIGHT:
        if (Embedded()) {
          OfferKeyEvent(aWnd, pEvent, aCommand);
        } else {
          tabControl();
        }
        break;
      case EKEYCENTER:
        if (favourites && !inCategory) {
          if (mFavListBox != nullptr && mFavListBox->GetListBoxItemCount() != 0) {
            SoundProc(pEvent, aCommand);
            OpenFavouritesSubList();
          }
        } else {
          OfferKeyEvent(aWnd, pEvent, aCommand);
        }
        break;
      case EKEYDOWN:
        if (inCategory) {
          SoundProc(pEvent, aCommand);
          CloseFavouritesSubList();
        } else if (favourites) {
          HideWindow();
          if (mParentWnd != nullptr) mParentWnd->GrafixWndProc(mParentWnd->mWindow, pEvent, aCommand);
        } else {
          OfferKeyEvent(aWnd, pEvent, aCommand);
        }
        break;
      case EKEYCPSIDEUP:
      case EKEYCPSIDEDOWN:
        SoundProc(pEvent, aCommand);
        OfferControlProc(pEvent, aCommand);
        break;
      default: OfferKeyEvent(aWnd, pEvent, aCommand); break;
    }
    return 0;
  }
  if (IsSweepFamily(pEvent->eventType)) {
    const INT16 strip = pEvent->eventButtons;
    const INT16 direction = pEvent->eventUser[1];
    if (strip == ESWEEPONUP || strip == ESWEEPONDOWN) {
      if (direction == ESWEEPRIGHT2LEFT) {
        OfferKeyEvent(aWnd, pEvent, aCommand);
      } else if (direction == ESWEEPLEFT2RIGHT) {
        OfferControlProc(pEvent, aCommand);
      }
    } else if ((strip == ESWEEPONLEFT || strip == ESWEEPONRIGHT) &&
               (direction == ESWEEPUP2DOWN || direction == ESWEEPDOWN2UP)) {
      OfferControlProc(pEvent, aCommand);
    }
  }
  return 0;
}

bool CAlbumLibraryWnd::OfferKeyEvent(TK_WINDOW, rsEvent* pEvent, INT32 aCommand) {
  mIsHidden = true;
  if (mParentWnd != nullptr) mParentWnd->GrafixWndProc(mParentWnd->mWindow, pEvent, aCommand);
  mIsHidden = false;
  return true;
}

void CAlbumLibraryWnd::OfferControlProc(rsEvent* pEvent, INT32 aCommand) {
  if (!Embedded() && mCurrentTab == EAlbumFavouritesTab && mCurrentFavouriteDepth == 0) {
    if (mFavListBox != nullptr && mFavListBox->GetListBoxItemCount() != 0) mFavListBox->ControlProc(pEvent, aCommand, 0);
    return;
  }
  if (!Embedded() && mCurrentTab == EAlbumAllTab && mViewBy == EAlbumList1X3 && mViewByListBox != nullptr) {
    mViewByListBox->ControlProc(pEvent, aCommand, 0);
    return;
  }
  if (CGrid* grid = Grid()) grid->ControlProc(pEvent, aCommand, 0);
}

// ---- Key sounds ----

void CAlbumLibraryWnd::SoundOnSweepRightToLeft() { SoundOnSlideSettingWnd(); }
void CAlbumLibraryWnd::SoundOnKeyCamera() {
  if (Landscape()) SoundOnKeyCenter();
}
void CAlbumLibraryWnd::SoundOnKey1() {
  if (Landscape()) SoundOnKeyLeft();
}
void CAlbumLibraryWnd::SoundOnKeyStar() {
  if (Landscape()) SoundOnKeyRight();
}
void CAlbumLibraryWnd::SoundOnKey0() {
  if (Landscape()) SoundOnMoveFocus();
}
void CAlbumLibraryWnd::SoundOnKeyPound() {
  if (Landscape()) SoundOnMoveFocus();
}
void CAlbumLibraryWnd::SoundOnKey2() { SoundOnMoveFocus(); }
void CAlbumLibraryWnd::SoundOnKey3() { SoundOnMoveFocus(); }
void CAlbumLibraryWnd::SoundOnKeySideUp() { SoundOnMoveFocus(); }
void CAlbumLibraryWnd::SoundOnKeySideDown() { SoundOnMoveFocus(); }

// ---- The embedded picker ----

void CAlbumLibraryWnd::InitEmbeddedControl() {
  if (mTitlePicture != nullptr) mTitlePicture->ShowControl();
  if (mTitleTextCtrl == nullptr) {
    const std::u16string title = AlbumText(LALBUM_POPUP_ALBUM);
    std::fill(std::begin(albumBuf), std::end(albumBuf), 0);
    for (size_t i = 0; i < title.size() && i + 1 < std::size(albumBuf); ++i) albumBuf[i] = title[i];
    mTitleTextCtrl =
        TextControl(CTEXT, albumBuf, 9, 16, 302, 44, SS_20d, 0xFFFF, kTransparent, 0x4000, mTitleTextCtrlID);
  }
  if (mTitleTextCtrl != nullptr) mTitleTextCtrl->cAttrib &= ~HIDEATTR;
  if (TheSuperPage.HallSensing == 1) {
    RotateMode(true);
  } else if (TheSuperPage.HallSensing == 0) {
    RotateMode(false);
  }
}

void CAlbumLibraryWnd::DeleteHints() {
  for (CPictureBoxBase** hint : {&mPoundIcon, &mZeroIcon, &mLeftArrowIcon, &mRightArrowIcon}) {
    delete *hint;
    *hint = nullptr;
  }
}

void CAlbumLibraryWnd::RotateMode(bool aLandscape) {
  delete mCmdBar;
  mCmdBar = nullptr;
  DeleteHints();
  mCmdBar = new CCommandBar(this);
  if (aLandscape) {
    TheSuperPage.HallSensing = 1;
    mCmdBar->SetData(ECmdRotateViewfinderDelete, CRect(0, 210, 320, 30), ETextWhite, true);
    mCmdBar->PrepareControl();
    mCmdBar->DrawControl();
    struct Hint {
      CPictureBoxBase** box;
      UINT32 picture;
      INT32 x, y, w, h;
    };
    const Hint hints[] = {
        {&mLeftArrowIcon, BMP_IMG_CAMERA_OPTION_POPUP_SCROLLUP_DIM, 301, 134, 9, 5},
        {&mRightArrowIcon, BMP_IMG_CAMERA_OPTION_POPUP_SCROLLDOWN_DIM, 301, 140, 9, 5},
        {&mPoundIcon, BMP_IMG_CAMERA_ROTATE_NUM_SHARP, 284, 121, 16, 18},
        {&mZeroIcon, BMP_IMG_CAMERA_ROTATE_NUM_00, 284, 140, 16, 18},
    };
    for (const Hint& hint : hints) {
      *hint.box = new CPictureBoxBase(this);
      (*hint.box)->SetAndPrepare(static_cast<IMAGE_INDEX>(hint.picture), hint.x, hint.y, hint.w, hint.h,
                                 static_cast<INT32>(GetCTLID(TRUE)));
      (*hint.box)->ShowControl();
    }
  } else {
    mCmdBar->SetData(ECmdViewfinderDelete, CRect(0, 210, 320, 30), ETextWhite, true);
    mCmdBar->PrepareControl();
    mCmdBar->DrawControl();
    if (CGrid* grid = Grid()) grid->HideIcon();
  }
}

void CAlbumLibraryWnd::OpenEmbeddedLibrary() {
  ASSERT(mAllGrid != nullptr);
  if (mAllGrid == nullptr) return;
  gAlbumLoding = 1;
  if (mAllGrid->GetNumberOfItems() != 0) {
    mAllGrid->RefreshGrid();
  } else if (mAlbumModel->GetAllFileListCount(ECMD_ALBUM_LIST_BY_DATE) != 0) {
    MGrafixProc::UpdateUILock();
    DisplayEmpty(false);
    Loading([&] {
      UpdateGrid(mAlbumModel->GetAllFileList(ECMD_ALBUM_LIST_BY_DATE), mAllGrid, nullptr);
      mAllGrid->DrawGrid();
    });
  } else {
    DisplayEmpty(true);
  }
  if (TheSuperPage.HallSensing == 1) {
    RotateMode(true);
  } else if (TheSuperPage.HallSensing == 0) {
    RotateMode(false);
  }
  MGrafixProc::UpdateUILock();
  gAlbumLoding = 0;
}
