// What the image service's decode costs the host, beside libjpeg-turbo's scaled decode of the
// same files in the same run (tjDecompress2 at the nearest scale it offers), its anchor:
//
//   BM_ImageService  ms_1600_to_320   a 1600 x 1200 JPEG into 320 x 240 (CI_DecodeJPEG), host ms
//                    ms_first_1600_to_320  the same, the first of the process (goal: within 3x
//                                     ms_djpeg_full, a plain `djpeg` of the file, host CPU ms)
//                    ms_tj_quarter    tjDecompress2 of the same file at 1/4 (400 x 300), host ms
//                    ms_djpeg_quarter `djpeg -scale 1/4` of the same file, host CPU ms (the
//                                     command with its start, as the shell's figure has it)
//                    ms_page_of_12    twelve 640 x 480 camera JPEGs with Exif thumbnails into
//                                     70 x 52 grid cells, as a page of thumbnails, host ms
//                    ms_tj_page       twelve tjDecompress2 of the same files at 1/8, host ms
//
// and what the album viewer's work on a 1600 x 1200 photo costs, beside jpegtran's own turn of
// the same file in the same run:
//
//   BM_ViewerZoomAndTurn  ms_zoom_step   the fitted picture's first zoom step (480 x 360, its
//                                        middle 320 x 240 shown; ResizeForZoom), host ms
//                         ms_quarter_turn a quarter turn of the decoded photo with its JPEG and
//                                        screen preview (CImageHandler::Rotate), host ms
//                         ms_jpegtran    `jpegtran -rotate 90` of the same file, host ms (the
//                                        command with its start)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/support/dsp_board.h"
#include "bench/support/scratch_dir.h"
#include <turbojpeg.h>

#include "bench_machine.h"
#include "tests/VOZarod/engine_services.h"

#include "VOZarod/ImageService/ImageHandler.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "NUCLEUS/plus_specific/board_port.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/base/memory_map.h"
#include "base/panic.h"
#include "base/platform.h"
#include "Startup/startup.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/UTIL/interrupt.h"
#include "base/semaphore.h"
#include "platform/arm926/cpu.h"
#include "platform/dm340/chip.h"
#include "platform/dm340/hpi.h"
#include "platform/dm340/resizer.h"
#include "platform/dsp/dsp.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/sdram.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr int kRuns = 10;
constexpr int kPage = 12;

using benchmachine::ReadFile;

// The chip with the host port, the DSP behind it and the resizer.
struct Board : benchmachine::DspBoard {
  Board() { resizer.attach(); }
  ~Board() { resizer.detach(); }
  dm340::Resizer resizer{sim::events()};
};

void DspLisr(INT) { HDI_isr(); }

// Boots the interrupt layer, the DSP's owner and the picture layer, and runs `body` as a task.
void RunMachine(std::function<void()> body) {
  benchmachine::Boot boot;
  boot.more = [] {
    dsp_test::CodecStateUp();
    for (UINT32 task : {T_CAMERA, T_VIDENC, T_AUDENC}) {
      NU_EVENT_GROUP* g = &GetSysInfoPtr(task)->evGrp;
      *g = NU_EVENT_GROUP{};
      NU_Create_Event_Group(g, const_cast<CHAR*>("EV_BENCH"));
    }
    DM320_Interrupt_RegisterLISR(eDM320_Interrupt_IMGBUF, DspLisr);
  };
  benchmachine::Run(std::move(body), boot);
}

// In the task: the host port's driver, the codec and the picture layer's semaphores.
void PictureLayerUp() {
  HDI_init();
  HDI_initFlags();
  IG_InitCodec();
  bSemaInited = FALSE;
  Semaphore_Init();
}

UINT8* At(UINT32 arm) { return U32_TO_PTR(UINT8*, arm); }

// Host ms of one scaled decode by libjpeg-turbo, averaged over `files` decoded `runs` times.
double TurboMs(const std::vector<std::vector<UINT8>>& files, int num, int denom, int runs) {
  tjhandle tj = tjInitDecompress();
  std::vector<UINT8> out;
  const auto t0 = Clock::now();
  for (int r = 0; r < runs; ++r) {
    for (const auto& f : files) {
      int w = 0, h = 0, sub = 0, space = 0;
      tjDecompressHeader3(tj, f.data(), f.size(), &w, &h, &sub, &space);
      const int sw = TJSCALED(w, (tjscalingfactor{num, denom})), sh = TJSCALED(h, (tjscalingfactor{num, denom}));
      out.resize(size_t(sw) * sh * 3);
      tjDecompress2(tj, f.data(), f.size(), out.data(), sw, 0, sh, TJPF_RGB, 0);
    }
  }
  const double ms = Ms(t0) / runs;
  tjDestroy(tj);
  return ms;
}

// Host CPU ms of one `djpeg OPTIONS` of `file`, over `runs` runs from one shell (std::system's).
double DjpegCpuMs(const std::string& file, int runs, const std::string& options) {
  auto cpu_ms = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  const double before = cpu_ms();
  const std::string loop = "for i in $(seq " + std::to_string(runs) + "); do djpeg " + options + " '" + file +
                           "' > /dev/null || exit 1; done";
  if (std::system(loop.c_str()) != 0) return -1;
  return (cpu_ms() - before) / runs;
}

void BM_ImageService(benchmark::State& state) {
  benchmachine::Scratch tmp("image_bench");
  std::system(("/usr/bin/convert -size 1600x1200 -seed 3 plasma:fractal -blur 0x2 -quality 90 " + (tmp / "big.jpg"))
                  .c_str());
  std::vector<std::vector<UINT8>> page;
  for (int i = 0; i < kPage; ++i) {
    const std::string f = tmp / ("p" + std::to_string(i) + ".jpg");
    std::system(("/usr/bin/convert -size 640x480 -seed " + std::to_string(i) + " plasma:fractal -quality 90 " + f +
                 " && /usr/bin/convert " + f + " -resize 160x120 " + (tmp / "t.jpg") +
                 " && exiftool -q -overwrite_original -JFIF:all= '-ThumbnailImage<=" + (tmp / "t.jpg") + "' " + f)
                    .c_str());
    page.push_back(ReadFile(f));
  }
  const std::vector<UINT8> big = ReadFile(tmp / "big.jpg");
  double first_ms = 0, decode_ms = 0, page_ms = 0;
  bool ok = true;
  for (auto _ : state) {
    Board b;
    RunMachine([&] {
      PictureLayerUp();
      UINT16 dw, dh, rw, rh;
      auto decode = [&](const std::vector<UINT8>& file, UINT16 w, UINT16 h, bool thumb) {
        std::memcpy(At(IMG_DEC_SRC_ADDR), file.data(), file.size());
        ok = ok && CI_DecodeJPEG(At(IMG_DEC_SRC_ADDR), At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR),
                                 At(IMG_DEC_RESIZED_YUV_ADDR), At(IMG_DEC_RESIZED_RGB_ADDR),
                                 static_cast<UINT32>(file.size()), &dw, &dh, w, h, &rw, &rh, 1, thumb) == UIIMG_OK;
      };
      // The first picture of the process apart: the work areas it finds are the ones it makes.
      auto t0 = Clock::now();
      decode(big, 320, 240, false);
      first_ms = Ms(t0);
      t0 = Clock::now();
      for (int r = 0; r < kRuns; ++r) decode(big, 320, 240, false);
      decode_ms = Ms(t0) / kRuns;
      t0 = Clock::now();
      for (int r = 0; r < kRuns; ++r) {
        for (const auto& f : page) decode(f, 70, 52, true);
      }
      page_ms = Ms(t0) / kRuns;
    });
  }
  if (!ok) state.SkipWithError("a picture was not decoded");
  const double tj_quarter = TurboMs({big}, 1, 4, kRuns), tj_page = TurboMs(page, 1, 8, kRuns);
  const double djpeg_quarter = DjpegCpuMs(tmp / "big.jpg", kRuns, "-scale 1/4");
  const double djpeg_full = DjpegCpuMs(tmp / "big.jpg", kRuns, "");
  if (djpeg_quarter < 0 || djpeg_full < 0) state.SkipWithError("djpeg failed");
  state.counters["ms_first_1600_to_320"] = first_ms;
  state.counters["ms_djpeg_full"] = djpeg_full;
  state.counters["ms_1600_to_320"] = decode_ms;
  state.counters["ms_tj_quarter"] = tj_quarter;
  state.counters["ms_djpeg_quarter"] = djpeg_quarter;
  state.counters["ms_page_of_12"] = page_ms;
  state.counters["ms_tj_page"] = tj_page;
  std::printf("figure album_jpeg_1600_to_320_ms %.2f beside djpeg_scale_quarter_cpu_ms %.2f and "
              "tj_scaled_quarter_ms %.2f; page_of_12_ms %.2f beside tj_page_ms %.2f\n",
              decode_ms, djpeg_quarter, tj_quarter, page_ms, tj_page);
  std::printf("figure album_jpeg_first_1600_to_320_ms %.2f beside djpeg_full_cpu_ms %.2f (goal: within 3x)\n",
              first_ms, djpeg_full);
}
BENCHMARK(BM_ImageService)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ViewerZoomAndTurn(benchmark::State& state) {
  benchmachine::Scratch tmp("image_bench");
  const std::string big_path = tmp / "big.jpg";
  std::system(("/usr/bin/convert -size 1600x1200 -seed 5 plasma:fractal -blur 0x2 -quality 90 " + big_path).c_str());
  const std::vector<UINT8> big = ReadFile(big_path);
  double zoom_ms = 0, turn_ms = 0;
  bool ok = true;
  for (auto _ : state) {
    Board b;
    RunMachine([&] {
      PictureLayerUp();
      auto* picture = reinterpret_cast<image*>(gImageData);
      CImageHandler handler;
      ok = handler.DecodeMemory(big.data(), static_cast<UINT32>(big.size()), false, picture, 320, 240, 1, false);
      auto t0 = Clock::now();
      for (int r = 0; r < kRuns; ++r) handler.ResizeForZoom(picture, 480, 360, 80, 60, 320, 240);
      zoom_ms = Ms(t0) / kRuns;
      ok = ok && picture->imWidth == 320 && picture->imHeight == 240;
      t0 = Clock::now();
      for (int r = 0; r < kRuns; ++r) handler.Rotate(picture, 90, 320, 240);
      turn_ms = Ms(t0) / kRuns;
      ok = ok && handler.RotatedJpegSize() > 0;
    });
  }
  if (!ok) state.SkipWithError("the photo was not decoded, zoomed or turned");
  state.counters["ms_zoom_step"] = zoom_ms;
  state.counters["ms_quarter_turn"] = turn_ms;
  const auto t0 = Clock::now();
  for (int r = 0; r < kRuns; ++r) {
    std::system(("/usr/bin/jpegtran -rotate 90 -outfile " + (tmp / "turned.jpg") + " " + big_path).c_str());
  }
  state.counters["ms_jpegtran"] = Ms(t0) / kRuns;
}
BENCHMARK(BM_ViewerZoomAndTurn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
