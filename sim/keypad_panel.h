// The keypad beside the screen in phonesim's window: the 3 x 3 touch pad with the OK key in its
// centre, the four light guides around it, and the camera key below. This file is the panel's
// geometry, what a click or a keyboard key stands for, and its picture; the window (sim/
// screen_output.cpp) shows it and turns mouse and keyboard into finger and key actions.
//
// Pads are numbered as the touch module numbers them: by column from the top-left, 0 1 2 down
// the left column, 3 4 5 down the middle, 6 7 8 down the right. The centre (4) is the OK key.
//
// Keyboard: q w e / a s d / z x c are the pad's nine places (s is the OK key), Return is the OK
// key too, k the camera key. Holding a key is a finger on that pad; pressing another while one
// is held slides the finger there.

#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/dm340/picture.h"

namespace phonesim {

inline constexpr int kKeypadWidth = 200;
inline constexpr int kKeypadHeight = 480;

// What the panel shows: the guides' levels (0..15), the pad under the finger (-1: none), and
// the side keys.
struct KeypadView {
  std::array<uint8_t, 4> guides{};
  int finger = -1;
  bool ok = false;
  bool camera = false;
  bool operator==(const KeypadView&) const = default;
};

// What a person does on the panel. The window calls these on its own thread; the board hands
// them to its models at a definite simulated time.
struct KeypadInput {
  std::function<void(unsigned pad)> touch_down;  // also slides a finger that is down
  std::function<void()> touch_up;
  std::function<void(bool pressed)> ok_key;
  std::function<void(bool pressed)> camera_key;
};

enum class KeypadTarget { kNone, kPad, kOk, kCamera };

struct KeypadHit {
  KeypadTarget target = KeypadTarget::kNone;
  unsigned pad = 0;  // for kPad
  bool operator==(const KeypadHit&) const = default;
};

// The target under a point of the panel (its own coordinates).
KeypadHit keypad_hit(int x, int y);
// The target a keyboard key stands for (a lower-case letter, or '\r' for Return).
KeypadHit keypad_key(char key);
dm340::Picture draw_keypad(const KeypadView& view);

// Turns presses, moves and releases of one pointer (the mouse, or the held keyboard key) into
// finger and key actions: a press on a pad touches it, a move onto another pad slides the
// finger there, the release lifts it; the side keys are pressed and released.
class KeypadGesture {
 public:
  explicit KeypadGesture(KeypadInput input) : input_(std::move(input)) {}
  void press(KeypadHit hit);
  void move(KeypadHit hit);  // while pressed
  void release();
  bool pressed() const { return down_.target != KeypadTarget::kNone; }

 private:
  KeypadInput input_;
  KeypadHit down_;     // what the press started on
  int finger_ = -1;    // the pad under the finger
};

}  // namespace phonesim
