// The DSP's picture pixel work against references built the plain way: the JPEG encoder, which
// hands libjpeg its 4:2:2 planes as they are, against libjpeg reducing the widened 4:4:4 lines
// itself; the RGB to YUV 4:2:2 packing against a pixel-by-pixel packing; and the video
// decoder's 4:2:0 packing against libswscale's own conversion. Each must give the same bytes
// for every shape: odd widths, odd line lengths (pairs that straddle lines), heights that end
// inside a block.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/dsp/pictures.h"
#include "tests/support/noise.h"

namespace {

using testsupport::Noise;

namespace pic = dsp::pictures;

struct Shape {
  int w, h, line;
};
constexpr Shape kShapes[] = {
    {320, 240, 320}, {33, 17, 33}, {34, 9, 35}, {16, 8, 16}, {1, 1, 1},
    {7, 13, 10},     {2, 3, 3},    {49, 20, 64}, {640, 7, 641},
};

// libjpeg reducing 4:4:4 lines to 4:2:2 itself: each pixel with its pair's chroma.
std::vector<uint8_t> WidenedEncode(const uint8_t* yuv, int w, int h, int line, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 1;
  cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
  cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < w; ++x) {
      const size_t pixel = size_t(cinfo.next_scanline) * line + x;
      const uint8_t* p = yuv + (pixel & ~size_t{1}) * 2;
      row[3 * size_t(x)] = p[1 + 2 * (pixel & 1)];
      row[3 * size_t(x) + 1] = p[0];
      row[3 * size_t(x) + 2] = p[2];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> file(mem, mem + size);
  std::free(mem);
  return file;
}

TEST(PicturePixels, TheEncoderMakesTheFileLibjpegMakesFromWidenedLines) {
  for (const Shape& s : kShapes) {
    for (int quality : {95, 50}) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " in lines of " << s.line << ", quality " << quality);
      // Room for the last pair whole, as the callers' areas have.
      const std::vector<uint8_t> yuv = Noise((size_t(s.line) * s.h + 2) * 2, s.w * 31 + s.h);
      const std::vector<uint8_t> got = pic::encode_jpeg(yuv.data(), s.w, s.h, s.line, quality);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got, WidenedEncode(yuv.data(), s.w, s.h, s.line, quality));
    }
  }
}

TEST(PicturePixels, PackingFollowsTheAreasPairsForEveryShape) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " in lines of " << s.line);
    const int stride = s.w + 3;  // a wider picture whose top-left part is packed
    const std::vector<uint8_t> rgb = Noise(size_t(stride) * s.h * 3, s.w + 7 * s.h);
    const size_t bytes = (size_t(s.line) * s.h + 2) * 2;
    std::vector<uint8_t> got(bytes, 0xCD), want(bytes, 0xCD);
    pic::rgb_to_yuv422(rgb.data(), stride, s.w, s.h, got.data(), s.line);
    // Pixel by pixel: its luma in place, the pair's chroma the rounded mean of the pixel and
    // its partner when the partner lies in the same line of the picture, else its own.
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        const size_t pixel = size_t(y) * s.line + x;
        const int partner = pixel % 2 == 0 ? x + 1 : x - 1;
        const int o = partner >= 0 && partner < s.w ? partner : x;
        int py, pcb, pcr, oy, ocb, ocr;
        const uint8_t* a = &rgb[(size_t(y) * stride + x) * 3];
        const uint8_t* b = &rgb[(size_t(y) * stride + o) * 3];
        pic::rgb_to_yuv(a[0], a[1], a[2], &py, &pcb, &pcr);
        pic::rgb_to_yuv(b[0], b[1], b[2], &oy, &ocb, &ocr);
        uint8_t* q = &want[(pixel & ~size_t{1}) * 2];
        auto c = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
        q[1 + 2 * (pixel & 1)] = c(py);
        q[0] = c((pcb + ocb + 1) / 2);
        q[2] = c((pcr + ocr + 1) / 2);
      }
    }
    EXPECT_EQ(got, want);
  }
}

TEST(PicturePixels, Yuv420PackingGivesLibswscalesBytes) {
  // The movie sizes both ways up, a line longer than the picture, and the smallest sizes.
  constexpr struct {
    int w, h, stride;
  } kPictures[] = {{320, 240, 320}, {240, 320, 240}, {176, 144, 192}, {128, 96, 128},
                   {318, 238, 320}, {34, 10, 40},    {2, 2, 2},       {4, 2, 4}};
  pic::Yuv420Packer packer;  // one for all, as the decoder keeps its own from size to size
  for (const auto& s : kPictures) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " in lines of " << s.stride);
    const std::vector<uint8_t> luma = Noise(size_t(s.stride) * s.h, s.w), cb = Noise(size_t(s.stride) * s.h / 4, s.h),
                               cr = Noise(size_t(s.stride) * s.h / 4, s.w + s.h);
    const uint8_t* planes[3] = {luma.data(), cb.data(), cr.data()};
    const int strides[3] = {s.stride, s.stride / 2, s.stride / 2};
    const int out_stride = s.w * 2 + 6;  // the bytes past each line stay as they were
    std::vector<uint8_t> got(size_t(out_stride) * s.h, 0xCD), want = got;
    ASSERT_TRUE(packer.pack(planes, strides, s.w, s.h, got.data(), out_stride));
    SwsContext* sws = sws_getContext(s.w, s.h, AV_PIX_FMT_YUV420P, s.w, s.h, AV_PIX_FMT_UYVY422, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    uint8_t* dst[1] = {want.data()};
    sws_scale(sws, planes, strides, 0, s.h, dst, &out_stride);
    sws_freeContext(sws);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
