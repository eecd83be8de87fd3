// The picture board with the resizer on the bus, as the image service drives it, its semaphores
// made afresh in each run.

#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "base/semaphore.h"
#include "platform/dm340/resizer.h"
#include "tests/VOZarod/picture_board.h"
#include "tests/support/rgb565.h"

namespace dsp_test {

class ImageServiceBoard : public ResizerBoard {
 protected:
  // Runs `body` as a task with the image service's semaphores made afresh.
  void RunService(std::function<void()> body) {
    RunPictures([body] {
      bSemaInited = FALSE;
      Semaphore_Init();
      body();
    });
  }
};

using testsupport::Rgb565ToRgb;

}  // namespace dsp_test
