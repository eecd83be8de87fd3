// The MPEG-4 visual header readers, the MSB-first bit reader under them, and the H.263 source
// format record.

#include "VOZarod/src/mpeg4_header.h"

#include <cstring>

namespace {

constexpr UINT32 kVisualObjectSequence = 0x000001B0;
constexpr UINT32 kUserData = 0x000001B2;
constexpr UINT32 kVisualObject = 0x000001B5;
constexpr int kNoLayer = 19;

bool gSourceFormatSet = false;
UINT8 gSourceFormat = 0;

UINT32 Bit(const Bitstream* s, int pos) {
  if (pos < 0 || pos >= s->total_bits) return 0;
  return (s->inbfr[pos / 8] >> (7 - pos % 8)) & 1;
}

int BitLength(UINT32 v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n == 0 ? 1 : n;
}

// One pass over the data: `strict` gives the first reason the decoder cannot play the stream;
// otherwise every field is recorded and only impossible values end the read.
class HeaderReader {
 public:
  HeaderReader(const UINT8* data, UINT32 length, Vo* vo, bool strict) : vo_(vo), strict_(strict) {
    BitstreamInit(&bs_, data, length);
  }

  int Run() {
    for (;;) {
      if (bs_.incnt <= 0) return strict_ ? kNoLayer : 0;
      const UINT32 code = BitstreamShowBits(&bs_, 32);
      if (code == kVisualObjectSequence) {
        BitstreamFlushBits(&bs_, 32);
        vo_->profile_and_level_indication = static_cast<UINT8>(BitstreamReadBits(&bs_, 8));
        const UINT8 pli = vo_->profile_and_level_indication;
        if (strict_ && (pli < 1 || pli > 9)) return Refuse(1);
        SkipUserData();
      } else if (code == kVisualObject) {
        BitstreamFlushBits(&bs_, 32);
        if (BitstreamReadBits(&bs_, 1)) {
          vo_->verid = static_cast<UINT8>(BitstreamReadBits(&bs_, 4));
          vo_->priority = static_cast<UINT8>(BitstreamReadBits(&bs_, 3));
        }
        vo_->video_object_type = static_cast<UINT8>(BitstreamReadBits(&bs_, 4));
        if (strict_ && vo_->video_object_type != 1) return Refuse(2);
        vo_->video_signal_type = static_cast<UINT8>(BitstreamReadBits(&bs_, 1));
        if (vo_->video_signal_type) {
          vo_->video_format = static_cast<UINT8>(BitstreamReadBits(&bs_, 3));
          vo_->video_range = static_cast<UINT8>(BitstreamReadBits(&bs_, 1));
          if (BitstreamReadBits(&bs_, 1)) {
            vo_->colour_primaries = static_cast<UINT8>(BitstreamReadBits(&bs_, 8));
            vo_->transfer_characteristics = static_cast<UINT8>(BitstreamReadBits(&bs_, 8));
            vo_->matrix_coefficients = static_cast<UINT8>(BitstreamReadBits(&bs_, 8));
          }
        }
        BitstreamByteAlign(&bs_);
        SkipUserData();
      } else if ((code >> 5) == 8) {
        BitstreamFlushBits(&bs_, 32);
      } else if ((code >> 4) == 0x12) {
        return Layer();
      } else if ((code >> 10) == 0x20) {
        vo_->short_video_header = 1;
        InitShortVideoHeader(vo_);
        return 0;
      } else {
        BitstreamFlushBits(&bs_, 8);
      }
    }
  }

 private:
  void SkipUserData() {
    if (BitstreamShowBits(&bs_, 32) == kUserData) GetUserDataFromBitstream(&bs_);
  }
  UINT32 Read(int n) { return BitstreamReadBits(&bs_, n); }

  // A reason counts only when the bits it rests on were in the data: a header cut off before
  // its end is refused as such, never judged on bits that are not there.
  int Refuse(int reason) {
    if (bs_.incnt < 0) return Cut();
    return strict_ ? reason : -1;
  }
  int Cut() const { return strict_ ? kNoLayer : -1; }

  int Layer() {
    vo_->short_video_header = 0;
    BitstreamFlushBits(&bs_, 32);
    Read(1);  // random_accessible_vol
    vo_->video_object_type_indication = static_cast<UINT8>(Read(8));
    const UINT8 type = vo_->video_object_type_indication;
    if (strict_ && type != 1 && type != 17) return Refuse(3);
    if (Read(1)) {
      const UINT8 verid = static_cast<UINT8>(Read(4)), priority = static_cast<UINT8>(Read(3));
      if (strict_) {
        vo_->verid = verid;
      } else {
        vo_->vol_verid = verid;
        vo_->vol_priority = priority;
      }
    }
    vo_->aspect_ratio_info = static_cast<UINT8>(Read(4));
    if (vo_->aspect_ratio_info == 15) {
      vo_->par_width = static_cast<UINT8>(Read(8));
      vo_->par_height = static_cast<UINT8>(Read(8));
      if (vo_->par_width == 0 && vo_->par_height == 0) return Refuse(6);
    }
    if (Read(1)) {
      vo_->chroma_format = static_cast<UINT8>(Read(2));
      vo_->low_delay = static_cast<UINT8>(Read(1));
      if (Read(1)) {
        vo_->first_half_bit_rate = static_cast<UINT16>(Read(15));
        Read(1);
        vo_->latter_half_bit_rate = static_cast<UINT16>(Read(15));
        if (vo_->first_half_bit_rate == 0 && vo_->latter_half_bit_rate == 0) return Refuse(8);
        Read(1);
        vo_->first_half_vbv_buffer_size = static_cast<UINT16>(Read(15));
        Read(1);
        vo_->latter_half_vbv_buffer_size = static_cast<UINT16>(Read(3));
        if (vo_->first_half_vbv_buffer_size == 0 && vo_->latter_half_vbv_buffer_size == 0) return Refuse(9);
        vo_->first_half_vbv_occupancy = static_cast<UINT16>(Read(11));
        Read(1);
        vo_->latter_half_vbv_occupancy = static_cast<UINT16>(Read(15));
        Read(1);
      }
    }
    vo_->vol_shape = static_cast<UINT8>(Read(2));
    if (strict_ && vo_->vol_shape != 0) return Refuse(10);
    Read(1);
    const UINT32 resolution = Read(16);
    vo_->vop_time_increment_resolution = static_cast<UINT16>(resolution - 1);
    Read(1);
    vo_->fixed_vop_rate = static_cast<UINT8>(Read(1));
    if (vo_->fixed_vop_rate) {
      vo_->fixed_vop_time_increment = static_cast<UINT16>(Read(BitLength(resolution - 1)));
      if (vo_->fixed_vop_time_increment == 0) return Refuse(11);
    }
    Read(1);
    vo_->recordedWidth = static_cast<int>(Read(13));
    vo_->width = (vo_->recordedWidth + 15) / 16 * 16;
    Read(1);
    vo_->recordedHeight = static_cast<int>(Read(13));
    vo_->height = (vo_->recordedHeight + 15) / 16 * 16;
    Read(1);
    vo_->interlaced = static_cast<UINT8>(Read(1));
    if (strict_ && vo_->interlaced) return Refuse(12);
    vo_->obmc_disable = static_cast<UINT8>(Read(1));
    if (strict_ && !vo_->obmc_disable) return Refuse(13);
    vo_->sprite_enable = static_cast<UINT8>(Read(1));
    if (strict_ && vo_->sprite_enable) return Refuse(14);
    vo_->not_8_bit = static_cast<UINT8>(Read(1));
    if (strict_ && vo_->not_8_bit) return Refuse(15);
    vo_->quant_type = static_cast<UINT8>(Read(1));
    if (strict_ && vo_->quant_type) return Refuse(16);
    vo_->complexity_estimation_disable = static_cast<UINT8>(Read(1));
    if (!vo_->complexity_estimation_disable) DefineVopComplexityEstimationHeader(&bs_, vo_);
    vo_->resync_marker_disable = static_cast<UINT8>(Read(1));
    vo_->data_partitioning = static_cast<UINT8>(Read(1));
    vo_->reverse_vlc = vo_->data_partitioning ? static_cast<UINT8>(Read(1)) : 0;
    vo_->scalability = static_cast<UINT8>(Read(1));
    if (bs_.incnt < 0) return Cut();
    if (strict_ && vo_->scalability) return Refuse(18);
    BitstreamByteAlign(&bs_);
    SkipUserData();
    return 0;
  }

  Bitstream bs_;
  Vo* vo_;
  bool strict_;
};

}  // namespace

void BitstreamInit(Bitstream* stream, const UINT8* data, UINT32 length) {
  std::memset(stream, 0, sizeof *stream);
  stream->inbfr = data;
  stream->total_bits = static_cast<int>(length * 8);
  stream->incnt = stream->total_bits;
}

UINT32 BitstreamShowBits(Bitstream* stream, int nbits) {
  const int pos = stream->total_bits - stream->incnt;
  UINT32 v = 0;
  for (int i = 0; i < nbits && i < 32; ++i) v = v << 1 | Bit(stream, pos + i);
  return v;
}

void BitstreamFlushBits(Bitstream* stream, int nbits) {
  stream->incnt -= nbits;
  stream->bitcnt += nbits;
}

UINT32 BitstreamReadBits(Bitstream* stream, int nbits) {
  const UINT32 v = BitstreamShowBits(stream, nbits);
  BitstreamFlushBits(stream, nbits);
  return v;
}

UINT32 BitstreamByteAlign(Bitstream* stream) {
  const int over = stream->incnt % 8;
  const int n = over > 0 ? over : 8;
  BitstreamFlushBits(stream, n);
  return static_cast<UINT32>(n);
}

int GetUserDataFromBitstream(Bitstream* stream) {
  BitstreamFlushBits(stream, 32);
  int count = 32;
  while (BitstreamShowBits(stream, 24) != 0x000001) {
    if (stream->incnt <= 0) return count;
    BitstreamFlushBits(stream, 8);
    count += 8;
  }
  // Already on a byte boundary here: aligning would eat the first byte of the next start code.
  if (stream->incnt % 8 != 0) count += static_cast<int>(BitstreamByteAlign(stream));
  return count;
}

int DefineVopComplexityEstimationHeader(Bitstream* s, Vo* v) {
  auto bit = [s] { return static_cast<UINT8>(BitstreamReadBits(s, 1)); };
  v->estimation_method = static_cast<UINT8>(BitstreamReadBits(s, 2));
  if (v->estimation_method != 0) return 1;
  v->shape_complexity_estimation_disable = bit();
  if (!v->shape_complexity_estimation_disable) {
    v->opaque = bit();
    v->transparent = bit();
    v->intra_cae = bit();
    v->inter_cae = bit();
    v->no_update = bit();
    v->upsampling = bit();
  }
  v->texture_complexity_estimation_set_1_disable = bit();
  if (!v->texture_complexity_estimation_set_1_disable) {
    v->intra_blocks = bit();
    v->inter_blocks = bit();
    v->inter4v_blocks = bit();
    v->not_coded_blocks = bit();
  }
  bit();  // marker
  v->texture_complexity_estimation_set_2_disable = bit();
  if (!v->texture_complexity_estimation_set_2_disable) {
    v->dct_coefs = bit();
    v->dct_lines = bit();
    v->vlc_symbols = bit();
    v->vlc_bits = bit();
  }
  v->motion_compensation_complexity_disable = bit();
  if (!v->motion_compensation_complexity_disable) {
    v->apm = bit();
    v->npm = bit();
    v->interpolate_mc_q = bit();
    v->forw_back_mc_q = bit();
    v->halfpel2 = bit();
    v->halfpel4 = bit();
  }
  bit();  // marker
  return 0;
}

void InitShortVideoHeader(Vo* v) {
  v->not_first = 0;
  v->colour_primaries = 1;
  v->transfer_characteristics = 1;
  v->matrix_coefficients = 6;
  v->complexity_estimation_disable = 1;
  v->resync_marker_disable = 1;
  v->data_partitioning = 0;
  v->reverse_vlc = 0;
  v->rounding_type = 0;
  v->fcode_forward = 1;
  v->intra_dc_vlc_thr = 0;
  v->vop_time_increment_resolution = 30000;
}

int decode_VOL(const UINT8* vol_temp, UINT32 length, Vo* CurrVO) {
  return HeaderReader(vol_temp, length, CurrVO, true).Run();
}

int decode_VO(const UINT8* vo_data, UINT32 length, Vo* CurrVO) {
  return HeaderReader(vo_data, length, CurrVO, false).Run();
}

void clear_h263sourceformat() {
  gSourceFormatSet = false;
  gSourceFormat = 0;
}

void set_h263sourceformat(UINT8 sourceformat) {
  if (sourceformat < 1 || sourceformat > 5) return;
  gSourceFormatSet = true;
  gSourceFormat = sourceformat;
}

UINT8 get_h263sourceformat() { return gSourceFormatSet ? gSourceFormat : 0; }
