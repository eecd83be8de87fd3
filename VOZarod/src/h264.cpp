// The H.264 configuration, parameter sets, access-unit conversion and sequence-parameter-set
// reader.

#include "VOZarod/src/h264.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VOZarod/src/movie_engine.h"
#include "VOZarod/mp4parser/mp4parser.h"

H264_CONFIG H264config;
int h264_bitstream_type = 0;

namespace {

constexpr UINT8 kStartCode[4] = {0, 0, 0, 1};
constexpr UINT16 kQcifWidth = 176, kQcifHeight = 144;

// The Exp-Golomb reader over one sequence parameter set: bits past the end read as 0 and
// mark the read as failed, so a cut-off or damaged set is refused instead of read beyond.
class SpsBits {
 public:
  SpsBits(const UINT8* data, size_t size) : data_(data), size_(size) {}

  UINT32 getbits(UINT32 num) {
    UINT32 v = 0;
    for (UINT32 i = 0; i < num; ++i) v = v << 1 | bit();
    return v;
  }
  // ue(v); a code of more than 31 leading zero bits is no value this reader can give.
  UINT32 ue() {
    UINT32 zeros = 0;
    while (bit() == 0) {
      if (failed_ || ++zeros > 31) {
        failed_ = true;
        return 0;
      }
    }
    return static_cast<UINT32>((UINT64{1} << zeros) - 1 + getbits(zeros));
  }
  INT32 se() {
    const UINT64 k = UINT64{ue()} + 1;
    return (k & 1) == 0 ? static_cast<INT32>(k >> 1) : -static_cast<INT32>(k >> 1);
  }
  bool failed() const { return failed_; }

 private:
  UINT32 bit() {
    if (pos_ >= size_ * 8) {
      failed_ = true;
      return 0;
    }
    const UINT32 b = (data_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
    ++pos_;
    return b;
  }
  const UINT8* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// The raw bytes of a NAL unit: every 00 00 03 becomes 00 00 (the last two bytes as they are).
std::vector<UINT8> ExtractRBSP(const UINT8* p, size_t n) {
  std::vector<UINT8> out;
  out.reserve(n);
  size_t zeros = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 < n && zeros >= 2 && p[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = p[i] == 0 ? zeros + 1 : 0;
    out.push_back(p[i]);
  }
  return out;
}

}  // namespace

void init_h264_config() { std::memset(&H264config, 0, sizeof H264config); }

void set_h264screen_config(UINT16 width, UINT16 height) {
  H264config.width = width;
  H264config.height = height;
}

void get_h264screen_config(UINT16* width, UINT16* height) {
  *width = H264config.width;
  *height = H264config.height;
}

void set_h264config_AUinfo(UINT32 size) { H264config.sizeOfNalLengthField = size; }
UINT32 get_h264config_sizeOfNalLengthField() { return H264config.sizeOfNalLengthField; }
void set_h264profile_indicator(char idc) { H264config.profile_level_id[0].profile_idc = idc; }
char get_h264profile_indicator() { return H264config.profile_level_id[0].profile_idc; }
int get_h264bitstream_type() { return h264_bitstream_type; }

void set_h264_parameter_sets(int currentLayer, const UINT8* StreamData, int StreamLen) {
  if (currentLayer < 0 || currentLayer >= static_cast<int>(kH264Layers) || StreamLen < 0) return;
  const int n = std::min<int>(StreamLen, kH264SetBytes);
  std::memcpy(H264config.parameter_sets[currentLayer], StreamData, static_cast<size_t>(n));
  H264config.parameter_sets_length[currentLayer] = n;
  ++H264config.no_of_parameter_sets;
}

char get_h264_parameter_sets(int currentLayer, UINT8* StreamData, int* StreamLen, UINT16* width,
                             UINT16* height, int nMode) {
  if (currentLayer < 0 || currentLayer >= static_cast<int>(kH264Layers) ||
      H264config.no_of_parameter_sets < currentLayer + 1) {
    return 1;
  }
  const UINT8* block = H264config.parameter_sets[currentLayer];
  const int length = H264config.parameter_sets_length[currentLayer];
  *width = H264config.width;
  *height = H264config.height;
  *StreamLen = 0;
  if (nMode == 1) {
    std::memcpy(StreamData, block, static_cast<size_t>(length));
    *StreamLen = length;
  } else if (nMode == 0) {
    int out = 0;
    for (int p = 0; p < length;) {
      const int count = block[p++];
      for (int i = 0; i < count && p + 2 <= length; ++i) {
        // A set that claims more than the block holds is cut at its end.
        const int size = std::min(block[p] << 8 | block[p + 1], length - p - 2);
        std::memcpy(StreamData + out, kStartCode, 4);
        std::memcpy(StreamData + out + 4, block + p + 2, static_cast<size_t>(size));
        out += 4 + size;
        p += 2 + size;
      }
    }
    *StreamLen = out;
  }
  return 0;
}

UINT32 get_nal_unit_size(const UINT8* buffer, UINT32 size) {
  if (size < 1 || size > 4) return 0;
  UINT32 v = 0;
  for (UINT32 i = 0; i < size; ++i) v = v << 8 | buffer[i];
  return v;
}

void compose_h264visualAU_fromFile(const tAUHeader* au, const UINT8* buffer, UINT8) {
  const UINT32 L = H264config.sizeOfNalLengthField;
  const UINT32 size = au->u32Size;
  if (size <= L) {
    MOVLOG(KMPEG, "<<LOC_H264_ERR>> less than or EQ. to the byte of NAL length field : AU size=%d, Length Field=%d\n",
           static_cast<int>(size), static_cast<int>(L));
    return;
  }
  // The converted unit grows by 4 - L bytes per NAL unit: measure it first, and refuse lengths
  // that run past the unit (they would copy bytes that are not its own).
  UINT32 converted = 0;
  for (UINT32 p = 0; p < size;) {
    const UINT32 nal = L >= 1 && L <= 4 && size - p >= L ? get_nal_unit_size(buffer + p, L) : 0xFFFFFFFF;
    if (nal == 0xFFFFFFFF || nal > size - p - L) {
      MOVLOG(KMPEG, "<<LOC_H264_ERR>> NAL unit runs past the access unit : AU size=%d\n", static_cast<int>(size));
      return;
    }
    converted += 4 + nal;
    p += L + nal;
  }
  if (converted > MovPtr.VRxBuffSize) return;

  V_BUFMGRTBL& e = VideoAu(writeIndex);
  e = {};
  e.Au_startflag = e.Au_endflag = TRUE;
  e.SeqNo = writeIndex;
  e.OCR = 0;
  e.bDiscontinuity = au->bDiscontinuity;
  if (au->mType == MEDIA_VIDEO || au->mType == MEDIA_VIDEO_E) {
    const UINT32 scale = get_mp4timescale(au->mType == MEDIA_VIDEO ? STREAM_VIDEO : STREAM_VIDEO_E);
    if (scale != 0) {
      e.DTS = static_cast<UINT32>(static_cast<float>(au->u32TimeStamp) / static_cast<float>(scale) * 1000.0f);
    }
  }
  VideoAu(writeIndex + 1).DTS = e.DTS + 30;

  if (vwriteptr + converted > MovPtr.VRxBuffSize) vwriteptr = 0;
  e.startbufptr = vwriteptr;
  UINT8* out = MovPtr.VRxBuff;
  // Any NAL unit of the access unit tells a key frame: encoders put an access unit delimiter
  // or SEI in front of the IDR slice, and a key frame missed leaves the picture black until the
  // next one, seconds on.
  bool idr = false, sps = false;
  for (UINT32 p = 0; p < size;) {
    const UINT32 nal = get_nal_unit_size(buffer + p, L);
    std::memcpy(out + vwriteptr, kStartCode, 4);
    std::memcpy(out + vwriteptr + 4, buffer + p + L, nal);
    if (nal != 0) {
      const UINT8 header = buffer[p + L];
      idr = idr || ((header & 0x1F) == 5 && (header & 0x60) != 0);
      sps = sps || (header & 0x1F) == 7;
    }
    vwriteptr += 4 + nal;
    p += L + nal;
  }
  e.AuLength = converted;
  e.rxbyte = static_cast<INT32>(converted);
  e.endbufptr = vwriteptr;

  const UINT8 type = out[e.startbufptr + 4] & 0x1F;
  if (converted <= 4 || type == 0 || type > 12) return;  // not committed: the next unit takes the entry
  if (idr || sps) e.randomAccessFlag = TRUE;
  if (sps) MovCtrl.seekable = FALSE;
  ++writeIndex;
}

void ParseImgDimension_fromSPS(const UINT8* pNALStream, int nNALStreamSize, UINT16* pWidth, UINT16* pHeight) {
  *pWidth = kQcifWidth;
  *pHeight = kQcifHeight;
  if (pNALStream == nullptr || nNALStreamSize <= 4) return;
  const std::vector<UINT8> rbsp = ExtractRBSP(pNALStream + 4, static_cast<size_t>(nNALStreamSize - 4));
  SpsBits b(rbsp.data(), rbsp.size());
  b.getbits(8);   // NAL header
  b.getbits(8);   // profile_idc
  b.getbits(3);   // constraint flags
  if (b.getbits(5) != 0) return;  // reserved bits
  b.getbits(8);   // level_idc
  b.ue();         // seq_parameter_set_id
  b.ue();         // log2_max_frame_num_minus4
  const UINT32 poc_type = b.ue();
  if (poc_type == 0) {
    b.ue();
  } else if (poc_type == 1) {
    b.getbits(1);
    b.se();
    b.se();
    const UINT32 cycle = b.ue();
    for (UINT32 i = 0; i < cycle && !b.failed(); ++i) b.se();
  }
  b.ue();         // num_ref_frames
  b.getbits(1);   // gaps_in_frame_num_value_allowed_flag
  const UINT32 width_mbs = b.ue() + 1, height_units = b.ue() + 1;
  if (b.failed() || width_mbs > 0xFFFF / 16 || height_units > 0xFFFF / 16) return;
  // The coded size whatever it is: the size limits of the play are the play manager's to apply.
  *pWidth = static_cast<UINT16>(width_mbs * 16);
  *pHeight = static_cast<UINT16>(height_units * 16);
}
