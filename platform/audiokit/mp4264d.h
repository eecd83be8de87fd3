// The ARM audio decoder kit's HE-AAC decoder: one ADTS frame (header and raw data block) a
// process call, decoded into 16-bit interleaved stereo in the buffer set by
// MP4264D_setOutputBuffer (a mono stream on both sides, more channels mixed down).
//
//   MP4264D_init(&revision)
//   h = MP4264D_createStatic(&params, &mem)      0: no decoder
//   MP4264D_setOutputBuffer(h, out, out)          at least MP4264D_MAX_OUTPUT values
//   MP4264D_control(h, MP4264D_SET, &status)      nChannels, sampFreq, streamType
//   r = MP4264D_process(h, frame, length)         > 0: r stereo sample pairs written;
//                                                 0: nothing (damaged frame, or too short)
//   MP4264D_control(h, MP4264D_GET, &status)      what the last frame was
//   MP4264D_getSamples(h, &count)                 the output and its count of 16-bit values
//   MP4264D_delete(h)

#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define MP4264D_MAX_OUTPUT 4096  // values: 2,048 stereo pairs (a frame with SBR)
#define MP4264D_RAW 1
#define MP4264D_GET 0
#define MP4264D_SET 1

typedef struct {
  uint8_t bytes[16];  // bytes 12 and 13: 1, 0 decodes the SBR layer when one is found
} MP4264D_Params;

typedef struct {
  uint32_t size;  // bytes the decoder would take on the phone
  uint32_t alignment;
} MP4264D_MemResult;

typedef struct {
  uint32_t nChannels;
  uint32_t sampFreq;
  uint32_t streamType;
  uint32_t lastFrameSampleRate;  // Hz of the output (twice the core's with SBR)
  uint32_t lastFrameChannels;    // of the stream
  uint32_t frameCount;
  uint32_t errorCount;
} MP4264D_Status;

void MP4264D_init(uint32_t* revision);
uint32_t MP4264D_createStatic(MP4264D_Params* params, MP4264D_MemResult* mem);
int MP4264D_setOutputBuffer(uint32_t handle, int16_t* left, int16_t* right);
int MP4264D_control(uint32_t handle, int command, MP4264D_Status* status);
int MP4264D_process(uint32_t handle, const uint8_t* frame, uint32_t length);
int16_t* MP4264D_getSamples(uint32_t handle, uint32_t* count);
void MP4264D_delete(uint32_t handle);

#ifdef __cplusplus
}
#endif
