// MPEG-4 visual configuration headers (visual object sequence, visual object, video object
// layer) and the H.263 short video header: the picture size of a stream and the streams the
// DSP decoder cannot play. Two readers: decode_VOL refuses with a reason, decode_VO records what
// it finds. Both read only the bytes they are given.

#pragma once

#include "base/types.h"

typedef struct bitstream {
  UINT8* rdbfr;
  UINT8* rdpfr;
  const UINT8* inbfr;
  int total_bits;
  int incnt;   // bits not yet consumed; below 0 once a read ran past the data
  int bitcnt;  // bits consumed
} Bitstream;

typedef struct vo {
  UINT8 short_video_header, stop_decoding_vo, error_flag, profile_and_level_indication, verid, priority,
      video_object_type, video_signal_type, video_format, video_range, colour_primaries,
      transfer_characteristics, matrix_coefficients, video_object_type_indication, vol_verid, vol_priority,
      aspect_ratio_info, par_height, par_width, chroma_format, low_delay;
  UINT16 first_half_bit_rate, latter_half_bit_rate, first_half_vbv_buffer_size, latter_half_vbv_buffer_size,
      first_half_vbv_occupancy, latter_half_vbv_occupancy;
  UINT8 vol_shape;
  UINT16 vop_time_increment_resolution;  // the resolution less 1; 30000 for short-header video
  UINT8 fixed_vop_rate;
  UINT16 fixed_vop_time_increment;
  int width, height;                  // rounded up to whole macroblocks
  int recordedWidth, recordedHeight;  // as coded
  UINT8 interlaced, obmc_disable, sprite_enable, not_8_bit, quant_type;
  int size, uv_width, uv_height, uv_size, y_chan_width, y_chan_height, y_chan_size, y_chan_start, uv_chan_width,
      uv_chan_height, uv_chan_size, uv_chan_start, B_in_width, B_in_height, B_in_VOP, MB_in_width, MB_in_height,
      MB_in_VOP;
  UINT8 complexity_estimation_disable, estimation_method, shape_complexity_estimation_disable, opaque,
      transparent, intra_cae, inter_cae, no_update, upsampling, texture_complexity_estimation_set_1_disable,
      intra_blocks, inter_blocks, inter4v_blocks, not_coded_blocks, texture_complexity_estimation_set_2_disable,
      dct_coefs, dct_lines, vlc_symbols, vlc_bits, motion_compensation_complexity_disable, apm, npm,
      interpolate_mc_q, forw_back_mc_q, halfpel2, halfpel4, resync_marker_disable, data_partitioning,
      reverse_vlc, scalability;
  UINT16 hour, minute, second, closed_gov, broken_link, prediction_type, vop_coded, rounding_type,
      intra_dc_vlc_thr, vop_quant, P_vop_quant, fcode_forward, stop_decoding_vop, num_macroblocks_in_gob,
      num_gobs_in_vop, gob_number, gob_frame_id;
  UINT8 split_screen_indicator, document_freeze_camera, freeze_picture_release, not_first;
} Vo;

// The reader over `length` bytes; bits past the end read as 0.
void BitstreamInit(Bitstream* stream, const UINT8* data, UINT32 length);
UINT32 BitstreamShowBits(Bitstream* stream, int nbits);
void BitstreamFlushBits(Bitstream* stream, int nbits);
UINT32 BitstreamReadBits(Bitstream* stream, int nbits);
// Consumes to the next byte boundary, a whole byte when already on one; the bits consumed.
UINT32 BitstreamByteAlign(Bitstream* stream);
int GetUserDataFromBitstream(Bitstream* stream);
int DefineVopComplexityEstimationHeader(Bitstream* stream, Vo* CurrVO);
void InitShortVideoHeader(Vo* curr_vo);

// 0, or the reason the decoder cannot play the stream (19: no complete layer in the data).
int decode_VOL(const UINT8* vol_temp, UINT32 length, Vo* CurrVO);
// 0, or -1 for an impossible value or a layer cut off before its end.
int decode_VO(const UINT8* vo_data, UINT32 length, Vo* CurrVO);

void clear_h263sourceformat();
void set_h263sourceformat(UINT8 sourceformat);  // 1 sub-QCIF ... 5 16CIF; others are ignored
UINT8 get_h263sourceformat();
