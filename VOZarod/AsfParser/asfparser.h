// The ASF parser: reads an ASF file's header section (file properties, one video and one audio
// stream, the title), finds the simple index behind the data section and keeps a window of
// it, and then delivers whole frames from the data packets: each audio payload as one audio
// frame, each video media object rebuilt from its fragments. The file is read through the
// movie file layer on the engine's video handle. One file at a time; the state is global.

#pragma once

#include "base/types.h"

typedef UINT32 ASF_STATUS;
inline constexpr ASF_STATUS ASF_SUCCESS = 0;
inline constexpr ASF_STATUS ASF_NO_MORE_PACKETS = 1;
inline constexpr ASF_STATUS ASF_ERROR = 2;
inline constexpr ASF_STATUS ASF_READ_ERROR = 4;
inline constexpr ASF_STATUS ASF_WRITE_ERROR = 8;
inline constexpr ASF_STATUS ASF_SEEK_ERROR = 16;
inline constexpr ASF_STATUS ASF_OBJ_NOT_FOUND = 32;
inline constexpr ASF_STATUS ASF_FRAME_TOO_BIG = 64;
inline constexpr ASF_STATUS ASF_NO_INDEX_SECTION = 128;
inline constexpr ASF_STATUS ASF_INDEX_START = 256;
inline constexpr ASF_STATUS ASF_INDEX_END = 512;
inline constexpr ASF_STATUS ASF_INCREASE_MAXPKTSZ = 1024;

typedef enum { ASF_AUDIO_FRAME = 1, ASF_VIDEO_FRAME = 2 } ASF_FRAME_TYPE;

// The BITMAPINFOHEADER compression codes, four characters read as a little-endian word.
typedef enum : UINT32 {
  ASF_ISO_V1_MP4S = 0x5334504D,
  ASF_ISO_V2_M4S2 = 0x3253344D,
  ASF_ISO_V3_MP43 = 0x3334504D,
  ASF_DIVX_DX50 = 0x30355844,
  ASF_WMV8 = 0x32564D57,
  ASF_WMV9 = 0x33564D57,
  ASF_NO_VIDEO = 0x0FFFEEEE,
} ASF_VIDEO_CODEC;

typedef enum : UINT16 {
  ASF_PCM_AUDIO = 1,
  ASF_G711_AUDIO = 7,
  ASF_G726_AUDIO = 69,
  ASF_MP3_AUDIO = 85,
  ASF_G722_AUDIO = 101,
  ASF_WMA_V2_AUDIO = 353,
  ASF_WMA_PRO_AUDIO = 354,
  ASF_GSMAMR_NOSID = 31265,
  ASF_GSMAMR_SID = 31266,
  ASF_ITI_G726 = 41221,
  ASF_NO_AUDIO = 65518,
} ASF_AUDIO_CODEC;

inline constexpr UINT32 MAX_PARSER_PKT_SIZE = 40000;
inline constexpr UINT32 MAX_NUM_IDX_ENTRIES = 2500;
inline constexpr UINT32 MAX_PAYLOADS = 64;
inline constexpr UINT32 ASF_HEADER_OBJ_SZ = 30;
inline constexpr UINT32 ASF_DATA_OBJ_HDR_SZ = 50;
inline constexpr UINT32 ASF_INDEXOBJ_HDR_SZ = 56;
inline constexpr UINT32 ASF_INDEXENTRY_SZ = 6;
// Codec data kept from the video stream's format (its longest allowed length).
inline constexpr UINT32 ASF_VOL_BYTES = 30;

typedef struct {
  UINT32 imageWidth, imageHeight;
  UINT32 volLength;
  UINT8 volHeader[ASF_VOL_BYTES];
  ASF_VIDEO_CODEC videoCodec;
} ASF_VideoInfo;

typedef struct {
  ASF_AUDIO_CODEC audioCodec;
  UINT16 numChannels;
  UINT32 samplesPerSec, bytesPerSec;
  UINT16 blockAlign, encodeOpt;
} ASF_AudioInfo;

typedef struct {
  UINT8 StreamNum, ObjectId;
  UINT32 PresentationTime, Offset, cbObjectSize, fKeyFrame, cbData;
  const UINT8* pData;
} PAYLOAD;

typedef struct {
  UINT32 SendTime;
  UINT32 cPayload;
  PAYLOAD rgPayload[MAX_PAYLOADS];
} PACKET;

typedef struct {
  UINT32 frameNumber, frameSize, presTime, keyFrameFlag, frameNumberMod;
} FRM_INFO;

typedef struct {
  UINT8 title[512];  // UTF-16LE
  UINT16 titleLen;   // as stored in the file
} CONTENT_DESC;

typedef struct {
  PACKET pkt;
  UINT8 vidFrameAvailable, audFrameAvailable;
  FRM_INFO vidFrmInfo, audFrmInfo;
  UINT32 numPktsParsed, payCnt, vidBufIndx, audBufIndx, vidByteCount;
  UINT32 vidStreamNumber, audStreamNumber;
  UINT32 pktSize, totalPkts, totalDuration, preroll, dataStartPos, indexStartPos, fileSize;
  UINT32 idxBuf[MAX_NUM_IDX_ENTRIES];
  UINT32 numIndexEntries, idxBufStartNum, idxBufEndNum, idxInterval, idxObjSize;
  UINT16 maxPktSize;
  UINT8* audBuf;
  UINT32 audBufSize;
  UINT8* pktBuf;
  UINT8* pktBufOrg;
  UINT8 videoBackup, audioBackup;
  CONTENT_DESC fileInfo;
} GPMem;

inline constexpr UINT32 ASF_NO_VIDEO_STREAM = 0xFFFEDDDD;
inline constexpr UINT32 ASF_NO_AUDIO_STREAM = 0xFFFFDDDD;

extern GPMem gpmem;
extern GPMem* gp;

// The bytes of parser memory for packets up to `maxPktSize`.
UINT32 ASFP_MemQuery(UINT32 maxPktSize);
void ASF_ParserInit(void* memHandle, void* readCallback, void* seekCallback);
// ASF_SUCCESS, or ASF_NO_INDEX_SECTION alone for a file that plays but has no usable index;
// anything else is a file the engine cannot play. Leaves the file position behind the data.
ASF_STATUS ASF_ParseHdrSection(ASF_VideoInfo* vidInfo, ASF_AudioInfo* audInfo, UINT32* totalDuration,
                               UINT32* indexInterval);
// The next audio or video frame into `frameBuf` (cut to `maxFrameSz`, then ASF_FRAME_TOO_BIG).
// The caller owns gp->pktBuf (pktSize + 160 bytes, 32-byte aligned) and has sought to the data.
ASF_STATUS ASF_GetFrame(UINT8* frameBuf, UINT32 maxFrameSz, UINT32* frameSize, UINT32* timestamp,
                        UINT32* keyFrameFlag, ASF_FRAME_TYPE* frameType, BOOL FastMove);
// One packet's payloads into `pPacket`; 0, or -1 for a packet the parser cannot read.
int ASF_ParsePacket(const UINT8* pInput, UINT32 cbPacketSize, PACKET* pPacket);

// Back to no frame in the making: buffer indexes, frame numbers and times, availability flags
// and the payload count (the next packet is read whole).
void ASF_ResetFrameState();

ASF_STATUS ASF_ParserSetFilePos(UINT32 pktNumber, UINT32* exactTime, UINT32 useIndex);
ASF_STATUS ASF_ParserFindTimePos(UINT32 time, UINT32* pktNumber);
ASF_STATUS RAInit();
ASF_STATUS FillIdxBuf(UINT32 idxStartNum);
// Entry i of the loaded index window (packet number, packet count); false outside it.
bool ASF_IndexEntry(UINT32 i, UINT32* packet, UINT16* count);
void ASFP_GetSectionSizes(UINT32* headerSize, UINT32* dataSize, UINT32* indexSize, UINT32* numDataPkts);
