// The picture work of the DSP's programs, done with host libraries: reading JPEG (libjpeg-turbo),
// PNG (libpng), GIF (giflib), TIFF (libtiff) and BMP (our own reader) from memory whose end is
// not known (the DSP is never told a file's length: reading stops at the format's own end or at
// `avail`, the bytes left in SDRAM), scaling (libswscale), turning and encoding JPEG.
//
// Pictures leave as YUV 4:2:2 interleaved Cb Y0 Cr Y1, full range (JFIF), two bytes a pixel;
// a pair's chroma is the mean of its two pixels. Nothing here touches SDRAM itself: callers
// pass host pointers they have checked.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SwsContext;

namespace dsp::pictures {

// The picture programs' return codes (0 success).
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kError = 1;
inline constexpr uint16_t kMemOverflow = 2;
inline constexpr uint16_t kJpegNoSoi = 4;
inline constexpr uint16_t kEncodeOverflow = 14;

// Larger pictures are refused before any pixel is read, so damaged headers cannot make the
// DSP ask for gigabytes.
inline constexpr int kMaxSide = 8192;
inline constexpr int64_t kMaxPixels = 4096 * 4096;

enum class Format { kUnknown, kJpeg, kBmp, kGif, kTiff, kPng };
Format sniff(const uint8_t* data, size_t avail);

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // RGB24, w * h * 3
};

// The picture's size from its header alone; false when it is no picture we read.
bool header_size(const uint8_t* data, size_t avail, int* w, int* h);
// Decodes the picture. `want_w` x `want_h` is the size it will be shown at: a JPEG may then be
// decoded at a reduced scale that is still at least that large. Answers a return code.
uint16_t decode(const uint8_t* data, size_t avail, int want_w, int want_h, Rgb* out);

// The size a w x h picture takes in a box: unchanged when it fits, else shrunk with its
// aspect kept (never below 1 x 1).
void fit(int w, int h, int box_w, int box_h, int* out_w, int* out_h);
Rgb scale(const Rgb& in, int w, int h);

// Writes `in` into a YUV 4:2:2 area of `line` pixels a line, at its top left. Pairs are
// formed along the area's pixels, so a line of odd length still packs as the area's bytes do.
void rgb_to_yuv422(const Rgb& in, uint8_t* out, int line);
// The same for the top-left w x h of RGB24 pixels in lines of `stride` pixels.
void rgb_to_yuv422(const uint8_t* rgb, int stride, int w, int h, uint8_t* out, int line);
// Full-range conversion of one pixel.
void rgb_to_yuv(int r, int g, int b, int* y, int* cb, int* cr);

// Encodes w x h YUV 4:2:2 (lines of `line` pixels) as a baseline JFIF with 4:2:2 sampling at
// libjpeg quality `quality`. Answers the file, empty on failure.
std::vector<uint8_t> encode_jpeg(const uint8_t* yuv, int w, int h, int line, int quality);

// Turns a YUV 4:2:2 picture clockwise by 0, 90, 180 or 270 degrees; false for another angle.
// The output has `out_line` pixels a line.
bool rotate_yuv422(const uint8_t* in, int w, int h, int in_line, int angle, uint8_t* out,
                   int out_line);
// Scales a YUV 4:2:2 picture (bilinear).
void scale_yuv422(const uint8_t* in, int w, int h, int in_line, uint8_t* out, int out_w,
                  int out_h, int out_line);

// Packs planar YUV 4:2:0 into interleaved Cb Y0 Cr Y1 4:2:2, the bytes libswscale's own
// conversion between the two gives (its bicubic filter doubles the chroma lines). That
// conversion has no vector code for its packed output, so the chroma planes are doubled as
// grey pictures, which gives the same bytes, and woven in with the luma here. Keeps its
// scaling context and work lines for the next picture of the same size.
class Yuv420Packer {
 public:
  Yuv420Packer() = default;
  Yuv420Packer(const Yuv420Packer&) = delete;
  Yuv420Packer& operator=(const Yuv420Packer&) = delete;
  ~Yuv420Packer();

  // w x h, both even, into lines of `out_stride` bytes; false when libswscale refuses the size.
  bool pack(const uint8_t* const planes[3], const int strides[3], int w, int h, uint8_t* out,
            int out_stride);

 private:
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> cb_, cr_;  // the chroma planes at full height
};

}  // namespace dsp::pictures
