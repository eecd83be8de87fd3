// What the DSP stand-in's picture programs cost the host, each beside the libjpeg-turbo tool
// doing the same work in the same run (the tool's time includes its process start):
//
//   BM_PictureDecode   ms_decode        a 1600 x 1200 JPEG into a 320 x 240 box, host ms
//                      ms_djpeg_scaled  djpeg -scale 1/4 of the same file, host ms
//   BM_PictureEncode   ms_encode        a 640 x 480 YUV 4:2:2 capture to JPEG (Q 5), host ms
//                      ms_cjpeg         cjpeg -quality 75 -sample 2x1 of the same picture, host ms

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/support/dsp_board.h"
#include "bench/support/scratch_dir.h"

#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/arm926/cpu.h"
#include "platform/dsp/dsp.h"
#include "platform/dsp/picture_commands.h"
#include "platform/port/sdram.h"

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int kRuns = 20;
constexpr uint32_t kFile = 0x02000000, kBox = 0x02800000, kOut = 0x03000000;  // ARM addresses
constexpr uint32_t kDsp = 0x900000;

using benchmachine::ReadFile;

using Board = benchmachine::DspBoard;

void Put16(dsp::Message& m, size_t at, uint32_t v) {
  m[at] = static_cast<uint16_t>(v >> 16);
  m[at + 1] = static_cast<uint16_t>(v);
}

double ToolMs(const std::string& command) {
  const auto t0 = Clock::now();
  for (int i = 0; i < kRuns; ++i) {
    if (std::system(command.c_str()) != 0) return -1;
  }
  return MsSince(t0) / kRuns;
}

void BM_PictureDecode(benchmark::State& state) {
  benchmachine::Scratch tmp("picture_bench");
  const std::string jpeg = tmp / "big.jpg";
  std::system(("/usr/bin/convert -size 1600x1200 -seed 3 plasma:fractal -quality 90 " + jpeg).c_str());
  const std::vector<uint8_t> file = ReadFile(jpeg);
  double decode_ms = 0, tool_ms = 0;
  for (auto _ : state) {
    Board b;
    std::memcpy(dm340::sdram_ptr(kFile, static_cast<uint32_t>(file.size())), file.data(), file.size());
    dsp::Message m{};
    m[0] = dsp::kCmdPictureDecodeFirst;
    Put16(m, 2, kFile - kDsp);
    Put16(m, 4, kBox - kDsp);
    m[6] = 320;
    m[7] = 240;
    m[8] = 1;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
      const dsp::Program::Answer a = dsp::picture_command(b.dsp, m);
      if (a.words[7] != 0) state.SkipWithError("the decode failed");
    }
    decode_ms = MsSince(t0) / kRuns;
    tool_ms = ToolMs("djpeg -scale 1/4 -outfile /dev/null " + jpeg);
  }
  state.counters["ms_decode"] = decode_ms;
  state.counters["ms_djpeg_scaled"] = tool_ms;
  std::printf("figure dsp_picture_decode_1600_to_320_ms %.2f beside djpeg_scale_quarter_ms %.2f\n", decode_ms,
              tool_ms);
}
BENCHMARK(BM_PictureDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PictureEncode(benchmark::State& state) {
  benchmachine::Scratch tmp("picture_bench");
  const std::string ppm = tmp / "cap.ppm";
  std::system(("/usr/bin/convert -size 640x480 -seed 4 plasma:fractal " + ppm).c_str());
  std::system(("/usr/bin/convert " + ppm + " -depth 8 rgb:" + (tmp / "cap.rgb")).c_str());
  const std::vector<uint8_t> rgb = ReadFile(tmp / "cap.rgb");
  double encode_ms = 0, tool_ms = 0;
  for (auto _ : state) {
    Board b;
    // The capture as the camera leaves it: full-range 4:2:2, Cb Y0 Cr Y1.
    uint8_t* yuv = dm340::sdram_ptr(kBox, 640 * 480 * 2);
    for (size_t i = 0; i + 1 < rgb.size() / 3; i += 2) {
      int y[2], cb = 0, cr = 0;
      for (int k = 0; k < 2; ++k) {
        const uint8_t* p = &rgb[3 * (i + k)];
        y[k] = (19595 * p[0] + 38470 * p[1] + 7471 * p[2]) >> 16;
        cb += ((-11059 * p[0] - 21709 * p[1] + 32768 * p[2]) >> 16) + 128;
        cr += ((32768 * p[0] - 27439 * p[1] - 5329 * p[2]) >> 16) + 128;
      }
      yuv[2 * i] = static_cast<uint8_t>(cb / 2);
      yuv[2 * i + 1] = static_cast<uint8_t>(y[0]);
      yuv[2 * i + 2] = static_cast<uint8_t>(cr / 2);
      yuv[2 * i + 3] = static_cast<uint8_t>(y[1]);
    }
    dsp::Message m{};
    m[0] = dsp::kCmdJpegEncode;
    Put16(m, 2, kBox - kDsp);
    Put16(m, 4, kOut - kDsp);
    Put16(m, 6, 0x200000);
    m[8] = 640;
    m[9] = 480;
    m[10] = 640;
    m[12] = 5;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
      const dsp::Program::Answer a = dsp::picture_command(b.dsp, m);
      if (a.words[7] != 0) state.SkipWithError("the encode failed");
    }
    encode_ms = MsSince(t0) / kRuns;
    tool_ms = ToolMs("cjpeg -quality 75 -sample 2x1 -outfile /dev/null " + ppm);
  }
  state.counters["ms_encode"] = encode_ms;
  state.counters["ms_cjpeg"] = tool_ms;
  std::printf("figure dsp_jpeg_encode_640x480_ms %.2f beside cjpeg_sample_2x1_ms %.2f\n", encode_ms, tool_ms);
}
BENCHMARK(BM_PictureEncode)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
