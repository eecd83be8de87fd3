// Draws a manifest picture into RGB565 pixels, row by row from the top.

#pragma once

#include <cstdint>
#include <vector>

#include "tools/resimage/manifest.h"

namespace resimage {

// width x height pixels. A picture without instructions gets its placeholder: a colour taken
// from its name, a frame and a diagonal, so that every picture looks different on the screen.
std::vector<uint16_t> paint_picture(const Item& picture);

}  // namespace resimage
