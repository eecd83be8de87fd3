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
