// The DSP locks: arbitration of the DSP between the media engine, the music engine's codec
// manager, the camcorder and the image functions.
//
// "DSPLOCK" is the DSP as a whole, held for one kind of DSP program; requests that can run
// beside the holder's program share it instead of waiting. "CMDLOCK" covers one command
// exchange over the mailbox, "CODECLOCK" the DSP audio codec's load, run and exit. Nesting
// order: "DSPLOCK" or "CODECLOCK" before "CMDLOCK". Every call records its caller's source
// position in DSPLockInfo, for memory dumps.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum DSPLOCKTYPE : UINT8 {
  NOCODE = 0,
  AACADIF = 1,
  HEAACPLUS = 2,
  MP4DECAAC = 3,
  MP4DECG726 = 4,
  MP4DECAMR = 5,
  MP4DECMP3 = 6,
  MP4ENC = 7,
  H264DEC = 8,
  MP3DEC = 9,
  WMV9PCM = 10,
  DIVXAC3 = 11,
  MP2DEC = 12,
  IGJPGDEC = 13,
  TIJPGDEC = 14,
  TIJPGENC = 15,
  TIDSPAPI = 16,
  SLEEP = 17,
  UIJPGDEC = 18,  // requests only: the DSP is then held as IGJPGDEC
  UIROTATE = 19,
  TIDSPAPINEAR = 20,
};

// dsplock_obtain_real's answer when the request shares the current holder's DSP program.
inline constexpr int DSPLOCK_SHARED = 16;

struct DSPLOCKINFO {
  char locktry_module[30];  // last request for "DSPLOCK" or "CODECLOCK"
  int locktry_line;
  char lock_module[30];     // last caller that got one of them
  int lock_line;
  char unlock_module[30];   // last caller that gave one back
  int unlock_line;
  char cmdlock_module[30];  // last holder of "CMDLOCK"
  int cmdlock_line;
  char cmdunlock_module[30];
  int cmdunlock_line;
};

extern DSPLOCKINFO DSPLockInfo;
extern DSPLOCKTYPE DSPLockType;      // the holder's kind; NOCODE when free
extern DSPLOCKTYPE prevDSPLockType;  // the kind before the last full release
extern UINT32 DSPCodecShareCount;    // requests granted as shares and not yet released
extern int IG_Lock;                  // 1 while a media-codec request (kinds 1-13) is out
extern UINT8 LOCK_Semaphore;         // holders of "CMDLOCK"
extern UINT8 LOCK_MetaSemaphore;     // holders of "CODECLOCK"

int dsplock_init();

// 0 when the DSP was taken for `type`, DSPLOCK_SHARED when the request shares the current
// holder, otherwise the kernel status of the wait. Every 0 or DSPLOCK_SHARED needs one release.
int dsplock_obtain_real(UNSIGNED suspend, DSPLOCKTYPE type, const char* file, int line);
int dsplock_release_real(const char* file, int line);
DSPLOCKTYPE dsplock_get_type();

int dsplock_obtain(UNSIGNED suspend, const char* file, int line);  // "CODECLOCK"
int dsplock_release(const char* file, int line);
int cmdlock_obtain(const char* file, int line);                    // "CMDLOCK"
int cmdlock_release(const char* file, int line);
