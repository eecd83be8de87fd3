// The ARM audio decoder kit's MPEG audio decoder, as the firmware calls it: a handle record
// and an all-zero parameter record at init, then process calls that feed the compressed
// stream a piece at a time and take decoded frames out.
//
//   MP4251D_API_process(&iface, bytes, n)  > 0: a frame is waiting in iface.p_output,
//                                             iface.length 16-bit values (stereo, interleaved)
//                                          0: the input was taken, nothing to give yet
//   MP4251D_API_process(&iface, NULL, 0)   drains: the next frame of what was fed, or 0
//
// Output is always 16-bit stereo (a mono stream comes out on both channels), at most 2,304
// values (1,152 samples) a call, into the caller's p_output buffer. The stream's bit rate,
// rate and channel count are in the record once a frame was decoded.

#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define MP4251D_MAX_OUTPUT 2304

typedef struct {
  uint32_t dec_handle;  // the kit's decoder number; 0 before init
  uint32_t bitrate;     // bit/s of the last frame
  uint32_t sampfq;      // Hz
  uint32_t channel;     // of the stream: 1 or 2
  int32_t lastError;    // 0, or the decoder's error
  int16_t* p_output;    // the caller's buffer of MP4251D_MAX_OUTPUT values
  uint32_t length;      // 16-bit values in p_output
} MP4251D_API_Interface;

typedef struct {
  uint32_t inputSampfq;
  uint32_t frameBased;
  uint32_t outputRate;
  uint32_t outputMode;
  int16_t* outputBuffer;
} MP4251D_API_Params;

const char* MP4251D_API_version(void);
// 0 on success; a record already holding a decoder gets a fresh one.
int MP4251D_API_init(MP4251D_API_Interface* iface, const MP4251D_API_Params* params);
int MP4251D_API_process(MP4251D_API_Interface* iface, const uint8_t* input, uint32_t bytes);
// Frees the record's decoder.
void MP4251D_API_free(MP4251D_API_Interface* iface);

#ifdef __cplusplus
}
#endif
