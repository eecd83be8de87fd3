// The photo zoom window: the steps a photo gets, the zoomed size of each step, the pan steps at
// the edges, the arrows a pan leaves lit, and a photo that cannot be decoded (no steps, no
// slider, the keys close it).

#include <vector>

#include "Apps/Camera/inc/CamImageZoom.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "base/key_events.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

TEST(CamImageZoom, AStepIsHalfTheFittedPictureUpToEight) {
  struct Case {
    UINT16 w, h;
    std::vector<std::pair<UINT32, UINT32>> sizes;  // from step 0 to the last
  };
  const Case kCases[] = {
      {1280, 960, {{320, 240}, {480, 360}, {640, 480}, {800, 600}, {960, 720}, {1120, 840}, {1280, 960}}},
      {640, 480, {{320, 240}, {480, 360}, {640, 480}}},
      {2048, 1536, {{320, 240}, {480, 360}, {640, 480}, {800, 600}, {960, 720}, {1120, 840}, {1280, 960},
                    {1440, 1080}, {1600, 1200}}},
      {351, 263, {}},  // no steps: it never zooms
      {352, 264, {{320, 240}, {352, 264}}},
      {1600, 1200, {{320, 240}, {480, 360}, {640, 480}, {800, 600}, {960, 720}, {1120, 840}, {1280, 960},
                    {1440, 1080}, {1600, 1200}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const UINT8 steps = CCamImageZoom::CalulateZoomStep(c.w, c.h);
    if (c.sizes.empty()) {
      EXPECT_EQ(steps, 0);
      continue;
    }
    ASSERT_EQ(steps + 1u, c.sizes.size());
    for (UINT8 s = 0; s <= steps; ++s) {
      UINT32 w = 0, h = 0;
      CCamImageZoom::GetZoomSize(s, steps, 320, 240, c.w, c.h, &w, &h);
      EXPECT_EQ(std::make_pair(w, h), c.sizes[s]) << "step " << int{s};
      EXPECT_EQ(w % 4, 0u);
    }
  }
}

TEST(CamImageZoom, PanningMovesHalfTheFittedPictureAndStopsAtTheEdges) {
  using Z = CCamImageZoom;
  // Step 1 of a 1280 x 960 photo: 480 x 360, the view centred at (80, 60).
  struct Case {
    const char* name;
    std::vector<Z::PanMode> moves;
    INT16 x, y;
    std::vector<bool> done;
  };
  const Case kCases[] = {
      {"left, then the edge", {Z::EPanLeft, Z::EPanLeft}, -80, 60, {true, false}},
      {"right, then the edge", {Z::EPanRight, Z::EPanRight}, 240, 60, {true, false}},
      {"up, then the edge", {Z::EPanUp, Z::EPanUp}, 80, -60, {true, false}},
      {"down, then the edge", {Z::EPanDown, Z::EPanDown}, 80, 180, {true, false}},
      {"hide moves nothing", {Z::EPanHide}, 80, 60, {false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    INT16 x = 80, y = 60;
    for (size_t i = 0; i < c.moves.size(); ++i) {
      EXPECT_EQ(Z::PanOffsets(c.moves[i], 480, 360, 320, 240, &x, &y), c.done[i]) << "move " << i;
    }
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// After a pan the arrow of the way back stays lit and the other three go, as the indicator's
// bits: left 0x100, right 0x200, up 0x400, down 0x800.
TEST(CamImageZoom, APanLeavesOnlyTheArrowOfTheWayBack) {
  using Z = CCamImageZoom;
  struct Case {
    const char* name;
    Z::PanMode mode;
    UINT32 hidden, shown;
  };
  const Case kCases[] = {
      {"left", Z::EPanLeft, 0xD00, 0x200},
      {"right", Z::EPanRight, 0xE00, 0x100},
      {"up", Z::EPanUp, 0x700, 0x800},
      {"down", Z::EPanDown, 0xB00, 0x400},
      {"none", Z::EPanHide, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UINT32 hidden = 1, shown = 1;
    Z::ArrowMasks(c.mode, &hidden, &shown);
    EXPECT_EQ(hidden, c.hidden);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hidden & shown, 0u);
  }
}

class CameraZoomTest : public camera_test::CameraWindowBoard {};

TEST_F(CameraZoomTest, APhotoThatCannotBeDecodedHasNoStepsNoSliderAndCentreClosesIt) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    auto* post = OpenPostView(&camera);
    // A picture on screen, but no file behind its name.
    static UINT8 picture[sizeof(image) + 4] = {};
    auto* record = reinterpret_cast<image*>(picture);
    record->imWidth = 1;
    record->imHeight = 1;
    post->ShowFilename(u"Missing.jpg");
    post->DrawMultiFrame(0);
    post->CreateZoomOoops(0);
    ASSERT_NE(post->ZoomWnd(), nullptr);
    EXPECT_EQ(post->ZoomWnd()->ZoomSteps(), 0);
    EXPECT_EQ(post->ZoomWnd()->Slider(), nullptr);
    rsEvent e{};
    e.eventType = tkeyClick;
    for (INT16 key : {EKEYLEFT, EKEYRIGHT}) {
      e.eventButtons = key;
      post->GrafixWndCommandProc(post->GetWindowHandle(), &e, 0);
      ASSERT_NE(post->ZoomWnd(), nullptr);
      EXPECT_EQ(post->ZoomWnd()->ZoomStepNow(), 0);
    }
    e.eventButtons = EKEYCENTER;
    post->GrafixWndCommandProc(post->GetWindowHandle(), &e, 0);
    EXPECT_EQ(post->ZoomWnd(), nullptr) << "the post view takes the keys again";
  });
}

}  // namespace
