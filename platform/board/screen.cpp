#include "platform/board/screen.h"

#include <algorithm>
#include <cmath>

namespace board {

// The TV raster is not the panel's: while the encoder scans it the panel gets no picture.
dm340::Picture Screen::picture() const {
  return lcd_view(venc_.picture(), lcd_.showing(), pump_.brightness());
}

dm340::Picture Screen::tv_picture() const {
  if (!gpio_.level(kTvLine) || !venc_.analog_out()) return {};
  return venc_.picture();
}

dm340::Picture Screen::lcd_view(const dm340::Picture& raster, bool showing, double brightness) {
  dm340::Picture out(kWidth, kHeight);
  if (!showing || raster.width != kHeight || raster.height != kWidth || brightness <= 0) {
    return out;
  }
  const uint32_t scale = static_cast<uint32_t>(std::lround(std::min(brightness, 1.0) * 256));
  auto dim = [scale](uint32_t c) {
    auto ch = [&](int s) { return ((((c >> s) & 0xFF) * scale + 128) >> 8) << s; };
    return scale >= 256 ? c : ch(16) | ch(8) | ch(0);
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) out.at(x, y) = dim(raster.at(kHeight - 1 - y, x));
  }
  return out;
}

}  // namespace board
