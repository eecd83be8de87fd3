// The kit's packing and the PC's decoding, written apart from the same MTP 1.0 rules, agree on
// DeviceInfo, StorageInfo (64-bit capacity and free space) and ObjectInfo; the PC refuses every
// cut of them.

#include <gtest/gtest.h>

#include <vector>

#include "platform/mtpkit/mtp_dataset.h"
#include "platform/pchost/mtp_datasets.h"

namespace {

std::vector<uint8_t> DeviceInfoBytes() {
  mtpkit::DatasetWriter w;
  w.u16(100);
  w.u32(6);
  w.u16(100);
  w.string(u"microsoft.com: 1.0; microsoft.com/WMPPD: 10.0");
  w.u16(0);
  w.array16({0x1001, 0x1002, 0x9805});
  w.array16({0x4002});
  w.array16({0xD402});
  w.array16({});
  w.array16({0x3009, 0x3801});
  w.string(u"TALVORA ELECTRONICS");
  w.string(u"TKX-K410");
  w.string(u"1.0");
  w.string(u"0001");
  return w.take();
}

std::vector<uint8_t> StorageInfoBytes() {
  mtpkit::DatasetWriter w;
  w.u16(3);
  w.u16(2);
  w.u16(0);
  w.u64(0x123456789Aull);
  w.u64(0x0000000100000001ull);
  w.u32(0xFFFFFFFF);
  w.string(u"PMP");
  w.string(u"");
  return w.take();
}

std::vector<uint8_t> ObjectInfoBytes() {
  mtpkit::DatasetWriter w;
  w.u32(0x00010001);
  w.u16(0x3009);
  w.u16(0);
  w.u32(4096);
  for (int i = 0; i < 7; ++i) i == 0 ? w.u16(0) : w.u32(0);
  w.u32(5);
  w.u16(0);
  w.u32(0);
  w.u32(0);
  w.string(u"song.mp3");
  w.string(u"20261215T010000");
  w.string(u"20261215T010000");
  w.string(u"");
  return w.take();
}

TEST(PcMtpDatasets, TheKitsDatasetsDecodeAsPacked) {
  pchost::mtp::DeviceInfo d;
  ASSERT_TRUE(pchost::mtp::decode_device_info(DeviceInfoBytes(), &d));
  EXPECT_EQ(d.vendor_extension_id, 6u);
  EXPECT_EQ(d.operations, (std::vector<uint16_t>{0x1001, 0x1002, 0x9805}));
  EXPECT_TRUE(d.capture_formats.empty());
  EXPECT_EQ(d.playback_formats, (std::vector<uint16_t>{0x3009, 0x3801}));
  EXPECT_EQ(d.manufacturer, u"TALVORA ELECTRONICS");
  EXPECT_EQ(d.model, u"TKX-K410");
  EXPECT_EQ(d.serial_number, u"0001");
  pchost::mtp::StorageInfo s;
  ASSERT_TRUE(pchost::mtp::decode_storage_info(StorageInfoBytes(), &s));
  EXPECT_EQ(s.max_capacity, 0x123456789Aull);
  EXPECT_EQ(s.free_space, 0x0000000100000001ull);
  EXPECT_EQ(s.free_objects, 0xFFFFFFFFu);
  EXPECT_EQ(s.description, u"PMP");
  EXPECT_EQ(s.volume_identifier, u"");
  pchost::mtp::ObjectInfo o;
  ASSERT_TRUE(pchost::mtp::decode_object_info(ObjectInfoBytes(), &o));
  EXPECT_EQ(o.storage_id, 0x00010001u);
  EXPECT_EQ(o.format, 0x3009);
  EXPECT_EQ(o.compressed_size, 4096u);
  EXPECT_EQ(o.parent, 5u);
  EXPECT_EQ(o.file_name, u"song.mp3");
  EXPECT_EQ(o.date_modified, u"20261215T010000");
}

TEST(PcMtpDatasets, EveryCutIsRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool (*decode)(const std::vector<uint8_t>&);
  };
  const Case kCases[] = {
      {"DeviceInfo", DeviceInfoBytes(),
       [](const std::vector<uint8_t>& b) { pchost::mtp::DeviceInfo d; return pchost::mtp::decode_device_info(b, &d); }},
      {"StorageInfo", StorageInfoBytes(),
       [](const std::vector<uint8_t>& b) { pchost::mtp::StorageInfo s; return pchost::mtp::decode_storage_info(b, &s); }},
      {"ObjectInfo", ObjectInfoBytes(),
       [](const std::vector<uint8_t>& b) { pchost::mtp::ObjectInfo o; return pchost::mtp::decode_object_info(b, &o); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (size_t n = 0; n < c.bytes.size(); ++n) {
      EXPECT_FALSE(c.decode(std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + n))) << n;
    }
  }
}

}  // namespace
