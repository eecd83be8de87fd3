// STAND-IN, replaced by the multimedia engine work. Delete movie.h and movie.cpp when it
// merges.

#pragma once

// The FIQ handler (the short-sound player's sample feed), called by the board port's FIQ
// entry with the registers saved.
void FIQ_ISR();
