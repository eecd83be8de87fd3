// Code pages: the area the build generates is loaded from where the flash keeps it (behind the
// file-system device's last sector), and every code page of the catalogue converts each of its
// characters as the C library's iconv does, both ways. Characters of the pages' user-defined
// areas (iconv's private-use mappings) are no published characters and convert to "_".

#include <clocale>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <iconv.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "QNV5/BASE/qnv5_base.h"
#include "QNV5/FAL/qnv5_tune.h"
#include "image_device.h"

// Test names show the code page, not the record's bytes.
void PrintTo(const t_codepage_info& info, std::ostream* os) { *os << "code page " << info.dwCodePage; }

namespace {

using qnv5test::ImageDevice;

constexpr uint32_t kMmcSectors = 0x19A00000 / 512;  // what "/dev/mmc" offers to partitions

// ---- iconv, the independent side ----

const std::map<uint32_t, const char*> kIconvNames = {
    {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},       {1253, "CP1253"},
    {1254, "CP1254"},       {1255, "CP1255"},       {1256, "CP1256"},       {1257, "CP1257"},
    {1258, "CP1258"},       {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},  {28605, "ISO-8859-15"}, {437, "CP437"},
    {852, "CP852"},         {855, "CP855"},         {857, "CP857"},         {858, "CP858"},
    {862, "CP862"},         {866, "CP866"},         {874, "CP874"},         {737, "CP737"},
    {775, "CP775"},         {850, "CP850"},         {932, "CP932"},         {936, "CP936"},
    {949, "CP949"},         {950, "CP950"},
};

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::optional<std::string> convert(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[64];
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size(), dst_left = sizeof out;
    char* dst = out;
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return std::nullopt;
    // Flush what a stateful page (1258) holds back for a combining mark.
    if (iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(out, dst);
  }

 private:
  iconv_t cd_;
};

bool private_use(uint32_t u) { return u >= 0xE000 && u <= 0xF8FF; }

// The one character iconv makes of these bytes, or nothing.
std::optional<char16_t> iconv_char(Iconv& to_utf16, const std::string& bytes) {
  const auto out = to_utf16.convert(bytes);
  if (!out || out->size() != 2) return std::nullopt;
  const char16_t c = static_cast<char16_t>(static_cast<uint8_t>((*out)[0]) | static_cast<uint8_t>((*out)[1]) << 8);
  if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
  if (private_use(c)) return std::nullopt;
  return c;
}

// ---- The flash with its code-page area ----

class CodePages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new qnv5test::TempDir;
    flash_ = *tmp_ / "flash.img";
    qnv5_unicode_page_nand_start = 0;
    qnv5_init_constants();
    // A sparse device image with the generated area at its place, behind the device's end.
    qnv5test::make_image(flash_, (uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512);
    qnv5test::run("dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
                  " if=" QNV5_CODEPAGE_AREA " of=" + flash_);
    device_ = new ImageDevice(flash_, u"/dev/mmc", kMmcSectors, 1);
  }
  static void TearDownTestSuite() {
    delete device_;
    delete tmp_;
  }
  void SetUp() override {
    qnv5_codepage_reset();
    entry_ = device_->entry();
  }
  void TearDown() override { qnv5_codepage_reset(); }

  t_int32 load(uint32_t cp) { return qnv5_codepage_setup(cp, &entry_); }

  static qnv5test::TempDir* tmp_;
  static std::string flash_;
  static ImageDevice* device_;
  t_physical_device_table_entry entry_{};
};

qnv5test::TempDir* CodePages::tmp_ = nullptr;
std::string CodePages::flash_;
ImageDevice* CodePages::device_ = nullptr;

TEST_F(CodePages, TheAreaLiesBehindTheDeviceEndAndOnlyItsOwnControlReachesIt) {
  t_uint8 sector[512];
  EXPECT_LT(entry_.stOp.pfReadSector(QNV5_CP_AREA_START, sector, 1, entry_.stOp.pUser), 0);
  t_physical_device_ioctl before = {QNV5_CP_AREA_START - 1, sector, 1};
  EXPECT_LT(entry_.stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_CODEPAGE, &before, entry_.stOp.pUser), 0);
  t_physical_device_ioctl past = {QNV5_CP_AREA_START + QNV5_CP_AREA_SECTORS - 1, sector, 2};
  EXPECT_LT(entry_.stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_CODEPAGE, &past, entry_.stOp.pUser), 0);
  t_physical_device_ioctl first = {QNV5_CP_AREA_START, sector, 1};
  EXPECT_EQ(entry_.stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_CODEPAGE, &first, entry_.stOp.pUser), 1);
  EXPECT_EQ(std::memcmp(sector, QNV5_CP_SIGNATURE, 8), 0);
}

TEST_F(CodePages, LoadsOnceAndKeepsThePageWhenTheChangeIsRefused) {
  ASSERT_EQ(load(28591), 0);
  EXPECT_EQ(cptable->info.codepage, 28591u);
  EXPECT_EQ(cptable->info.char_size, 1u);
  const int reads = device_->reads();
  EXPECT_EQ(load(28591), 0);
  EXPECT_EQ(device_->reads(), reads);  // already current: nothing read
  EXPECT_EQ(load(65001), QNV5_EINVALID);
  ASSERT_NE(cptable, nullptr);
  EXPECT_EQ(cptable->info.codepage, 28591u);
}

TEST_F(CodePages, RefusesAMissingDeviceABlankAreaAndAnUnreadableOne) {
  t_physical_device_table_entry inactive = entry_;
  inactive.bActive = 0;
  EXPECT_EQ(qnv5_codepage_setup(28591, &inactive), QNV5_ENODEV);
  EXPECT_EQ(qnv5_codepage_setup(28591, nullptr), QNV5_ENODEV);

  qnv5test::TempDir tmp;
  const std::string blank = tmp / "blank.img";
  qnv5test::make_image(blank, (uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512);
  ImageDevice blank_device(blank, u"/dev/mmc", kMmcSectors, 1);
  t_physical_device_table_entry blank_entry = blank_device.entry();
  EXPECT_EQ(qnv5_codepage_setup(28591, &blank_entry), QNV5_EIO);
  EXPECT_EQ(cptable, nullptr);

  ImageDevice failing(flash_, u"/dev/mmc", kMmcSectors, 1);
  failing.fail_from(QNV5_CP_AREA_START + 10);
  t_physical_device_table_entry failing_entry = failing.entry();
  EXPECT_EQ(qnv5_codepage_setup(28591, &failing_entry), QNV5_EIO);
  EXPECT_EQ(cptable, nullptr);
}

TEST_F(CodePages, AFailedChangeRereadsTheCurrentPageSoItStillConverts) {
  ASSERT_EQ(load(1251), 0);
  ImageDevice failing(flash_, u"/dev/mmc", kMmcSectors, 1);
  failing.fail_from(QNV5_CP_AREA_START + 600);  // inside 936's tables, after 1251's
  t_physical_device_table_entry failing_entry = failing.entry();
  EXPECT_EQ(qnv5_codepage_setup(936, &failing_entry), QNV5_EIO);
  ASSERT_NE(cptable, nullptr);
  EXPECT_EQ(cptable->info.codepage, 1251u);
  t_char wc = 0;
  EXPECT_EQ(qnv5_mbtowc(&wc, "\xC0", 1), 1);
  EXPECT_EQ(wc, u'\u0410');
}

TEST_F(CodePages, Latin1RoundTripAndSubstitute) {
  ASSERT_EQ(load(28591), 0);
  char bytes[4] = {};
  EXPECT_EQ(qnv5_wctomb(bytes, u'\u00E9'), 1);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xE9);
  t_char wc = 0;
  EXPECT_EQ(qnv5_mbtowc(&wc, bytes, 1), 1);
  EXPECT_EQ(wc, u'\u00E9');
  EXPECT_EQ(qnv5_wctomb(bytes, u'\u4E00'), -1);
  EXPECT_EQ(bytes[0], '_');
  char text[8];
  EXPECT_EQ(qnv5_wcstombs(text, u"a\u4E00\u00E9", sizeof text), 3);
  EXPECT_STREQ(text, "a_\xE9");
  t_char wide[8];
  EXPECT_EQ(qnv5_mbstowcs(wide, "A\xE9", 8), 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wide)), u"A\u00E9");
}

TEST_F(CodePages, StringConversionsStopAtTheRoomGiven) {
  ASSERT_EQ(load(936), 0);
  char out[8];
  std::memset(out, 'x', sizeof out);
  // 'a' then a two-byte character that no longer fits in three bytes of room.
  EXPECT_EQ(qnv5_wcstombs(out, u"ab\u554A", 3), 2);
  EXPECT_EQ(out[2], '\0');
  t_char wide[4];
  EXPECT_EQ(qnv5_mbstowcs(wide, "ab", 0), 0);
  EXPECT_EQ(qnv5_mbstowcs(wide, "\xB0\xA1" "b", 4), 2);
  EXPECT_EQ(wide[0], u'\u554A');
  EXPECT_EQ(qnv5_mbstowcs(wide, "a\xB0", 4), 1);  // a lead byte with nothing behind it ends
  EXPECT_EQ(wide[1], 0);
  char empty[2] = {'x', 'x'};
  EXPECT_EQ(qnv5_wcstombs(empty, u"", 2), 0);
  EXPECT_EQ(empty[0], '\0');
}

// ---- Every code page against iconv ----

class EachCodePage : public CodePages, public ::testing::WithParamInterface<t_codepage_info> {};

TEST_P(EachCodePage, ConvertsEveryCharacterAsIconvDoes) {
  const t_codepage_info& info = GetParam();
  ASSERT_EQ(load(info.dwCodePage), 0);
  const char* name = kIconvNames.at(info.dwCodePage);
  Iconv to_utf16("UTF-16LE", name), from_utf16(name, "UTF-16LE");
  ASSERT_TRUE(to_utf16.ok() && from_utf16.ok()) << name;
  const bool double_byte = info.dwLeadByteSize != 0;

  // Bytes and byte pairs to UCS-2.
  int mapped = 0;
  for (uint32_t b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    if (!qnv5_isleadbyte(static_cast<t_uint8>(b), nullptr)) {
      const auto want = iconv_char(to_utf16, one);
      t_char got = 0;
      const t_int32 used = qnv5_mbtowc(&got, one.c_str(), 1);
      if (want) {
        ASSERT_EQ(used, 1) << std::hex << "byte " << b;
        ASSERT_EQ(got, *want) << std::hex << "byte " << b;
        ++mapped;
      } else {
        ASSERT_EQ(used, -1) << std::hex << "byte " << b;
      }
      continue;
    }
    ASSERT_TRUE(double_byte) << "a single-byte page has no lead bytes: " << b;
    for (uint32_t t = 1; t < 256; ++t) {
      const std::string pair{static_cast<char>(b), static_cast<char>(t)};
      const auto want = iconv_char(to_utf16, pair);
      t_char got = 0;
      const t_int32 used = qnv5_mbtowc(&got, pair.c_str(), 2);
      if (want) {
        ASSERT_EQ(used, 2) << std::hex << "pair " << b << " " << t;
        ASSERT_EQ(got, *want) << std::hex << "pair " << b << " " << t;
        ++mapped;
      } else {
        ASSERT_EQ(used, -1) << std::hex << "pair " << b << " " << t;
      }
    }
  }
  EXPECT_GT(mapped, double_byte ? 5000 : 120);

  // UCS-2 to bytes, over the whole plane.
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf16{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::optional<std::string> want = private_use(c) ? std::nullopt : from_utf16.convert(utf16);
    if (want && want->size() > (double_byte ? 2u : 1u)) want.reset();
    char got[2] = {};
    const t_int32 n = qnv5_wctomb(got, static_cast<t_char>(c));
    if (want) {
      ASSERT_EQ(n, static_cast<t_int32>(want->size())) << std::hex << "U+" << c;
      ASSERT_EQ(std::string(got, n), *want) << std::hex << "U+" << c;
    } else {
      ASSERT_EQ(n, -1) << std::hex << "U+" << c;
      ASSERT_EQ(got[0], '_');
    }
  }
}

TEST_P(EachCodePage, WholeStringsConvertAsIconvConvertsThem) {
  const t_codepage_info& info = GetParam();
  ASSERT_EQ(load(info.dwCodePage), 0);
  const char* name = kIconvNames.at(info.dwCodePage);
  Iconv to_utf16("UTF-16LE", name);

  // Every mapped single byte, then (double-byte pages) every mapped pair of one lead byte.
  std::string bytes;
  for (uint32_t b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    if (!qnv5_isleadbyte(static_cast<t_uint8>(b), nullptr) && iconv_char(to_utf16, one)) bytes += one;
  }
  for (uint32_t b = 0x81; info.dwLeadByteSize != 0 && b < 0xFF; ++b) {
    if (!qnv5_isleadbyte(static_cast<t_uint8>(b), nullptr)) continue;
    for (uint32_t t = 1; t < 256; ++t) {
      const std::string pair{static_cast<char>(b), static_cast<char>(t)};
      if (iconv_char(to_utf16, pair)) bytes += pair;
    }
    break;
  }
  std::u16string want;
  for (size_t i = 0; i < bytes.size();) {
    const bool lead = qnv5_isleadbyte(static_cast<t_uint8>(bytes[i]), nullptr);
    want += *iconv_char(to_utf16, bytes.substr(i, lead ? 2 : 1));
    i += lead ? 2 : 1;
  }
  std::u16string wide(want.size() + 1, u'x');
  ASSERT_EQ(qnv5_mbstowcs(reinterpret_cast<t_char*>(wide.data()), bytes.c_str(), wide.size()),
            static_cast<t_int32>(want.size()));
  EXPECT_EQ(wide.back(), 0);
  wide.pop_back();
  EXPECT_EQ(wide, want);

  std::string back(bytes.size() + 1, 'x');
  ASSERT_EQ(qnv5_wcstombs(back.data(), reinterpret_cast<const t_char*>(wide.c_str()), back.size()),
            static_cast<t_int32>(bytes.size()));
  back.pop_back();
  // A character that several byte codes map to comes back as iconv's preferred code.
  Iconv from_utf16(name, "UTF-16LE");
  std::string preferred;
  for (char16_t c : wide) {
    preferred += *from_utf16.convert(std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
  }
  EXPECT_EQ(back, preferred);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EachCodePage, ::testing::ValuesIn(pCI),
                         [](const auto& info) { return "cp" + std::to_string(info.param.dwCodePage); });

// ---- Case and classes ----

// The pairs the area holds (see the generator): the scripts up to Georgian, the letter-like
// symbols, circled letters and full-width letters; not the archaic Greek capitals.
bool kept(uint32_t c) {
  switch (c >> 8) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05:
    case 0x10: case 0x1E: case 0x1F: case 0x21: case 0x24: case 0xFF:
      break;
    default:
      return false;
  }
  return !((c >= 0x370 && c <= 0x373) || c == 0x376 || c == 0x377 || c == 0x37F || c == 0x3F3);
}

TEST_F(CodePages, WideCaseFollowsUnicodeOverThePlane) {
  ASSERT_EQ(load(28591), 0);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (uint32_t c = 0; c < 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const uint32_t lo = std::towlower(c), up = std::towupper(c);
    uint32_t want_lo = kept(c) && kept(lo) ? lo : c;
    uint32_t want_up = kept(c) && kept(up) ? up : c;
    // Below U+0100 only letters of the other case change.
    if (c < 0x100 && !std::iswupper(c)) want_lo = c;
    if (c < 0x100 && !std::iswlower(c)) want_up = c;
    ASSERT_EQ(qnv5_towlower(static_cast<t_char>(c)), want_lo) << std::hex << "U+" << c;
    ASSERT_EQ(qnv5_towupper(static_cast<t_char>(c)), want_up) << std::hex << "U+" << c;
  }
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(qnv5_towupper(u'\u00FF'), u'\u0178');
  EXPECT_EQ(qnv5_towlower(u'\u0416'), u'\u0436');
  EXPECT_EQ(qnv5_towlower(u'\uFF21'), u'\uFF41');
  EXPECT_EQ(qnv5_towlower(0xFFFF), 0xFFFF);
}

TEST_F(CodePages, ByteCaseGoesThroughTheCurrentPage) {
  ASSERT_EQ(load(1252), 0);
  EXPECT_EQ(qnv5_toupper(0xE9), 0xC9u);  // é
  EXPECT_EQ(qnv5_toupper(0xFF), 0x9Fu);  // ÿ becomes Ÿ, which 1252 has
  EXPECT_EQ(qnv5_tolower(0x8A), 0x9Au);  // Š
  ASSERT_EQ(load(28591), 0);
  EXPECT_EQ(qnv5_toupper(0xFF), 0xFFu);  // Ÿ is not in Latin-1: unchanged
  EXPECT_EQ(qnv5_stricmp("caf\xC9", "CAF\xE9"), 0);
  EXPECT_EQ(qnv5_stricmp("cafe", "caf"), 1);

  ASSERT_EQ(load(932), 0);
  // Full-width a (82 81) is a double-byte character: it stays; the ASCII letters change.
  char text[] = "ab\x82\x81z";
  qnv5_toupper_str(text, 5);
  EXPECT_STREQ(text, "AB\x82\x81Z");
  EXPECT_EQ(qnv5_toupper(0x8281), 0x8260u);  // ａ to Ａ as one double-byte character
}

TEST_F(CodePages, WithoutACodePageOnlyAsciiChanges) {
  EXPECT_EQ(qnv5_towlower(u'A'), u'a');
  EXPECT_EQ(qnv5_towlower(u'\u00C9'), u'\u00C9');
  EXPECT_EQ(qnv5_toupper('q'), static_cast<t_uint32>('Q'));
  EXPECT_NE(qnv5_iswctype(u' ', QNV5_CT_SPACE), 0);
  EXPECT_EQ(qnv5_iswctype(u'7', QNV5_CT_SPACE), 0);
  EXPECT_NE(qnv5_iswctype(u'7', QNV5_CT_DIGIT), 0);
  EXPECT_FALSE(qnv5_isleadbyte(0x82, nullptr));
  EXPECT_EQ(qnv5_wtoi(u" 12"), 12);
}

TEST_F(CodePages, ClassesComeFromTheAreaExceptDigits) {
  ASSERT_EQ(load(28591), 0);
  EXPECT_NE(qnv5_iswctype(u'\u0416', QNV5_CT_UPPER), 0);
  EXPECT_NE(qnv5_iswctype(u'\u0436', QNV5_CT_LOWER), 0);
  EXPECT_NE(qnv5_iswctype(u'\u3000', QNV5_CT_SPACE), 0);
  EXPECT_EQ(qnv5_iswctype(u'\u0667', QNV5_CT_DIGIT), 0);  // Arabic-Indic 7: ASCII digits only
  EXPECT_EQ(qnv5_iswctype(0xFFFF, 0xF), 0);
}

TEST_F(CodePages, LeadBytesOfTheDoubleBytePages) {
  ASSERT_EQ(load(932), 0);
  t_uint8 index = 0;
  EXPECT_TRUE(qnv5_isleadbyte(0x81, &index));
  EXPECT_NE(index, 0);
  EXPECT_FALSE(qnv5_isleadbyte(0xA0, nullptr));  // 932 leads only in 81-9F and E0-FC
  EXPECT_FALSE(qnv5_isleadbyte(0xFD, nullptr));
  EXPECT_EQ(qnv5_is_second_byte_in_mbs("a\x82\x81" "b", 2), 1);
  EXPECT_EQ(qnv5_is_second_byte_in_mbs("a\x82\x81" "b", 1), 0);
  EXPECT_EQ(qnv5_is_second_byte_in_mbs("a\x82\x81" "b", 3), 0);
  ASSERT_EQ(load(949), 0);
  EXPECT_TRUE(qnv5_isleadbyte(0xFE, nullptr));
  EXPECT_FALSE(qnv5_isleadbyte(0x80, nullptr));
  EXPECT_FALSE(qnv5_isleadbyte(0xFF, nullptr));
  ASSERT_EQ(load(1252), 0);
  EXPECT_FALSE(qnv5_isleadbyte(0x82, nullptr));  // single-byte pages have none
}

// ---- Wide strings ----

TEST(WideStrings, CompareCopyAndSearchAtOddAddresses) {
  alignas(2) char raw[64] = {};
  // A name at an odd address, as names sit inside directory entries.
  auto* odd = reinterpret_cast<t_char*>(raw + 1);
  qnv5_wcscpy(odd, u"Caf\u00E9");
  EXPECT_EQ(qnv5_wcslen(odd), 4u);
  EXPECT_EQ(qnv5_wcscmp(odd, u"Caf\u00E9"), 0);
  EXPECT_LT(qnv5_wcscmp(u"a", u"\u00E9"), 0);  // unsigned 16-bit difference
  EXPECT_GT(qnv5_wcscmp(u"\uFFFF", u"a"), 0);
  EXPECT_EQ(reinterpret_cast<char*>(qnv5_wcschr(odd, u'f')), raw + 1 + 4);
  EXPECT_EQ(qnv5_wcschr(odd, u'z'), nullptr);
  qnv5_wcscat(odd, u".txt");
  EXPECT_EQ(qnv5_wcsncmp(odd, u"Caf\u00E9.TXT", 5), 0);
  EXPECT_NE(qnv5_wcsncmp(odd, u"Caf\u00E9.TXT", 6), 0);
  t_char padded[6];
  std::memset(padded, 0xFF, sizeof padded);
  qnv5_wcsncpy(padded, u"ab", 6);
  EXPECT_EQ(padded[1], u'b');
  for (int i = 2; i < 6; ++i) EXPECT_EQ(padded[i], 0);
}

TEST_F(CodePages, CaseInsensitiveCompareOfLatin1Names) {
  ASSERT_EQ(load(28591), 0);
  EXPECT_EQ(qnv5_wcsicmp(u"\u00C9T\u00C9.MP3", u"\u00E9t\u00E9.mp3"), 0);
  EXPECT_NE(qnv5_wcsicmp(u"\u00C9T\u00C9", u"ete"), 0);
  t_char text[] = u"\u00E9a\u0436";
  qnv5_towupper_str(text, 3);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text)), u"\u00C9A\u0416");
}

TEST_F(CodePages, NumbersInWideText) {
  ASSERT_EQ(load(28591), 0);
  EXPECT_EQ(qnv5_wtoi(u"  -12"), -12);
  EXPECT_EQ(qnv5_wtoi(u"\u0667"), 7);
  EXPECT_EQ(qnv5_wtoi(u"+\uFF14\uFF12x9"), 42);
  EXPECT_EQ(_wchartodigit(u'\u17E9'), 9);
  EXPECT_EQ(_wchartodigit(u'a'), -1);
  t_char text[16];
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(qnv5_itow(-2147483647 - 1, text))), u"-2147483648");
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(qnv5_itow(0, text))), u"0");
}

}  // namespace
