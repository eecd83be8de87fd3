// The movie event task's handling, for the task loop and its tests.

#pragma once

#include "VOZarod/src/movie_engine.h"

// Handles the completion events taken in one wake-up, in the fixed order (start, stop, codec
// stop, pause, resume, fast-move start, first frame, fast-move resume, key-frame step, fast-move
// stop, restart after a fast move), whatever order they were raised in.
void MOVEVHandler_HandleEvents(UNSIGNED events);

// The next key-frame step's interval (ticks): the default when the last step moved no time or
// a second or more, else the default scaled by the milliseconds moved; never under the floor.
UINT32 MovFastMoveInterval(UINT32 defaultInterval, INT32 gapMs);
inline constexpr UINT32 kMinFastMoveInterval = 5;
