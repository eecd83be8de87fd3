// The movie engine's shared ground: its task and queue slots, the two message formats, the
// event bits of each task, the status, result and state codes, and the four global records
// (`Mov`, `MovCtrl`, `MovSts`, `MovPtr`) with the codec pair `g_cp`. The engine is plain
// functions over these globals; its tasks share them without a lock, each field having one
// writer at a time, and order comes from the command queue and the event bits.

#pragma once

#include "base/file_type.h"
#include "DBGUTL/debug.h"
#include "base/platform.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// ---- Codes ----

// The engine status kept by MovPlayerStatus. Names without the final C mark a command in
// progress; with it, its completion (set by the event task). Several names share a value.
enum e_MOVStatusFlag : UINT8 {
  MOV_STATUS_NULL = 0,  // read the status; never stored
  MOV_STATUS_IDLE = 1,
  MOV_STATUS_DEC_START = 2,
  MOV_STATUS_DEC_STOP = 3,
  MOV_STATUS_DEC_PAUSE = 4,
  MOV_STATUS_DEC_RESUME = 5,
  MOV_STATUS_REW_START = 6,
  MOV_STATUS_FF_START = 7,
  MOV_STATUS_GET_FIRST_FRAME = 8,
  MOV_STATUS_DEC_FIRST_FRAME = 9,
  MOV_STATUS_DEC_EXIT = 10,
  MOV_STATUS_REW_RESUME = 11,
  MOV_STATUS_FF_RESUME = 12,
  MOV_STATUS_GET_FILE_INFO = 13,
  MOV_STATUS_SET_VOLUME = 14,
  MOV_STATUS_DEC_STARTC = 15,
  MOV_STATUS_DEC_STOPC = 16,
  MOV_STATUS_DEC_PAUSEC = 17,
  MOV_STATUS_DEC_RESUMEC = 18,
  MOV_STATUS_DEC_EXITC = 19,
  MOV_STATUS_SET_VOLUMEC = 20,
  MOV_STATUS_GET_FIRST_FRAMEC = 21,
  MOV_STATUS_DEC_FIRST_FRAMEC = 21,
  MOV_STATUS_GET_FILE_INFOC = 21,
  MOV_STATUS_REW_STARTC = 22,
  MOV_STATUS_FF_STARTC = 22,
  MOV_STATUS_REW_RESUMEC = 23,
  MOV_STATUS_FF_RESUMEC = 23,
  MOV_STATUS_DEC_SELFEND = 24,
  MOV_STATUS_DEC_ERREND = 25,
  MOV_STATUS_DEC_ROTATE = 26,
  MOV_STATUS_DEC_ROTATEC = 27,
  MOV_STATUS_DEC_CODEC_RELEASE = 28,
  MOV_STATUS_ERR = 100,
};

// Results of the engine's file and first-frame functions; also the code VUI_SetError takes.
enum e_MOVReturnFlag : UINT8 {
  MOV_RET_OK = 0,
  MOV_RET_FILE_EMPTY = 1,
  MOV_RET_FILE_READERR = 2,
  MOV_RET_ERR_UNKNOWN = 3,
  MOV_RET_UNKNOWNFORMAT = 4,
  MOV_RET_FILESIZEOVER = 5,
  MOV_RET_BUFFERCOUNTOVER = 6,
  MOV_RET_MOVIE_CAPTURE_FAIL = 7,
  MOV_RET_MOVIE_DECODING_FAIL = 8,
  MOV_RET_NOTSUPPORTED_FORMAT = 9,
  MOV_RET_FILE_BROKEN = 10,
  MOV_RET_AUDIO_ONLY_FORMAT = 11,
  MOV_RET_VIDEO_ONLY_FORMAT = 12,
  MOV_RET_COMMAND_DISCARD = 13,
};

// Why a play ended; the DSP audio stop skips a DSP that stopped answering.
enum e_MOVEndReason : UINT8 {
  MOV_SELF_END = 1,
  MOV_CODEC_ERR_NOTRESPONSE = 2,
  MOV_FILE_ERR_NOTPUMPING = 3,
  MOV_ERR_END = 4,
};

// The container and file kinds; 1 to 15 are shared with VEI_FILE_FORMAT. The detector gives
// only MP4_FILE, ASF_FILE, AVI_FILE and UNRECOGNIZED_FILE.
enum FILE_FORMAT : UINT8 {
  RAW_FILE = 1,
  MP4_FILE = 2,
  ASF_FILE = 3,
  TS_FILE = 4,
  AVI_FILE = 5,
  MP3_FILE = 6,
  MP2_FILE = 7,
  GSMAMR_FILE = 8,
  AAC_FILE = 9,
  AC3_FILE = 10,
  BSAC_FILE = 11,
  JPG_FILE = 12,
  BMP_FILE = 13,
  GIF_FILE = 14,
  TIF_FILE = 15,
  PNG_FILE = 16,
  WBMP_FILE = 17,
  UNRECOGNIZED_FILE = 18,
};

// Commands on "Q_MOVCTRL": the first byte of the message.
enum MovCtrlCommand : UINT8 {
  MOVCTRL_CLIP_START = 0,
  MOVCTRL_CLIP_STOP = 1,
  MOVCTRL_CLIP_PAUSE = 2,
  MOVCTRL_CLIP_RESUME = 3,
  MOVCTRL_CLIP_KILL = 4,
  MOVCTRL_DEC_START = 5,
  MOVCTRL_DEC_STOP = 6,
  MOVCTRL_DEC_PAUSE = 7,
  MOVCTRL_DEC_RESUME = 8,
  MOVCTRL_REW_START = 9,
  MOVCTRL_FF_START = 10,
  MOVCTRL_GET_FIRST_FRAME = 11,
  MOVCTRL_DEC_FIRST_FRAME = 12,
  MOVCTRL_REW_RESUME = 14,
  MOVCTRL_FF_RESUME = 15,
  MOVCTRL_DEC_SELFEND = 21,
  MOVCTRL_DEC_ERREND = 22,
  MOVCTRL_NONE = 255,  // in Mov.lastCommand: no command
};

// Stream-task messages: {Sys_Message_Available, command, param1, param2}.
inline constexpr UINT32 Sys_Message_Available = 0x9A;
enum : UINT32 {
  Sys_Video_Start = 0x01, Sys_Video_Stop = 0x02, Sys_Video_Pause = 0x03, Sys_Video_Restart = 0x04,
  Sys_Video_FastMove = 0x05, Sys_Video_FastMove_Restart = 0x06, Sys_Video_FastForward = 0x07,
  Sys_Video_FastRewind = 0x08, Sys_Video_Quit = 0x09,
  Sys_Audio_Start = 0x0B, Sys_Audio_Stop = 0x0C, Sys_Audio_Pause = 0x0D, Sys_Audio_Restart = 0x0E,
  Sys_Audio_FastForward = 0x0F, Sys_Audio_FastRewind = 0x10, Sys_Audio_Quit = 0x11,
  Sys_Audio_FastMove = 0x12, Sys_Audio_FastMove_Run = 0x13,
  Sys_Text_Start = 21, Sys_Text_Stop = 22, Sys_Text_Pause = 23, Sys_Text_Restart = 24,
  Sys_Text_FastForward = 25, Sys_Text_FastRewind = 26, Sys_Text_Quit = 27, Sys_Text_FastMove = 28,
  Sys_Text_FastForward2 = 29,
};

// Bits of "T_MOVEVHandler": the completion events.
inline constexpr UNSIGNED EV_MOVCTRL_DEC_STARTC = 0x1;
inline constexpr UNSIGNED EV_MOVCTRL_DEC_STOPC = 0x2;
inline constexpr UNSIGNED EV_MOVCTRL_DEC_PAUSEC = 0x4;
inline constexpr UNSIGNED EV_MOVCTRL_DEC_RESUMEC = 0x8;
inline constexpr UNSIGNED EV_MOVCTRL_VDEC_END = 0x10;  // the DSP's frame done while stepping
inline constexpr UNSIGNED EV_MOVCTRL_FF_STARTC = 0x20;
inline constexpr UNSIGNED EV_MOVCTRL_REW_STARTC = 0x20;
inline constexpr UNSIGNED EV_MOVCTRL_DEC_EXITC = 0x400;
inline constexpr UNSIGNED EV_MOVCTRL_FF_RESUMEC = 0x1000;
inline constexpr UNSIGNED EV_MOVCTRL_REW_RESUMEC = 0x1000;
inline constexpr UNSIGNED EV_MOVCTRL_GET_FIRST_FRAMEC = 0x2000;
inline constexpr UNSIGNED EV_MOVCTRL_DEC_FIRST_FRAMEC = 0x2000;
inline constexpr UNSIGNED EV_MOVCTRL_GET_FILE_INFOC = 0x2000;
inline constexpr UNSIGNED EV_MOVCTRL_SET_VOLUMEC = 0x4000;
inline constexpr UNSIGNED EV_MOVCTRL_FASTMOVE_TIMER = 0x8000;
inline constexpr UNSIGNED EV_MOVCTRL_FRAME_DECODED = 0x10000;
inline constexpr UNSIGNED EV_MOVCTRL_DEC_CODEC_STOPC = 0x20000;
inline constexpr UNSIGNED EV_MOVCTRL_FASTMOVE_STOP = 0x40000;
inline constexpr UNSIGNED EV_MOVCTRL_FASTMOVE_STOP_RESTART = 0x80000;
inline constexpr UNSIGNED EV_MOVCTRL_ENGINE_OFF = 0x100000;

// Bits of "T_VID", "T_AUD" and "T_TXT": a stream-task message is waiting.
inline constexpr UNSIGNED EV_STREAM_MESSAGE = 0x100;

// Bits of "T_LOCALPLAY".
inline constexpr UNSIGNED EV_LoadingToBeContinued = 0x01;
inline constexpr UNSIGNED EV_LoadingPaused = 0x02;
inline constexpr UNSIGNED EV_FwdStepSeeking = 0x04;
inline constexpr UNSIGNED EV_LOCALSUSPENDREQ = 0x08;
inline constexpr UNSIGNED EV_DATAPUMPING = 0x100;
inline constexpr UNSIGNED EV_ADATAPUMPING = 0x200;
inline constexpr UNSIGNED EV_VDATAPUMPING = 0x400;
inline constexpr UNSIGNED EV_TDATAPUMPING = 0x800;

// Decoder states (MovCtrl.vidDecoder, audDecoder); 9 means stopped to every part.
enum : UINT8 { VDEC_INIT = 1, VDEC_READY, VDEC_PLAY, VDEC_PAUSE, VDEC_RESTART, VDEC_FF, VDEC_FR,
               VDEC_MOVE, VDEC_STOP };
// Stream task states (MovSts.localplayTask, videomgrTask, audiomgrTask, textmgrTask).
enum : UINT8 { MOVIE_TASK_INIT = 1, MOVIE_TASK_END = 1, MOVIE_TASK_CREATE = 2, MOVIE_TASK_RUN = 4,
               MOVIE_TASK_PAUSE = 8, MOVIE_TASK_STOP = 0x10 };
// Key-frame play (MovSts.IframePlay_sts) and fast-move direction (MovSts.fastMoveDirection).
enum : UINT8 { IFRAMEPLAY_INIT = 1, IFRAMEPLAY_PLAY, IFRAMEPLAY_FIRST, IFRAMEPLAY_LAST,
               IFRAMEPLAY_STOP };
enum : UINT8 { FASTMOVE_NONE = 0, FASTMOVE_REW = 196, FASTMOVE_FF = 197 };

// streamMode bits of TheSuperPage.
inline constexpr UINT8 STREAM_AUDIO = 0x1;
inline constexpr UINT8 STREAM_VIDEO = 0x2;
inline constexpr UINT8 STREAM_VIDEO_E = 0x4;
inline constexpr UINT8 STREAM_TEXT = 0x8;

// The text stream's task slot and its priority (below the decode tasks: captions only fall due).
inline constexpr UINT32 kTextTaskSlot = T_TXT;

// ---- Records ----

// The codec pair and stream parameters of the current movie or recording: the play managers
// and the camcorder set them; the codec interface, the audio set-up and the DSP messages read
// them. `audioCodec` is an AUDIO_CODEC, `vidCodec` a VIDEO_CODEC (5: none).
typedef struct {
  UINT8 audioCodec;
  UINT8 vidCodec;
  UINT16 frameRate;
  UINT16 videoKBitrate;
  UINT32 maxFrames;
  UINT32 startTime;
  UINT16 rateSelection;
  UINT32 audBytesPerSec;
  UINT32 audSampleRate;  // Hz
  UINT16 audNumChannels;
  UINT16 wmaBlockAlign;
  UINT16 wmaEncodeOpt;
} CodecParams;
typedef CodecParams MOV_CodecParam;
extern CodecParams g_cp;

typedef struct {
  UINT16 sx, sy, width, height;
} Rect_t;

// What the parsers found.
typedef struct {
  UINT8 volB_data[256];  // byte 0 the length, then the base layer's VOL header
  UINT8 volE_data[256];  // the same for the enhancement layer
  UINT32 volB_length, volE_length;
  UINT32 parsingFileSize;
  UINT32 contentDuration, contentTimescale;
  UINT32 Mpeg4Profile;
  UINT32 scalability;
  UINT32 samplingrequencyIndex, samplingFrequency;
  UINT32 maxBitrate, avgBitrate;
  UINT16 recordedWidth, recordedHeight;  // coded picture size
  UINT16 streamWidth, streamHeight;      // decoded picture size
  UINT16 dispWidth, dispHeight, dispX, dispY;
  UINT16 dispDiffWidth, dispDiffHeight;
  UINT32 addrOffset;
} Arg_Parsing_info;

typedef struct {
  UINT8* Meta_data;  // heap copy of the MP4 header (array new)
  UINT32 g_u32MoovSize;
  UINT8 AFOpen;  // a second handle was opened for audio
} Arg_MPEG4_info;

typedef struct {
  UINT8 Divx_version_3xx;
  UINT32 maxIdxCount;
  UINT32 idx1ChunkCount;
  UINT8* hdrlChunkDataPtr;
  UINT8* idx1DataPtr;
  UINT8* idx1DataVMPtr;  // index copy in paged memory
  UINT32 idxMarkerV, idxMarkerA;
} Arg_AVI_info;

typedef struct {
  UINT8 bitStreamBuf[1440];
  UINT32 displayPacketNo;
} Arg_ASF_info;

typedef struct {
  UINT32 residLen, residSamps;
} Arg_AudioFrame_Control;

// The file and timing state of one play.
typedef struct {
  UNICHAR FName[260];
  UINT32 fsize;  // a modem-side file's size; 0 for a local one
  BOOL bLocalFile;
  FILE_TYPE fileType;
  UINT8 fileFormat;  // FILE_FORMAT
  INT32 vfid, afid, tfid;
  UINT32 AddrFrameBuf;
  UINT32 OCRbase;
  UINT32 play_starttime, play_laptime, play_totaltime;
  INT32 play_position, cposition, bposition;
  UINT32 defaultVideoDispTime, defaultAudioDispTime, realdefaultAudioDispTime;
  float gAudioIntervalTime;
  UINT32 AVTresync_time, AVTresync_starttime;
  UINT32 nVideoFrameCounter;
  UINT32 armAudioConsumeTime;
  UINT32 videoRestartTime;
  INT32 audioRestartTime;
  UINT32 textRestartTime;
  UINT32 prevFastmvTime, fastmvTimeVar;
  INT32 video_dts_offset, audio_dts_offset, video_first_dts_offset, audio_first_dts_offset,
      bluetooth_diff_dts;
  INT32 aplay_position, vplay_position, tplay_position;
  UINT32 prevDTS;
  Rect_t AddrImgRec[4];
  UINT32 lastCommand[2];
  UINT32 VideoType, AudioType;
  INT32 visualCurrentLayer, visualNextLayer;
  UINT32 Iframe_count, Iframe_TotalCount;
  UINT32 FF_FR_count;
  UINT32 video_frame_count;
  INT32 Index_Chunkcount;
  INT32 FastMovePointGapTime;
  Arg_Parsing_info par_info;
  Arg_MPEG4_info MP4;
  Arg_AVI_info AVI;
  Arg_ASF_info ASF;
  Arg_AudioFrame_Control AFrameCtrl;
  NU_EVENT_GROUP* pEventGroup;
} s_MOV_Info;
typedef s_MOV_Info MOV_Global;
extern s_MOV_Info Mov;

// Control flags.
typedef struct {
  UINT8 pmpPower;
  BOOL seekable;
  BOOL displayScreen, prevDisplayScreen;
  UINT16 displayFirstFrame;
  UINT8 vidDecoder, audDecoder;
  BOOL waitForResync;
  UINT8 runAvDecoder;  // 0 not started, 1 running, 2 waiting to restart after a seek
  UINT8 curAFrameBroken, curVFrameBroken;
  UINT8 waitForIframe;
  INT32 initialBufferingAAC;
  UINT8 checkVDTS;
  BOOL getAFrameOffset, getVFrameOffset, getTFrameOffset;
  UINT8 pauseBuffering;
  INT32 avResync;
} s_MOV_Controls;
extern s_MOV_Controls MovCtrl;

// Stream status.
typedef struct {
  UINT8 localplayTask, videomgrTask, audiomgrTask, textmgrTask;
  UINT8 activeVideoStream, activeAudioStream, activeTextStream;
  BOOL enableAudioCodecRun;
  BOOL waitAudStreamEnd, waitVideStreamEnd;
  BOOL pcmStart;
  UINT8 availAFrameInFile, availVFrameInFile, availTFrameInFile;
  BOOL stopKeyPress;
  e_MOVEndReason endReason;
  UINT32 CodecStatus;  // 1 while the DSP audio decoder runs
  UINT8 fastMoveDirection;
  UINT8 IframePlay_sts;
  BOOL stopInBuffering;
} s_MOV_Status;
typedef s_MOV_Status MOV_Status;
extern s_MOV_Status MovSts;

// The buffer plan, laid out once at start-up by Allocate_memory_pool: sizes first, then the
// buffers at their fixed ARM addresses (the DSP sees each at the address less 0x900000).
struct A_BUFMGRTBL;
struct V_BUFMGRTBL;
struct T_BUFMGRTBL;

typedef struct {
  UINT32 VinputDataSize;
  UINT32 ARxBuffSize;
  UINT32 VRxBuffSize;
  UINT32 TRxBuffSize;
  UINT32 VeRxBuffSize;
  UINT32 ARxBufMgrTblSize;
  UINT32 VRxBufMgrTblSize;
  UINT32 TRxBufMgrTblSize;
  UINT32 VeRxBufMgrTblSize;
  UINT32 AU_DumpBuffSize;
  UINT32 decodeOutputPCMSize;
  UINT32 frameSize;
  UINT32 audioBuffSize;
  UINT32 audScratchBufSize;
  UINT32 vidScratchBufSize;
  UINT32 heapSize;
  UINT32 aviIdxSize;
  UINT8* VinputData;
  UINT8* ThumbBuf;
  UINT8* ARxBuff;
  UINT8* VRxBuff;
  UINT8* TRxBuff;
  UINT8* VeRxBuff;
  A_BUFMGRTBL* ARxBufMgrTbl;
  V_BUFMGRTBL* VRxBufMgrTbl;
  T_BUFMGRTBL* TRxBufMgrTbl;
  V_BUFMGRTBL* VeRxBufMgrTbl;
  UINT8* AU_DumpBuff;
  UINT8* AU_BackupDumpBuff;
  UINT8* decodeOutputPCM;
  UINT8* enhFrame;
  UINT8* curFrame;
  UINT8* ref1Frame;
  UINT8* ref2Frame;
  UINT8* ref3Frame;
  UINT8* outFrame;
  UINT8* out1Frame;
  UINT8* out2Frame;
  UINT8* enh1Frame;
  UINT8* rotFrame;
  UINT8* rot1Frame;
  UINT8* rot2Frame;
  UINT8* refBFrame;
  UINT8* refB1Frame;
  UINT8* refB2Frame;
  UINT8* refB3Frame;
  UINT8* refB4Frame;
  UINT8* audioBuff;
  UINT8* audScratchBuf;
  UINT8* vidScratchBuf;
  UINT8* decodedFirstFrame;
  UINT8* resizeIn;
  UINT8* resizeOut;
  UINT8* heap;
  UINT8* aviIdxPtr;
} s_MOV_MemPool;
extern s_MOV_MemPool MovPtr;

// The parsers' heap and the MP4 movie atom placed at its start.
struct tMovieAtom;
extern UINT8* g_HEAP;
extern tMovieAtom* g_Moov;

// ---- Routines shared by the engine's tasks ----

// With a non-zero flag stores it as the engine status; with MOV_STATUS_NULL writes the status
// through `out`.
void MovPlayerStatus(e_MOVStatusFlag flag, e_MOVStatusFlag* out);
// TRUE when the engine status is `flag`.
BOOL MovPlayerStatus(e_MOVStatusFlag flag);

// Sends {0x9A, command, param1, param2} to the queue slot (waiting while it is full), then
// wakes the slot's reader: slot 1 wakes "T_AUD", 2 "T_VID", 3 "T_TXT"; another slot gets the
// message and no wake-up.
void send_msgQ(UINT32 queue, UINT32 command, UINT32 param1, UINT32 param2);
// Deletes the slot's task (or queue) when it still exists, then creates it anew.
void forceTaskCreate(UINT32 task);
void forceQueueCreate(UINT32 queue);
void task_setpriority(UINT32 task, UINT32 priority, UINT32* old_priority);
// Resets the per-play state of the records.
void initglobalvalue();

// Whether a slot's task (the kernel knows it) or queue exists: the engine deletes only those.
bool MovTaskExists(UINT32 task);
bool MovQueueExists(UINT32 queue);
// The file name of the play, narrowed for log lines.
const char* MovFileName();

// The event group of a task slot; the bits other tasks set on it.
NU_EVENT_GROUP* MovTaskEvents(UINT32 task);
// Takes `bits` from the task's group if they are set (or arrive within `ticks`).
void MovTakeEvents(UINT32 task, UNSIGNED bits, UNSIGNED ticks);

// ---- The control task's entry points ----

// With a buffer and a size, sends it to "Q_MOVCTRL" as whole words (waiting while full);
// otherwise sets `event` on "T_MOVEVHandler". The kernel's status.
int MOVSendEvent2Ctrl(const void* buffer, UINT32 cmd_size, UNSIGNED event);
int MovCtrlSelfEndReq();
int MovCtrlErrEndReq();
void send_stopmsg2AVTtask();
int MOVAVT_TaskKill();
void MOVProcessReleaseAck();

// The key-frame timer, owned by the event task.
extern NU_TIMER nu_tid_iframeplay;
void nu_tid_iframeplay_timer(UNSIGNED id);

VOID MOVCTRL_Task(UNSIGNED argc, VOID* argv);
// The camcorder's recording, which the control task carries out for the clip commands
// (MOVCTRL_CLIP_*). It lives with the camera above the engine; start-up installs it before the
// task starts. Without it the clip commands do nothing. dropIncomplete deletes what an
// interrupted recording left, at the task's start; stop ends the camera's ESD check first.
struct MovieClipRecorder {
  void (*start)();
  void (*stop)();
  void (*pause)();
  void (*resume)();
  void (*kill)();
  void (*dropIncomplete)();
};
void MOVCTRL_InstallClipRecorder(const MovieClipRecorder& recorder);
VOID MOVEVHandler_Task(UNSIGNED argc, VOID* argv);
VOID LocalPlay_Task(UNSIGNED argc, VOID* argv);
VOID MOVText_Task(UNSIGNED argc, VOID* argv);

// Tunables of the control task's waits.
inline constexpr UINT32 MOVCTRL_MAX_ERR = 50;

// The engine's log lines carry their own line ends and the source's name and line; each is
// printed only when its category's bit is set in the debug mask.
#define MOVLOG(bit, ...)                 \
  do {                                   \
    if ((gDebugMask & (bit)) != 0) sprint(__VA_ARGS__); \
  } while (0)
