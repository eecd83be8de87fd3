// Numeric and text helpers, and the boot-sector check against boot sectors made by mkfs.fat.

#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "QNV5/BASE/qnv5_base.h"
#include "image_device.h"

namespace {

TEST(BaseNumbers, PowersOfTwoAndCeilingDivisions) {
  EXPECT_EQ(qnv5_log2(64), 6u);
  EXPECT_EQ(qnv5_log2(1), 0u);
  EXPECT_EQ(qnv5_log2(0x80000000u), 31u);
  EXPECT_EQ(qnv5_log2(48), 4096u);
  EXPECT_EQ(qnv5_log2(0), 4096u);
  EXPECT_EQ(qnv5_is_power2(0), 0);
  EXPECT_EQ(qnv5_is_power2(512), 1);
  EXPECT_EQ(qnv5_is_power2(513), 0);
  EXPECT_EQ(qnv5_cdiv(1025, 512), 3u);
  EXPECT_EQ(qnv5_cdiv(1024, 512), 2u);
  EXPECT_EQ(qnv5_cdiv(0xFFFFFFFFu, 0x1000), 0x100000u);  // no wrap near 4 GB
  EXPECT_EQ(qnv5_cdiv_bits(0xFFFFFFFFu, 512, 9), 0x800000u);
  EXPECT_EQ(qnv5_cdiv_bits(513, 512, 9), 2u);
}

TEST(BaseText, AtoiTakesHexOctalAndDecimal) {
  struct Case { const char* text; uint32_t value; };
  const Case cases[] = {{"0x1A", 26}, {"0X1a", 26}, {"017", 15}, {"0", 0}, {"42", 42}, {"4294967295", 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(qnv5_atoi(c.text), c.value) << c.text;
}

TEST(BaseText, ItoaWritesSignedDecimal) {
  char text[16];
  EXPECT_STREQ(qnv5_itoa(0, text), "0");
  EXPECT_STREQ(qnv5_itoa(-12, text), "-12");
  EXPECT_STREQ(qnv5_itoa(2147483647, text), "2147483647");
  EXPECT_STREQ(qnv5_itoa(-2147483647 - 1, text), "-2147483648");
}

TEST(BaseText, PrintableAndWideSize) {
  EXPECT_EQ(qnv5_is_print(reinterpret_cast<const t_uint8*>("FAT16   "), 8), 1);
  EXPECT_EQ(qnv5_is_print(reinterpret_cast<const t_uint8*>("FAT\x7F"), 4), 0);
  EXPECT_EQ(qnv5_tcssize(u"abc"), 8u);
  EXPECT_EQ(qnv5_isalnum('z'), 1);
  EXPECT_EQ(qnv5_isalnum('_'), 0);
}

TEST(BaseList, CountReverseAndDelete) {
  t_list_head head, a, b, c;
  t_list_init(&head);
  EXPECT_TRUE(t_list_empty(&head));
  t_list_add_tail(&a, &head);
  t_list_add_tail(&b, &head);
  t_list_add_tail(&c, &head);
  EXPECT_EQ(t_list_count(&head), 3);
  t_list_inverse(&head);
  EXPECT_EQ(head.pNext, &c);
  EXPECT_EQ(c.pNext, &b);
  EXPECT_EQ(b.pNext, &a);
  EXPECT_EQ(a.pNext, &head);
  EXPECT_EQ(head.pPrev, &a);
  t_list_del(&b);
  EXPECT_EQ(b.pNext, nullptr);
  EXPECT_EQ(b.pPrev, nullptr);
  EXPECT_EQ(c.pNext, &a);
  EXPECT_EQ(a.pPrev, &c);
  EXPECT_EQ(t_list_count(&head), 2);
}

// Boot sectors from the real formatter pass; each field the check looks at, broken on its
// own, fails it.
class BootSectorCheck : public ::testing::TestWithParam<const char*> {};

std::vector<t_uint8> boot_sector_of(const std::string& fat_bits) {
  qnv5test::TempDir tmp;
  const std::string image = tmp / "vol.img";
  qnv5test::make_image(image, fat_bits == "12" ? 8ull << 20 : fat_bits == "16" ? 32ull << 20 : 64ull << 20);
  qnv5test::run("mkfs.fat -F " + fat_bits + " " + image);
  std::vector<t_uint8> sector(512);
  std::ifstream(image, std::ios::binary).read(reinterpret_cast<char*>(sector.data()), 512);
  return sector;
}

TEST_P(BootSectorCheck, FormatterOutputPassesAndEachBrokenFieldFails) {
  const std::vector<t_uint8> good = boot_sector_of(GetParam());
  EXPECT_EQ(qnv5_fs_check_fat_bpb(good.data()), 0);
  const bool fat32 = std::string(GetParam()) == "32";

  struct Breakage { const char* name; int offset; t_uint8 value; };
  const Breakage breakages[] = {
      {"no signature", 510, 0x00},
      {"six FATs", 16, 6},
      {"3 sectors per cluster", 13, 3},
      {"256-byte sectors", 12, 0x01},  // bytes per sector 0x0100 (low byte 11 stays 0)
      {"media byte 0xF1", 21, 0xF1},
      {"no jump and no NOP", 0, 0x00},
      {"type text not printable", fat32 ? 82 : 54, 0x07},
      {fat32 ? "root entries on FAT32" : "no root entries", 17, static_cast<t_uint8>(fat32 ? 1 : 0)},
  };
  for (const auto& b : breakages) {
    std::vector<t_uint8> sector = good;
    sector[b.offset] = b.value;
    if (std::string(b.name) == "no jump and no NOP") sector[2] = 0;
    if (std::string(b.name) == "no root entries") sector[18] = 0;
    EXPECT_EQ(qnv5_fs_check_fat_bpb(sector.data()), -1) << b.name;
  }
  // Both sector counts set.
  std::vector<t_uint8> both = good;
  both[19] = 1;
  both[32] = 1;
  EXPECT_EQ(qnv5_fs_check_fat_bpb(both.data()), -1) << "both totals";
}

INSTANTIATE_TEST_SUITE_P(Fat, BootSectorCheck, ::testing::Values("12", "16", "32"));

}  // namespace
