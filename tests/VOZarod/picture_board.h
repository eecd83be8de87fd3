// The board the picture tests run on: the DSP board with the DSP's owner and interrupt set up
// as the picture functions find them (IG_InitCodec, "DSPISR", the event groups of the tasks
// the interrupt wakes), and the helpers the picture tests share: files made by ImageMagick,
// SDRAM areas, and full-range YUV 4:2:2 back to RGB.

#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/base/platform.h"
#include "platform/dm340/resizer.h"
#include "platform/port/sdram.h"
#include "tests/VOZarod/dsp_board.h"
#include "tests/VOZarod/engine_services.h"
#include "tests/support/temp_dir.h"

namespace dsp_test {

inline constexpr UINT32 kDspOffset = 0x900000;

inline std::vector<UINT8> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The real tools, not wrappers that might stand earlier on the path.
inline int Tool(const std::string& command) { return std::system(command.c_str()); }
inline void Magick(const std::string& args) {
  ASSERT_EQ(Tool("/usr/bin/convert " + args), 0) << args;
}

inline double Psnr(const std::vector<UINT8>& a, const std::vector<UINT8>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) se += (a[i] - b[i]) * double(a[i] - b[i]);
  const double mse = se / a.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// w x h pixels of a full-range YUV 4:2:2 area of `line` pixels a line, as RGB.
inline std::vector<UINT8> YuvToRgb(const UINT8* yuv, int w, int h, int line) {
  std::vector<UINT8> rgb;
  auto clamp = [](double v) {
    return static_cast<UINT8>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t pixel = size_t(y) * line + x;
      const UINT8* q = yuv + (pixel & ~size_t{1}) * 2;
      const double yy = q[1 + 2 * (pixel & 1)], cb = q[0] - 128.0, cr = q[2] - 128.0;
      rgb.push_back(clamp(yy + 1.402 * cr));
      rgb.push_back(clamp(yy - 0.344136 * cb - 0.714136 * cr));
      rgb.push_back(clamp(yy + 1.772 * cb));
    }
  }
  return rgb;
}

inline UINT8* Sdram(UINT32 arm, UINT32 bytes) { return dm340::sdram_ptr(arm, bytes); }
inline void Put(UINT32 arm, const std::vector<UINT8>& bytes) {
  std::memcpy(Sdram(arm, static_cast<UINT32>(bytes.size())), bytes.data(), bytes.size());
}

class PictureBoard : public DspBoard {
 protected:
  // Runs `body` as a task, with the DSP's interrupt installed by the picture layer itself.
  void RunPictures(std::function<void()> body, sim::Nanos limit = 600 * sim::kSecond) {
    RunBoardTask(
        [] {
          OpenDebugPort();
          ThePlatform.Create();
          CodecStateUp();
          for (UINT32 task : {T_CAMERA, T_VIDENC, T_AUDENC}) {
            NU_EVENT_GROUP* g = &GetSysInfoPtr(task)->evGrp;
            *g = NU_EVENT_GROUP{};
            NU_Create_Event_Group(g, const_cast<CHAR*>("EV_TEST"));
          }
        },
        [body] {
          HDI_init();
          HDI_initFlags();
          IG_InitCodec();
          body();
        },
        10, limit);
  }

  testsupport::TempDir tmp;
};

// The picture board with the resizer on the bus, which the image service, the thumbnails and
// the album's pictures scale through.
class ResizerBoard : public PictureBoard {
 protected:
  void SetUp() override {
    PictureBoard::SetUp();
    resizer.attach();
  }
  void TearDown() override {
    PictureBoard::TearDown();
    resizer.detach();
  }
  dm340::Resizer resizer{sim::events()};
};

}  // namespace dsp_test
