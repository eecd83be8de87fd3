// Bit-level reading of MPEG-4 visual headers, big-endian bit order. The reader never reads past
// the data it was given: past the end it reads zeros and is marked exhausted, which ends every
// search (a header copy holds at most 255 bytes, and a damaged stream may have no start code).

#include "VOZarod/src/mpeg4_layers.h"

#include <cstring>

#include "VOZarod/src/movie_engine.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"

UINT8 Current_Layer = 0, Prev_Layer = 0;
UINT8 RefSelectCode = 0;
UINT8 VideoObjectLayerShape = 0;
UINT16 VopTimeIncrementResolution = 0;
const UINT8* gMPEG4_buf_ts = nullptr;
UINT32 stream_byte_ts = 0, stream_byte1_ts = 0, stream_byteptr_ts = 0, align_byte_ts = 0;

namespace {

const UINT8* gEnd = nullptr;
// Bits of the data not yet read; below zero once the reader ran past the end.
INT64 gBitsLeft = 0;

constexpr UINT8 kShapeRectangular = 0, kShapeBinaryOnly = 2, kShapeGrayscale = 3;
constexpr UINT32 kVop = 0xB6;

UINT32 NextWord() {
  UINT32 w = 0;
  for (int i = 0; i < 4; ++i) {
    w <<= 8;
    if (gMPEG4_buf_ts != nullptr && gMPEG4_buf_ts < gEnd) w |= *gMPEG4_buf_ts++;
  }
  return w;
}

void Align() {
  align_byte_ts = stream_byteptr_ts == 0 ? stream_byte_ts
                                         : stream_byte_ts << stream_byteptr_ts | stream_byte1_ts >> (32 - stream_byteptr_ts);
}

bool Exhausted() { return gBitsLeft < 0; }

// The next start code's value, or -1 at the data's end.
INT32 NextStartCode() {
  while ((align_byte_ts >> 8) != 0x000001) {
    getbits_ts(1);
    if (Exhausted()) return -1;
  }
  getbits_ts(16);
  getbits_ts(8);
  const UINT32 code = getbits_ts(8);
  return Exhausted() ? -1 : static_cast<INT32>(code);
}

void ParseVol() {
  getbits_ts(1);  // random_accessible_vol
  getbits_ts(8);  // video_object_type_indication
  if (getbits_ts(1)) getbits_ts(4), getbits_ts(3);
  if (getbits_ts(4) == 15) getbits_ts(8), getbits_ts(8);
  if (getbits_ts(1)) {  // vol_control_parameters
    getbits_ts(2);
    getbits_ts(1);
    if (getbits_ts(1)) {
      for (UINT32 n : {15, 1, 15, 1, 15, 1, 3, 11, 1, 15, 1}) getbits_ts(n);
    }
  }
  VideoObjectLayerShape = static_cast<UINT8>(getbits_ts(2));
  getbits_ts(1);
  VopTimeIncrementResolution = static_cast<UINT16>(getbits_ts(16));
  getbits_ts(1);
  if (getbits_ts(1)) getbits_ts(4);  // fixed_vop_rate: the increment's width is read as 4 bits here
  if (VideoObjectLayerShape != kShapeBinaryOnly) {
    if (VideoObjectLayerShape == kShapeRectangular) {
      for (UINT32 n : {1, 13, 1, 13, 1}) getbits_ts(n);
    }
    getbits_ts(1);  // interlaced
    getbits_ts(1);  // obmc_disable
    if (getbits_ts(1)) {
      for (int i = 0; i < 4; ++i) getbits_ts(13), getbits_ts(1);
      getbits_ts(6);
      getbits_ts(2);
      getbits_ts(1);
      getbits_ts(1);
    }
    if (getbits_ts(1)) getbits_ts(4), getbits_ts(4);  // not_8_bit
    if (VideoObjectLayerShape == kShapeGrayscale) getbits_ts(1), getbits_ts(1), getbits_ts(1);
    if (getbits_ts(1)) {  // quant_type: the intra and non-intra matrices' flags
      const int sets = VideoObjectLayerShape == kShapeGrayscale ? 2 : 1;
      for (int s = 0; s < sets; ++s) {
        if (getbits_ts(1)) getbits_ts(16);
        if (getbits_ts(1)) getbits_ts(16);
      }
    }
    getbits_ts(1);                     // complexity_estimation_disable
    getbits_ts(1);                     // resync_marker_disable
    if (getbits_ts(1)) getbits_ts(1);  // data_partitioned
    if (getbits_ts(1)) {               // scalability
      for (UINT32 n : {1, 4, 1, 5, 5, 5, 5}) getbits_ts(n);
    }
  }
  getbits_ts(1);
}

void ParseVop() {
  const UINT32 type = getbits_ts(2);
  while (getbits_ts(1) != 0 && !Exhausted()) {
  }
  getbits_ts(1);
  UINT32 bits = 1;
  while (bits < 16 && (UINT32{1} << bits) < VopTimeIncrementResolution) ++bits;
  getbits_ts(bits);
  getbits_ts(1);
  getbits_ts(1);  // vop_coded
  if (VideoObjectLayerShape == kShapeBinaryOnly) return;
  if (type == 1) getbits_ts(1);  // rounding type of a P plane
  getbits_ts(3);
  getbits_ts(5);
  if (VideoObjectLayerShape == kShapeGrayscale) getbits_ts(6);
  if (type != 0) getbits_ts(3);
  const UINT32 code = getbits_ts(2);
  if (!Exhausted()) RefSelectCode = static_cast<UINT8>(code);
}

void StartStored(UINT8 layer) {
  static UINT8 vol[256];
  UINT32 length = 0;
  get_VOLbitstream(layer, vol, &length);
  getbitstream_ts(vol, length);
}

}  // namespace

void get_VOLbitstream(UINT8 aLayer, UINT8* aBuffer, UINT32* aLength) {
  ASSERT(aLayer <= 1);
  const UINT8* stored = aLayer == 0 ? Mov.par_info.volB_data : Mov.par_info.volE_data;
  *aLength = stored[0];
  std::memcpy(aBuffer, stored + 1, stored[0]);
}

void getbitstream_ts(const UINT8* aStream, UINT32 aLength) {
  gMPEG4_buf_ts = aStream;
  gEnd = aStream != nullptr ? aStream + aLength : nullptr;
  gBitsLeft = aStream != nullptr ? INT64{aLength} * 8 : 0;
  stream_byte_ts = NextWord();
  stream_byte1_ts = NextWord();
  stream_byteptr_ts = 0;
  Align();
}

UINT32 getbits_ts(UINT32 n) {
  if (n == 0) return 0;
  const UINT32 value = align_byte_ts >> (32 - n);
  gBitsLeft -= n;
  stream_byteptr_ts += n;
  if (stream_byteptr_ts >= 32) {
    stream_byteptr_ts -= 32;
    stream_byte_ts = stream_byte1_ts;
    stream_byte1_ts = NextWord();
  }
  Align();
  return value;
}

void Get_Ref_Select_Code(UINT8* bVOLparsed, const UINT8* enhstream, UINT32 enhLength) {
  if (*bVOLparsed == 0) {
    StartStored(Current_Layer);
  } else {
    getbitstream_ts(enhstream, enhLength);
  }
  for (;;) {
    const INT32 code = NextStartCode();
    if (code < 0) return;
    if (code == static_cast<INT32>(kVop)) {
      ParseVop();
    } else if (code >= 0x20 && code <= 0x2F) {
      ParseVol();
      *bVOLparsed = 1;
      getbitstream_ts(enhstream, enhLength);
      return;
    }
  }
}

void Get_Ref_Select_Code_1(UINT8* bVOLparsed, const UINT8* enhstream, UINT32 enhLength) {
  if (*bVOLparsed == 0) {
    StartStored(1);
  } else {
    getbitstream_ts(enhstream, enhLength);
  }
  for (;;) {
    const INT32 code = NextStartCode();
    if (code < 0) return;
    if (code >= 0x20 && code <= 0x2F) {
      ParseVol();
      *bVOLparsed = 1;
    } else if (code == static_cast<INT32>(kVop)) {
      ParseVop();
      return;
    }
  }
}

void init_vcodec_ts_variables() {
  Current_Layer = Prev_Layer = 0;
  RefSelectCode = 0;
}

void set_current_vcodec_layer(UINT8 aLayer) {
  Current_Layer = aLayer;
  if (aLayer == 0) RefSelectCode = 0;
}
