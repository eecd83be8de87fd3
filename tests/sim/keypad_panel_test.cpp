// The keypad beside the screen: what a click or a key stands for, how a drag becomes a sliding
// finger, and that the picture shows the finger, the keys and the guides.

#include "sim/keypad_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace phonesim {
namespace {

// Records what the panel asked of the board.
struct Recorder {
  std::vector<std::string> actions;
  KeypadInput input() {
    return {[this](unsigned pad) { actions.push_back("down " + std::to_string(pad)); },
            [this] { actions.push_back("up"); },
            [this](bool p) { actions.push_back(p ? "ok press" : "ok release"); },
            [this](bool p) { actions.push_back(p ? "camera press" : "camera release"); }};
  }
};

// The centre of pad `pad`'s square on the panel, found by scanning: the hit test decides.
std::pair<int, int> centre_of(KeypadTarget target, unsigned pad = 0) {
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < kKeypadHeight; ++y)
    for (int x = 0; x < kKeypadWidth; ++x) {
      const KeypadHit h = keypad_hit(x, y);
      if (h.target == target && (target != KeypadTarget::kPad || h.pad == pad)) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  EXPECT_GT(n, 0);
  return {int(sx / (n ? n : 1)), int(sy / (n ? n : 1))};
}

TEST(KeypadPanel, PadsLieByColumnFromTheTopLeftWithTheOkKeyInTheCentre) {
  for (unsigned pad : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(pad);
    const auto [x, y] = centre_of(KeypadTarget::kPad, pad);
    const auto [x0, y0] = centre_of(KeypadTarget::kPad, 0);
    EXPECT_EQ((x - x0) > 0, pad / 3 > 0) << "columns go right";
    EXPECT_EQ((y - y0) > 0, pad % 3 > 0) << "rows go down";
  }
  const auto [ox, oy] = centre_of(KeypadTarget::kOk);
  EXPECT_EQ(keypad_hit(ox, oy), (KeypadHit{KeypadTarget::kOk, 0}));
  const auto [lx, ly] = centre_of(KeypadTarget::kPad, 1);
  const auto [rx, ry] = centre_of(KeypadTarget::kPad, 7);
  EXPECT_EQ(ly, oy);
  EXPECT_EQ(ry, oy);
  EXPECT_LT(lx, ox);
  EXPECT_GT(rx, ox);
  EXPECT_EQ(keypad_hit(0, 0).target, KeypadTarget::kNone);
}

TEST(KeypadPanel, KeyboardKeysStandForThePadsAndTheSideKeys) {
  const std::string keys = "qazwsxedc";
  for (unsigned i = 0; i < 9; ++i) {
    SCOPED_TRACE(keys[i]);
    const KeypadHit hit = keypad_key(keys[i]);
    if (i == 4) EXPECT_EQ(hit.target, KeypadTarget::kOk);
    else EXPECT_EQ(hit, (KeypadHit{KeypadTarget::kPad, i}));
  }
  EXPECT_EQ(keypad_key('\r').target, KeypadTarget::kOk);
  EXPECT_EQ(keypad_key('k').target, KeypadTarget::kCamera);
  EXPECT_EQ(keypad_key('m').target, KeypadTarget::kNone);
}

TEST(KeypadPanel, ADragAcrossThePadSlidesTheFingerAndTheReleaseLiftsIt) {
  Recorder r;
  KeypadGesture g(r.input());
  g.press({KeypadTarget::kPad, 0});
  g.move({KeypadTarget::kPad, 0});  // still on the same pad: nothing new
  g.move({KeypadTarget::kPad, 3});
  g.move({KeypadTarget::kOk, 0});   // over the OK key the finger stays where it was
  g.move({KeypadTarget::kPad, 6});
  g.release();
  g.press({KeypadTarget::kOk, 0});
  g.move({KeypadTarget::kPad, 5});  // a press on a key is no finger
  g.release();
  g.press({KeypadTarget::kCamera, 0});
  g.release();
  EXPECT_EQ(r.actions, (std::vector<std::string>{"down 0", "down 3", "down 6", "up", "ok press",
                                                 "ok release", "camera press",
                                                 "camera release"}));
  EXPECT_FALSE(g.pressed());
}

TEST(KeypadPanel, ThePictureShowsTheFingerTheKeysAndTheGuides) {
  const dm340::Picture idle = draw_keypad({});
  EXPECT_EQ(idle.width, kKeypadWidth);
  EXPECT_EQ(idle.height, kKeypadHeight);
  const auto [px, py] = centre_of(KeypadTarget::kPad, 7);
  const auto [ox, oy] = centre_of(KeypadTarget::kOk);
  const auto [cx, cy] = centre_of(KeypadTarget::kCamera);

  KeypadView view;
  view.finger = 7;
  view.ok = true;
  view.camera = true;
  const dm340::Picture busy = draw_keypad(view);
  EXPECT_NE(busy.at(px, py), idle.at(px, py));
  EXPECT_NE(busy.at(ox, oy), idle.at(ox, oy));
  EXPECT_NE(busy.at(cx, cy), idle.at(cx, cy));

  KeypadView lit;
  lit.guides = {15, 8, 0, 0};
  const dm340::Picture glow = draw_keypad(lit);
  int brighter = 0;
  for (size_t i = 0; i < glow.pixels.size(); ++i) brighter += glow.pixels[i] != idle.pixels[i];
  EXPECT_GT(brighter, 0);
  EXPECT_NE(draw_keypad(lit), draw_keypad(KeypadView{{8, 15, 0, 0}, -1, false, false}))
      << "each guide has its own place";
}

}  // namespace
}  // namespace phonesim
