// STAND-IN, replaced by the music and video players work (music engine). Delete this file
// when it merges.

#include "pending/music.h"

#include "base/task_entries.h"
#include "pending/pending.h"

void InitMusicEngine() { PendingLog("InitMusicEngine"); }

BasicFileDes* CMusicPlayerEngine::GetFileDes() {
  static BasicFileDes des = {{2, 44100}};
  return &des;
}

PENDING_TASK_ENTRY(MPEFrameBufferingMgr)
PENDING_TASK_ENTRY(MusicPlayerEngineTask)

UINT32 MEI_GetTextFromID3Tag(const TAG_ELEMENT& e, UNICHAR* out, UINT32 max_chars) {
  UINT32 n = 0;
  const UINT8* p = e.Info;
  const UINT8* end = p == nullptr ? p : p + e.Size;
  if (p != nullptr && (e.TextEnc == 1 || e.TextEnc == 2)) {
    bool big = e.TextEnc == 2;
    if (end - p >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
      big = p[0] == 0xFE;
      p += 2;
    }
    for (; end - p >= 2 && n < max_chars; p += 2) {
      const UNICHAR c = static_cast<UNICHAR>(big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
      if (c == 0) break;
      out[n++] = c;
    }
  } else if (p != nullptr && e.TextEnc == 3) {
    while (p < end && *p != 0 && n < max_chars) {
      UINT32 c = *p++;
      int more = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      c &= more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
      for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more) c = c << 6 | (*p++ & 0x3F);
      if (more != 0) break;  // a sequence cut short
      out[n++] = static_cast<UNICHAR>(c);
    }
  } else if (p != nullptr) {
    for (; p < end && *p != 0 && n < max_chars; ++p) out[n++] = *p;
  }
  out[n] = 0;
  return n;
}
UINT8 MPEAttachedPictureBuffer[MPE_ATTACHED_PICTURE_MAX];

UINT8 gLevelDbgFlag = 0x01;

UINT32 MEI_GetEngineState() { return pending::music_engine_state(); }

UINT32& pending::music_engine_state() {
  static UINT32 state = 1;
  return state;
}
