// H.264 in MP4/3GP files: the stream's configuration from the avcC box, its parameter sets
// handed to the decoder, each access unit converted from length-prefixed NAL units into the
// byte-stream form the DSP decoder takes (a start code 00 00 00 01 before every NAL unit), and
// the picture size read from a sequence parameter set.

#pragma once

#include "VOZarod/src/rx_buffers.h"
#include "base/types.h"

typedef struct {
  char profile_idc;
  UINT8 profile_iop;
  UINT8 level_idc;
} PL_ID;

inline constexpr UINT32 kH264Layers = 6;
inline constexpr UINT32 kH264SetBytes = 256;

typedef struct _h264_config {
  UINT8 no_of_PL_elements;
  PL_ID profile_level_id[kH264Layers];
  UINT8 no_of_parameter_sets;
  int parameter_sets_length[kH264Layers];
  UINT8 parameter_sets[kH264Layers][kH264SetBytes];  // from the SPS count byte of avcC on
  int interleaving_depth;
  int initial_buffering_time;
  int packetization_mode;
  UINT16 width, height;
  UINT32 sizeOfNalLengthField;  // 1 to 4
} H264_CONFIG;
extern H264_CONFIG H264config;
extern int h264_bitstream_type;  // 0: length-prefixed NAL units of a stored file

void init_h264_config();
void set_h264screen_config(UINT16 width, UINT16 height);
void get_h264screen_config(UINT16* width, UINT16* height);
void set_h264config_AUinfo(UINT32 sizeOfNalLengthField);
UINT32 get_h264config_sizeOfNalLengthField();
void set_h264profile_indicator(char idc);
char get_h264profile_indicator();
int get_h264bitstream_type();

// Stores a layer's parameter-set block (longer blocks are cut to what the store holds).
void set_h264_parameter_sets(int currentLayer, const UINT8* StreamData, int StreamLen);
// 1 when the layer has no block. Else 0: nMode 0 writes the sets as byte stream, 1 the stored
// block as it is, another mode nothing (*StreamLen 0). `StreamData` holds the stored block's
// length plus 2 bytes per set at least.
char get_h264_parameter_sets(int currentLayer, UINT8* StreamData, int* StreamLen, UINT16* width,
                             UINT16* height, int nMode);

// The big-endian length of 1 to 4 bytes; 0 for another field size.
UINT32 get_nal_unit_size(const UINT8* buffer, UINT32 sizeOfNalLengthField);

// Converts one access unit into the video receive buffer and commits its table entry when it
// starts with a NAL unit of type 1 to 12. A unit whose lengths run past its end is dropped.
void compose_h264visualAU_fromFile(const tAUHeader* au, const UINT8* buffer, UINT8 content_type);

// The picture size of a sequence parameter set in byte-stream form (start code first). A set
// that cannot be read gives 176 x 144.
void ParseImgDimension_fromSPS(const UINT8* pNALStream, int nNALStreamSize, UINT16* pWidth, UINT16* pHeight);
