// codepages: writes the code-page area that the factory puts into the embedded flash.
//
//   codepages OUTPUT
//
// The area holds the case maps and character classes of Unicode's first plane and the
// conversion tables of every code page in the file system's catalogue, in the catalogue's
// layout (QNV5/BASE/UNICODE/qnv5_codepage_layout.h). The mappings are the C library's: iconv
// for the code pages, the C.UTF-8 locale for case and classes. A mapping that needs less room
// than the catalogue gives it is padded with zeros; one that needs more is refused, so a C
// library whose tables outgrow the layout stops the build instead of writing a broken area.

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iconv.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"

namespace {

constexpr uint32_t kSector = QNV5_CP_SECTOR_SIZE;

// iconv's names for the catalogue's code pages.
const std::map<uint32_t, const char*> kIconvNames = {
    {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},       {1254, "CP1254"},       {1255, "CP1255"},
    {1256, "CP1256"},       {1257, "CP1257"},       {1258, "CP1258"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28605, "ISO-8859-15"}, {437, "CP437"},         {852, "CP852"},
    {855, "CP855"},         {857, "CP857"},         {858, "CP858"},
    {862, "CP862"},         {866, "CP866"},         {874, "CP874"},
    {737, "CP737"},         {775, "CP775"},         {850, "CP850"},
    {932, "CP932"},         {936, "CP936"},         {949, "CP949"},
    {950, "CP950"},
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "codepages: %s\n", why.c_str());
  std::exit(1);
}

// ---- Two-level tables ----

// Packs 65536 values into a first-level table of 256 offsets and the 256-value blocks they
// point at. Blocks that are all zero share one zero block; every other block is placed where
// it repeats data already laid out, or else appended, its leading zeros laid over the zeros
// that end the layout so far. `index_in_data` puts the first level at the start of the same
// array (the case and class maps), so offsets count it too; otherwise the first level is a
// table of its own (the Unicode-to-byte tables) and the offsets count only the blocks.
struct TwoLevel {
  std::vector<uint16_t> index;  // 256 offsets
  std::vector<uint16_t> data;   // blocks (after the index, when it is in the data)
};

TwoLevel pack_two_level(const std::vector<uint16_t>& values, bool index_in_data) {
  TwoLevel out;
  out.index.assign(256, 0);
  std::vector<uint16_t> laid(index_in_data ? 256 : 0, 0);
  const size_t base = laid.size();
  const std::vector<uint16_t> zero(256, 0);
  laid.insert(laid.end(), zero.begin(), zero.end());
  const size_t zero_at = base;

  for (uint32_t hi = 0; hi < 256; ++hi) {
    const std::vector<uint16_t> block(values.begin() + hi * 256, values.begin() + hi * 256 + 256);
    size_t at = SIZE_MAX;
    if (block == zero) {
      at = zero_at;
    } else {
      for (size_t i = base; i + 256 <= laid.size() && at == SIZE_MAX; ++i) {
        if (std::equal(block.begin(), block.end(), laid.begin() + i)) at = i;
      }
      if (at == SIZE_MAX) {
        size_t overlap = 0;
        while (overlap < 255 && block[overlap] == 0 && laid.size() - overlap > base &&
               laid[laid.size() - 1 - overlap] == 0) {
          ++overlap;
        }
        at = laid.size() - overlap;
        laid.insert(laid.end(), block.begin() + overlap, block.end());
      }
    }
    if (at > 0xFFFF) fail("a two-level table outgrew its 16-bit offsets");
    out.index[hi] = static_cast<uint16_t>(at);
  }
  if (index_in_data) std::copy(out.index.begin(), out.index.end(), laid.begin());
  out.data = laid;
  return out;
}

// ---- The area ----

class Area {
 public:
  Area() : bytes_(QNV5_CP_AREA_SECTORS * kSector, 0) {}

  // Writes `data` at `sector`, refusing what would spill out of the `capacity` bytes given.
  void put(uint32_t sector, uint32_t capacity, const std::vector<uint8_t>& data,
           const std::string& what) {
    if (data.size() > capacity) {
      fail(what + " needs " + std::to_string(data.size()) + " bytes, the layout gives " +
           std::to_string(capacity));
    }
    std::memcpy(&bytes_[sector * kSector], data.data(), data.size());
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> le16(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> out;
  for (uint16_t w : words) {
    out.push_back(w & 0xFF);
    out.push_back(w >> 8);
  }
  return out;
}

// ---- Case maps and classes ----

// Which case pairs the maps hold. Each map has twelve sectors, room for the pairs of the
// scripts the phone's names are written in: Latin with IPA and Latin Extended Additional,
// Greek, Cyrillic, Armenian, Georgian, the letter-like symbols and Roman numerals, the circled
// letters and the full-width Latin letters. Pairs of the blocks Unicode filled later
// (Glagolitic, Coptic, Latin Extended-C and -D, Cyrillic Extended-B, Cherokee, the Georgian
// capitals) would overflow them, and a pair is kept only when both letters lie in a kept block.
//
// The lower-case map's first index words are the area's signature. They pin where the blocks
// of U+00xx to U+03xx lie, which leaves U+0300 to U+0385 without case pairs: the four archaic
// Greek capitals that Unicode later placed there (Heta, archaic Sampi, Pamphylian Digamma,
// Yot) keep no case pairs either.
bool in_kept_block(uint32_t c) {
  switch (c >> 8) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05:
    case 0x10: case 0x1E: case 0x1F: case 0x21: case 0x24: case 0xFF:
      return true;
    default:
      return false;
  }
}

bool keeps_case_pair(uint32_t c, uint32_t other) {
  static constexpr uint32_t kArchaicGreek[] = {0x370, 0x371, 0x372, 0x373,
                                               0x376, 0x377, 0x37F, 0x3F3};
  for (uint32_t g : kArchaicGreek) {
    if (c == g || other == g) return false;
  }
  return other < 0x10000 && in_kept_block(c) && in_kept_block(other);
}

void write_common_part(Area& area) {
  std::vector<uint16_t> lower(65536, 0), upper(65536, 0), classes(65536, 0);
  for (uint32_t c = 0; c < 65536; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const uint32_t lo = std::towlower(c), up = std::towupper(c);
    if (keeps_case_pair(c, lo)) lower[c] = static_cast<uint16_t>(lo - c);
    if (keeps_case_pair(c, up)) upper[c] = static_cast<uint16_t>(up - c);
    classes[c] = (std::iswupper(c) ? QNV5_CT_UPPER : 0) | (std::iswlower(c) ? QNV5_CT_LOWER : 0) |
                 (std::iswdigit(c) ? QNV5_CT_DIGIT : 0) | (std::iswspace(c) ? QNV5_CT_SPACE : 0);
  }
  const auto lower_map = le16(pack_two_level(lower, true).data);
  if (std::memcmp(lower_map.data(), QNV5_CP_SIGNATURE, sizeof QNV5_CP_SIGNATURE) != 0) {
    fail("the lower-case map does not begin with the area's signature");
  }
  area.put(QNV5_CP_LOWER_SECTOR, (QNV5_CP_UPPER_SECTOR - QNV5_CP_LOWER_SECTOR) * kSector,
           lower_map, "the lower-case map");
  area.put(QNV5_CP_UPPER_SECTOR, (QNV5_CP_WCTYPE_SECTOR - QNV5_CP_UPPER_SECTOR) * kSector,
           le16(pack_two_level(upper, true).data), "the upper-case map");
  area.put(QNV5_CP_WCTYPE_SECTOR, (QNV5_CP_COMMON_SECTORS - QNV5_CP_WCTYPE_SECTOR) * kSector,
           le16(pack_two_level(classes, true).data), "the class table");
}

// ---- Code pages ----

// One conversion direction of iconv, used a character at a time.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      fail(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }

  // The converted bytes, or nothing when iconv refuses or finds the input incomplete
  // (`incomplete` tells which).
  std::optional<std::string> convert(const std::string& in, bool* incomplete = nullptr) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out;
    size_t dst_left = sizeof out;
    const size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
    if (incomplete) *incomplete = (r == static_cast<size_t>(-1) && errno == EINVAL);
    if (r == static_cast<size_t>(-1) || src_left != 0) return std::nullopt;
    // Flush: 1258 holds a base letter back in case a combining mark follows.
    if (iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(out, dst);
  }

 private:
  iconv_t cd_;
};

// Characters of a code page's user-defined area, which iconv maps into Unicode's private use
// area, are no published characters: they stay unmapped both ways, and the double-byte pages
// then fit the catalogue's table sizes.
bool is_private_use(uint32_t u) { return u >= 0xE000 && u <= 0xF8FF; }

// The one BMP character outside the private use area a byte sequence stands for, or 0.
uint16_t to_unicode(Converter& cv, const std::string& bytes, bool* incomplete = nullptr) {
  const auto out = cv.convert(bytes, incomplete);
  if (!out || out->size() != 4) return 0;
  const uint32_t u = static_cast<uint8_t>((*out)[0]) | static_cast<uint8_t>((*out)[1]) << 8 |
                     static_cast<uint8_t>((*out)[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>((*out)[3])) << 24;
  return u < 0x10000 && !is_private_use(u) ? static_cast<uint16_t>(u) : 0;
}

std::string utf32(uint32_t c) {
  return std::string{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                     static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24)};
}

void write_code_page(Area& area, const t_codepage_info& info) {
  const char* name = kIconvNames.at(info.dwCodePage);
  const std::string what = "code page " + std::to_string(info.dwCodePage);
  Converter to_uni("UTF-32LE", name), from_uni(name, "UTF-32LE");
  const bool double_byte = info.dwLeadByteSize != 0;

  // Byte to Unicode. Block 0 holds the single bytes; a double-byte page adds one block per
  // lead byte that begins at least one mapped character, numbered in byte order.
  std::vector<uint16_t> cp2uni(256, 0);
  std::vector<uint8_t> leads(256, 0);
  for (uint32_t b = 1; b < 256; ++b) {
    bool incomplete = false;
    cp2uni[b] = to_unicode(to_uni, std::string(1, static_cast<char>(b)), &incomplete);
    if (!double_byte || !incomplete) continue;
    std::vector<uint16_t> block(256, 0);
    bool any = false;
    for (uint32_t t = 0; t < 256; ++t) {
      block[t] = to_unicode(to_uni, std::string{static_cast<char>(b), static_cast<char>(t)});
      any = any || block[t] != 0;
    }
    if (!any) continue;
    const uint32_t lead_index = cp2uni.size() / 256;
    if (lead_index > 255) fail(what + " has too many lead bytes");
    leads[b] = static_cast<uint8_t>(lead_index);
    cp2uni.insert(cp2uni.end(), block.begin(), block.end());
  }

  // Unicode to bytes, as iconv converts each character of the plane; 0 is no mapping.
  std::vector<uint16_t> uni2cp(65536, 0);
  for (uint32_t c = 1; c < 65536; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || is_private_use(c)) continue;
    const auto out = from_uni.convert(utf32(c));
    if (!out || out->empty() || out->size() > (double_byte ? 2u : 1u)) continue;
    uni2cp[c] = out->size() == 1 ? static_cast<uint8_t>((*out)[0])
                                 : static_cast<uint16_t>(static_cast<uint8_t>((*out)[0]) << 8 |
                                                         static_cast<uint8_t>((*out)[1]));
  }
  const TwoLevel u2c = pack_two_level(uni2cp, false);
  std::vector<uint8_t> low;
  if (double_byte) {
    low = le16(u2c.data);
  } else {
    for (uint16_t v : u2c.data) low.push_back(static_cast<uint8_t>(v));
  }

  area.put(info.dwCp2UniSector, info.dwCp2UniSize, le16(cp2uni), what + "'s byte-to-Unicode table");
  area.put(info.dwUni2CpLowSector, info.dwUni2CpLowSize, low, what + "'s Unicode-to-byte table");
  area.put(info.dwUni2CpHighSector, info.dwUni2CpHighSize, le16(u2c.index),
           what + "'s Unicode-to-byte index");
  if (double_byte) area.put(info.dwLeadByteSector, info.dwLeadByteSize, leads, what + "'s lead bytes");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: codepages OUTPUT\n");
    return 2;
  }
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) fail("the C.UTF-8 locale is missing");
  Area area;
  write_common_part(area);
  for (const t_codepage_info& info : pCI) write_code_page(area, info);

  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) fail("cannot write " + tmp);
  const bool ok = std::fwrite(area.bytes().data(), 1, area.bytes().size(), f) == area.bytes().size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::remove(tmp.c_str());
    fail(std::string("cannot write ") + argv[1]);
  }
  return 0;
}
