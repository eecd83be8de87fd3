// STAND-IN, replaced by the music and video players work. Delete music.h and music.cpp when
// it merges.

#pragma once

#include "base/types.h"

// Registers the music engine's file-information and frame-buffering formats.
void InitMusicEngine();

// The basic description of the music file being played; the audio manager reads its channel
// count and sample rate when it opens the Bluetooth headset path during music.
typedef struct {
  struct {
    UINT32 Channel;
    UINT32 SampleRate;  // Hz
  } Bfileinfo;
} BasicFileDes;

class CMusicPlayerEngine {
 public:
  // The record of the file being played; the stand-in's is two channels at 44100 Hz, and tests
  // may change it.
  static BasicFileDes* GetFileDes();
};
