// The MPEG-4 initial object descriptor as a byte string of its own (the form stream
// descriptions carry, not the 'iods' box): the profile levels, and the visual and audio
// elementary streams it describes into the same records the MP4 parser fills.

#pragma once

#include "VOZarod/mp4parser/mp4parser.h"
#include "base/types.h"

typedef struct tagMpeg4IOD {
  UINT16 ObjectDescriptorID;  // 10 bits
  UINT8 ODProfileLevelIndication, SceneProfileLevelIndication, audioProfileLevelIndication,
      visualProfileLevelIndication, graphicsProfileLevelIndication;
  VISUAL_ESD visualESD;
  AUDIO_ESD audioESD;
} MPEG4_IOD;
extern MPEG4_IOD initialOD;

// 0 when the descriptor was read to its end; 1 at the first tag or stream type it does not
// expect (what was read so far stays).
int parsingIOD(const UINT8* streamData, UINT16 length);
// Empties the two VOL header stores before a file.
void clear_vol_buffer();
