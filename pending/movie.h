// STAND-IN, replaced by the movie engine work. Delete movie.h and movie.cpp when it merges.

#pragma once

#include <vector>

#include "Apps/Common/inc/file_type.h"
#include "base/types.h"
#include "image_index.h"

// The codec pair and stream parameters of the current movie or recording (`g_cp`): the play
// managers and the camcorder set them; the audio manager reads the channel count (low byte)
// and sample rate when it opens the Bluetooth headset path, the DSP layer builds its mailbox
// messages from them. `audioCodec` is an AUDIO_CODEC, `vidCodec` a VIDEO_CODEC (5: none).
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

// The movie engine's file formats, as far as the DSP layer tells them apart: a raw recording,
// and the still-picture formats whose offset from JPG_FILE picks the DSP's picture command.
typedef enum {
  RAW_FILE = 1,
  JPG_FILE = 12,
  BMP_FILE = 13,
  GIF_FILE = 14,
  TIF_FILE = 15,
  PNG_FILE = 16,
} FILE_FORMAT;

// Why a play ended; the DSP audio stop skips a DSP that stopped answering.
typedef enum {
  MOV_SELF_END = 1,
  MOV_CODEC_ERR_NOTRESPONSE = 2,
  MOV_FILE_ERR_NOTPUMPING = 3,
  MOV_ERR_END = 4,
} e_MOVEndReason;

// The movie engine's status record, as far as the DSP layer reads and writes it.
typedef struct {
  e_MOVEndReason endReason;
  UINT32 CodecStatus;  // 1 while the DSP audio decoder runs
} MOV_Status;
extern MOV_Status MovSts;

// The movie engine's buffer plan, laid out once at start-up by the platform's memory set-up
// (Allocate_memory_pool): sizes first, then the buffers at their fixed ARM addresses. The
// access-unit tables are the engine's own records.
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

// The parsers' heap and the MP4 movie atom that is placed at its start.
struct tMovieAtom;
extern UINT8* g_HEAP;
extern tMovieAtom* g_Moov;

// The movie record; of it the memory set-up fills the AVI parser's header-chunk pointer, and
// TV output reads the loaded clip's recorded and shown sizes.
typedef struct {
  UINT8* hdrlChunkDataPtr;
} Arg_AVI_info;
typedef struct {
  UINT16 recordedWidth;
  UINT16 recordedHeight;
  UINT16 dispWidth;
  UINT16 streamWidth;   // the decoded picture's size
  UINT16 streamHeight;
} Arg_par_info;
typedef struct {
  Arg_AVI_info AVI;
  Arg_par_info par_info;
  UINT8 fileFormat;  // FILE_FORMAT of the file played or recorded
} MOV_Global;
extern MOV_Global Mov;

// The movie engine's status, as far as its callers here tell the values apart.
enum e_MOVStatusFlag : UINT8 {
  MOV_STATUS_NULL = 0,  // read the status; never stored
  MOV_STATUS_IDLE = 1,
  MOV_STATUS_DEC_PAUSE = 4,
  MOV_STATUS_DEC_STARTC = 15,
  MOV_STATUS_DEC_STOPC = 16,
  MOV_STATUS_DEC_PAUSEC = 17,
  MOV_STATUS_DEC_EXITC = 19,
  MOV_STATUS_GET_FIRST_FRAMEC = 21,
  MOV_STATUS_DEC_SELFEND = 24,
  MOV_STATUS_DEC_CODEC_RELEASE = 28,
};

// With MOV_STATUS_NULL writes the current status to `out`; with another flag stores it. The
// stand-in keeps the status a test or a later engine sets (MOV_STATUS_IDLE at start).
void MovPlayerStatus(e_MOVStatusFlag flag, e_MOVStatusFlag* out);
// Stops the movie engine's video output to the TV; the stand-in says so.
void TVoutVideoStop(int stop);

// The movie engine's information of a file, as far as the library and the file class read it.
// `MovTitle` points into the record's own `MovTitleText`, or is null when the file has no
// title.
typedef enum { VEI_UNKNOWN_FILE = 0, VEI_MP4_FILE = 2, VEI_ASF_FILE = 3, VEI_AVI_FILE = 5 } VEI_FILE_FORMAT;
typedef struct {
  VEI_FILE_FORMAT FileFormat;
  const UNICHAR* MovTitle;  // null: none
  UINT32 TimeDuration;      // ms
  UINT16 Width, Height;     // of the first video stream; 0 without one
  UINT32 Bitrate;           // kbit/s
  UNICHAR MovTitleText[256];
} MOV_File_INFO_t;
typedef MOV_File_INFO_t VEI_File_INFO;

typedef enum { VEI_ERR_NONE = 0, VEI_ERR_OPEN = 1, VEI_ERR_FORMAT = 2 } e_VEI_ErrCode;

// Reads a clip's container header through the file system (`path` on this processor's drives;
// `file_size` 0 and `local` 1 for such a file) and fills `info`: VEI_ERR_NONE, VEI_ERR_OPEN when
// the file cannot be read, VEI_ERR_FORMAT when it is no container the engine plays (MP4/3GP,
// ASF/WMV, AVI).
e_VEI_ErrCode VEI_GetFileInfo(const t_char* path, UINT32 file_size, BOOL local, FILE_TYPE type,
                              VEI_File_INFO* info);

namespace pending {
// A container's playing time (ms) and bit rate (kbit/s) as its header gives them, for any
// format libavformat reads (the music engine asks it for raw AAC). False when unreadable.
bool ContainerTiming(const t_char* path, UINT32* duration_ms, UINT32* kbps);
}  // namespace pending

// Free bytes on drive /a/ (0 when the drive cannot be read), as the multimedia engine reports it.
UINT32 GetFreeMemSize();
