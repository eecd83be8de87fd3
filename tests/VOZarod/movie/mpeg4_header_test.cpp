// MPEG-4 visual configuration headers: hand-built headers for each verdict of the strict reader
// and the fields of the lenient one, the header ffmpeg's encoder writes, the H.263 short
// header, and mutations of them in guarded bytes.

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/src/mpeg4_header.h"
#include "api_fixture.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

class Bits {
 public:
  Bits& put(UINT32 v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() |= static_cast<UINT8>(((v >> i) & 1) << (7 - bits_ % 8));
      ++bits_;
    }
    return *this;
  }
  // MPEG-4 stuffing: a 0 then ones to the byte boundary (a whole byte when already on one).
  Bits& stuff() {
    put(0, 1);
    while (bits_ % 8 != 0) put(1, 1);
    return *this;
  }
  Bits& bytes(const std::string& s) {
    for (char c : s) put(static_cast<UINT8>(c), 8);
    return *this;
  }
  const std::vector<UINT8>& data() const { return bytes_; }

 private:
  std::vector<UINT8> bytes_;
  int bits_ = 0;
};

struct Layer {
  UINT32 pli = 3;            // Simple profile level 3
  bool user_data = false;    // between the sequence header and the visual object
  UINT32 object_type = 1;    // visual object type: video
  UINT32 indication = 1;     // Simple
  UINT32 resolution = 30;
  bool fixed = true;
  UINT32 increment = 1;
  UINT32 width = 176, height = 144;
  UINT32 interlaced = 0, obmc_disable = 1, quant_type = 0, scalability = 0;
};

std::vector<UINT8> Header(const Layer& l) {
  Bits b;
  b.put(0x1B0, 32).put(l.pli, 8);
  if (l.user_data) b.put(0x1B2, 32).bytes("made by hand");
  b.put(0x1B5, 32).put(0, 1).put(l.object_type, 4).put(0, 1).stuff();
  b.put(0x100, 32);
  b.put(0x120, 32).put(0, 1).put(l.indication, 8).put(0, 1).put(1, 4).put(0, 1).put(0, 2);
  b.put(1, 1).put(l.resolution, 16).put(1, 1).put(l.fixed ? 1 : 0, 1);
  if (l.fixed) {
    int n = 0;
    for (UINT32 v = l.resolution - 1; v != 0; v >>= 1) ++n;
    b.put(l.increment, n == 0 ? 1 : n);
  }
  b.put(1, 1).put(l.width, 13).put(1, 1).put(l.height, 13).put(1, 1);
  b.put(l.interlaced, 1).put(l.obmc_disable, 1).put(0, 1).put(0, 1).put(l.quant_type, 1);
  b.put(1, 1).put(1, 1).put(0, 1).put(l.scalability, 1).stuff();
  return b.data();
}

TEST(Mpeg4Header, VerdictsOfTheStrictReaderAndFieldsOfTheLenientOne) {
  struct Case {
    const char* name;
    Layer layer;
    int strict, lenient;
  };
  Layer asp;
  asp.pli = 0xF3;
  asp.indication = 17;
  Layer odd;
  odd.width = 170;
  odd.height = 130;
  Layer user;
  user.user_data = true;
  Layer zero;
  zero.increment = 0;
  Layer inter;
  inter.interlaced = 1;
  Layer obmc;
  obmc.obmc_disable = 0;
  Layer mpegq;
  mpegq.quant_type = 1;
  Layer scal;
  scal.scalability = 1;
  Layer still;
  still.object_type = 2;
  Layer core;
  core.indication = 3;
  const Case kCases[] = {
      {"simple", Layer{}, 0, 0},       {"user data skipped", user, 0, 0}, {"advanced simple", asp, 1, 0},
      {"170 x 130", odd, 0, 0},        {"increment 0", zero, 11, -1},     {"interlaced", inter, 12, 0},
      {"obmc", obmc, 13, 0},           {"mpeg quantiser", mpegq, 16, 0},  {"scalable", scal, 18, 0},
      {"still texture", still, 2, 0},  {"core object", core, 3, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<UINT8> h = Header(c.layer);
    Vo strict{}, lenient{};
    EXPECT_EQ(decode_VOL(h.data(), static_cast<UINT32>(h.size()), &strict), c.strict);
    EXPECT_EQ(decode_VO(h.data(), static_cast<UINT32>(h.size()), &lenient), c.lenient);
    if (c.lenient == 0) {
      EXPECT_EQ(lenient.recordedWidth, static_cast<int>(c.layer.width));
      EXPECT_EQ(lenient.recordedHeight, static_cast<int>(c.layer.height));
      EXPECT_EQ(lenient.width, static_cast<int>((c.layer.width + 15) / 16 * 16));
      EXPECT_EQ(lenient.height, static_cast<int>((c.layer.height + 15) / 16 * 16));
      EXPECT_EQ(lenient.profile_and_level_indication, c.layer.pli);
      EXPECT_EQ(lenient.vop_time_increment_resolution, c.layer.resolution - 1);
    }
  }
}

TEST(Mpeg4Header, TheFixedIncrementIsAsWideAsTheResolutionNeeds) {
  // A resolution of 30 takes 5 bits (29 is 11101), one of 1 takes 1 bit.
  for (UINT32 resolution : {30u, 1u, 25u, 30000u}) {
    SCOPED_TRACE(resolution);
    Layer l;
    l.resolution = resolution;
    l.increment = 1;
    const std::vector<UINT8> h = Header(l);
    Vo vo{};
    ASSERT_EQ(decode_VO(h.data(), static_cast<UINT32>(h.size()), &vo), 0);
    EXPECT_EQ(vo.fixed_vop_time_increment, 1);
    EXPECT_EQ(vo.recordedWidth, 176) << "the fields after it are where they should be";
  }
}

TEST(Mpeg4Header, ACutOffLayerIsRefused) {
  const std::vector<UINT8> h = Header(Layer{});
  for (size_t cut = 22; cut < h.size() - 1; ++cut) {
    SCOPED_TRACE(cut);
    Vo vo{};
    EXPECT_EQ(decode_VOL(h.data(), static_cast<UINT32>(cut), &vo), 19);
    EXPECT_EQ(decode_VO(h.data(), static_cast<UINT32>(cut), &vo), -1);
  }
}

TEST(Mpeg4Header, ShortHeaderVideoAndTheSourceFormat) {
  const std::vector<UINT8> h263 = Bits().put(0x20, 22).put(0, 8).put(1, 1).put(0, 1).put(0, 3).put(2, 3).put(0, 16).data();
  Vo vo{};
  EXPECT_EQ(decode_VOL(h263.data(), static_cast<UINT32>(h263.size()), &vo), 0);
  EXPECT_EQ(vo.short_video_header, 1);
  EXPECT_EQ(vo.vop_time_increment_resolution, 30000);
  EXPECT_EQ(vo.matrix_coefficients, 6);
  EXPECT_EQ(vo.fcode_forward, 1);
  EXPECT_EQ(decode_VOL(h263.data(), 0, &vo), 19) << "nothing to read";

  Bitstream bs;
  const UINT8 two[2] = {0xFF, 0xFF};
  BitstreamInit(&bs, two, 2);
  EXPECT_EQ(BitstreamByteAlign(&bs), 8u) << "on a byte boundary it takes a whole byte";

  clear_h263sourceformat();
  EXPECT_EQ(get_h263sourceformat(), 0);
  set_h263sourceformat(2);
  for (UINT8 bad : {0, 6}) set_h263sourceformat(bad);
  EXPECT_EQ(get_h263sourceformat(), 2);
  clear_h263sourceformat();
  EXPECT_EQ(get_h263sourceformat(), 0);
}

// The configuration header at the start of an elementary stream ffmpeg's MPEG-4 encoder wrote.
std::vector<UINT8> FfmpegHeader(const std::string& size) {
  testsupport::TempDir tmp;
  const std::string out = tmp / "v.m4v";
  qnv5test::run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size +
                ":rate=10 -frames:v 1 -c:v mpeg4 -f m4v '" + out + "'");
  const std::string hex = qnv5test::run("od -An -v -tx1 -N 64 '" + out + "'");
  std::vector<UINT8> bytes;
  for (size_t i = 0; i + 1 < hex.size(); ++i) {
    if (std::isxdigit(static_cast<unsigned char>(hex[i])) && std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
      bytes.push_back(static_cast<UINT8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      ++i;
    }
  }
  return bytes;
}

TEST(Mpeg4Header, TheHeaderFfmpegWritesGivesItsSize) {
  const std::vector<UINT8> h = FfmpegHeader("170x130");
  ASSERT_GT(h.size(), 20u);
  Vo vo{};
  EXPECT_EQ(decode_VO(h.data(), static_cast<UINT32>(h.size()), &vo), 0);
  EXPECT_EQ(vo.recordedWidth, 170);
  EXPECT_EQ(vo.recordedHeight, 130);
  EXPECT_EQ(vo.width, 176);
  EXPECT_EQ(vo.height, 144);
}

TEST(Mpeg4Header, MutatedHeadersAreReadWithinTheirBytes) {
  Layer asp;
  asp.pli = 0xF3;
  asp.indication = 17;
  Layer user;
  user.user_data = true;
  const std::vector<std::vector<UINT8>> seeds = {Header(Layer{}), Header(asp), Header(user), FfmpegHeader("176x144")};
  testsupport::GuardedBytes guard(256);
  std::mt19937 rng(137);
  for (int i = 0; i < 100000; ++i) {
    std::vector<UINT8> s = seeds[static_cast<size_t>(i) % seeds.size()];
    s.resize(rng() % (s.size() + 1));
    for (int n = static_cast<int>(rng() % 4); n > 0 && !s.empty(); --n) s[rng() % s.size()] = static_cast<UINT8>(rng());
    const UINT8* p = guard.Place(s.data(), s.size());
    Vo vo{};
    const int strict = decode_VOL(p, static_cast<UINT32>(s.size()), &vo);
    ASSERT_TRUE(strict >= 0 && strict <= 19);
    const int lenient = decode_VO(p, static_cast<UINT32>(s.size()), &vo);
    ASSERT_TRUE(lenient == 0 || lenient == -1);
  }
}

}  // namespace
