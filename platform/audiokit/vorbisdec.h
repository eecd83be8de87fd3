// The ARM audio decoder kit's Ogg Vorbis decoder (Tremor). It demuxes the Ogg stream itself,
// pulling it as 16-bit words through DECODER__oggRead, which the application provides (each
// word a byte pair, the first byte in the high half), and writes 16-bit interleaved stereo (a
// mono stream on both sides; more channels: the first two).
//
//   VorbisDec_init(&dec)         TRUE (1) or FALSE (0); dec.p_output set by the caller
//   dec.lengthRequested = n      16-bit values wanted (whole stereo pairs are written)
//   VorbisDec_process(&dec)      dec.lengthAvailable values in p_output; decState 0, or
//                                VORBISDEC_NEED_DATA (nothing decodable in what was pulled)
//                                or VORBISDEC_BAD_STREAM (not Vorbis; nothing more comes)
//   VorbisDec_free(&dec)

#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define VORBISDEC_NEED_DATA (-2)
#define VORBISDEC_BAD_STREAM (-139)
#define VORBISDEC_MAX_REQUEST 4096

typedef struct {
  uint32_t handle;
  int16_t decState;
  uint32_t bitRate;  // nominal, bit/s
  uint32_t sampleRate;
  uint32_t numChannels;
  int16_t* p_output;
  uint16_t lengthRequested;
  uint16_t lengthAvailable;
} VorbisDecInterface;

// Provided by the application: up to `strmLen` words of the stream into pDst; the words given
// (fewer at the stream's current end).
uint32_t DECODER__oggRead(uint16_t* pDst, uint32_t strmLen);

// Major, minor and incremental version in bits 16-23, 8-15 and 0-7.
uint32_t VorbisDec_getVersion(void);
int VorbisDec_init(VorbisDecInterface* dec);
void VorbisDec_process(VorbisDecInterface* dec);
void VorbisDec_free(VorbisDecInterface* dec);

#ifdef __cplusplus
}
#endif
