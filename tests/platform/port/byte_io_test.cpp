// The platform's byte reader and bit reader: both byte orders, and a read past the end that
// fails, gives 0, moves nothing and fails every read after it.

#include "platform/port/byte_io.h"

#include <gtest/gtest.h>

#include "platform/audiokit/host_codecs.h"

namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

TEST(ByteIo, ReadsBothByteOrders) {
  byteio::reader r(kBytes, sizeof kBytes);
  EXPECT_EQ(r.le16(), 0x0201);
  EXPECT_EQ(r.be16(), 0x0304);
  EXPECT_EQ(r.le32(), 0x08070605u);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(byteio::be64(kBytes), 0x0102030405060708ull);
  EXPECT_EQ(byteio::le64(kBytes), 0x0807060504030201ull);
  std::vector<uint8_t> out;
  byteio::push_le32(&out, 0x04030201);
  byteio::push_be32(&out, 0x05060708);
  EXPECT_EQ(out, std::vector<uint8_t>(kBytes, kBytes + 8));
  // A field wider than a 64-bit value, as a USB/IP reply's twelve reserved bytes, pads with zeros.
  out.clear();
  byteio::push_be(&out, 0x0102, 12);
  byteio::push_le(&out, 0x0102, 10);
  std::vector<uint8_t> want(10, 0);
  want.insert(want.end(), {1, 2, 2, 1});
  want.resize(22, 0);
  EXPECT_EQ(out, want);
}

TEST(ByteIo, AShortReadFailsAndStaysFailed) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{3}}) {
    SCOPED_TRACE(size);
    byteio::reader r(kBytes, size);
    EXPECT_EQ(r.le32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.pos(), 0u);
    EXPECT_EQ(r.u8(), 0);
  }
  byteio::reader r(kBytes, sizeof kBytes);
  r.skip(3);
  EXPECT_FALSE(r.skip(SIZE_MAX)) << "a length that would wrap the position";
  EXPECT_FALSE(r.ok());
}

TEST(ByteIo, TheWriterAndFieldsAtAPlace) {
  uint8_t out[10] = {};
  byteio::writer w(out, sizeof out);
  EXPECT_TRUE(w.u8(1));
  EXPECT_TRUE(w.le16(0x0302));
  EXPECT_TRUE(w.le32(0x07060504));
  EXPECT_FALSE(w.le64(0x0F0E0D0C0B0A0908ull)) << "three bytes left: nothing of it is written";
  EXPECT_FALSE(w.le16(0x0908)) << "a failed writer writes nothing more";
  EXPECT_EQ(w.pos(), 7u);
  const uint8_t want[10] = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0};
  EXPECT_EQ(0, memcmp(out, want, sizeof out));

  EXPECT_EQ(byteio::le_n(kBytes, 3), 0x030201u);
  EXPECT_EQ(byteio::le_n(kBytes, 8), byteio::le64(kBytes));
  const std::vector<uint8_t> record(kBytes, kBytes + 6);
  EXPECT_EQ(byteio::le32_at(record, 2), 0x06050403u);
  EXPECT_EQ(byteio::le32_at(record, 3), 0u) << "the record ends inside the field";
  EXPECT_EQ(byteio::le16_at(record, 4), 0x0605);
  EXPECT_EQ(byteio::le16_at(record, 5, 0xFFFF), 0xFFFF);
  EXPECT_EQ(byteio::le16_at(record, SIZE_MAX), 0) << "a place past the end";

  byteio::reader r(kBytes, sizeof kBytes);
  r.fail();
  EXPECT_EQ(r.u8(), 0) << "a refused record reads nothing more";
}

TEST(ByteIo, BitsAndTheMp3FrameHeader) {
  const uint8_t header[] = {0xFF, 0xFB, 0x92, 0x64};  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, padded
  byteio::bit_reader b(header, sizeof header);
  EXPECT_EQ(b.bits(12), 0xFFFu);
  EXPECT_EQ(b.bits(4), 0xBu);
  EXPECT_TRUE(b.skip(16));
  EXPECT_EQ(b.bits(1), 0u);
  EXPECT_FALSE(b.ok());

  unsigned rate = 0, spf = 0;
  EXPECT_EQ(hostcodec::mp3_frame_length(header, 4, &rate, &spf), 418u);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(spf, 1152u);
  EXPECT_EQ(hostcodec::mp3_frame_length(header, 3), 0u) << "a cut header";
  const uint8_t reserved[] = {0xFF, 0xEB, 0x90, 0x64};
  EXPECT_EQ(hostcodec::mp3_frame_length(reserved, 4), 0u) << "the reserved version";
  EXPECT_EQ(hostcodec::aac_rate_index(22050, 4), 7u);
  EXPECT_EQ(hostcodec::aac_rate_index(12345, 4), 4u);
}

}  // namespace
