// The object tree of a card's "Media player" folder made by mkfs.fat and mtools: which files
// become objects and with which formats (extensions without regard to case, the album rules),
// which are left out (no extension, an unknown or an 11-character one, a path of 256 characters
// or more), folders with their dates in local time, and the text file's property values.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_fixture.h"
#include "platform/port/addr.h"
#include "usb/mtp_config.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_start.h"

namespace {

STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_USBF_MTP_NOT_READY; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS NoData(VOID*, UINT8*, UINT32, UINT32*, BOOLEAN*) { return NU_USBF_MTP_NOT_READY; }
STATUS NoResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }

std::string Narrow(const NU_MTPF_STR& s) {
  std::string out;
  for (UINT8 i = 0; s.str && i + 1 < s.num_chars; ++i) out.push_back(static_cast<char>(s.str[i]));
  return out;
}

class MtpWalkTest : public qnv5test::ApiTest {};

TEST_F(MtpWalkTest, TheMediaFolderBecomesTheObjectTree) {
  const std::string song = HostFile("song", std::string(1000, 's'));
  const std::string deep_dir = std::string(120, 'd');
  const std::string deep_file = std::string(140, 'f') + ".mp3";
  qnv5test::run("touch -d '2007-07-23 19:36:00' '" + song + "'");
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/Music' '::Media player/Video' "
                            "'::Media player/Other' '::Media player/" + deep_dir + "'"});
  for (const std::string& to : std::vector<std::string>{"Song.MP3", "photo.JPEG", "clip.mp4", "README", "x.abcdefghijk",
                                "Music/a.alb", "Video/v.alb", "Other/o.alb", "x.alb", "notes.txt",
                                deep_dir + "/" + deep_file}) {
    Mtools("mcopy -m '" + song + "' '::Media player/" + to + "'");
  }
  Run([&] {
    Mount();
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    ASSERT_EQ(NU_MTPF_Create(&d, "NU_MTP", memory.data(), nullptr, &none), NU_SUCCESS);
    NU_USB_MTP_Driver = &d;
    MTP_DEMO_INIT_Reset_Counters();
    NU_USB_Store1_Cap = 0;
    NU_USB_Store2_Cap = MTP_Get_VolumeSize(u"/b/");
    EXPECT_GT(NU_USB_Store2_Cap, 30u << 20);
    MTP_DEMO_INIT_Wrap_Config_Store(&d, "350000000000017", NU_TRUE);
    MTP_DEMO_INIT_Config_Object(&d, NU_TRUE);

    NU_MTPF_STORE* card = NU_MTPF_Store_Find(&d, NU_USB_Store2_ID);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->capacity, NU_USB_Store2_Cap);
    EXPECT_EQ(Narrow(card->label), "3500000000000172");
    EXPECT_EQ(Narrow(card->desc), "Memory card");
    std::map<std::string, UINT16> formats;
    std::map<std::string, NU_MTPF_OBJ*> objects;
    for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&card->root, nullptr); o; o = NU_MTPF_Obj_Next(&card->root, o)) {
      UNICHAR path[MTP_PATH_BUFFER + 1];
      ASSERT_TRUE(MTP_Get_FullFilePath(o, path, 1));
      std::string p;
      for (const UNICHAR* c = path; *c; ++c) p.push_back(static_cast<char>(*c));
      formats[p] = o->format;
      objects[p] = o;
    }
    const std::string root = "/b/Media player/";
    const std::map<std::string, UINT16> kWant = {
        {root + "Music", 0x3001},          {root + "Video", 0x3001},
        {root + "Other", 0x3001},          {root + deep_dir, 0x3001},  // whole, as the drive holds it
        {root + "Song.MP3", 0x3009},       {root + "photo.JPEG", 0x3801},
        {root + "Music/a.alb", 0xBA03},    {root + "Video/v.alb", 0xBA04},
        {root + "notes.txt", 0x3004},
        // Every other file is listed too, as an Undefined object.
        {root + "clip.mp4", 0x3000},       {root + "README", 0x3000},
        {root + "x.abcdefghijk", 0x3000},  {root + "Other/o.alb", 0x3000},
        {root + "x.alb", 0x3000},
    };
    EXPECT_EQ(formats, kWant);
    EXPECT_EQ(FolderCnt, 4u);
    EXPECT_EQ(AudioCnt + ImageCnt + VideoCnt + UndefCnt, 10u);

    NU_MTPF_OBJ* s = objects[root + "Song.MP3"];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size, 1000u);
    EXPECT_EQ(Narrow(s->mod_date), "20070723T193600.0+0900");
    EXPECT_EQ(Narrow(s->file_name), "Song.MP3");
    EXPECT_EQ(s->num_props, 0);  // built when the host first asks
    NU_MTPF_OBJ* photo = objects[root + "photo.JPEG"];
    EXPECT_EQ(photo->thumb_format, 0x3801);
    EXPECT_EQ(photo->image_width, 20u);
    EXPECT_EQ(objects[root + "Music"]->assoc_type, 1);

    NU_MTPF_OBJ* text = objects[root + "notes.txt"];
    ASSERT_NE(text, nullptr);
    NU_MTPF_PROP_VAL* id = NU_MTPF_Obj_Get_PropVal(text, 0xDC41);
    ASSERT_NE(id, nullptr);
    UINT8 guid[16];
    MTP_vHashWCStrToGUID(u"/b/Media player/notes.txt", guid);
    UINT64 lo = 0;
    for (int i = 7; i >= 0; --i) lo = lo << 8 | guid[i];
    EXPECT_EQ(id->value.lo, lo);
    EXPECT_EQ(NU_MTPF_Obj_Get_PropVal(text, 0xDC04)->value.lo, 1000u);
    EXPECT_EQ(NU_MTPF_Obj_Get_PropVal(text, 0xDC4F)->value.lo, 1u);
    EXPECT_EQ(Narrow(NU_MTPF_Obj_Get_PropVal(text, 0xDC07)->value.str), "notes.txt");

    NU_USB_MTP_Driver = nullptr;
    NU_MTPF_Delete(&d);
  });
}

// A folder larger than the store's allowance of 1000 objects: the walk takes what the kit
// accepts and each accepted object keeps its own name; the refused ones lend nothing.
TEST_F(MtpWalkTest, AFolderPastTheAllowanceKeepsEachObjectItsOwn) {
  const std::string many = tmp_ / "Many";
  qnv5test::run("mkdir -p '" + many + "' && for i in $(seq -w 0 1004); do printf x > '" + many +
                "'/f$i.mp3; done");
  MakeCard(65536, "-F 16", {"mmd '::Media player'"});
  Mtools("mcopy -s '" + many + "' '::Media player/'");
  Run([&] {
    Mount();
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    ASSERT_EQ(NU_MTPF_Create(&d, "NU_MTP", memory.data(), nullptr, &none), NU_SUCCESS);
    NU_USB_MTP_Driver = &d;
    MTP_DEMO_INIT_Reset_Counters();
    NU_USB_Store2_Cap = MTP_Get_VolumeSize(u"/b/");
    MTP_DEMO_INIT_Wrap_Config_Store(&d, "350000000000017", NU_TRUE);
    MTP_DEMO_INIT_Config_Object(&d, NU_TRUE);
    NU_MTPF_STORE* card = NU_MTPF_Store_Find(&d, NU_USB_Store2_ID);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->free_objects, 0u);
    EXPECT_EQ(FolderCnt, 1u);
    EXPECT_EQ(AudioCnt, 999u);
    std::set<std::string> names;
    UINT32 objects = 0;
    for (NU_MTPF_OBJ* o = NU_MTPF_Obj_Next(&card->root, nullptr); o; o = NU_MTPF_Obj_Next(&card->root, o)) {
      ++objects;
      if (o->format != 0x3009) continue;
      EXPECT_EQ(o->size, 1u);
      names.insert(Narrow(o->file_name));
    }
    EXPECT_EQ(objects, 1000u);
    EXPECT_EQ(names.size(), 999u);  // no name twice, none missing
    for (UINT32 i = 0; i < AudioCnt; ++i) {
      NU_MTPF_OBJ* o = NU_MTPF_Obj_Find(&d, NU_USB_Store2_ID, NU_USB_Audio_Handle[i]);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(Narrow(o->file_name).size(), 9u);
    }
    NU_USB_MTP_Driver = nullptr;
    NU_MTPF_Delete(&d);
  });
}

}  // namespace

namespace {

// Names from a hostile PC through the callbacks that create, delete and rename: nothing on
// the card changes, inside the media folder or outside it; a plain name still works.
TEST_F(MtpWalkTest, HostileNamesChangeNothingThroughTheCallbacks) {
  const std::string bytes = HostFile("keep", "keep me");
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/Music'"});
  Mtools("mcopy '" + bytes + "' '::Media player/Music/keep.mp3'");
  Mtools("mcopy '" + bytes + "' '::outside.mp3'");
  const bool ran = RunWith(qnv5test::kMkdir | qnv5test::kUnlink | qnv5test::kRename, [&] {
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    ASSERT_EQ(NU_MTPF_Create(&d, "NU_MTP", memory.data(), nullptr, &none), NU_SUCCESS);
    NU_USB_MTP_Driver = &d;
    ASSERT_EQ(NU_MTPF_PROP_Obj_Add_New(&d, 0x3001, 0xDC07), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_PROP_Obj_Add_New(&d, 0x3000, 0xDC07), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Store_Add_New(&d, NU_USB_Store2_ID, 4, 2, 0), NU_SUCCESS);
    auto add = [&](UINT32 parent, UINT16 format, const std::u16string& name) {
      UINT32 h = 0;
      EXPECT_EQ(NU_MTPF_Obj_Add_New(&d, NU_USB_Store2_ID, parent, format, 0, &h), NU_SUCCESS);
      NU_MTPF_Obj_Build_Supp_Prop(&d, NU_USB_Store2_ID, h);
      NU_MTPF_Obj_Set_PropVal_Str(&d, NU_USB_Store2_ID, h, 0xDC07, name.c_str());
      return h;
    };
    const NU_MTPF_APP_CALLBACK_TABLE& cb = NU_USB_MTP_App_Callback_Table;
    const UINT32 music = add(0, 0x3001, u"Music");
    // A format the library does not hold: the drive alone is in question here.
    const UINT32 keep = add(music, 0x3000, u"keep.mp3");
    const std::vector<std::u16string> kHostile = {u"..", u"../x", u"a/b", u"a\\b", u".",
                                                  u"../outside.mp3", u"..\\outside.mp3"};
    for (const std::u16string& bad : kHostile) {
      SCOPED_TRACE(std::string(bad.begin(), bad.end()));
      EXPECT_EQ(cb.New_Object_Added(nullptr, NU_USB_Store2_ID, add(0, 0x3001, bad)), 1);
      EXPECT_EQ(cb.New_Object_Added(nullptr, NU_USB_Store2_ID, add(music, 0x3001, bad)), 1);
      cb.Delete_Object(nullptr, NU_USB_Store2_ID, add(0, 0x3000, bad));
      cb.Delete_Object(nullptr, NU_USB_Store2_ID, add(music, 0x3000, bad));
      // A rename of keep.mp3 to the name: refused before the drive is touched.
      NU_MTPF_Obj_Set_PropVal_Str(&d, NU_USB_Store2_ID, keep, 0xDC07, bad.c_str());
      cb.Set_Obj_Prop_Value(nullptr, keep, 0xDC07, nullptr, 0, nullptr,
                            const_cast<UNICHAR*>(u"/b/Media player/Music/keep.mp3"), nullptr);
    }
    std::vector<std::string> top = List(u"/b/");
    top.erase(std::remove_if(top.begin(), top.end(), [](const std::string& n) { return n.rfind("qnv5_", 0) == 0; }),
              top.end());  // the file system's own journal
    EXPECT_EQ(top, (std::vector<std::string>{"Media player", "outside.mp3"}));
    EXPECT_EQ(List(u"/b/Media player"), (std::vector<std::string>{".", "..", "Music"}));
    EXPECT_EQ(List(u"/b/Media player/Music"), (std::vector<std::string>{".", "..", "keep.mp3"}));
    // A plain name goes through: a folder made, then the song renamed into place.
    EXPECT_EQ(cb.New_Object_Added(nullptr, NU_USB_Store2_ID, add(music, 0x3001, u"New")), 0);
    EXPECT_EQ(cb.New_Object_Added(nullptr, NU_USB_Store2_ID, add(music, 0x3001, u"New")), 0);  // already there
    NU_MTPF_Obj_Set_PropVal_Str(&d, NU_USB_Store2_ID, keep, 0xDC07, u"kept.mp3");
    cb.Set_Obj_Prop_Value(nullptr, keep, 0xDC07, nullptr, 0, nullptr,
                          const_cast<UNICHAR*>(u"/b/Media player/Music/keep.mp3"), nullptr);
    EXPECT_EQ(List(u"/b/Media player/Music"), (std::vector<std::string>{".", "..", "New", "kept.mp3"}));
    cb.Delete_Object(nullptr, NU_USB_Store2_ID, keep);
    EXPECT_EQ(List(u"/b/Media player/Music"), (std::vector<std::string>{".", "..", "New"}));
    NU_USB_MTP_Driver = nullptr;
    NU_MTPF_Delete(&d);
  });
  if (!ran) GTEST_SKIP() << SkipReason();
}

}  // namespace
