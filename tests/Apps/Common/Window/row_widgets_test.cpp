// Row widgets and the scroll indicator: each widget's picture, size and place, the marks'
// check, hide and show, the video overlay's size by grid layout and expansion, and the
// scroll arrows' places and states.

#include "Apps/Common/inc/row_widgets.h"

#include <functional>
#include <memory>
#include <vector>

#include "Apps/Common/inc/scroll_bar.h"
#include "tests/Apps/Common/Window/control_fixture.h"

namespace {

using window_test::ControlBoard;

class RowWidgetTest : public ControlBoard {
 protected:
  // The screen's 15 x 15 pixels of a mark at (x, y).
  static std::vector<UINT16> Area(INT32 x, INT32 y) {
    std::vector<UINT16> pixels;
    for (INT32 j = 0; j < 15; ++j)
      for (INT32 i = 0; i < 15; ++i) pixels.push_back(ScreenPixel(x + i, y + j));
    return pixels;
  }
};

image* Record(IMAGE_INDEX picture) {
  image* record = nullptr;
  palData* palette = nullptr;
  return GetBmpImage(picture, &record, &palette) ? record : nullptr;
}

void ExpectControl(const CTRL* c, IMAGE_INDEX picture, INT32 x, INT32 y, INT32 w, INT32 h) {
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->picture, Record(picture));
  EXPECT_EQ(c->cRect.Xmin, x);
  EXPECT_EQ(c->cRect.Ymin, y);
  EXPECT_EQ(c->cRect.Xmax - c->cRect.Xmin, w);
  EXPECT_EQ(c->cRect.Ymax - c->cRect.Ymin, h);
}

TEST_F(RowWidgetTest, EachIconShowsItsPictureAtItsSizeWhereItIsPut) {
  struct Case {
    const char* name;
    std::function<CImage*(CControlGrafixWnd*)> make;
    IMAGE_INDEX picture;
    INT32 width, height;
  } const cases[] = {
      {"sub arrow",
       [](auto* w) {
         auto* i = new CSubArrow(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_QUICK_MENU_JUMPPOPUP_SUB_ARROW, 6, 11},
      {"second line",
       [](auto* w) {
         auto* i = new C2ndLineBgImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_01_WIDGET_SETTING_WHEEL_BOX_01, 300, 22},
      {"lock",
       [](auto* w) {
         auto* i = new CLockImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_ALBUM_ALBUM_LOCK, 17, 17},
      {"rear mark",
       [](auto* w) {
         auto* i = new CRearMarkImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_CAMERA_OPTION_POPUP_CHECK, 20, 24},
      {"Bluetooth visibility",
       [](auto* w) {
         auto* i = new CBTVisibilityImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_01_WIDGET_ICON_BLUETOOTH_VISIBILITY, 15, 15},
      {"do not play",
       [](auto* w) {
         auto* i = new CDoNotPlayImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_01_WIDGET_ICON_DO_NOT_PLAY, 27, 23},
      {"image folder",
       [](auto* w) {
         auto* i = new CImageFolderImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_SETTING_MEMORY_ICON_IMAGE_S, 28, 24},
      {"sound folder",
       [](auto* w) {
         auto* i = new CSoundFolderImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_SETTING_MEMORY_ICON_MUSIC_S, 28, 24},
      {"video folder",
       [](auto* w) {
         auto* i = new CVideoFolderImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_SETTING_MEMORY_ICON_VIDEO_S, 28, 24},
      {"other folder",
       [](auto* w) {
         auto* i = new COtherFolderImage(w);
         i->SetData(7, 9, 300);
         return i;
       },
       BMP_IMG_SETTING_MEMORY_ICON_OTHERFILES_S, 28, 24},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::unique_ptr<CImage> widget(c.make(window_.get()));
      EXPECT_EQ(widget->mImageControl, TK_Find_Control(window_->mWindow, 300));
      ExpectControl(widget->mImageControl, c.picture, 7, 9, c.width, c.height);
      EXPECT_EQ(widget->GetWidth(), c.width);
      widget->Hide();
      EXPECT_NE(widget->mImageControl->cAttrib & HIDEATTR, 0u);
      widget->Show();
      EXPECT_EQ(widget->mImageControl->cAttrib & HIDEATTR, 0u);
    }
    EXPECT_EQ(window_->mWindow->ctrlStart, nullptr) << "each widget took its control with it";

    CFolderImage folder(window_.get());
    folder.SetData(7, 9, 300);
    folder.Show();
    folder.Draw();
    EXPECT_EQ(window_->mWindow->ctrlStart, nullptr) << "a plain folder has no control";
    Close();
  });
}

TEST_F(RowWidgetTest, TheVideoOverlayTakesTheSizeOfTheCellInForce) {
  struct Case {
    GridDrawingType type;
    bool expanded;
    IMAGE_INDEX unfocused;
    INT32 uw, uh;
    IMAGE_INDEX focused;
    INT32 fw, fh;
  } const cases[] = {
      {EAlbum4X3, false, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_50_DIM, 70, 50,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_S, 86, 68},
      {EAlbum3X2, true, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_96_76_DIM, 96, 76,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_B, 112, 88},
      {EAlbumFilmStrip1X3, true, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_48_36_DIM, 48, 36,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_58, 80, 58},
      {EAlbumList1X3, true, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_108_80_DIM, 108, 80,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_144_100, 144, 100},
      {EAlbumList1X3, false, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_48_36_DIM, 48, 36,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_58, 80, 58},
      {EDeleteAdd1X3, true, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_90_57_DIM, 90, 57,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_128_90, 128, 90},
      {EDeleteAdd1X3, false, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_48_36_DIM, 48, 36,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_58, 80, 58},
      {EDeleteAdd, true, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_42_DIM, 70, 42,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_60, 80, 60},
      {ECamera, false, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_42_DIM, 70, 42,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_60, 80, 60},
      {EEmbeddedAlbum4X3, false, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_42_DIM, 70, 42,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_60, 80, 60},
      {EAlbumArt1X3, true, BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_70_42_DIM, 70, 42,
       BMP_IMG_ALBUM_ALBUM_MOVIE_THUMBNAIL_80_60, 80, 60},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "layout " << int(c.type) << " expanded " << c.expanded);
      gExpandedListGrid = c.expanded;
      for (bool focused : {false, true}) {
        CVideoIndicator indicator(window_.get());
        indicator.SetData(12, 34, 300, c.type, focused);
        if (focused) {
          ExpectControl(indicator.mImageControl, c.focused, 12, 34, c.fw, c.fh);
        } else {
          ExpectControl(indicator.mImageControl, c.unfocused, 12, 34, c.uw, c.uh);
        }
      }
    }
    gExpandedListGrid = false;
    Close();
  });
}

TEST_F(RowWidgetTest, MarksCheckUncheckHideAndShow) {
  Run([&] {
    {
      CCheckMark check(window_.get());
      CRadioMark radio(window_.get());
      check.SetData(5, 6, 300);
      radio.SetData(25, 6, 301);
      ExpectControl(check.mCheckMarkControl, BMP_IMG_ALBUM_ICON_CHECKBOX_OFF, 5, 6, 15, 15);
      ExpectControl(radio.mRadioMarkControl, BMP_IMG_SETTING_RADIO_OFF, 25, 6, 15, 15);

      // Checking a hidden mark makes it visible with its on picture.
      check.Hide();
      EXPECT_NE(check.mCheckMarkControl->cAttrib & HIDEATTR, 0u);
      check.Check();
      EXPECT_EQ(check.mCheckMarkControl->cAttrib & HIDEATTR, 0u);
      EXPECT_EQ(check.mCheckMarkControl->picture, Record(BMP_IMG_ALBUM_ICON_CHECKBOX_ON));
      check.UnCheck();
      EXPECT_EQ(check.mCheckMarkControl->picture, Record(BMP_IMG_ALBUM_ICON_CHECKBOX_OFF));
      radio.Check();
      EXPECT_EQ(radio.mRadioMarkControl->picture, Record(BMP_IMG_SETTING_RADIO_ON));

      // Hidden marks are left out of the window's painting; a shown mark is drawn at once.
      check.Hide();
      radio.Hide();
      window_->PaintWindow();
      const auto checkBg = Area(5, 6), radioBg = Area(25, 6);
      check.Show();
      radio.Show();
      window_->ShowWindow(nullptr);
      const auto checkOn = Area(5, 6), radioOn = Area(25, 6);
      ASSERT_NE(checkOn, checkBg);
      ASSERT_NE(radioOn, radioBg);
      // Hidden again: the check mark's picture stays until the window is painted; the radio
      // mark draws itself again at once, hidden or not.
      check.Hide();
      radio.Hide();
      window_->ShowWindow(nullptr);
      EXPECT_EQ(Area(5, 6), checkOn);
      EXPECT_EQ(Area(25, 6), radioOn);
      window_->PaintWindow();
      EXPECT_EQ(Area(5, 6), checkBg);
      EXPECT_EQ(Area(25, 6), radioBg);
      check.Show();
      EXPECT_EQ(check.mCheckMarkControl->cAttrib & HIDEATTR, 0u);
    }
    EXPECT_EQ(window_->mWindow->ctrlStart, nullptr);
    Close();
  });
}

TEST_F(RowWidgetTest, TheScrollArrowsSitWhereToldAndSwitchTogether) {
  Run([&] {
    {
      CScrollBarBio bar(window_.get());
      bar.SetData(CScrollStructBio{150, 30, 150, 200});
      bar.DrawControl();  // nothing prepared: nothing to draw
      EXPECT_EQ(window_->mWindow->ctrlStart, nullptr);

      bar.PrepareControl();
      EXPECT_EQ(bar.mUpArrowPicId, 281u);
      EXPECT_EQ(bar.mDownArrowPicId, 282u);
      ExpectControl(bar.mUpArrow->GetPictureBoxHandle(), BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_01, 150,
                    30, 13, 7);
      ExpectControl(bar.mDownArrow->GetPictureBoxHandle(), BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_01,
                    150, 200, 13, 7);
      bar.ChangeState(BackGround);
      EXPECT_EQ(bar.mUpArrow->GetPictureBoxHandle()->picture,
                Record(BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_02));
      EXPECT_EQ(bar.mDownArrow->GetPictureBoxHandle()->picture,
                Record(BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_02));
      bar.HideScrollBar();
      EXPECT_FALSE(bar.mUpArrow->isControlDraw());
      bar.ShowScrollBar();
      EXPECT_TRUE(bar.mDownArrow->isControlDraw());

      // New places: the arrows go, and come back where told, in the foreground.
      bar.SetData(CScrollStructBio{10, 20, 10, 220});
      EXPECT_EQ(bar.mUpArrow, nullptr);
      EXPECT_EQ(window_->mWindow->ctrlStart, nullptr);
      bar.PrepareControl();
      ExpectControl(bar.mUpArrow->GetPictureBoxHandle(), BMP_IMG_01_WIDGET_WIDGET_ARROW_UP_01, 10,
                    20, 13, 7);
      ExpectControl(bar.mDownArrow->GetPictureBoxHandle(), BMP_IMG_01_WIDGET_WIDGET_ARROW_DOWN_01,
                    10, 220, 13, 7);
    }
    EXPECT_EQ(window_->mWindow->ctrlStart, nullptr);
    Close();
  });
}

}  // namespace
