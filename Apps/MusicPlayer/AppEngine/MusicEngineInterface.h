// The music engine's entry layer: the applications, the media library, the serial shell, the
// key sounds and the modem side's file service reach the engine only through these functions.

#pragma once

#include "Apps/MusicPlayer/AppEngine/MusicEngineTypes.h"

// The engine's states, as bit values.
enum : UINT32 {
  MPE_STATE_IDLE = 1,
  MPE_STATE_PLAYING = 2,
  MPE_STATE_RESUME = 4,
  MPE_STATE_PAUSE = 8,
  MPE_STATE_FASTFORWARDING = 16,
  MPE_STATE_FASTREWINDING = 32,
  MPE_STATE_STOP = 64,
};

void InitMusicEngine();

MHINFO MEI_GetFileInfo(const t_char* filename, INT32 filesize, BOOL IsAPStorage, FILE_TYPE filetype);
// One tag text into `text` of `size` characters, terminator included; the text's length.
UINT32 MEI_GetTextFromID3Tag(UNICHAR* text, TAG_ELEMENT ID3Tag, UINT32 size);
// The picture of the ID3 picture frame at file offset `ApicOffset` (a description's
// `Apic.Size`) into MPEAttachedPictureBuffer; its size, 0 on failure.
UINT32 MEI_ReadAPICData(const t_char* filename, INT32 filesize, BOOL IsAPStorage, FILE_TYPE filetype, UINT32 ApicOffset);
void MEI_ReleaseID3Buffer(ID3_TAG* ID3Tag);
UINT32 MEI_GetEngineState();

class CMusicPlayerEngine {
 public:
  // The description of the file being played (the audio manager reads its channels and rate).
  static BFDES* GetFileDes() { return &MPEFileDes; }
  static UINT32 CurrentMPEngineState;
  static BFDES MPEFileDes;
};
