// Picture boxes: one control per box that keeps its place, pictures read from the resource
// image, the toggles' index rules, and animations that play their loops and tell their
// observer once.

#include "Apps/Common/inc/picture_box.h"

#include <vector>

#include "tests/Apps/Common/Window/control_fixture.h"

namespace {

using window_test::ControlBoard;

class PictureBoxTest : public ControlBoard {};

constexpr IMAGE_INDEX kFrames[] = {
    BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_01, BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_02,
    BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_03, BMP_IMG_LOADING_WAIT_LOADING_WAIT_BLACK_04};

image* Record(IMAGE_INDEX picture) {
  image* record = nullptr;
  palData* palette = nullptr;
  return GetBmpImage(picture, &record, &palette) ? record : nullptr;
}

TEST_F(PictureBoxTest, ABoxKeepsOneControlAndItsPlaceAndSwapsPictures) {
  Run([&] {
    {
      CPictureBoxBase box(window_.get());
      EXPECT_FALSE(box.RedrawControl(BMP_IMG_SETTING_RADIO_ON, TRUE))
          << "a box never prepared has nothing to redraw";
      EXPECT_EQ(window_->mWindow->ctrlStart, nullptr);

      CTRL* control = box.SetAndPrepare(BMP_IMG_SETTING_RADIO_OFF, 10, 20, 15, 15, 300);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(TK_Find_Control(window_->mWindow, 300), control);
      EXPECT_EQ(control->picture, Record(BMP_IMG_SETTING_RADIO_OFF));
      EXPECT_EQ(control->cAttrib & HASBORDER, 0u);
      EXPECT_EQ(control->cRect.Xmin, 10);
      EXPECT_EQ(control->cRect.Ymax, 35);

      // A new record is only a new picture: the control stays where it was made.
      EXPECT_EQ(box.SetAndPrepare(BMP_IMG_SETTING_RADIO_ON, 50, 50, 15, 15, 300), control);
      EXPECT_EQ(control->cRect.Xmin, 10);
      EXPECT_EQ(control->picture, Record(BMP_IMG_SETTING_RADIO_ON));
      EXPECT_TRUE(box.RedrawControl(BMP_IMG_SETTING_RADIO_OFF, FALSE));
      EXPECT_EQ(control->picture, Record(BMP_IMG_SETTING_RADIO_OFF));

      // With a rectangle it is a new control under the same id.
      EXPECT_TRUE(box.RedrawControl(BMP_IMG_SETTING_RADIO_OFF, 40, 60, 15, 15, FALSE));
      CTRL* moved = box.GetPictureBoxHandle();
      EXPECT_EQ(TK_Find_Control(window_->mWindow, 300), moved);
      EXPECT_EQ(moved->cRect.Xmin, 40);
      EXPECT_EQ(window_->mWindow->ctrlStart->next, nullptr) << "one control";

      // A record larger than the screen shows the substitute; picture 0 shows nothing.
      box.RedrawControl(BMP_IMG_SETTING_RADIO_OFF, 0, 0, 400, 15, FALSE);
      EXPECT_EQ(box.GetPictureBoxHandle()->picture, Record(BMP_IMG_ALBUM_ALBUM_BROKEN01_65X64));
      box.RedrawControl(kNoPicture, TRUE);
      EXPECT_EQ(box.GetPictureBoxHandle()->picture, nullptr);
      window_->PaintWindow();  // a box without a picture paints nothing, and nothing stops

      box.DeletePictureBox();
      EXPECT_EQ(window_->mWindow->ctrlStart, nullptr);
    }
    Close();  // after the boxes, which remove their controls from it
  });
}

TEST_F(PictureBoxTest, ShowingAHiddenBoxReachesTheScreenOnlyWhenItIsDrawn) {
  Run([&] {
    {
      const IMAGE_INDEX picture = BMP_IMG_ALBUM_ALBUM_BROKEN01_65X64;
      const UINT16 inside = PicturePixel(picture, 30, 30);
      CPictureBoxBase box(window_.get());
      box.SetAndPrepare(picture, 100, 100, 65, 64, 300);
      box.HideControl();
      window_->PaintWindow();
      const UINT16 background = ScreenPixel(130, 130);
      ASSERT_NE(background, inside);
      box.ShowControl();
      EXPECT_TRUE(box.isControlDraw());
      EXPECT_EQ(ScreenPixel(130, 130), background) << "nothing drawn yet";
      box.UpdateControl();
      EXPECT_EQ(ScreenPixel(130, 130), inside);
      box.HideAndUpdateControl();
      EXPECT_EQ(ScreenPixel(130, 130), background);
    }
    Close();  // after the boxes, which remove their controls from it
  });
}

TEST_F(PictureBoxTest, TogglesAndMultiTogglesFollowTheirIndexRules) {
  Run([&] {
    {
      const IMAGE_INDEX a = BMP_IMG_SETTING_RADIO_OFF, b = BMP_IMG_SETTING_RADIO_ON,
                        c = BMP_IMG_ALBUM_ICON_CHECKBOX_ON;
      CPictureBoxToggle toggle(window_.get());
      const CToggleStruct t{{a, b, c}, 0, 0, 15, 15, 300, 2};
      toggle.SetData(&t);
      toggle.PrepareControl();
      EXPECT_EQ(toggle.GetPictureBoxHandle()->picture, Record(c));
      struct Step {
        int toggleTo;  // -1: Toggle()
        UINT8 state;
        IMAGE_INDEX shown;
      } const steps[] = {{-1, 1, b}, {-1, 0, a}, {-1, 1, b}, {2, 2, c}, {-1, 1, b}, {0, 0, a}};
      for (const Step& s : steps) {
        if (s.toggleTo < 0) {
          toggle.Toggle();
        } else {
          toggle.ToggleTo(static_cast<UINT8>(s.toggleTo));
        }
        EXPECT_EQ(toggle.mToggleStruct->mState, s.state);
        EXPECT_EQ(toggle.GetPictureBoxHandle()->picture, Record(s.shown));
      }
      toggle.ToggleTo(7);  // past the three pictures: nothing is shown
      EXPECT_EQ(toggle.GetPictureBoxHandle()->picture, nullptr);

      CPictureBoxMultiToggle three(window_.get());
      CMultiToggleStruct m{{a, b, c}, 20, 0, 15, 15, 301, 0};
      three.SetData(&m);
      EXPECT_EQ(three.mToggleTotalCnt, 3u);
      three.PrepareControl();
      three.ToggleTo(3);  // the empty entry after the last picture
      EXPECT_EQ(three.mMultToggleStruct->mCurrentIndexCount, 3);
      EXPECT_EQ(three.GetPictureBoxHandle()->picture, nullptr);
      three.ToggleTo(4);  // ignored
      EXPECT_EQ(three.mMultToggleStruct->mCurrentIndexCount, 3);
      three.ToggleTo(1);
      EXPECT_EQ(three.GetPictureBoxHandle()->picture, Record(b));

      // Ten pictures have no entry after the last: index 10 selects no picture.
      CPictureBoxMultiToggle ten(window_.get());
      for (IMAGE_INDEX& p : m.mImageIndex) p = a;
      m.mID = 302;
      ten.SetData(&m);
      EXPECT_EQ(ten.mToggleTotalCnt, 10u);
      ten.PrepareControl();
      ten.ToggleTo(10);
      EXPECT_EQ(ten.GetPictureBoxHandle()->picture, nullptr);
      ten.ToggleTo(11);
      EXPECT_EQ(ten.mMultToggleStruct->mCurrentIndexCount, 10);
    }
    Close();  // after the boxes, which remove their controls from it
  });
}

struct Observer : MAniObserver {
  void AnimationEnded() override { ends.push_back(NU_Retrieve_Clock()); }
  std::vector<UNSIGNED> ends;
};

// Notes each frame it selects and when.
class Animation : public CPictureBoxAnimation {
 public:
  using CPictureBoxAnimation::CPictureBoxAnimation;
  void TimerExpirationRoutineA(UNSIGNED bit) override {
    const UINT32 before = mExpirationTimes;
    const INT16 frame = mAnimationCnt;
    CPictureBoxAnimation::TimerExpirationRoutineA(bit);
    if (mExpirationTimes != before || mAnimationLoopCount < 0) {
      frames.push_back(frame);
      ticks.push_back(NU_Retrieve_Clock());
    }
  }
  std::vector<INT16> frames;
  std::vector<UNSIGNED> ticks;
};

CAnimationStruct Frames(size_t count) {
  CAnimationStruct a{};
  for (size_t i = 0; i < count; ++i) a.mImageIndex[i] = kFrames[i];
  a.mXPos = 100;
  a.mYPos = 80;
  a.mWidth = a.mHeight = 48;
  a.mID = 310;
  return a;
}

TEST_F(PictureBoxTest, FourFramesTwiceShowEightFramesAndTellTheObserverOnce) {
  Run([&] {
    {
      Observer observer;
      Animation animation(window_.get(), 100, container_, &observer);
      const CAnimationStruct a = Frames(4);
      animation.SetData(&a);
      EXPECT_EQ(animation.mAnimationTotalCnt, 4);
      animation.PrepareControl();
      animation.StartAnimation(2);
      EXPECT_TRUE(HistoryHas("[PictureBox] Started a PictureBoxAnimation timer"));
      NU_Sleep(2000);
      EXPECT_EQ(animation.frames, (std::vector<INT16>{0, 1, 2, 3, 0, 1, 2, 3}));
      for (size_t i = 1; i < animation.ticks.size(); ++i) {
        EXPECT_GE(animation.ticks[i] - animation.ticks[i - 1], 100u) << i;
        EXPECT_LE(animation.ticks[i] - animation.ticks[i - 1], 110u) << i;
      }
      ASSERT_EQ(observer.ends.size(), 1u);
      EXPECT_EQ(observer.ends[0], animation.ticks.back());
      EXPECT_TRUE(animation.mAnimationStop);
      EXPECT_EQ(animation.GetPictureBoxHandle()->picture, Record(kFrames[3]));
    }
    Close();  // after the boxes, which remove their controls from it
  });
}

// The player's level bars are see-through pictures: each frame shows alone, with nothing left
// of the taller bars before it, as a fresh repaint draws it.
TEST_F(PictureBoxTest, SeeThroughFramesLeaveNothingOfTheFrameBefore) {
  Run([&] {
    {
      Animation bars(window_.get(), 100, container_, nullptr);
      CAnimationStruct a{};
      const IMAGE_INDEX frames[] = {BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_05,
                                    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_00,
                                    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_09,
                                    BMP_IMG_MUSICPLAYER_EQ_ANIMTION_EQ01_02};
      for (size_t i = 0; i < std::size(frames); ++i) a.mImageIndex[i] = frames[i];
      a.mYPos = 153;
      a.mWidth = 320;
      a.mHeight = 54;
      a.mID = 312;
      bars.SetData(&a);
      bars.PrepareControl();
      ASSERT_NE(bars.GetPictureBoxHandle()->picture->imFlags & kImageKeyed, 0);
      bars.ShowControl();
      window_->PaintWindow();
      bars.StartAnimation(1);
      NU_Sleep(50);
      for (int frame = 0; frame < 4; ++frame) {
        NU_Sleep(100);
        const GrafixRepaintDiff d = GRAFIX_CompareWithRepaint();
        EXPECT_EQ(d.pixels, 0) << "frame " << frame << ", first at " << d.firstX << ", "
                               << d.firstY;
      }
      EXPECT_EQ(bars.frames.size(), 4u);
    }
    Close();  // after the boxes, which remove their controls from it
  });
}

TEST_F(PictureBoxTest, AnEndlessAnimationRunsUntilStoppedAndAnEmptyOneEndsAtOnce) {
  Run([&] {
    {
      Observer observer;
      Animation endless(window_.get(), 100, container_, &observer);
      const CAnimationStruct a = Frames(3);
      endless.SetData(&a);
      endless.PrepareControl();
      endless.StartAnimation(-1);
      NU_Sleep(1050);
      EXPECT_GE(endless.frames.size(), 9u);
      EXPECT_TRUE(observer.ends.empty());
      endless.StopAnimation(TRUE, FALSE);
      EXPECT_EQ(observer.ends.size(), 1u) << "told at once, outside an expiry";
      const size_t shown = endless.frames.size();
      NU_Sleep(500);
      EXPECT_EQ(endless.frames.size(), shown);
      EXPECT_EQ(observer.ends.size(), 1u);

      // No frames: nothing to show, and the end is reported at once.
      Observer emptyObserver;
      Animation empty(window_.get(), 100, container_, &emptyObserver);
      CAnimationStruct none = Frames(0);
      none.mID = 311;
      empty.SetData(&none);
      empty.PrepareControl();
      EXPECT_EQ(empty.GetPictureBoxHandle()->picture, nullptr);
      empty.StartAnimation(2);
      EXPECT_EQ(emptyObserver.ends.size(), 1u);
      NU_Sleep(300);
      EXPECT_TRUE(empty.frames.empty());
      EXPECT_EQ(emptyObserver.ends.size(), 1u);
    }
    Close();  // after the boxes, which remove their controls from it
  });
}

}  // namespace
