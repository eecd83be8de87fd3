// The music engine's entry layer: the applications, the media library, the serial shell, the
// key sounds and the modem side's file service reach the engine only through these functions.

#pragma once

#include "VOZarod/MusicEngine/MPEAUBufferMgr.h"
#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "VOZarod/src/mui_interface.h"
#include "platform/nucleus/nucleus.h"

class FileDetails;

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
// Lets go of the description lock without deleting it: its kernel has stopped, so the next
// start makes a new one (descriptions until then run unlocked).
void DropMusicEngineLock();
// The description of the file described last, when it is `filename` of `filesize` bytes;
// otherwise an empty one (PRes 0). Under the description lock.
void MPEGetPlayFileDescription(const t_char* filename, UINT32 filesize, BFDES* out);

MHINFO MEI_GetFileInfo(const t_char* filename, INT32 filesize, BOOL IsAPStorage, FILE_TYPE filetype);
// One tag text into `text` of `size` characters, terminator included; the text's length.
UINT32 MEI_GetTextFromID3Tag(UNICHAR* text, TAG_ELEMENT ID3Tag, UINT32 size);
// The picture of the ID3 picture frame at file offset `ApicOffset` (a description's
// `Apic.Size`) into MPEAttachedPictureBuffer; its size, 0 on failure.
UINT32 MEI_ReadAPICData(const t_char* filename, INT32 filesize, BOOL IsAPStorage, FILE_TYPE filetype, UINT32 ApicOffset);
void MEI_ReleaseID3Buffer(ID3_TAG* ID3Tag);
// Playback: the file must be the one described last. Every later report of the play goes to
// `pMUI` until MEI_StopPlay. FALSE when the play could not start (also reported to `pMUI`).
BOOL MEI_StartPlay(const t_char* filename, MUInterface* pMUI, INT32 filesize);
BOOL MEI_StopPlay();
BOOL MEI_PausePlay();
BOOL MEI_ResumePlay();
BOOL MEI_FFPlay();
BOOL MEI_REWPlay();
BOOL MEI_ResumeFFPlay();
BOOL MEI_ResumeREWPlay();
UINT32 MEI_GetEngineState();
// An equaliser preset (`EQMODE`); the table argument is not used.
void MEI_SetEQ(UINT8 EqValue, const UINT16* UserEQtbl);
void MEI_SetVolume(UINT8 volValue);
void MEI_OpenPlayerUI();
void MEI_ClosePlayerUI();
// The play state to the modem side (1 playing, 2 paused, 0 stopped): 0 when sent, -1 when not.
int SendMp3StateToCp(UINT8 mp3Status);
// The playing music file's channel count and sample rate, from the engine's description of
// the file (the audio manager sets the Bluetooth headset's stream up with them).
void MusicPlayingFileFormat(int* channels, int* rate);
// A song's details for the file server: its format, length and bit rate. A file the engine
// cannot describe keeps the details it had.
void FileDetailsOfMusic(const t_char* path, FileDetails* d);
// A song sent over MTP, described for the library: each of the title, artist and album (30
// characters) that is still empty gets its tag's text, and *playTime the song's length in ms (0
// when unknown); *track, when given, the tag's track number (0 when it has none). FALSE, and
// nothing filled, when the engine cannot describe the file.
BOOL MTP_ReadSongTags(const UNICHAR* path, UNICHAR* title, UNICHAR* artist, UNICHAR* album, UINT32* playTime,
                      UINT16* track = nullptr);

// Errors reported through MUI_SetError.
enum _MusicErrorFlag : UINT8 {
  MERROR_FILEBUFFRING = 16,
  MERROR_RUNCODEC = 17,
  MERROR_STOPCODEC = 18,
  MERROR_EXITCODEC = 19,
  MERROR_IGNORE_COMMAND = 20,
  MERROR_UNKOWN = 21,
};

enum EQMODE : UINT8 { EQ_NORMAL = 0, EQ_ROCK, EQ_JAZZ, EQ_CLASSIC, EQ_FULLBASS, EQ_LIVE, EQ_DANCE, EQ_SOFT };

// The DSP's equaliser words (its data memory, through the host port).
inline constexpr UINT16 EQ_60HzBand1Addr = 0x106;
inline constexpr UINT16 newParamEnableAddr = 0x10B;
inline constexpr UINT16 EQEnableAddr = 0x10C;
inline constexpr UINT16 FFTBandAddr = 0x10D;

class CMusicPlayerEngine {
 public:
  static CMusicPlayerEngine* GetMPEngine();
  // The description of the file being played (the audio manager reads its channels and rate).
  static BFDES* GetFileDes() { return &MPEFileDes; }

  UINT32 GetMPEngineState() const { return CurrentMPEngineState; }
  // The state machine: FALSE, with the listener told MERROR_IGNORE_COMMAND, for a change the
  // current state does not allow.
  BOOL SetMPEngineState(UINT32 newState);
  void SetMusicUICallbackPointer(MUInterface* UIPtr);
  void ReleaseMusicUICallbackPointer() { MusicUICBPtr = nullptr; }
  // Forgets `UIPtr` if it is the registered listener (a listener being deleted).
  static void ForgetMusicUICallbackPointer(const MUInterface* UIPtr) {
    if (MusicUICBPtr == UIPtr) MusicUICBPtr = nullptr;
  }
  MUInterface* GetMusicUICallbackPointer() const { return MusicUICBPtr; }
  void SetEqualizerMode(UINT8 EqMode, const UINT16* UserEQTable);
  void SetEqualizerOnOff(BOOL Enable);
  void UpdateBandEnergy();

  // Control operations, each under "MPEComm".
  BOOL StartPlay(const t_char* filename, INT32 filesize);
  BOOL StopPlay();
  BOOL Pause();
  BOOL Resume();
  BOOL FastForward() { return FastMove(MPE_STATE_FASTFORWARDING); }
  BOOL Rewind() { return FastMove(MPE_STATE_FASTREWINDING); }
  BOOL ResumeFF() { return ResumeFastMove(FALSE); }
  BOOL ResumeREW() { return ResumeFastMove(TRUE); }

  // What the format kits call while a play starts or restarts (buffering task).
  void SWCodecSync();
  void SWCodecRestart();
  void AudioCodecSync();
  void PreDecodeToDSP(UINT8 decodeUnit);

  static CTimeUpdater* GetTimeUpdater() { return &MPETimeUpdater; }
  static UINT8 GetTimeUpdaterBase();
  void SendCurrentTime();
  void PowerModeControl(BOOL IsBegin, const BFDES* FileDes);
  // The task body of "T_MUSICENGINE".
  void EngineTask();
  static void CheckStateTFunc(UNSIGNED);
  static void FastMoveFunc(UNSIGNED);

  static UINT32 CurrentMPEngineState;
  static UINT32 PrevStateForFastMove;
  static BFDES MPEFileDes;
  static MUInterface* MusicUICBPtr;
  static BOOL NeedEqSet;
  static UINT8 CurEQMode;
  // Band values per preset (60 Hz, 250 Hz, 1 kHz, 4 kHz, 12 kHz); the serial shell changes rows.
  static INT16 EQvalues[8][5];
  static UINT32 PauseUnderFastMoveState;
  static BOOL FastMoveunderPause;
  static UINT32 FastMoveTime;
  static BOOL SetStartACK, SendStartACK;
  static UINT8 PowerModevalue;
  static CTimeUpdater MPETimeUpdater;
  static NU_TIMER nu_FastMove_timer, nu_StateCheck_timer;
  static NU_SEMAPHORE sp_MPECommand;

 private:
  BOOL FastMove(UINT32 state);
  BOOL ResumeFastMove(BOOL rewind);
  void Obtain();
  void Release();
  // Stops everything a start had set going, for a start that failed half way.
  void UndoStart(BOOL buffering);
  // The end-of-decoding and buffering-error handling.
  void HandleDecodeDone();
  void HandleBufferingError();
  BOOL ObtainForEvent();
};
