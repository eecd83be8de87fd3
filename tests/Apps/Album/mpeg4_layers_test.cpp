// The MPEG-4 layer reader on ffmpeg's own MPEG-4 stream: the stored VOL header gives the shape
// and the time resolution ffmpeg wrote, the enhancement layer's first plane its reference-select
// code; a stream that ends before a plane, one without start codes and 100,000 damaged headers
// end the scan at the data's end.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mpeg4_layers.h"
#include "tests/support/mutate.h"
#include "tests/support/temp_dir.h"
#include "tests/VOZarod/picture_board.h"

namespace dsp_test {
namespace {

std::vector<UINT8> Stream() {
  testsupport::TempDir dir;
  const std::string path = dir / "clip.m4v";
  EXPECT_EQ(Tool("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=15 -frames:v 2 "
                 "-c:v mpeg4 -f m4v '" + path + "'"),
            0);
  return ReadFile(path);
}

size_t FirstVop(const std::vector<UINT8>& s) {
  for (size_t i = 0; i + 3 < s.size(); ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0xB6) return i;
  }
  return s.size();
}

void Store(UINT8* slot, const std::vector<UINT8>& bytes, size_t n) {
  slot[0] = static_cast<UINT8>(std::min<size_t>(n, 255));
  std::memcpy(slot + 1, bytes.data(), slot[0]);
}

TEST(Mpeg4Layers, HeadersAsFfmpegWroteThemAndScansEndAtTheDataEnd) {
  const std::vector<UINT8> s = Stream();
  const size_t vop = FirstVop(s);
  ASSERT_LT(vop, s.size());
  ASSERT_LT(vop, 255u);
  Store(Mov.par_info.volB_data, s, vop);
  Store(Mov.par_info.volE_data, s, vop);

  init_vcodec_ts_variables();
  UINT8 parsed = 0;
  Get_Ref_Select_Code(&parsed, s.data(), static_cast<UINT32>(s.size()));
  EXPECT_EQ(parsed, 1);
  EXPECT_EQ(VideoObjectLayerShape, 0) << "rectangular";
  EXPECT_EQ(VopTimeIncrementResolution, 15) << "ffmpeg's time base of a 15 fps clip";

  // The enhancement layer's first plane, read from the stream.
  RefSelectCode = 7;
  Get_Ref_Select_Code_1(&parsed, s.data(), static_cast<UINT32>(s.size()));
  EXPECT_LE(RefSelectCode, 3) << "set from the plane's two bits";

  // Cut before the plane, or no start code at all: nothing found, the code stays.
  RefSelectCode = 7;
  Get_Ref_Select_Code_1(&parsed, s.data(), static_cast<UINT32>(vop + 2));
  EXPECT_EQ(RefSelectCode, 7);
  const std::vector<UINT8> noise(300, 0x5A);
  Get_Ref_Select_Code_1(&parsed, noise.data(), static_cast<UINT32>(noise.size()));
  EXPECT_EQ(RefSelectCode, 7);
  set_current_vcodec_layer(0);
  EXPECT_EQ(RefSelectCode, 0);

  // Damaged headers, each in a buffer of exactly its size.
  testsupport::Rng rng{testsupport::FuzzSeed(0x4D50454734ull)};
  const std::vector<UINT8> seed(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), vop + 64)));
  for (int i = 0; i < 100000; ++i) {
    const std::vector<UINT8> m = testsupport::Mutate(seed, rng);
    std::vector<UINT8> exact(m.begin(), m.end());
    Store(Mov.par_info.volE_data, exact, exact.size());
    UINT8 p = 0;
    Get_Ref_Select_Code_1(&p, exact.data(), static_cast<UINT32>(exact.size()));
    p = 1;
    Get_Ref_Select_Code(&p, exact.data(), static_cast<UINT32>(exact.size()));
  }
  EXPECT_LE(RefSelectCode, 3);
}

}  // namespace
}  // namespace dsp_test
