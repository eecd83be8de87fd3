// The ARM audio decoder kit's AC-3 decoder. The caller finds each frame's sync word and size
// (MP4270D_getFrameSize from the header's sample-rate and frame-size codes) and hands the
// whole frame over as 16-bit words, each word a byte pair in transmission order (first byte in
// the high half). The decoder writes 16-bit interleaved stereo into the output buffer given at
// initialisation (surround channels mixed down to two; a mono stream on both sides).
//
//   h = MP4270D_initialize(out, frameWords, &status, callback)   0: no decoder
//   r = MP4270D_process(h, words, bytes)     > 0: a frame was decoded; 0: a damaged frame
//   MP4270D_control(h, MP4270D_GET, &status)
//   MP4270D_getSamples(h, &n)                the output; n 16-bit values (0 when none)

#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define MP4270D_MAX_OUTPUT 3072  // values: 1,536 stereo pairs
#define MP4270D_MAX_FRAME 3840   // bytes
#define MP4270D_GET 0

typedef struct {
  uint32_t size;
  uint32_t disableSurroundChannels;
  uint32_t lastFrameSampleCount;  // per channel
  uint32_t lastNumChans;          // of the stream, the LFE counted
  uint32_t lastLfeOn;
  uint32_t lastFrameSampleRate;
  uint32_t lastFrameBitRate;
  uint32_t frameErrorCount;
  int32_t lastError;
} MP4270D_Status;

typedef struct {
  uint32_t major, minor, incremental, id, options;
} MP4270D_RevisionType;

typedef void (*MP4270D_Callback)(void);

uint32_t MP4270D_initialize(int16_t* outputBuffer, uint16_t* frameBuffer, MP4270D_Status* status,
                            MP4270D_Callback callback);
void MP4270D_getRevision(MP4270D_RevisionType* rev);
// Bytes of a frame with these codes (sample rate 0 = 48 kHz, 1 = 44.1 kHz, 2 = 32 kHz; frame
// size 0 to 37); 0 for codes that name no frame.
uint32_t MP4270D_getFrameSize(uint32_t sampleRateCode, uint32_t frameSizeCode);
int MP4270D_process(uint32_t handle, const uint16_t* words, uint32_t bytes);
int MP4270D_control(uint32_t handle, int command, MP4270D_Status* status);
int16_t* MP4270D_getSamples(uint32_t handle, uint32_t* n);
void MP4270D_delete(uint32_t handle);

#ifdef __cplusplus
}
#endif
