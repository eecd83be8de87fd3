// The screen a person sees: the video encoder's picture as the LCD module shows it (turned the
// way the panel is mounted, dark while the panel is off or in standby, as bright as the
// backlight), or the TV picture while the encoder drives the TV.
//
// The panel is a portrait 240 x 320 module mounted turned, so that its raster's right-most
// column is the top line of the 320 x 240 landscape screen: the screen manager's quarter turn
// clockwise, undone.

#pragma once

#include "platform/board/backlight_pump.h"
#include "platform/board/lcd_controller.h"
#include "platform/dm340/picture.h"
#include "platform/dm340/venc.h"

namespace board {

class Screen {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  Screen(const dm340::Venc& venc, const LcdController& lcd, const BacklightPump& pump)
      : venc_(venc), lcd_(lcd), pump_(pump) {}

  // Reads the models: call it on the simulated clock or while the machine is paused.
  dm340::Picture picture() const;

  // A panel raster (240 x 320, or empty for no signal) as the person sees it.
  static dm340::Picture lcd_view(const dm340::Picture& raster, bool showing, double brightness);

 private:
  const dm340::Venc& venc_;
  const LcdController& lcd_;
  const BacklightPump& pump_;
};

}  // namespace board
