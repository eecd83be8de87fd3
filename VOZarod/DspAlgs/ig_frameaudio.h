// The frame-audio buffers: how a movie's sound reaches the DSP.
//
// On the DSP road (MP3_CODEC, AAC_CODEC, GSMAMR_CODEC) the audio task queues whole coded
// frames and the DSP decodes them; on the ARM road an ARM decoder queues 16-bit PCM and the
// DSP only plays it. Either way the queue is a circular buffer behind two transfer buffers in
// the engine's audio buffer. The DSP reads the transfer buffers in turn and asks for a refill
// (0x0950) each time it has finished one; the DSP interrupt routine then swaps the reading and
// buffering indexes and refills the free buffer from the circular buffer
// (FAI_FillTransferBuffer), so the DSP never waits for the audio task to be scheduled.
//
// Layout in MovPtr.audioBuff: transfer buffer 0, transfer buffer 1, then the circular buffer
// (on the ARM road it also takes the DSP scratch buffer that follows). Frame records in the
// circular buffer are {LE 16-bit word count (len + 1) / 2, the words}.

#pragma once

#include "base/types.h"
#include "platform/audiokit/vorbisdec.h"
#include "platform/audiokit/wmadec.h"
#include "platform/nucleus/nucleus.h"

struct CircularBuffer {
  UINT32 u32BuffAddr;
  UINT32 u32BufferSize;
  UINT32 u32BufferedSize;
  UINT32 u32ReadIndex;
  UINT32 u32WriteIndex;
};

struct FrameAudioInfo {
  UINT32 CommBufLen;         // bytes of each transfer buffer
  UINT32 u32CommBufAddr[2];  // ARM addresses of transfer buffers 0 and 1
  BOOL bBuffEmpty[2];
  UINT16 ReadingIndex, BufferingIndex;
  INT16 BufferedCount;  // frames in transfer buffers not yet reported played
  CircularBuffer cb;
  BOOL bPcmStart;            // both transfer buffers filled once: the output may start
  UINT32 nBufferedPacket;    // records (DSP road) or bytes (ARM road) in the circular buffer
};
extern FrameAudioInfo gFAI;
// The transfer-buffer size under the name the receive buffers use.
extern UINT32& CommBufLen;

extern BOOL bFillTransferBuffer;
// A decode step waits for the next refill request; the DSP interrupt routine sets bit 0x20 of
// AudioDecodingTaskEventGroup when it sees this set.
extern volatile BOOL g_bWaitFillAudioCmd;
extern NU_EVENT_GROUP* AudioDecodingTaskEventGroup;
inline constexpr UNSIGNED EV_AUD_FILLREQUEST = 0x20;

// ---- The circular buffer ----
void CB_InitBuffer(CircularBuffer* p, UINT32 BufAddr, UINT32 BufSize);
UINT32 CB_GetEmptySize(const CircularBuffer* p);
BOOL CB_PushBuffer(CircularBuffer* p, const UINT8* pBuf, UINT32 BufLen);
BOOL CB_PopBuffer(CircularBuffer* p, UINT8* pBuf, UINT32 BufLen, BOOL bFrameBased);
// The word count at the read position, not consumed; 0 with fewer than 2 bytes held.
UINT32 GetPacketSizeFromCB(const CircularBuffer* p);

// ---- The frame-audio buffers ----
// Transfer-buffer bytes of a codec; 0 for one that has no frame-audio road.
UINT32 FAI_CommBufLen(UINT8 audioCodecType);
void FAI_InitBuffer(UINT8 audioCodecType);
void FAI_ClearBuffer(BOOL bCodecStop, BOOL bBufferInit, UINT8 audioCodecType);
BOOL FAI_PushBuffer(const UINT8* pBuf, UINT16 len, BOOL bFrameBased);
BOOL FAI_PopBuffer(UINT8* pBuff, UINT16* len, BOOL bFrameBased);
BOOL FAI_FillTransferBuffer(UINT16 BufferingIndex, BOOL bFrameBased);
UINT32 WRG_GetBufferedPacketCount();
BOOL WRG_CheckAudioCodecStarted();
// Transfer buffers the DSP has yet to play (their empty flag clear).
UINT32 FAI_FullTransferBuffers();
int isFrameBasedAudio();
unsigned char checkPreBuffering();
// The end of a PCM stream (ARM road): what is queued is filled up with silence to whole
// transfer buffers, which the output only takes, and the output is started when it was still
// waiting for its pre-buffering; nothing on the DSP road.
void FAI_FlushStream();

// ---- Output set-up and start ----
void IG_FrameAudioDecodeInit(unsigned long Fs, UINT8 no_of_channel, UINT8 bFrameBased);
UINT32 IG_FrameAudioStart(UINT32 interval);

// ---- Decode steps ----
void IG_FrameAudioDecodeforDSP(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased);
void IG_FrameAudioDecodeforPCM(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased);
void IG_FrameAudioDecodeforPCMInit();
// MPEG audio decoded on the ARM: each step pulls the stream through getAudioData.
void IG_FrameAudioDecodeforMP3Init();
void IG_FrameAudioDecodeforMP3(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased);
// AAC on the ARM: each step decodes the next access unit behind an ADTS header of its own.
void IG_FrameAudioDecodeforAACInit();
void IG_FrameAudioDecodeforAAC(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased);
// AC-3, WMA and Ogg Vorbis on the ARM: each step pulls what its decoder needs from the stream.
void IG_FrameAudioDecodeforAC3Init();
void IG_FrameAudioDecodeforAC3(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased,
                               UINT8 bufferInit);
void IG_FrameAudioDecodeforWMAInit();
void IG_FrameAudioDecodeforWMA(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased);
// The WMA decoder of the play (its state), closed at a fast move.
extern UINT32 gWmaDecoderState;
void IG_FrameAudioDecodeforOGGInit();
void IG_FrameAudioDecodeforOGG(const UINT8* bitstream, UINT32 length, UINT32 no_of_frame, UINT8 bFrameBased);
// TRUE while the ARM decoder holds decoded sound or stream bytes not yet given out (the Ogg
// decoder, which reads ahead of what it has decoded): its steps must go on after the last unit.
BOOL IG_FrameAudioDecoderHasMore();

// ---- The ARM decoders' input: the audio stream byte by byte across access units ----
int getAudioData(UINT8* buf, UINT32 size);
int showAudioData(UINT8* buf, UINT32 size);
UINT32 GetBitStreamData(UINT32 offset, UINT32 numBytesRequested, UINT8** ppData);
// The Ogg decoder's pull (declared with the kit): the words read, fewer at the end of what is
// buffered; an odd last byte stays for the next read.
// The ARM AAC road's frame: the next unit behind the ADTS template; its length, 0 for none.
UINT32 AAC_GetWholeFrame(UINT8* outbuf);
// The next AC-3 frame in the stream's byte order as 16-bit words; its bytes, 0 for none.
UINT32 AC3_GetWholeFrame(UINT8* outbuf);
UINT32 getSamplingRate();
int AACAdts_InitFrameHeader();
// The ADTS header the AAC road puts in front of each unit.
const UINT8* AacAdtsTemplate();
void APP_freadConvert(const UINT8* input, UINT16* output, UINT32 count);
void AC3_freadConvert(const UINT8* input, UINT16* output, UINT32 count);
void APP_fwriteConvert(const UINT16* input, UINT16* output, UINT32 count);
