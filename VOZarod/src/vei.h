// The video engine interface: the flat calls through which the players, the album, the
// camcorder, the library, the file server and the serial shell drive the movie engine, and
// the engine's reports (VUI_) to the one registered listener.
//
// A VEI_ call runs in the caller's task: it checks its arguments, stores what the engine needs
// in the engine's records and queues a one-word command for "T_MOVCTRL", or answers at once.
// What the engine then does comes back later through the listener, never as the call's result.

#pragma once

#include "VOZarod/src/mui_interface.h"
#include "base/file_type.h"
#include "base/types.h"

class FileDetails;

// Container kinds; 1 to 15 equal the engine's FILE_FORMAT values.
typedef enum : UINT8 {
  VEI_RAW_FILE = 1,
  VEI_MP4_FILE = 2,
  VEI_ASF_FILE = 3,
  VEI_TS_FILE = 4,
  VEI_AVI_FILE = 5,
  VEI_MP3_FILE = 6,
  VEI_MP2_FILE = 7,
  VEI_GSMAMR_FILE = 8,
  VEI_AAC_FILE = 9,
  VEI_AC3_FILE = 10,
  VEI_BSAC_FILE = 11,
  VEI_JPG_FILE = 12,
  VEI_BMP_FILE = 13,
  VEI_GIF_FILE = 14,
  VEI_TIF_FILE = 15,
  VEI_UNRECOGNIZED_FILE = 16,
} VEI_FILE_FORMAT;

// A file's information. `MovTitle` points into storage the engine keeps until the next call,
// or is null when the container carries no title.
typedef struct {
  VEI_FILE_FORMAT FileFormat;
  const UNICHAR* MovTitle;
  UINT32 Quality;
  UINT32 TimeDuration;  // ms
  UINT32 Width, Height;
  UINT32 Vid_Type;  // 0: no video
  UINT32 Vid_Duration;
  UINT32 Aud_Type;
  UINT32 Aud_Duration;
  UINT32 Bitrate;
} MOV_File_INFO_t;
typedef MOV_File_INFO_t VEI_File_INFO;

// Result of every VEI_ call and the code the listener's MUI_SetError receives.
typedef enum : INT32 {
  VEI_ERR_OK = 0,
  VEI_ERR_SENDMSG = 1,
  VEI_ERR_PARSING_FAIL = 2,
  VEI_ERR_FILE_READERR = 3,
  VEI_ERR_UNKNOWNFORMAT = 4,
  VEI_ERR_UNKNOWNERR = 5,
  VEI_ERR_CMD_DISCARD = 6,
} e_VEI_ErrCode;

typedef enum : UINT32 {
  VEI_SCREEN_ORIGINAL = 0,
  VEI_SCREEN_WIDE = 1,
  VEI_SCREEN_PORTRAIT = 2,
  VEI_SCREEN_FULL = 3,
  VEI_SCREEN_MODENUM = 4,
} e_VEI_ScreenMode;

// Set by the serial shell when it starts a video itself: reports without a listener are then
// dropped quietly, and a null registration clears the listener.
extern BOOL serial_start;

e_VEI_ErrCode VEI_playStart(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                            BOOL bClearScreen, MUInterface* listener);
e_VEI_ErrCode VEI_playStop(UINT16 bDispFirstFrame);
e_VEI_ErrCode VEI_playPause();
e_VEI_ErrCode VEI_playResume();
// pushOnOff 1 (key pressed) starts the scan; 0 (key released) plays on from where it reached.
e_VEI_ErrCode VEI_playFF(INT32 pushOnOff);
e_VEI_ErrCode VEI_playREW(INT32 pushOnOff);
e_VEI_ErrCode VEI_setMUIInterface(MUInterface* listener);
e_VEI_ErrCode VEI_getFirstFrame(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                                UINT16 width, UINT16 height, UINT8* buffer);
e_VEI_ErrCode VEI_dispFirstFrame(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                                 UINT16 width, UINT16 height);
e_VEI_ErrCode VEI_getCurrentFrame(UINT16 width, UINT16 height, UINT8* buffer);
// The first picture the last play showed (kept by the display task): scaled to an RGB565
// picture of width x height in `buffer` (width x height x 2 bytes), or shown in the video window.
e_VEI_ErrCode VEI_getDecodedFirstFrame(UINT16 width, UINT16 height, UINT8* buffer);
e_VEI_ErrCode VEI_dispDecodedFirstFrame();
e_VEI_ErrCode VEI_GetFileInfo(const UNICHAR* path, UINT32 size, BOOL bLocalFile, FILE_TYPE fileType,
                              MOV_File_INFO_t* info);
// A clip's details for the file server: its container, length, size and bit rate. A file the
// engine cannot describe keeps the details it had.
void FileDetailsOfVideo(const UNICHAR* path, FileDetails* d);
e_VEI_ErrCode VEI_ChangeScreenMode(UINT32 mode);
e_VEI_ErrCode VEI_IsAVIFile(const UNICHAR* path);
UINT32 VEI_GetEngineState();
// Whether the engine has done all it was asked (a recording's stop and save included): its
// control task waits on an empty queue and no play or first-frame decode is under way, so its
// buffers are free for somebody else.
BOOL VEI_EngineAtRest();
// Whether the clip being played allows fast moves.
BOOL VEI_GetSeekableState();
// Posts `size` bytes to "Q_MOVCTRL" as whole words; the kernel's status.
STATUS VEI_sendCmdToViP(const void* buffer, UINT32 size);

// The engine's reports to the listener; each drops the report when none is registered.
void VUI_SendProgressTime(UINT32 ms);
void VUI_SendPlaybackStart();
void VUI_SendDecodeDone();
void VUI_SendPauseAck();
void VUI_SendResumeAck();
void VUI_SendFastMoveAck();
void VUI_SendFastResumeAck();
void VUI_SendFirstFrameAck();
// Takes the engine's e_MOVReturnFlag and reports the player's e_VEI_ErrCode.
void VUI_SetError(UINT8 engineCode);
// The player's code for an engine result: 4 → 4, 13 → 6, 1 → 3, anything else → 5.
e_VEI_ErrCode VUI_ErrCodeOf(UINT8 engineCode);
// The registered listener, or null.
MUInterface* VEI_Listener();
// Forgets `listener` if it is the registered one (a listener being deleted).
void VEI_forgetListener(const MUInterface* listener);
