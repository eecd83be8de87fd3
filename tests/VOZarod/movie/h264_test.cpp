// H.264 access units into the byte-stream form, the parameter sets handed to the decoder, and
// picture sizes read from sequence parameter sets that libx264 wrote (and from mutations of
// them, in guarded bytes).

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/movie_engine.h"
#include "api_fixture.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// A video receive buffer of the plan's size and its table, in host memory.
class H264Test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MovPtr;
    buffer_.assign(0x3C0000, 0xEE);
    table_.assign(kVideoAuEntries, V_BUFMGRTBL{});
    MovPtr.VRxBuff = buffer_.data();
    MovPtr.VRxBuffSize = static_cast<UINT32>(buffer_.size());
    MovPtr.VRxBufMgrTbl = table_.data();
    writeIndex = 0;
    vwriteptr = 0;
    MovCtrl.seekable = TRUE;
    init_h264_config();
    vTimeScale = 90000;
  }
  void TearDown() override { MovPtr = saved_; }

  // NAL units of the given sizes, each with an L-byte length, the first with header `first`.
  static std::vector<UINT8> Unit(UINT32 L, const std::vector<UINT32>& sizes, UINT8 first, UINT8 rest = 0x41) {
    std::vector<UINT8> out;
    UINT8 fill = 1;
    for (size_t i = 0; i < sizes.size(); ++i) {
      for (UINT32 b = L; b-- > 0;) out.push_back(static_cast<UINT8>(sizes[i] >> (8 * b)));
      for (UINT32 j = 0; j < sizes[i]; ++j) out.push_back(j == 0 ? (i == 0 ? first : rest) : fill++);
    }
    return out;
  }
  static std::vector<UINT8> Converted(const std::vector<UINT8>& unit, UINT32 L) {
    std::vector<UINT8> out;
    for (size_t p = 0; p < unit.size();) {
      const UINT32 n = get_nal_unit_size(unit.data() + p, L);
      out.insert(out.end(), {0, 0, 0, 1});
      out.insert(out.end(), unit.begin() + static_cast<long>(p + L), unit.begin() + static_cast<long>(p + L + n));
      p += L + n;
    }
    return out;
  }
  void Compose(const std::vector<UINT8>& unit, UINT32 L, UINT32 stamp = 9000) {
    set_h264config_AUinfo(L);
    tAUHeader au{};
    au.mType = MEDIA_VIDEO;
    au.u32TimeStamp = stamp;
    au.u32Size = static_cast<UINT32>(unit.size());
    compose_h264visualAU_fromFile(&au, unit.data(), 0);
  }
  std::vector<UINT8> Written(const V_BUFMGRTBL& e) const {
    return {buffer_.begin() + e.startbufptr, buffer_.begin() + e.endbufptr};
  }

  s_MOV_MemPool saved_;
  std::vector<UINT8> buffer_;
  std::vector<V_BUFMGRTBL> table_;
};

TEST_F(H264Test, LengthPrefixedUnitsBecomeStartCodedOnes) {
  for (UINT32 L : {4u, 2u}) {
    SCOPED_TRACE(L);
    const std::vector<UINT8> unit = Unit(L, {10, 20, 30}, 0x41);
    ASSERT_EQ(unit.size(), 60 + 3 * L);
    const UINT32 before = writeIndex;
    Compose(unit, L);
    ASSERT_EQ(writeIndex, before + 1);
    const V_BUFMGRTBL& e = table_[before];
    EXPECT_EQ(e.AuLength, 72u);
    EXPECT_EQ(Written(e), Converted(unit, L));
    EXPECT_EQ(e.DTS, 100u) << "9000 at 90 kHz";
    EXPECT_EQ(table_[before + 1].DTS, 130u) << "the provisional time of the next";
    EXPECT_FALSE(e.randomAccessFlag);
  }
  EXPECT_EQ(get_nal_unit_size(Unit(4, {1}, 0x41).data(), 5), 0u);
}

// The first NAL unit decides whether the unit is kept; any of its units whether it is a key
// frame (libx264 puts an SEI before its first IDR slice, other encoders a delimiter).
TEST_F(H264Test, KeyFramesAndParameterSetsByTheirNalHeaders) {
  struct Case {
    const char* name;
    UINT8 header, rest;
    bool committed, key, seekable;
  } const kCases[] = {
      {"sequence parameter set", 0x67, 0x41, true, true, false}, {"IDR", 0x65, 0x41, true, true, true},
      {"IDR of nal_ref_idc 0", 0x05, 0x41, true, false, true},   {"type 0", 0x00, 0x41, false, false, true},
      {"type 13", 0x6D, 0x41, false, false, true},               {"SEI, then IDR", 0x06, 0x65, true, true, true},
      {"delimiter, then IDR", 0x09, 0x65, true, true, true},     {"SEI, then a slice", 0x06, 0x41, true, false, true},
      {"type 0, then a parameter set", 0x00, 0x67, false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MovCtrl.seekable = TRUE;
    const UINT32 before = writeIndex;
    Compose(Unit(4, {8, 8}, c.header, c.rest), 4);
    EXPECT_EQ(writeIndex, before + (c.committed ? 1 : 0));
    if (c.committed) {
      EXPECT_EQ(table_[before].randomAccessFlag, c.key ? TRUE : FALSE);
    }
    EXPECT_EQ(MovCtrl.seekable, c.seekable ? TRUE : FALSE);
  }
}

TEST_F(H264Test, UnitsThatDoNotAddUpOrDoNotFitAreRefused) {
  std::vector<UINT8> overrun = Unit(4, {10, 20}, 0x41);
  overrun[14 + 3] = 200;  // the second unit claims 200 bytes
  Compose(overrun, 4);
  Compose(std::vector<UINT8>{0, 0, 0, 1}, 4);  // no longer than its length field
  EXPECT_EQ(writeIndex, 0u);

  // The converted size decides the wrap: 66 stored bytes are 72 in the buffer.
  vwriteptr = MovPtr.VRxBuffSize - 70;
  Compose(Unit(2, {10, 20, 30}, 0x41), 2);
  ASSERT_EQ(writeIndex, 1u);
  EXPECT_EQ(table_[0].startbufptr, 0u);
  EXPECT_EQ(buffer_[MovPtr.VRxBuffSize - 70], 0xEE) << "nothing written at the end";
}

TEST_F(H264Test, ParameterSetsInEitherForm) {
  const std::vector<UINT8> block = {1, 0, 4, 0x67, 0x42, 0x00, 0x0A, 1, 0, 3, 0x68, 0xCE, 0x38};
  set_h264screen_config(320, 240);
  set_h264_parameter_sets(0, block.data(), static_cast<int>(block.size()));
  UINT8 out[64];
  int length = -1;
  UINT16 w = 0, h = 0;
  ASSERT_EQ(get_h264_parameter_sets(0, out, &length, &w, &h, 0), 0);
  EXPECT_EQ(std::vector<UINT8>(out, out + length),
            (std::vector<UINT8>{0, 0, 0, 1, 0x67, 0x42, 0x00, 0x0A, 0, 0, 0, 1, 0x68, 0xCE, 0x38}));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  ASSERT_EQ(get_h264_parameter_sets(0, out, &length, &w, &h, 1), 0);
  EXPECT_EQ(std::vector<UINT8>(out, out + length), block);
  ASSERT_EQ(get_h264_parameter_sets(0, out, &length, &w, &h, 2), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(get_h264_parameter_sets(1, out, &length, &w, &h, 0), 1) << "no second layer";
}

// The sequence parameter set of a one-frame baseline stream libx264 made, start code first.
std::vector<UINT8> Sps(const std::string& size) {
  testsupport::TempDir tmp;
  const std::string out = tmp / "s.h264";
  qnv5test::run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size +
                ":rate=1 -frames:v 1 -pix_fmt yuv420p -c:v libx264 -profile:v baseline -f h264 '" + out + "'");
  const std::string bytes = qnv5test::run("od -An -v -tx1 '" + out + "'");
  std::vector<UINT8> all;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (std::isxdigit(static_cast<unsigned char>(bytes[i])) && std::isxdigit(static_cast<unsigned char>(bytes[i + 1]))) {
      all.push_back(static_cast<UINT8>(std::stoi(bytes.substr(i, 2), nullptr, 16)));
      ++i;
    }
  }
  for (size_t i = 0; i + 4 < all.size(); ++i) {
    if (all[i] == 0 && all[i + 1] == 0 && all[i + 2] == 1 && (all[i + 3] & 0x1F) == 7) {
      size_t end = i + 3;
      while (end + 2 < all.size() && !(all[end] == 0 && all[end + 1] == 0 && (all[end + 2] == 1 || all[end + 2] == 0))) {
        ++end;
      }
      std::vector<UINT8> sps = {0, 0, 0, 1};
      sps.insert(sps.end(), all.begin() + static_cast<long>(i + 3), all.begin() + static_cast<long>(end));
      return sps;
    }
  }
  return {};
}

TEST(H264Sps, PictureSizesFromLibx264Streams) {
  struct Case {
    const char* size;
    UINT16 width, height;
  } const kCases[] = {{"320x240", 320, 240}, {"352x288", 352, 288}, {"640x480", 640, 480}, {"176x144", 176, 144}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::vector<UINT8> sps = Sps(c.size);
    ASSERT_GT(sps.size(), 8u);
    UINT16 w = 0, h = 0;
    ParseImgDimension_fromSPS(sps.data(), static_cast<int>(sps.size()), &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST(H264Sps, MutatedSetsAreReadWithinTheirBytes) {
  const std::vector<std::vector<UINT8>> seeds = {Sps("320x240"), Sps("352x288")};
  testsupport::GuardedBytes guard(256);
  std::mt19937 rng(136);
  for (int i = 0; i < 100000; ++i) {
    std::vector<UINT8> s = seeds[static_cast<size_t>(i) % seeds.size()];
    s.resize(rng() % (s.size() + 1));
    for (int n = static_cast<int>(rng() % 4); n > 0 && !s.empty(); --n) s[rng() % s.size()] = static_cast<UINT8>(rng());
    const UINT8* p = guard.Place(s.data(), s.size());
    UINT16 w = 0, h = 0;
    ParseImgDimension_fromSPS(p, static_cast<int>(s.size()), &w, &h);
    ASSERT_EQ(w % 16, 0);
    ASSERT_EQ(h % 16, 0);
  }
}

}  // namespace
