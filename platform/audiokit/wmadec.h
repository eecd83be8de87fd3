// The ARM audio decoder kit's WMA decoder (versions 1 and 2). It pulls the stream itself, one
// block (the ASF block align) at a time, through WMAFileCBGetData, which the application
// provides; a block's samples come out as 16-bit interleaved stereo (a mono stream on both
// sides).
//
//   WMADEC_create(&state)
//   WMADEC_setAsfParams(state, rate, bytesPerSec, blockAlign, version, channels, encodeOpt)
//   WMADEC_init(state)
//   WMADEC_process(state, &n)     0: n stereo pairs are waiting (0: call again);
//                                 WMADEC_NO_MORE: the block gave nothing
//   s = WMADEC_getData(state, out, n)   moves up to n pairs (at most WMADEC_MAX_PAIRS) into out
//   WMADEC_close(state)

#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#define WMADEC_OK 0
#define WMADEC_NO_MORE 1
#define WMADEC_BAD_PARAMS 2
#define WMADEC_BAD_STATE 3
#define WMADEC_MAX_PAIRS 4096

// Provided by the application: `numBytes` (at most 1,024) of the stream; *ppData points at
// them; the bytes given.
uint32_t WMAFileCBGetData(uint32_t offset, uint32_t numBytes, uint8_t** ppData);

int WMADEC_create(uint32_t* state);
int WMADEC_setAsfParams(uint32_t state, uint32_t sampleRate, uint32_t bytesPerSec, uint32_t blockAlign,
                        uint32_t version, uint32_t channels, uint32_t encodeOpt);
int WMADEC_init(uint32_t state);
int WMADEC_process(uint32_t state, uint32_t* samplesReady);
uint32_t WMADEC_getData(uint32_t state, int16_t* out, uint32_t pairs);
void WMADEC_close(uint32_t state);

#ifdef __cplusplus
}
#endif
