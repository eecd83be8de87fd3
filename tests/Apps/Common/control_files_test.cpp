// Capture file naming on a card of two FAT partitions made by sfdisk and mkfs.fat: the first
// mounted as /b/ (the card's photo and clip folders), the second as /c/ (the counters). mtools
// judges what the counter files hold afterwards.

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Apps/Common/inc/ControlFiles.h"
#include "api_fixture.h"
#include "sfdisk.h"

namespace {

using qnv5test::run;

constexpr UINT8 kCard = 1;

std::string Step(const std::string& from, bool up) {
  char text[16] = {};
  std::strcpy(text, from.c_str());
  if (up) {
    Increase_Character(text, static_cast<int>(std::strlen(text)));
  } else {
    Decrease_Character(text, static_cast<int>(std::strlen(text)));
  }
  return text;
}

TEST(CaptureCounter, StepsUpAndBackThroughTheLetterPrefixes) {
  struct Case {
    const char* from;
    bool up;
    const char* to;
  } const kCases[] = {
      {"0001", true, "0002"},    {"0999", true, "1000"},     {"9999", true, "A0001"},
      {"A9999", true, "B0001"},  {"Z9999", true, "AA0001"},  {"AZ9999", true, "BA0001"},
      {"ZZ9999", true, "AAA0001"}, {"ZZZ9999", true, "0001"}, {"A0000", true, "A0001"},
      {"A0001", false, "A0000"}, {"A0000", false, "9999"},   {"AA0000", false, "Z9999"},
      {"B0000", false, "A9999"}, {"1000", false, "0999"},    {"0001", false, "0001"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + (c.up ? " up" : " down"));
    EXPECT_EQ(Step(c.from, c.up), c.to);
  }
  char first[8] = "0001";
  EXPECT_EQ(Decrease_Character(first, 4), 0);
}

class CaptureNames : public qnv5test::ApiTest {
 protected:
  void SetUp() override {
    card_path_ = tmp_ / "card.img";
    qnv5test::make_image(card_path_, uint64_t{40960} * 512);
    qnv5test::sfdisk_write(card_path_, "start=2048, size=18432, type=6\nstart=20480, size=20480, type=6");
    run("mkfs.fat --offset 2048 '" + card_path_ + "' 9216 >/dev/null");
    run("mkfs.fat --offset 20480 '" + card_path_ + "' 10240 >/dev/null");
    card_ = std::make_unique<qnv5test::ImageDevice>(card_path_, u"/dev/sd", 40960);
  }

  // mtools on the counters' partition.
  std::string OnC(const std::string& command) {
    const size_t space = command.find(' ');
    return run("MTOOLS_SKIP_CHECK=1 " + command.substr(0, space) + " -i '" + card_path_ + "@@" +
               std::to_string(20480 * 512) + "'" + command.substr(space));
  }
  std::string OnB(const std::string& command) {
    const size_t space = command.find(' ');
    return run("MTOOLS_SKIP_CHECK=1 " + command.substr(0, space) + " -i '" + card_path_ + "@@" +
               std::to_string(2048 * 512) + "'" + command.substr(space));
  }

  void WithDrives(std::function<void()> body) {
    Run([&] {
      Mount();
      ASSERT_EQ(qnv5_mount(u"/dev/sd1", u"/c/", u"ZUZARU", 0, nullptr), 0);
      ASSERT_EQ(InitDirEnv(CAPTURE_PHOTO), 0);
      body();
      EXPECT_EQ(qnv5_umount(u"/c/"), 0);
      EXPECT_EQ(qnv5_umount(u"/b/"), 0);
    });
  }

  static void SetCounter(const char16_t* file, const char* text) {
    const t_int32 fd = qnv5_open(file, O_RDWR | O_CREAT);
    ASSERT_GE(fd, 0);
    char bytes[8] = {};
    std::memcpy(bytes, text, std::min(std::strlen(text), sizeof bytes - 1));
    ASSERT_EQ(qnv5_write(fd, bytes, 8), 8);
    ASSERT_EQ(qnv5_close(fd), 0);
  }
  static std::string Counter(const char16_t* file) {
    const t_int32 fd = qnv5_open(file, 0);
    if (fd < 0) return "(none)";
    char bytes[9] = {};
    qnv5_read(fd, bytes, 8);
    qnv5_close(fd);
    return bytes;
  }
  static void Touch(const std::u16string& path) {
    const t_int32 fd = qnv5_open(path.c_str(), O_RDWR | O_CREAT);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_close(fd), 0);
  }
  // The next photo's name, or "(failed)".
  static std::string Photo() {
    unsigned short name[260] = {};
    unsigned short base[] = {u'P', u'i', u'c', 0};
    if (Generate_File_Name(name, CAPTURE_PHOTO, base, kCard) != 1) return "(failed)";
    std::string out;
    for (unsigned short* p = name; *p != 0; ++p) out.push_back(static_cast<char>(*p));
    return out;
  }
};

TEST_F(CaptureNames, CountersAdvanceWrapAndStepBack) {
  const char16_t* kPhotos = u"/c/CAMERA_Image_FileName";
  struct Case {
    const char* stored;  // nullptr: no counter file
    const char* name;
    const char* after;
  } const kCases[] = {
      {nullptr, "Pic_0001.jpg", "0001"},
      {"9999", "Pic_A0001.jpg", "A0001"},
      {"Z9999", "Pic_AA0001.jpg", "AA0001"},
      {"ZZZ9999", "Pic_0001.jpg", "0001"},
  };
  WithDrives([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.stored == nullptr ? "none" : c.stored);
      qnv5_unlink(kPhotos);
      if (c.stored != nullptr) SetCounter(kPhotos, c.stored);
      EXPECT_EQ(Photo(), c.name);
      EXPECT_EQ(Counter(kPhotos), c.after);
    }
    // A discarded capture gives its number back: A0001 steps back to A0000, whose next name
    // is A0001 again; a counter at 0001 is deleted.
    SetCounter(kPhotos, "A0001");
    EXPECT_EQ(Cancel_File_Name(CAPTURE_PHOTO), 1);
    EXPECT_EQ(Counter(kPhotos), "A0000");
    EXPECT_EQ(Photo(), "Pic_A0001.jpg");
    SetCounter(kPhotos, "0001");
    EXPECT_EQ(Cancel_File_Name(CAPTURE_PHOTO), 0);
    EXPECT_EQ(Counter(kPhotos), "(none)");
    EXPECT_EQ(Cancel_File_Name(CAPTURE_DOCUMENT), -1);
    // The two clip kinds share their counter.
    unsigned short name[260] = {};
    unsigned short base[] = {u'V', 0};
    SetCounter(u"/c/videofile_count", "0006");
    ASSERT_EQ(Generate_File_Name(name, CAPTURE_MP4, base, kCard), 1);
    ASSERT_EQ(Generate_File_Name(name, CAPTURE_3GP, base, kCard), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"V_0008.3gp");
    // The JPEG writer puts the picture in the card's photo folder under the name given.
    unsigned short photo[] = {u'P', u'.', u'j', u'p', u'g', 0};
    UCHAR jpeg[] = {0xFF, 0xD8, 0xFF, 0xD9};
    EXPECT_EQ(CI_WriteJPEG(photo, jpeg, sizeof jpeg, TRUE), 0);
    unsigned short nowhere[] = {u'N', u'o', u'/', u'P', u'.', u'j', u'p', u'g', 0};
    EXPECT_EQ(CI_WriteJPEG(nowhere, jpeg, sizeof jpeg, TRUE), 1);
  });
  EXPECT_EQ(OnB("mtype ::/My\\ photos/P.jpg"), std::string("\xFF\xD8\xFF\xD9"));
  EXPECT_NE(OnC("mtype ::/videofile_count").find("0008"), std::string::npos);
  EXPECT_NE(OnB("mdir -b ::").find("My photos"), std::string::npos) << "the card's photo folder";
}

TEST_F(CaptureNames, TakenNamesAreSteppedAroundAndNeverHandedOut) {
  const char16_t* kPhotos = u"/c/CAMERA_Image_FileName";
  WithDrives([&] {
    // A few taken names: the search moves past them to the first free one.
    SetCounter(kPhotos, "0001");
    for (const char16_t* taken : {u"/b/My photos/Pic_0002.jpg", u"/b/My photos/Pic_0003.jpg"}) {
      Touch(taken);
    }
    EXPECT_EQ(Photo(), "Pic_0004.jpg");
    EXPECT_EQ(Counter(kPhotos), "0004");

    // Every plain name the search can reach is taken: it goes on to the suffixed names of the
    // last value before its threshold (100 to 149 attempts).
    SetCounter(kPhotos, "0004");
    for (int i = 5; i <= 155; ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "/b/My photos/Pic_%04d.jpg", i);
      Touch(qnv5test::w(name));
    }
    const std::string suffixed = Photo();
    const unsigned n = check_num + 5;  // the last plain value tried: 0005 + check_num
    char expected[40];
    std::snprintf(expected, sizeof expected, "Pic_%04u(1).jpg", n - 1);
    EXPECT_EQ(suffixed, expected);
    char counter[8];
    std::snprintf(counter, sizeof counter, "%04u", n - 1);
    EXPECT_EQ(Counter(kPhotos), counter);
  });
}

TEST_F(CaptureNames, NoFreeNameFailsInsteadOfOverwriting) {
  // Every name the search will try is taken: the plain values up to its threshold (taken from
  // the clock as the search takes it), the two suffixed runs and "(qurn)". The phone used to
  // hand out the last of them and the capture overwrote that photo.
  WithDrives([&] {
    const char16_t* kPhotos = u"/c/CAMERA_Image_FileName";
    SetCounter(kPhotos, "0010");
    const unsigned threshold = NU_Retrieve_Clock() % 50 + 100;
    const unsigned last = 11 + threshold;
    auto touch = [](unsigned value, const char* suffix) {
      char name[48];
      std::snprintf(name, sizeof name, "/b/My photos/Pic_%04u%s.jpg", value, suffix);
      Touch(qnv5test::w(name));
    };
    for (unsigned v = 11; v <= last; ++v) touch(v, "");
    for (unsigned k = 1; k <= 50; ++k) {
      const std::string suffix = "(" + std::to_string(k) + ")";
      if (k < 50) touch(last - 1, suffix.c_str());
      touch(last, suffix.c_str());
    }
    touch(last, "(qurn)");
    ASSERT_EQ(NU_Retrieve_Clock() % 50 + 100, threshold) << "the clock moved: another threshold";
    EXPECT_EQ(Photo(), "(failed)");
    EXPECT_EQ(check_num, threshold);
    EXPECT_EQ(Counter(kPhotos), "0010") << "the counter stays when no name is free";
  });
}

}  // namespace
