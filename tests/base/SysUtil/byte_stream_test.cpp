// The byte reader, writer and bit reader: both byte orders, and what happens at the end of the
// buffer (a short read fails, gives 0, moves nothing, and every later read fails too).

#include "SysUtil/byte_stream.h"

#include <gtest/gtest.h>

#include "SysUtil/mpeg_audio.h"

namespace {

const UINT8 kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteStream, ReadsBothByteOrders) {
  bytes::Reader r(kBytes, sizeof kBytes);
  EXPECT_EQ(r.U8(), 0x01);
  EXPECT_EQ(r.Be16(), 0x0203);
  EXPECT_EQ(r.Le16(), 0x0504);
  EXPECT_EQ(r.Be32(), 0x06070809u);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Left(), 0u);

  bytes::Reader w(kBytes, sizeof kBytes);
  EXPECT_EQ(w.Le64(), 0x0807060504030201ull);
  ASSERT_TRUE(w.Seek(1));
  EXPECT_EQ(w.Be64(), 0x0203040506070809ull);
  EXPECT_EQ(bytes::Be24(kBytes), 0x010203u);
  EXPECT_EQ(bytes::Le24(kBytes), 0x030201u);
  EXPECT_EQ(bytes::Le32(kBytes), 0x04030201u);
}

TEST(ByteStream, AShortReadFailsAndStaysFailed) {
  struct Case {
    const char* what;
    UINT32 size;
    UINT32 (*read)(bytes::Reader&);
  };
  const Case cases[] = {
      {"u8 of nothing", 0, [](bytes::Reader& r) { return UINT32{r.U8()}; }},
      {"be16 of one byte", 1, [](bytes::Reader& r) { return UINT32{r.Be16()}; }},
      {"le32 of three bytes", 3, [](bytes::Reader& r) { return r.Le32(); }},
      {"be64 of seven bytes", 7, [](bytes::Reader& r) { return static_cast<UINT32>(r.Be64()); }},
      {"skip past the end", 4, [](bytes::Reader& r) { return UINT32{r.Skip(5)}; }},
      {"seek past the end", 4, [](bytes::Reader& r) { return UINT32{r.Seek(5)}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bytes::Reader r(kBytes, c.size);
    EXPECT_EQ(c.read(r), 0u);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Pos(), 0u);
    EXPECT_EQ(r.U8(), 0) << "a failed reader reads nothing more";
    EXPECT_EQ(r.Take(0), nullptr);
  }
  // A length that would wrap the position round is refused, not followed.
  bytes::Reader r(kBytes, sizeof kBytes);
  r.Skip(2);
  EXPECT_EQ(r.Take(0xFFFFFFFFu), nullptr);
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(bytes::Reader(nullptr, 100).Skip(1)) << "no buffer holds no bytes";
}

TEST(ByteStream, TheWriterStopsAtItsEnd) {
  UINT8 out[7] = {};
  bytes::Writer w(out, sizeof out);
  EXPECT_TRUE(w.Be16(0x0102));
  EXPECT_TRUE(w.Le32(0x06050403));
  EXPECT_FALSE(w.Le16(0x0807)) << "one byte left";
  EXPECT_FALSE(w.U8(9)) << "a failed writer writes nothing more";
  EXPECT_EQ(w.Pos(), 6u);
  const UINT8 want[7] = {1, 2, 3, 4, 5, 6, 0};
  EXPECT_EQ(0, memcmp(out, want, sizeof out));
}

TEST(ByteStream, BitsReadFromTheTopBit) {
  const UINT8 header[] = {0xFF, 0xFB, 0x90, 0x64};  // an MPEG-1 Layer III frame, 128 kbit/s, 44.1 kHz
  bytes::BitReader b(header, sizeof header);
  EXPECT_EQ(b.Bits(11), 0x7FFu);
  EXPECT_EQ(b.Bits(2), 3u);
  EXPECT_EQ(b.Bits(2), 1u);
  EXPECT_TRUE(b.Skip(1));
  EXPECT_EQ(b.Bits(4), 9u);
  EXPECT_EQ(b.Bits(12), 0x064u);
  EXPECT_TRUE(b.Ok());
  EXPECT_EQ(b.Bits(1), 0u);
  EXPECT_FALSE(b.Ok());

  bytes::BitReader wide(header, 3);
  EXPECT_EQ(wide.Bits(33), 0u) << "more than a word at once";
  EXPECT_FALSE(wide.Ok());

  const MpegAudioHeader h = ReadMpegAudioHeader(header);
  EXPECT_EQ(MpegLayer3Kbps(h.version_id, h.bitrate_index), 128u);
  EXPECT_EQ(MpegSampleRate(h.version_id, h.rate_index), 44100u);
  EXPECT_EQ(MpegSampleRate(0, 1), 12000u) << "MPEG-2.5";
  EXPECT_EQ(MpegLayer3Kbps(2, 15), 0u) << "the forbidden index";
}

}  // namespace
