// STAND-IN, replaced by the multimedia engine work. Delete movie.h and movie.cpp when it
// merges.

#pragma once

#include "base/types.h"

// The FIQ handler (the short-sound player's sample feed), called by the board port's FIQ
// entry with the registers saved.
void FIQ_ISR();

// Stops the short-sound player; the power-down calls it after every wake-up. The stand-in
// counts the calls.
void StopWaveFile();
namespace pending {
int& stop_wave_file_calls();
}  // namespace pending

// The movie engine's current codec parameters; the audio manager reads the audio channel
// count (low byte) and sample rate when it opens the Bluetooth headset path during a movie.
typedef struct {
  UINT32 audNumChannels;
  UINT32 audSampleRate;  // Hz
} MOV_CodecParam;
extern MOV_CodecParam g_cp;
