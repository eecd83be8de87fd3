// The music trace levels (0x1 general, 0x2 pictures and buffering, 0x4 frame detail ...),
// under the music bit of the debug mask. The music engine owns the value and the serial shell
// sets it; the codec manager and the DSP mailbox trace by it too.

#pragma once

#include "base/types.h"

extern UINT8 gLevelDbgFlag;
