// STAND-IN, replaced by the music and video players work. Delete music.h and music.cpp when
// it merges.

#pragma once

// Registers the music engine's file-information and frame-buffering formats.
void InitMusicEngine();
