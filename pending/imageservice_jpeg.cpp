// STAND-IN: see imageservice.h. The JPEG decoder on libjpeg-turbo, in a file of its own since
// libjpeg's headers define INT32 their own way; the types below are those of imageservice.h.

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

int32_t CI_DecodeJPEG(const uint8_t* source, uint32_t size, uint16_t max_w, uint16_t max_h, uint16_t* out,
                      uint16_t* width, uint16_t* height, uint16_t* full_width, uint16_t* full_height);

namespace {
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
}  // namespace

int32_t CI_DecodeJPEG(const uint8_t* source, uint32_t size, uint16_t max_w, uint16_t max_h, uint16_t* out,
                    uint16_t* width, uint16_t* height, uint16_t* full_width, uint16_t* full_height) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  std::vector<uint8_t> rgb;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, source, size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width == 0 || cinfo.image_height == 0) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  *full_width = static_cast<uint16_t>(cinfo.image_width);
  *full_height = static_cast<uint16_t>(cinfo.image_height);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const uint32_t sw = cinfo.output_width, sh = cinfo.output_height;
  rgb.resize(size_t{sw} * sh * 3);
  while (cinfo.output_scanline < sh) {
    JSAMPROW row = rgb.data() + size_t{cinfo.output_scanline} * sw * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // Fit within the target keeping the aspect; nearest sampling is enough for a thumbnail.
  uint32_t w = sw, h = sh;
  if (w > max_w || h > max_h) {
    if (uint64_t{sw} * max_h >= uint64_t{sh} * max_w) {
      w = max_w;
      h = std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{sh} * max_w / sw));
    } else {
      h = max_h;
      w = std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{sw} * max_h / sh));
    }
  }
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[(size_t{y * sh / h} * sw + x * sw / w) * 3];
      out[y * w + x] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
    }
  }
  *width = static_cast<uint16_t>(w);
  *height = static_cast<uint16_t>(h);
  return 0;
}
