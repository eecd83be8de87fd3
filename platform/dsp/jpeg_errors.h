// libjpeg as the picture programs drive it. A fatal error jumps back to the setjmp of the call
// that set the handlers up, which destroys the codec object and answers a code; warnings are
// not errors, and the only one noted is that the data ended early.

#pragma once

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace dsp {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool ended_early = false;
};

inline void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
inline void jpeg_quiet(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(c->err)->ended_early = true;
}

// The handlers above for a decompressor or a compressor.
template <typename Codec>
void jpeg_catch_errors(Codec* cinfo, JpegError* err) {
  cinfo->err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = jpeg_fail;
  err->mgr.emit_message = jpeg_quiet;
}

// A decompressor on the bytes in memory, its header read; after the setjmp, since a damaged
// header jumps back.
inline void jpeg_open_memory(jpeg_decompress_struct* cinfo, const uint8_t* data, size_t avail) {
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(std::min<size_t>(avail, 0x7FFFFFFF)));
  jpeg_read_header(cinfo, TRUE);
}

// The header's chroma sampling: 0 4:2:0, 1 4:2:2, 2 4:4:4, 3 grey.
inline uint16_t jpeg_sampling(const jpeg_decompress_struct& cinfo) {
  const jpeg_component_info& c0 = cinfo.comp_info[0];
  return cinfo.num_components == 1                           ? 3
         : c0.h_samp_factor == 2 && c0.v_samp_factor == 2 ? 0
         : c0.h_samp_factor == 2                           ? 1
                                                           : 2;
}

}  // namespace dsp
