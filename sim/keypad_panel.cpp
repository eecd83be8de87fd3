#include "sim/keypad_panel.h"

namespace phonesim {
namespace {

constexpr int kCell = 52, kGap = 6, kPitch = kCell + kGap;
constexpr int kGridX = 16, kGridY = 120, kGrid = 3 * kCell + 2 * kGap;
constexpr int kGuide = 8;  // bar thickness, 4 px off the grid
constexpr int kCameraX = 60, kCameraY = 360, kCameraW = 80, kCameraH = 40;

constexpr uint32_t kBackground = dm340::rgb(0x20, 0x20, 0x20);
constexpr uint32_t kPadColour = dm340::rgb(0x50, 0x50, 0x50);
constexpr uint32_t kTouchedColour = dm340::rgb(0x80, 0x80, 0xC0);
constexpr uint32_t kKeyColour = dm340::rgb(0x70, 0x70, 0x70);
constexpr uint32_t kPressedColour = dm340::rgb(0xA0, 0xA0, 0xE0);
constexpr uint32_t kDarkGuide = dm340::rgb(0x30, 0x30, 0x30);

struct Rect {
  int x, y, w, h;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

Rect cell(unsigned pad) {
  return {kGridX + static_cast<int>(pad / 3) * kPitch, kGridY + static_cast<int>(pad % 3) * kPitch,
          kCell, kCell};
}

// The guides around the pad: above, below, left and right of it.
Rect guide(unsigned i) {
  switch (i) {
    case 0: return {kGridX, kGridY - 4 - kGuide, kGrid, kGuide};
    case 1: return {kGridX, kGridY + kGrid + 4, kGrid, kGuide};
    case 2: return {kGridX - 4 - kGuide, kGridY, kGuide, kGrid};
    default: return {kGridX + kGrid + 4, kGridY, kGuide, kGrid};
  }
}

constexpr Rect kCamera{kCameraX, kCameraY, kCameraW, kCameraH};

void fill(dm340::Picture& p, const Rect& r, uint32_t colour) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.at(x, y) = colour;
}

uint32_t guide_colour(uint8_t level) {
  if (level == 0) return kDarkGuide;
  const uint32_t l = level > 15 ? 15 : level;
  return dm340::rgb(0x30 + l * 0x04, 0x30 + l * 0x0C, 0x30 + l * 0x0F);
}

}  // namespace

KeypadHit keypad_hit(int x, int y) {
  for (unsigned pad = 0; pad < 9; ++pad) {
    if (!cell(pad).contains(x, y)) continue;
    if (pad == 4) return {KeypadTarget::kOk, 0};
    return {KeypadTarget::kPad, pad};
  }
  if (kCamera.contains(x, y)) return {KeypadTarget::kCamera, 0};
  return {};
}

KeypadHit keypad_key(char key) {
  // The keyboard's left block laid over the pad: rows q w e / a s d / z x c.
  static constexpr char kKeys[9] = {'q', 'a', 'z', 'w', 's', 'x', 'e', 'd', 'c'};
  for (unsigned pad = 0; pad < 9; ++pad) {
    if (key != kKeys[pad]) continue;
    if (pad == 4) return {KeypadTarget::kOk, 0};
    return {KeypadTarget::kPad, pad};
  }
  if (key == '\r') return {KeypadTarget::kOk, 0};
  if (key == 'k') return {KeypadTarget::kCamera, 0};
  return {};
}

dm340::Picture draw_keypad(const KeypadView& view) {
  dm340::Picture p(kKeypadWidth, kKeypadHeight, kBackground);
  for (unsigned i = 0; i < 4; ++i) fill(p, guide(i), guide_colour(view.guides[i]));
  for (unsigned pad = 0; pad < 9; ++pad) {
    if (pad == 4) {
      const Rect c = cell(4);
      fill(p, {c.x + 6, c.y + 6, c.w - 12, c.h - 12}, view.ok ? kPressedColour : kKeyColour);
    } else {
      fill(p, cell(pad), static_cast<int>(pad) == view.finger ? kTouchedColour : kPadColour);
    }
  }
  fill(p, kCamera, view.camera ? kPressedColour : kKeyColour);
  return p;
}

void KeypadGesture::press(KeypadHit hit) {
  if (pressed()) release();
  down_ = hit;
  switch (hit.target) {
    case KeypadTarget::kPad:
      finger_ = static_cast<int>(hit.pad);
      if (input_.touch_down) input_.touch_down(hit.pad);
      break;
    case KeypadTarget::kOk:
      if (input_.ok_key) input_.ok_key(true);
      break;
    case KeypadTarget::kCamera:
      if (input_.camera_key) input_.camera_key(true);
      break;
    case KeypadTarget::kNone:
      break;
  }
}

// A finger dragged across the pad slides from pad to pad; over the OK key or off the pad it
// stays where it last was.
void KeypadGesture::move(KeypadHit hit) {
  if (down_.target != KeypadTarget::kPad || hit.target != KeypadTarget::kPad) return;
  if (static_cast<int>(hit.pad) == finger_) return;
  finger_ = static_cast<int>(hit.pad);
  if (input_.touch_down) input_.touch_down(hit.pad);
}

void KeypadGesture::release() {
  switch (down_.target) {
    case KeypadTarget::kPad:
      if (input_.touch_up) input_.touch_up();
      break;
    case KeypadTarget::kOk:
      if (input_.ok_key) input_.ok_key(false);
      break;
    case KeypadTarget::kCamera:
      if (input_.camera_key) input_.camera_key(false);
      break;
    case KeypadTarget::kNone:
      break;
  }
  down_ = {};
  finger_ = -1;
}

}  // namespace phonesim
