// The byte reader, writer and bit reader: both byte orders, and what happens at the end of the
// buffer (a short read fails, gives 0, moves nothing, and every later read fails too).

#include "SysUtil/byte_stream.h"

#include <gtest/gtest.h>

#include "SysUtil/jpeg_markers.h"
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

TEST(ByteStream, FieldsOfAWidthTheRecordGives) {
  EXPECT_EQ(bytes::BeN(kBytes, 3), 0x010203u);
  EXPECT_EQ(bytes::LeN(kBytes, 3), 0x030201u);
  EXPECT_EQ(bytes::LeN(kBytes, 8), bytes::Le64(kBytes));
  EXPECT_EQ(bytes::BeN(kBytes, 0), 0u);

  bytes::Reader r(kBytes, sizeof kBytes);
  EXPECT_EQ(r.LeN(1), 0x01u);
  EXPECT_EQ(r.LeN(0), 0u);
  EXPECT_EQ(r.LeN(8), 0x0908070605040302ull);
  EXPECT_TRUE(r.Ok());
  bytes::Reader wide(kBytes, sizeof kBytes);
  EXPECT_EQ(wide.LeN(9), 0u) << "wider than a number holds";
  EXPECT_FALSE(wide.Ok());
  EXPECT_EQ(wide.Pos(), 0u);
  bytes::Reader refused(kBytes, sizeof kBytes);
  refused.Fail();
  EXPECT_EQ(refused.U8(), 0) << "a refused record reads nothing more";

  UINT8 out[12] = {};
  bytes::Writer w(out, sizeof out);
  EXPECT_TRUE(w.LeN(0x030201, 3));
  EXPECT_TRUE(w.LeN(0x0B0A090807060504ull, 8));
  EXPECT_FALSE(w.LeN(0x0C, 2)) << "one byte left";
  EXPECT_EQ(w.Pos(), 11u);
  EXPECT_EQ(w.Data(), out);
  const UINT8 want[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
  EXPECT_EQ(0, memcmp(out, want, sizeof out));

  UINT8 be[3];
  bytes::PutBe24(be, 0xAB010203);
  EXPECT_EQ(bytes::Be24(be), 0x010203u);
  UINT16 words[2];
  bytes::PutWords32(words, 0x12345678);
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0x5678);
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

namespace {

TEST(JpegMarkers, TheFrameHeaderIsFoundPastOtherSegmentsAndFillBytes) {
  // SOI, APP0 of 4 bytes, two fill bytes, SOF0 of 120 rows by 160 columns, SOS.
  const UINT8 jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xFF, 0xFF, 0xC0, 0x00, 0x0B,
                        0x08, 0x00, 0x78, 0x00, 0xA0, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xDA, 0x00, 0x02};
  UINT32 at = 0;
  UINT16 w = 0, h = 0;
  ASSERT_TRUE(FindJpegFrame(jpeg, sizeof jpeg, &at, &w, &h));
  EXPECT_EQ(at, 10u);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);

  struct Case {
    const char* what;
    UINT32 size;
  };
  for (const Case& c : {Case{"cut inside the frame header", 16}, Case{"cut inside the first segment", 5},
                        Case{"no start of image", 0}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(FindJpegFrame(jpeg, c.size, &at, &w, &h));
  }
  const UINT8 scan_first[] = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x78, 0x00, 0xA0};
  EXPECT_FALSE(FindJpegFrame(scan_first, sizeof scan_first, &at, &w, &h)) << "nothing is read past the scan";

  // With resync, bytes where a marker should be are passed over.
  const UINT8 stray[] = {0xFF, 0xD8, 0x00, 0x00, 0xFF, 0xD9, 0x00, 0x00};
  JpegSegment s{};
  JpegSegments strict(stray, sizeof stray);
  EXPECT_FALSE(strict.Next(&s));
  JpegSegments lenient(stray, sizeof stray, true);
  ASSERT_TRUE(lenient.Next(&s));
  EXPECT_EQ(s.marker, 0xD9);
  EXPECT_FALSE(lenient.Next(&s)) << "the end of image ends the walk";
}

}  // namespace
