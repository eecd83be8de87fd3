// The Exif header writers and readers byte by byte, and the thumbnail walk over a header the
// writers built, over one exiftool built in big-endian order, and over 100,000 damaged copies
// of both held so that their last byte ends at an unreadable page.

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BRISVEL/camera/Exif22.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/mutate.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// A tiny real JPEG made by ImageMagick.
Bytes SmallJpeg(const testsupport::TempDir& dir, const char* size, const char* name) {
  const std::string path = dir.path().string() + "/" + name;
  EXPECT_EQ(Shell(std::string("convert -size ") + size + " gradient:red-blue -strip " + path), 0);
  return ReadAll(path);
}

// A header laid out by the writers as the camera does (little-endian, IFD0 with one entry,
// IFD1 with the thumbnail), then the main picture without its start of image.
Bytes WriterFile(const Bytes& thumb, const Bytes& main) {
  Bytes f(64 + thumb.size() + main.size());
  UINT8* d = f.data();
  UINT64 cur = 0;
  const EXIF22_BYTE_ORDER le = EXIF22_LITTLE_ENDIAN;
  PutSOI(d, &cur);
  PutAPP1Header(d, &cur);
  PutAPP1TIFFHeader(d, &cur, 8, le);
  PutAPP1NumOfAttr(d, &cur, 1, le);
  PutAPP1Attribute(d, &cur, EXIF_ATTRIBUTE{0x0128, EXIF_SHORT, 1, 2, 0}, le);
  const UINT32 ifd1 = CalculateAttrOffset(1, 0, 10) + 4;  // 26
  putExifLong(d, &cur, ifd1, le);
  PutAPP1NumOfAttr(d, &cur, 2, le);
  const UINT32 thumbAt = ifd1 + 2 + 24 + 4;
  PutAPP1Attribute(d, &cur, EXIF_ATTRIBUTE{0x0201, EXIF_LONG, 1, thumbAt, 0}, le);
  PutAPP1Attribute(d, &cur, EXIF_ATTRIBUTE{0x0202, EXIF_LONG, 1, static_cast<UINT32>(thumb.size()), 0}, le);
  putExifLong(d, &cur, 0, le);
  EXPECT_EQ(cur, 12u + thumbAt);
  putExifBlock(d, &cur, thumb.data(), static_cast<UINT32>(thumb.size()));
  PutAPP1Length(static_cast<UINT16>(cur - 4), d, EXIF22_BIG_ENDIAN);
  putExifBlock(d, &cur, main.data() + 2, static_cast<UINT32>(main.size() - 2));
  f.resize(cur);
  return f;
}

template <typename F>
Bytes Written(F write, size_t room = 16) {
  Bytes b(room, 0xEE);
  UINT64 cur = 0;
  write(b.data(), &cur);
  b.resize(cur);
  return b;
}

}  // namespace

TEST(ExifWritersTest, LayOutTheBytesOfEachFieldInEitherOrder) {
  struct Case {
    const char* name;
    Bytes le, be;
    std::function<void(UINT8*, UINT64*, EXIF22_BYTE_ORDER)> write;
  };
  const Case kCases[] = {
      {"short", {0x34, 0x12}, {0x12, 0x34}, [](UINT8* d, UINT64* c, EXIF22_BYTE_ORDER o) { putExifShort(d, c, 0x1234, o); }},
      {"long", {4, 3, 2, 1}, {1, 2, 3, 4}, [](UINT8* d, UINT64* c, EXIF22_BYTE_ORDER o) { putExifLong(d, c, 0x01020304, o); }},
      {"slong -2", {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE},
       [](UINT8* d, UINT64* c, EXIF22_BYTE_ORDER o) { putExifSLong(d, c, -2, o); }},
      {"rational 72/1", {0x48, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0x48, 0, 0, 0, 1},
       [](UINT8* d, UINT64* c, EXIF22_BYTE_ORDER o) { putExifRational(d, c, 72, 1, o); }},
      {"TIFF header", {'I', 'I', 0x2A, 0, 8, 0, 0, 0}, {'M', 'M', 0, 0x2A, 0, 0, 0, 8},
       [](UINT8* d, UINT64* c, EXIF22_BYTE_ORDER o) { PutAPP1TIFFHeader(d, c, 8, o); }},
      {"entry", {0x0F, 0x01, 2, 0, 20, 0, 0, 0, 122, 0, 0, 0}, {0x01, 0x0F, 0, 2, 0, 0, 0, 20, 0, 0, 0, 122},
       [](UINT8* d, UINT64* c, EXIF22_BYTE_ORDER o) { PutAPP1Attribute(d, c, EXIF_ATTRIBUTE{0x010F, 2, 20, 122, 99}, o); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written([&](UINT8* d, UINT64* cur) { c.write(d, cur, EXIF22_LITTLE_ENDIAN); }), c.le);
    EXPECT_EQ(Written([&](UINT8* d, UINT64* cur) { c.write(d, cur, EXIF22_BIG_ENDIAN); }), c.be);
    if (std::string(c.name) != "TIFF header") {
      EXPECT_TRUE(Written([&](UINT8* d, UINT64* cur) { c.write(d, cur, static_cast<EXIF22_BYTE_ORDER>(2)); }).empty())
          << "an unknown byte order writes nothing";
    }
  }
  // ASCII: the NUL is written, the cursor stops on it.
  Bytes b(8, 0xEE);
  UINT64 cur = 0;
  putExifASCII(b.data(), &cur, "abc");
  EXPECT_EQ(cur, 3u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{'a', 'b', 'c', 0}));
  EXPECT_EQ(Written([](UINT8* d, UINT64* c) { PutSOI(d, c); PutAPP1Header(d, c); }),
            (Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0}));
  // The length goes to bytes 4 and 5 whatever the cursor.
  Bytes len(8, 0);
  PutAPP1Length(0x1234, len.data(), EXIF22_BIG_ENDIAN);
  EXPECT_EQ(len, (Bytes{0, 0, 0, 0, 0x12, 0x34, 0, 0}));
  PutAPP1Length(0x1234, len.data(), EXIF22_LITTLE_ENDIAN);
  EXPECT_EQ(len[4], 0x34);
  EXPECT_EQ(CalculateAttrOffset(9, 0, 10), 118u);
  EXPECT_EQ(CalculateAttrOffset(4, 1, 230), 266u);
}

TEST(ExifReadersTest, ReadBackWhatTheyExpectAndRefuseTheRest) {
  const Bytes slong = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00};
  INT32 v = 0;
  EXPECT_EQ(ReadExifSLong(slong.data(), slong.data() + 8, EXIF22_LITTLE_ENDIAN, &v), slong.data() + 4);
  EXPECT_EQ(v, -1);
  ReadExifSLong(slong.data() + 4, slong.data() + 8, EXIF22_LITTLE_ENDIAN, &v);
  EXPECT_EQ(v, 32768);
  EXPECT_EQ(ReadExifSLong(slong.data() + 5, slong.data() + 8, EXIF22_LITTLE_ENDIAN, &v), nullptr)
      << "three bytes left are not a long";

  struct Header {
    const char* name;
    Bytes bytes;
    bool ok;
    EXIF22_BYTE_ORDER order;
    UINT32 ifd0;
  };
  const Header kHeaders[] = {
      {"II", {'I', 'I', 0x2A, 0, 8, 0, 0, 0}, true, EXIF22_LITTLE_ENDIAN, 8},
      {"MM", {'M', 'M', 0, 0x2A, 0, 0, 0, 8}, true, EXIF22_BIG_ENDIAN, 8},
      {"IM", {'I', 'M', 0x2A, 0, 8, 0, 0, 0}, false, EXIF22_LITTLE_ENDIAN, 0},
      {"II 2B", {'I', 'I', 0x2B, 0, 8, 0, 0, 0}, false, EXIF22_LITTLE_ENDIAN, 0},
      {"cut", {'I', 'I', 0x2A, 0, 8, 0, 0}, false, EXIF22_LITTLE_ENDIAN, 0},
  };
  for (const Header& h : kHeaders) {
    SCOPED_TRACE(h.name);
    EXIF22_BYTE_ORDER order = EXIF22_LITTLE_ENDIAN;
    UINT32 ifd0 = 0;
    const UINT8* next = ReadAPP1TIFFHeader(h.bytes.data(), h.bytes.data() + h.bytes.size(), &order, &ifd0);
    EXPECT_EQ(next != nullptr, h.ok);
    if (h.ok) {
      EXPECT_EQ(next, h.bytes.data() + 8);
      EXPECT_EQ(order, h.order);
      EXPECT_EQ(ifd0, h.ifd0);
    }
  }

  // An entry of another tag leaves the value alone and still moves on by 12.
  const Bytes make = {0x0F, 0x01, 2, 0, 20, 0, 0, 0, 122, 0, 0, 0};
  UINT16 tag = 0, type = 0;
  UINT32 count = 0, value = 777;
  EXPECT_EQ(ReadOneExifAttrValue(make.data(), make.data() + 12, EXIF22_LITTLE_ENDIAN, &tag, &type, &count, &value),
            make.data() + 12);
  EXPECT_EQ(tag, 271);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(value, 777u);
  const Bytes length = {0x02, 0x02, 4, 0, 1, 0, 0, 0, 0x88, 0x13, 0, 0};
  ReadOneExifAttrValue(length.data(), length.data() + 12, EXIF22_LITTLE_ENDIAN, &tag, &type, &count, &value);
  EXPECT_EQ(value, 5000u);
  UINT32 at = 0, size = 0;
  EXIF_ATTRIBUTE a{0x0202, 4, 1, 0, 5000};
  ExifAttribProc(&a, &at, &size);
  EXPECT_EQ(size, 5000u);
  EXPECT_EQ(at, 0u);

  const Bytes soi = {0xFF, 0xD8};
  EXPECT_EQ(ReadSOI(soi.data(), soi.data() + 2), soi.data() + 2);
  EXPECT_EQ(ReadSOI(soi.data(), soi.data() + 1), nullptr);
  const Bytes app0 = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1};
  UINT16 app1 = 0;
  char id[5] = {};
  EXPECT_EQ(ReadAPP1Header(app0.data(), app0.data() + app0.size(), &app1, id), nullptr);
}

TEST(ExifThumbnailWalkTest, FindsTheThumbnailAndSurvivesDamagedFiles) {
  testsupport::TempDir dir;
  const Bytes thumb = SmallJpeg(dir, "16x12", "thumb.jpg");
  const Bytes main = SmallJpeg(dir, "64x48", "main.jpg");
  ASSERT_GT(thumb.size(), 100u);
  const Bytes ours = WriterFile(thumb, main);

  // exiftool's own reading of the file the writers built.
  const std::string ourPath = dir.path().string() + "/ours.jpg";
  {
    std::ofstream(ourPath, std::ios::binary).write(reinterpret_cast<const char*>(ours.data()),
                                                   static_cast<std::streamsize>(ours.size()));
  }
  EXPECT_EQ(Shell("exiftool -b -ThumbnailImage " + ourPath + " | cmp -s - " + dir.path().string() + "/thumb.jpg"), 0);

  // A big-endian file made by exiftool: a main picture with the thumbnail put in (its APP1
  // first, as the camera's).
  const std::string mm = dir.path().string() + "/mm.jpg";
  ASSERT_EQ(Shell("convert -size 64x48 gradient:green-white -strip " + mm + " && exiftool -q -overwrite_original "
                "-JFIF:all= -ExifByteOrder=MM -Make=Test '-ThumbnailImage<=" + dir.path().string() + "/thumb.jpg' " + mm),
            0);
  const Bytes theirs = ReadAll(mm);

  struct Case {
    const char* name;
    const Bytes* file;
  };
  for (const Case& c : {Case{"ours", &ours}, Case{"exiftool, MM", &theirs}}) {
    SCOPED_TRACE(c.name);
    const UINT8* t = nullptr;
    UINT32 n = 0;
    ASSERT_EQ(fnGetThumbnailJPEG(c.file->data(), static_cast<UINT32>(c.file->size()), &t, &n), 1);
    EXPECT_EQ(Bytes(t, t + n), thumb);
  }
  const UINT8* t = nullptr;
  UINT32 n = 0;
  EXPECT_EQ(fnGetThumbnailJPEG(main.data(), static_cast<UINT32>(main.size()), &t, &n), 0) << "no APP1";

  // Damaged copies, each ending at an unreadable page: no read past the end, no hang.
  testsupport::GuardedBytes guard(ours.size() + theirs.size() + 64 * 16 + 4096);
  testsupport::Rng rng{testsupport::FuzzSeed(0x5EED)};
  int found = 0;
  for (int i = 0; i < 100000; ++i) {
    const Bytes m = testsupport::Mutate(i % 2 ? ours : theirs, rng);
    const UINT8* p = guard.Place(m.data(), m.size());
    const UINT8* thumbAt = nullptr;
    UINT32 thumbSize = 0;
    if (fnGetThumbnailJPEG(p, static_cast<UINT32>(m.size()), &thumbAt, &thumbSize) == 1) {
      ++found;
      ASSERT_GE(thumbAt, p);
      ASSERT_LE(thumbAt + thumbSize, p + m.size());
    }
  }
  EXPECT_GT(found, 1000) << "most damages leave the thumbnail findable";
}
