// MPEG audio header fields and the rate tables behind them.

#include "SysUtil/mpeg_audio.h"

namespace {

const UINT16 kLayer3Kbps[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
const UINT16 kRates[3][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

}  // namespace

const UINT32 kAacSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                    16000, 12000, 11025, 8000,  7350,  0,     0,     0};

MpegAudioHeader ReadMpegAudioHeader(const UINT8* b) {
  MpegAudioHeader h{};
  h.version_id = (b[1] >> 3) & 3;
  h.layer_bits = (b[1] >> 1) & 3;
  h.no_crc = b[1] & 1;
  h.bitrate_index = b[2] >> 4;
  h.rate_index = (b[2] >> 2) & 3;
  h.padding = (b[2] >> 1) & 1;
  h.private_bit = b[2] & 1;
  h.mode = b[3] >> 6;
  h.mode_ext = (b[3] >> 4) & 3;
  h.copyright = (b[3] >> 3) & 1;
  h.original = (b[3] >> 2) & 1;
  h.emphasis = b[3] & 3;
  return h;
}

UINT32 MpegLayer3Kbps(UINT32 version_id, UINT32 bitrate_index) {
  if (version_id > 3 || bitrate_index > 15) return 0;
  return kLayer3Kbps[version_id == 3 ? 0 : 1][bitrate_index];
}

UINT32 MpegSampleRate(UINT32 version_id, UINT32 rate_index) {
  if (version_id > 3 || rate_index > 3) return 0;
  return kRates[version_id == 3 ? 0 : version_id == 2 ? 1 : 2][rate_index];
}
