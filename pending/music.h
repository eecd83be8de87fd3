// STAND-IN, replaced by the music and video players work. Delete music.h and music.cpp when
// it merges.

#pragma once

#include "Apps/Common/inc/file_type.h"
#include "base/types.h"

// The music engine's trace level (bit 0x1 errors and main events), set from the serial shell;
// the DSP audio messages print their failures under it too.
extern UINT8 gLevelDbgFlag;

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

// The music engine's header of a file, as far as the library reads it: format, playing time,
// bit rate and the tag elements. `Info` points at the tag text, `Size` bytes of it (for
// `Apic`, `Info` is the picture's MIME type as a terminated text and `Size` the picture's byte
// count). An ID3 version 1 tag gives `TAGID` "ID3V1" and a `Genre` of one byte, the genre
// number; other tags give `TAGID` "ID3V2", "MP4", "ASF" or "VORBIS" and the genre as text.
typedef enum {
  UNKOWN_FORMAT = 0,
  MF_MPEG1_LAYER3 = 16,
  MF_MPEG2_LAYER3 = 17,
  MF_MPEG25_LAYER3 = 18,
  MF_AAC_ADTS = 32,
  MF_AAC_ADIF = 33,
  MF_M4A = 48,
  MF_WMA = 64,
  MF_OGG = 80,
} MFFORMAT;

// Text encodings of a tag element: ID3v2's 0 Latin-1, 1 UTF-16 with BOM, 2 UTF-16BE, 3 UTF-8.
typedef struct {
  UINT32 Size;
  UINT8 TextEnc;
  UINT8 Bom;
  const UINT8* Info;
} TAG_ELEMENT;

typedef struct {
  TAG_ELEMENT TAGID, Genre, Title, Artist, Album, Apic;
} ID3_TAG;

typedef struct _MusicHeaderInfo {
  UINT32 PRes;  // nonzero when the header was read
  MFFORMAT FileFormat;
  UINT32 TotalPlayTime;  // ms
  UINT32 Bitrate;        // kbit/s
  ID3_TAG ID3Info;
} MHINFO;

// Reads a file's header and tags through the file system (`path` on this processor's drives;
// `file_size` 0 and `is_ap_storage` 1 for such a file). The tag texts are the engine's until
// MEI_ReleaseID3Buffer; a file that cannot be read gives PRes 0 and no texts.
MHINFO MEI_GetFileInfo(const t_char* path, UINT32 file_size, UINT8 is_ap_storage, FILE_TYPE type);
// Frees the tag texts of a header read with MEI_GetFileInfo and clears the elements.
void MEI_ReleaseID3Buffer(ID3_TAG* tag);
// Reads the file's attached picture into MPEAttachedPictureBuffer. `apic_size` is the `Size` of
// the header's `Apic` element. Returns the bytes read: 0 when the file has no picture or the
// picture does not fit the buffer (nothing is written then).
UINT32 MEI_ReadAPICData(const t_char* path, UINT32 file_size, UINT8 is_ap_storage, FILE_TYPE type,
                        UINT32 apic_size);

namespace pending {
// MEI_GetFileInfo over a file's bytes in memory (the tag reading alone, for its tests).
MHINFO MusicInfoFromBytes(const UINT8* bytes, UINT32 size);
}  // namespace pending

// Decodes a tag element's text into `out`, at most `max_chars` characters and a terminator
// (`out` holds max_chars + 1). Returns the characters written.
UINT32 MEI_GetTextFromID3Tag(const TAG_ELEMENT& element, UNICHAR* out, UINT32 max_chars);

// The engine's attached-picture buffer: the caller reads a tag's picture here before it asks
// for the album art (at most 2 MB).
inline constexpr UINT32 MPE_ATTACHED_PICTURE_MAX = 0x200000;
extern UINT8 MPEAttachedPictureBuffer[MPE_ATTACHED_PICTURE_MAX];

// The music engine's state as a bit value: 1 idle, 2 play, 4 resume, 8 pause, 16 fast
// forward, 32 rewind, 64 stop. The stand-in keeps what a test or a later engine sets (idle at
// start).
UINT32 MEI_GetEngineState();
namespace pending {
UINT32& music_engine_state();
}  // namespace pending
