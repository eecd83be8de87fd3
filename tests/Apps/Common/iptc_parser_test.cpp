// The picture title from the IPTC Object Name, read from JPEGs that exiftool wrote (JFIF and
// EXIF-first files), from hand-made resource blocks, and under fuzzing: mutated APP13 segments
// never make the parser read outside the bytes it was given (the sanitizer build checks).

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/inc/IPTCParser.h"
#include "api_fixture.h"
#include "support/guarded_bytes.h"

namespace {

using qnv5test::run;

std::u16string Title(const CIPTCParser& p) { return std::u16string(reinterpret_cast<const char16_t*>(p.mObjectName)); }

std::string Slurp(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rbe");
  std::string out;
  char buf[4096];
  for (size_t n; f != nullptr && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  if (f != nullptr) std::fclose(f);
  return out;
}

class IptcTest : public qnv5test::ApiTest {
 protected:
  // A small JPEG by ImageMagick, then exiftool with `args` (empty: left as it is).
  std::string Jpeg(const std::string& name, const std::string& args) {
    const std::string p = tmp_ / name;
    run("convert -size 8x8 xc:gray '" + p + "'");
    if (!args.empty()) run("exiftool -q -overwrite_original " + args + " '" + p + "'");
    return p;
  }
};

TEST_F(IptcTest, ObjectNameFromFilesThatExiftoolWrote) {
  struct Case {
    const char* name;
    std::string args;
    int result;
    std::u16string title;
  } const kCases[] = {
      {"sunset.jpg", "-IPTC:ObjectName=Sunset", 0, u"Sunset"},
      {"long.jpg", "-IPTC:ObjectName=ABCDEFGHIJKLMNOPQRST", 0, u"ABCDEFGHIJKLMNO"},
      {"plain.jpg", "", -1, u""},
      {"keywords.jpg", "-IPTC:Keywords=sea -IPTC:Urgency=5", 0, u""},
      {"exif.jpg", "-JFIF:all= -EXIF:Artist=me -IPTC:ObjectName=Harbour", 0, u"Harbour"},
      {"farexif.jpg", "-JFIF:all= -EXIF:UserComment=" + std::string(9000, 'c') + " -IPTC:ObjectName=Far", -1, u""},
  };
  std::vector<std::string> copies;
  for (const Case& c : kCases) copies.push_back("mcopy " + Jpeg(c.name, c.args) + " ::" + c.name);
  copies.push_back("mcopy " + HostFile("tiny.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)) + " ::tiny.jpg");
  MakeCard(8192, "-F 12", copies);
  Run([&] {
    Mount();
    CIPTCParser parser;  // one parser for the whole folder, as the rebuild uses it
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const std::u16string path = u"/b/" + qnv5test::w(c.name);
      EXPECT_EQ(parser.Parse(path.c_str()), c.result);
      EXPECT_EQ(Title(parser), c.title);
    }
    EXPECT_EQ(parser.Parse(u"/b/tiny.jpg"), -1);
    EXPECT_EQ(parser.Parse(u"/b/missing.jpg"), -1);
    EXPECT_EQ(qnv5_umount(u"/b/"), 0);
  });
}

// A resource block in a non-JFIF buffer, its name padded to an even length.
std::vector<UCHAR> Block(const std::string& name, const std::string& title) {
  std::vector<UCHAR> b(16, 0);  // leading bytes that are not JFIF
  const std::string head = "8BIM\x04\x04";
  b.insert(b.end(), head.begin(), head.end());
  b.push_back(static_cast<UCHAR>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  if ((name.size() + 1) % 2) b.push_back(0);
  std::vector<UCHAR> data = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04,  // 2:00, version
                             0x1C, 0x02, 0x05, 0x00, static_cast<UCHAR>(title.size())};
  data.insert(data.end(), title.begin(), title.end());
  const UINT32 size = static_cast<UINT32>(data.size());
  b.insert(b.end(), {0, 0, static_cast<UCHAR>(size >> 8), static_cast<UCHAR>(size)});
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(IptcBlocks, NamesOfAnyLengthArePaddedAndCutBlocksEndTheSearch) {
  for (const std::string name : {"", "a", "ab", "abc"}) {
    CIPTCParser p;
    const std::vector<UCHAR> b = Block(name, "Sunset");
    EXPECT_EQ(p.ParseBytes(b.data(), b.size()), 0) << name;
    EXPECT_EQ(Title(p), u"Sunset");
    // Every cut of the block: no read past the end, and never a wrong title.
    for (size_t cut = 0; cut < b.size(); ++cut) {
      CIPTCParser q;
      q.ParseBytes(b.data(), cut);
      const std::u16string t = Title(q);
      EXPECT_TRUE(t.empty() || std::u16string(u"Sunset").compare(0, t.size(), t) == 0);
    }
  }
}

// Mutations of real APP13 segments: flipped bytes, lengths set to extremes, cuts. Fixed seed.
TEST_F(IptcTest, FuzzedSegmentsNeverReadOutsideTheInput) {
  const std::string jfif = Slurp(Jpeg("f1.jpg", "-IPTC:ObjectName=Sunset -IPTC:Keywords=x"));
  const std::string exif = Slurp(Jpeg("f2.jpg", "-JFIF:all= -IPTC:ObjectName=Sunset"));
  ASSERT_GT(jfif.size(), 100u);
  std::mt19937 rng(36);
  testsupport::GuardedBytes guarded(std::max(jfif.size(), exif.size()));
  CIPTCParser parser;
  int found = 0;
  for (int i = 0; i < 100000; ++i) {
    std::string s = (i & 1) ? exif : jfif;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) {
      const size_t at = rng() % std::min<size_t>(s.size(), 400);
      switch (rng() % 3) {
        case 0: s[at] = static_cast<char>(rng()); break;
        case 1: s[at] = '\xFF'; break;
        default: s[at] = 0; break;
      }
    }
    if (rng() % 4 == 0) s.resize(rng() % s.size());
    const UCHAR* bytes = guarded.Place(s);  // a read past the input faults on the guard page
    if (parser.ParseBytes(bytes, s.size()) == 0 && parser.mObjectName[0] != 0) ++found;
    for (int c = 0; c < 16; ++c) ASSERT_EQ(c < 15 || parser.mObjectName[c] == 0, true);
  }
  EXPECT_GT(found, 1000);  // most mutations leave the title readable
}

}  // namespace
