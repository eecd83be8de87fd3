// STAND-IN for the codec interface's first-frame decoders and the MPEG-4 size probe. Delete this
// file with first_frame_decode.h when the video decoding work arrives.

#include "pending/first_frame_decode.h"

#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mpeg4_header.h"

int MPEG4V_decode_init_FirstFrame(int, const UINT8*, UINT32) { return 0; }
int MPEG4V_decode_FirstFrame(int, const UINT8*, UINT32, UINT8, BOOL, UINT8**) { return 0; }
int H263_decode_init_FirstFrame(int) { return 0; }
int H263_decode_FirstFrame(int, const UINT8*, UINT32, UINT8, BOOL, UINT8**) { return 0; }
int H264_decode_init_FirstFrame(int, int, const UINT8*, UINT32) { return 0; }
int H264_decode_FirstFrame(int, const UINT8*, UINT32, UINT8, BOOL, UINT8**) { return 0; }
int WMV9_decode_init(int, const UINT8*, UINT32, int) { return 0; }
int WMV9_decode_FirstFrame(int, const UINT8*, UINT32, UINT8, BOOL, UINT8**) { return 0; }

void get_mpeg4v_size(int* width, int* height, int* recordedWidth, int* recordedHeight) {
  const UINT8* vol = Mov.par_info.volB_data;
  Vo vo{};
  if (!Mov.AVI.Divx_version_3xx && vol[0] != 0 && decode_VO(vol + 1, vol[0], &vo) == 0) {
    *width = vo.width;
    *height = vo.height;
    *recordedWidth = vo.recordedWidth;
    *recordedHeight = vo.recordedHeight;
    return;
  }
  *width = Mov.par_info.streamWidth;
  *height = Mov.par_info.streamHeight;
  *recordedWidth = Mov.par_info.recordedWidth;
  *recordedHeight = Mov.par_info.recordedHeight;
}
