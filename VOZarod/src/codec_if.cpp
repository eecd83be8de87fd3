// The codec interface: each video codec adapted to the DSP's video decoder, and the audio
// decoder's stop.

#include "VOZarod/src/codec_if.h"

#include <cstdlib>
#include <cstring>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/localplay.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mpeg4_header.h"
#include "VOZarod/DspAlgs/dsplock.h"

namespace {

constexpr const char* kSource = "VOZarod\\src\\codec_if";
constexpr int kMaxConfig = 256;  // a longer configuration is not put in front of a frame
constexpr UINT32 kAreaMore = 150000, kAreaHigh = 200000;
constexpr int kH263Asks = 1001;

// The stored configuration of a layer followed by the frame, in `out`; false when the
// configuration is too long to go in front.
bool Prefix(int layer, const UINT8* frame, UINT32 length, UINT8* out, UINT32* total) {
  UINT8 vol[kMaxConfig];
  int volLength = 0;
  get_VOLbitstream(layer, vol, &volLength);
  if (volLength >= kMaxConfig) return false;
  std::memcpy(out, vol, static_cast<size_t>(volLength));
  std::memmove(out + volLength, frame, length);
  *total = static_cast<UINT32>(volLength) + length;
  return true;
}

// The VinputData staging buffer may not hold a unit together with its configuration.
bool FitsStaging(UINT32 length) { return length + kMaxConfig <= MovPtr.VinputDataSize; }

void PowerForArea(UINT32 area, bool high) {
  if (high && area >= kAreaHigh) {
    MOVChangePower(POWER_MPEG4_ARMDSP_HIGH);
  } else if (area >= kAreaMore) {
    MOVChangePower(POWER_MPEG4_ARMDSP_MORE);
  }
}

void SetSize(UINT16 w, UINT16 h) {
  Mov.par_info.streamWidth = Mov.par_info.recordedWidth = w;
  Mov.par_info.streamHeight = Mov.par_info.recordedHeight = h;
}

void StoreSets(const UINT8* sets, int length) {
  std::free(gpH264Header);
  gpH264Header = nullptr;
  gH264HeaderSize = 0;
  if (sets == nullptr || length <= 0) return;
  gpH264Header = static_cast<UINT8*>(std::malloc(static_cast<size_t>(length)));
  if (gpH264Header == nullptr) return;
  std::memcpy(gpH264Header, sets, static_cast<size_t>(length));
  gH264HeaderSize = static_cast<UINT16>(length);
}

// The stored parameter sets in front of the frame, once.
int DecodeWithSets(UINT8* bitstream, UINT32 length, bool first, bool isThumbnail, UINT32* thumbnail) {
  UINT8* unit = bitstream;
  UINT32 total = length;
  if (gH264HeaderSize != 0 && FitsStaging(length + gH264HeaderSize)) {
    std::memmove(MovPtr.VinputData + gH264HeaderSize, bitstream, length);
    std::memcpy(MovPtr.VinputData, gpH264Header, gH264HeaderSize);
    unit = MovPtr.VinputData;
    total = length + gH264HeaderSize;
    StoreSets(nullptr, 0);
  }
  if (first) return IG_VideoDecodeFirstFrame(PTR_TO_U32(unit), total, 2, isThumbnail, thumbnail);
  return IG_VideoDecode(PTR_TO_U32(unit), total, 2);
}

}  // namespace

UINT8 g_MP4Codec_Init = 0, g_MP4Codec_Init2 = 0;
BOOL bVeVOLparsed = FALSE;
UINT8 is_preenhance_decoding = 0;
UINT8* gpH264Header = nullptr;
UINT16 gH264HeaderSize = 0;

int video_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity) {
  switch (g_cp.vidCodec) {
    case H264_CODEC: return H264_decode(layer, bitstream, length, discontinuity);
    case WMV9_CODEC: return WMV9_decode(layer, bitstream, length, discontinuity);
    case DIVX_CODEC:
    case MPEG4ASP_CODEC: return MPEG4V_decode(layer, bitstream, length, discontinuity);
    case MPEG4_CODEC:
      switch (mp4_Get_videoType()) {
        case 10: return H263_decode(layer, bitstream, length, discontinuity);
        case 20:
        case 40: return MPEG4V_decode(layer, bitstream, length, discontinuity);
        case 30: return H264_decode(layer, bitstream, length, discontinuity);
        default: return 0;
      }
    default: return 0;
  }
}

// ---- MPEG-4 visual ----

int MPEG4V_decode_init(int layer, const UINT8* bitstream, int length, int) {
  if (layer >= 1) {
    set_current_vcodec_layer(static_cast<UINT8>(layer));
    UINT8 parsed = bVeVOLparsed ? 1 : 0;
    Get_Ref_Select_Code(&parsed, bitstream, static_cast<UINT32>(length));
    bVeVOLparsed = parsed != 0;
    is_preenhance_decoding = 1;
    return 0;
  }
  bVeVOLparsed = FALSE;
  Current_Layer = 0;
  Mov.visualCurrentLayer = Mov.visualNextLayer = 0;
  PowerForArea(UINT32{Mov.par_info.streamWidth} * Mov.par_info.streamHeight, true);
  IG_VideoDecodeInit();
  init_vcodec_ts_variables();
  g_MP4Codec_Init = g_MP4Codec_Init2 = 1;
  return 0;
}

int MPEG4V_decode(int layer, UINT8* bitstream, UINT32 length, UINT8 discontinuity) {
  set_current_vcodec_layer(static_cast<UINT8>(layer));
  if (layer == 1) {
    UINT8 parsed = bVeVOLparsed ? 1 : 0;
    Get_Ref_Select_Code_1(&parsed, bitstream, length);
    bVeVOLparsed = parsed != 0;
    const int code = RefSelectCode;
    if (discontinuity) is_preenhance_decoding = 0;
    if (is_preenhance_decoding == 0 && code == 0) return 2;
    is_preenhance_decoding = 1;
  }
  if (layer == 0 && g_MP4Codec_Init) {
    UINT32 total = length;
    UINT8* unit = bitstream;
    if (!Mov.AVI.Divx_version_3xx) {
      if (!FitsStaging(length) || !Prefix(0, bitstream, length, MovPtr.VinputData, &total)) return 1;
      unit = MovPtr.VinputData;
    }
    const int r = IG_VideoDecode(PTR_TO_U32(unit), total, 0);
    g_MP4Codec_Init = 0;
    return r;
  }
  if (layer == 1 && g_MP4Codec_Init2) {
    UINT32 total = 0;
    if (length + kMaxConfig > MovPtr.frameSize || !Prefix(1, bitstream, length, MovPtr.refB2Frame, &total)) return 1;
    const int r = IG_VideoDecode(PTR_TO_U32(MovPtr.refB2Frame), total, 0);
    g_MP4Codec_Init2 = 0;
    return r;
  }
  return IG_VideoDecode(PTR_TO_U32(bitstream), length, 0);
}

int MPEG4V_decode_init_FirstFrame(int, const UINT8*, int) {
  bVeVOLparsed = FALSE;
  Current_Layer = 0;
  Mov.visualCurrentLayer = Mov.visualNextLayer = 0;
  IG_VideoDecodeInit();
  g_MP4Codec_Init = g_MP4Codec_Init2 = 1;
  return 0;
}

int MPEG4V_decode_FirstFrame(int layer, UINT8* bitstream, UINT32 length, UINT8, bool isThumbnail,
                             UINT32* thumbnail) {
  int r = 0;
  if (layer == 0 && g_MP4Codec_Init) {
    UINT32 total = length;
    UINT8* unit = bitstream;
    bool ok = true;
    if (!Mov.AVI.Divx_version_3xx) {
      ok = FitsStaging(length) && Prefix(0, bitstream, length, MovPtr.VinputData, &total);
      unit = MovPtr.VinputData;
    }
    if (ok) {
      MovCtrl.displayScreen = TRUE;
      r = IG_VideoDecodeFirstFrame(PTR_TO_U32(unit), total, 2, isThumbnail, thumbnail);
    }
    g_MP4Codec_Init = 0;
  }
  video_decode_stop(20);
  return r;
}

// ---- H.263 ----

int H263_decode_init(int) {
  static const UINT16 kSizes[][2] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
  UINT8 format = 0;
  for (int ask = 0; ask < kH263Asks; ++ask) {
    format = get_h263sourceformat();
    if (format >= 1 && format <= 5) break;
    NU_Sleep(1);
  }
  if (format < 1 || format > 5) return -1;
  SetSize(kSizes[format - 1][0], kSizes[format - 1][1]);
  PowerForArea(UINT32{kSizes[format - 1][0]} * kSizes[format - 1][1], false);
  IG_VideoDecodeInit();
  init_vcodec_ts_variables();
  return 0;
}

int H263_decode_init_FirstFrame(int) {
  IG_VideoDecodeInit();
  init_vcodec_ts_variables();
  return 0;
}

int H263_decode(int, UINT8* bitstream, UINT32 length, UINT8) {
  return IG_VideoDecode(PTR_TO_U32(bitstream), length, 0);
}

int H263_decode_FirstFrame(int, UINT8* bitstream, UINT32 length, UINT8, bool isThumbnail, UINT32* thumbnail) {
  MovCtrl.displayScreen = TRUE;
  const int r = IG_VideoDecodeFirstFrame(PTR_TO_U32(bitstream), length, 2, isThumbnail, thumbnail);
  video_decode_stop(10);
  return r;
}

// ---- H.264 ----

int H264_decode_init(int, int, const UINT8* sets, int length, int, UINT16, UINT16, int) {
  UINT16 w = 176, h = 144;
  ParseImgDimension_fromSPS(sets, length, &w, &h);
  SetSize(w, h);
  MOVChangePower(POWER_MPEG4_ARMDSP_MORE);
  IG_VideoDecodeInit();
  return H264DecodeInit(sets, length);
}

int H264DecodeInit(const UINT8* sets, int length) {
  StoreSets(sets, length);
  return 0;
}

int H264_decode_init_FirstFrame(int, int, const UINT8* sets, int length) {
  IG_VideoDecodeInit();
  return H264DecodeInit(sets, length);
}

int H264_decode(int, UINT8* bitstream, UINT32 length, UINT8) { return H264Decode(bitstream, length); }

int H264Decode(UINT8* bitstream, UINT32 length) { return DecodeWithSets(bitstream, length, false, false, nullptr); }

int H264_decode_FirstFrame(int, UINT8* bitstream, UINT32 length, UINT8, bool isThumbnail, UINT32* thumbnail) {
  MovCtrl.displayScreen = TRUE;
  const int r = DecodeWithSets(bitstream, length, true, isThumbnail, thumbnail);
  video_decode_stop(30);
  return r;
}

// ---- WMV9 ----

int WMV9_decode_init(int, const UINT8*, int, int) {
  PowerForArea(UINT32{Mov.par_info.recordedWidth} * Mov.par_info.recordedHeight, false);
  IG_VideoDecodeInit();
  bVeVOLparsed = FALSE;
  Current_Layer = 0;
  Mov.visualCurrentLayer = Mov.visualNextLayer = 0;
  g_MP4Codec_Init = g_MP4Codec_Init2 = 1;
  return 0;
}

int WMV9_decode(int, UINT8* bitstream, UINT32 length, UINT8) {
  if (!g_MP4Codec_Init) return IG_VideoDecode(PTR_TO_U32(bitstream), length, 0);
  UINT32 total = 0;
  if (!FitsStaging(length) || !Prefix(0, bitstream, length, MovPtr.VinputData, &total)) return 1;
  MovCtrl.displayScreen = MovCtrl.prevDisplayScreen = FALSE;
  int r = IG_VideoDecode(PTR_TO_U32(MovPtr.VinputData), total, 0);
  MovCtrl.displayScreen = MovCtrl.prevDisplayScreen = FALSE;
  if (r == 0) r = IG_VideoDecode(PTR_TO_U32(bitstream), length, 0);
  g_MP4Codec_Init = 0;
  return r;
}

int WMV9_decode_FirstFrame(int, UINT8* bitstream, UINT32 length, UINT8, bool isThumbnail, UINT32* thumbnail) {
  // The sequence header goes in first without a picture; the frame alone gives the result.
  UINT32 total = 0;
  if (!FitsStaging(length) || !Prefix(0, bitstream, length, MovPtr.VinputData, &total)) return MP4_ERR_DECODING_FAIL;
  MovCtrl.displayScreen = FALSE;
  IG_VideoDecodeFirstFrame(PTR_TO_U32(MovPtr.VinputData), total, 2, isThumbnail, thumbnail);
  MovCtrl.displayScreen = TRUE;
  const int r = IG_VideoDecodeFirstFrame(PTR_TO_U32(bitstream), length, 2, isThumbnail, thumbnail);
  g_MP4Codec_Init = 0;
  return r;
}

// ---- Shared ----

void get_VOLbitstream(int layer, UINT8* out, int* length) {
  const UINT8* store = layer == 0 ? Mov.par_info.volB_data : Mov.par_info.volE_data;
  *length = store[0];
  std::memcpy(out, store + 1, store[0]);
}

void video_decode_stop(int) {
  MOVLOG(KMPEG, "<<CODEC_IF>>Video Codec released (%d)!!! -->%s(%d)\n", LOCK_Semaphore, kSource, __LINE__);
  g_cp.vidCodec = NO_VIDEO;
}
