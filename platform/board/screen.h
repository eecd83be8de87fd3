// The screens a person sees: the video encoder's picture as the LCD module shows it (turned the
// way the panel is mounted, dark while the panel is off or in standby or the encoder scans the
// TV raster, as bright as the backlight), and the picture of a TV set on the board's TV
// output, which shows the encoder's TV raster while the TV line (GPIO 34) is high and the
// encoder drives its analogue output.
//
// The panel is a portrait 240 x 320 module mounted turned, so that its raster's right-most
// column is the top line of the 320 x 240 landscape screen: the screen manager's quarter turn
// clockwise, undone.

#pragma once

#include "platform/board/backlight_pump.h"
#include "platform/board/lcd_controller.h"
#include "platform/dm340/gpio.h"
#include "platform/dm340/picture.h"
#include "platform/dm340/venc.h"

namespace board {

class Screen {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  static constexpr unsigned kTvLine = 34;

  Screen(const dm340::Venc& venc, const LcdController& lcd, const BacklightPump& pump,
         const dm340::Gpio& gpio)
      : venc_(venc), lcd_(lcd), pump_(pump), gpio_(gpio) {}

  // Read the models: call them on the simulated clock or while the machine is paused.
  dm340::Picture picture() const;
  // The TV set's picture: 720 x 480 (NTSC) or 720 x 576 (PAL), or empty while the TV gets no
  // picture from the board.
  dm340::Picture tv_picture() const;

  // A panel raster (240 x 320, or empty for no signal) as the person sees it.
  static dm340::Picture lcd_view(const dm340::Picture& raster, bool showing, double brightness);

 private:
  const dm340::Venc& venc_;
  const LcdController& lcd_;
  const BacklightPump& pump_;
  const dm340::Gpio& gpio_;
};

}  // namespace board
