// Where the phone's sound goes. The audio manager owns the path; the device-state record
// keeps the one the modem side forced.

#pragma once

#include "base/types.h"

enum AUDIO_PATH : UINT8 {
  NORMAL_PATH = 0,
  TO_SPEAKER = 1,
  TO_EARJACK = 2,
  TO_SPK_AND_EAR = 3,
  MUTE_MODE = 4,
};
