// STAND-IN, replaced by the music player work (the AAC and Ogg Vorbis format kits). Delete
// music_formats.h and music_formats.cpp when it merges.
//
// The music engine's information handlers for raw AAC (ADTS, ADIF) and Ogg Vorbis files, over
// TagLib and libavformat, reading through the engine's own file tool.

#pragma once

#include "Apps/MusicPlayer/AppEngine/MPEFileInfoMgr.h"

class CMPEAacFormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;
};

class CMPEOggFormatPot : public CMPEFormatPot {
 public:
  void GetFormatInfo(BFDES* FileDes) override;
};
