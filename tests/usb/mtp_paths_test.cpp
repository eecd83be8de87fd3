// The MTP personality's path helpers over a kit tree: full and folder paths, the shortening of
// long names, names from a hostile PC that must give no path, the path hash, the formats of
// the media folders' files and the dates.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/port/addr.h"
#include "tests/usb/usb_fixture.h"
#include "usb/mtp_paths.h"

namespace {

constexpr UINT32 kMtpMemory = 0x2280000;

STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_USBF_MTP_NOT_READY; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS NoData(VOID*, UINT8*, UINT32, UINT32*, BOOLEAN*) { return NU_USBF_MTP_NOT_READY; }
STATUS NoResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }

std::u16string Path(NU_MTPF_OBJ* o, UINT8 with_name) {
  UNICHAR buffer[MTP_PATH_BUFFER + 1] = {};
  if (!MTP_Get_FullFilePath(o, buffer, with_name)) return u"(none)";
  return buffer;
}

class MtpPathsTest : public usb_test::UsbBoardTest {
 protected:
  // A driver with both stores and no bus: its task ends at once.
  void Start() {
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    ASSERT_EQ(NU_MTPF_Create(&drvr_, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &none), NU_SUCCESS);
    NU_USB_MTP_Driver = &drvr_;
    ASSERT_EQ(NU_MTPF_PROP_Obj_Add_New(&drvr_, 0x3001, 0xDC07), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_PROP_Obj_Add_New(&drvr_, 0x3009, 0xDC07), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Store_Add_New(&drvr_, NU_USB_Store1_ID, 3, 2, 0), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Store_Add_New(&drvr_, NU_USB_Store2_ID, 4, 2, 0), NU_SUCCESS);
  }
  void Stop() {
    NU_USB_MTP_Driver = nullptr;
    NU_MTPF_Delete(&drvr_);
  }
  // An object named through its ObjectFileName value, as the PC names one.
  NU_MTPF_OBJ* Add(UINT32 store, UINT32 parent, UINT16 format, const std::u16string& name) {
    UINT32 h = 0;
    EXPECT_EQ(NU_MTPF_Obj_Add_New(&drvr_, store, parent, format, 0, &h), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Obj_Build_Supp_Prop(&drvr_, store, h), NU_SUCCESS);
    EXPECT_EQ(NU_MTPF_Obj_Set_PropVal_Str(&drvr_, store, h, 0xDC07, name.c_str()), NU_SUCCESS);
    return NU_MTPF_Obj_Find(&drvr_, store, h);
  }
  NU_MTPF_DRVR drvr_{};
};

TEST_F(MtpPathsTest, ObjectsBecomePathsBelowTheirMediaFolder) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    NU_MTPF_OBJ* music = Add(NU_USB_Store1_ID, 0, 0x3001, u"Music");
    NU_MTPF_OBJ* song = Add(NU_USB_Store1_ID, music->handle, 0x3009, u"a b.mp3");
    NU_MTPF_OBJ* card = Add(NU_USB_Store2_ID, 0, 0x3009, u"c.mp3");
    const std::u16string n75(75, u'n');
    const std::u16string f71 = std::u16string(71, u'f') + u".mp3";   // 76 counted
    const std::u16string f72 = std::u16string(72, u'g') + u".mp3";   // 77 counted
    const std::u16string long_ext = std::u16string(70, u'h') + u".abcdefghijk";
    struct Case {
      const char* name;
      NU_MTPF_OBJ* obj;
      UINT8 with_name;
      std::u16string path;
    };
    const Case kCases[] = {
        {"a folder", music, 1, u"/a/Media player/Music"},
        {"a file in it", song, 1, u"/a/Media player/Music/a b.mp3"},
        {"its folder path", song, 0, u"/a/Media player/Music/"},
        {"a file on the card", card, 1, u"/b/Media player/c.mp3"},
        {"a top-level folder path", card, 0, u"/b/Media player/"},
        {"a folder of 76 counted characters", Add(NU_USB_Store1_ID, 0, 0x3001, n75), 1,
         u"/a/Media player/" + n75},
        {"a folder of 77", Add(NU_USB_Store1_ID, 0, 0x3001, n75 + u"x"), 1, u"/a/Media player/" + n75},
        {"a file of 76", Add(NU_USB_Store1_ID, 0, 0x3009, f71), 1, u"/a/Media player/" + f71},
        {"a file of 77 keeps its extension", Add(NU_USB_Store1_ID, 0, 0x3009, f72), 1,
         u"/a/Media player/" + std::u16string(71, u'g') + u".mp3"},
        {"an extension of 11 is no extension", Add(NU_USB_Store1_ID, 0, 0x3009, long_ext), 1,
         u"/a/Media player/" + std::u16string(70, u'h') + u".abc."},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Path(c.obj, c.with_name), c.path);
    }
    Stop();
  });
}

TEST_F(MtpPathsTest, NamesThatLeaveTheFolderGiveNoPath) {
  RunSession([&] {
    ASSERT_NO_FATAL_FAILURE(Start());
    NU_MTPF_OBJ* music = Add(NU_USB_Store1_ID, 0, 0x3001, u"Music");
    for (const std::u16string& bad : {std::u16string(u"../x"), std::u16string(u"a/b"),
                                      std::u16string(u".."), std::u16string(u"."),
                                      std::u16string(u"a\\b"), std::u16string(u"..\\..\\c")}) {
      SCOPED_TRACE(std::string(bad.begin(), bad.end()));
      NU_MTPF_OBJ* file = Add(NU_USB_Store1_ID, music->handle, 0x3009, bad);
      EXPECT_EQ(Path(file, 1), u"(none)");
      NU_MTPF_OBJ* folder = Add(NU_USB_Store1_ID, 0, 0x3001, bad);
      NU_MTPF_OBJ* inside = Add(NU_USB_Store1_ID, folder->handle, 0x3009, u"ok.mp3");
      EXPECT_EQ(Path(inside, 1), u"(none)");
      EXPECT_EQ(Path(inside, 0), u"(none)");
    }
    // Three folders of 75 characters hold a short file; a longer one passes 258 characters.
    UINT32 parent = 0;
    for (int i = 0; i < 3; ++i) parent = Add(NU_USB_Store1_ID, parent, 0x3001, std::u16string(75, u'd'))->handle;
    EXPECT_EQ(Path(NU_MTPF_Obj_Find(&drvr_, NU_USB_Store1_ID, parent), 0).size(), 16u + 2 * 76);
    EXPECT_EQ(Path(Add(NU_USB_Store1_ID, parent, 0x3009, u"x.mp3"), 1).size(), 16u + 3 * 76 + 5);
    EXPECT_EQ(Path(Add(NU_USB_Store1_ID, parent, 0x3009, std::u16string(12, u'y') + u".mp3"), 1), u"(none)");
    EXPECT_EQ(Path(Add(NU_USB_Store1_ID, parent, 0x3001, std::u16string(75, u'e')), 1), u"(none)");
    Stop();
  });
}

TEST(MtpNamesTest, HashFormatsAndDates) {
  UINT8 guid[16];
  MTP_vHashWCStrToGUID(u"abc", guid);
  EXPECT_EQ(std::vector<UINT8>(guid, guid + 16),
            (std::vector<UINT8>{0x61, 0, 0x62, 0, 0x63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  MTP_vHashWCStrToGUID(u"abcdefghi", guid);  // the ninth character adds to the first again
  EXPECT_EQ(guid[0], 0x61 + 0x69);
  EXPECT_EQ(guid[8], 0x65);

  struct Case {
    const char16_t* name;
    const char16_t* folder;
    UINT16 format;
  };
  const Case kCases[] = {
      {u"a.MP3", u"/a/Media player/", 0x3009},   {u"a.Wma", u"/a/Media player/", 0xB901},
      {u"a.wav", u"/a/Media player/", 0x3008},   {u"a.wmv", u"/a/Media player/", 0xB981},
      {u"a.ogg", u"/a/Media player/", 0xB902},   {u"a.M4A", u"/a/Media player/", 0xB215},
      {u"a.asf", u"/a/Media player/", 0x300C},   {u"a.JPEG", u"/a/Media player/", 0x3801},
      {u"a.jpg", u"/a/Media player/", 0x3801},   {u"a.gif", u"/a/Media player/", 0x3807},
      {u"a.bmp", u"/a/Media player/", 0x3804},   {u"a.htm", u"/a/Media player/", 0x3005},
      {u"a.html", u"/a/Media player/", 0x3005},  {u"a.txt", u"/a/Media player/", 0x3004},
      {u"a.xml", u"/a/Media player/", 0x3000},   {u"a.pla", u"/a/Media player/", 0xBA05},
      {u"a.alb", u"/a/Media player/Video/", 0xBA04}, {u"a.alb", u"/a/Media player/Music/", 0xBA03},
      {u"a.alb", u"/a/Media player/Album/x/", 0xBA03}, {u"a.alb", u"/a/Media player/Other/", 0x3000},
      // Names of no known format are still the PC's to see, as Undefined objects.
      {u"README", u"/a/Media player/", 0x3000},   {u"a.mp4", u"/a/Media player/", 0x3000},
      {u"a.pdf", u"/a/Media player/", 0x3000},    {u"a.abcdefghijk", u"/a/Media player/", 0x3000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(MTP_DEMO_INIT_Get_FRMTC_For_FileName(c.name, c.folder), c.format);
  }

  UNICHAR date[25];
  // 2024-03-05 14:07:58: year 44, month 3, day 5, hour 14, minute 7, seconds 29 x 2.
  MTP_DEMO_INIT_Date2String((44u << 25) | (3u << 21) | (5u << 16) | (14u << 11) | (7u << 5) | 29u, date);
  EXPECT_EQ(std::u16string(date), u"20240305T140758.0+0900");
}

}  // namespace
