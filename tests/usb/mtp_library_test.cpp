// The MTP side's library bridge on the real database: names with quotes stored and matched,
// playlist places 1 then 2 and no second entry for a file, a drive's media rows removed alone,
// rows following a renamed file; and a playlist object's references becoming the library's
// music, video and picture playlists, files without a row left out, 101 references nothing;
// read back with the lists' formats, types and orders.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/MusicDBMgr.h"
#include "platform/mtpkit/nu_mtpf.h"
#include "tables_fixture.h"
#include "usb/mtp_config.h"
#include "usb/mtp_db_bridge.h"
#include "usb/mtp_obj_props.h"
#include "usb/mtp_prop_desc.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_start.h"

namespace {

using namespace tablestest;

class MtpLibraryTest : public TablesTest {};

UINT32 AddSong(const std::u16string& name, const std::u16string& folder) {
  Music_t m{};
  Put(m.FileName, name);
  Put(m.Location, folder);
  Put(m.Title, u"T");
  Put(m.Format, u"MP3");
  EXPECT_EQ(MusicDB().AddFile(&m, 0), 0);
  UINT32 id = 0;
  EXPECT_EQ(GetFileIDByName_InMusic(name.c_str(), folder.c_str(), &id), 0);
  return id;
}

UINT32 AddVni(const std::string& name, const std::string& folder, int type, const std::string& format) {
  Sql("INSERT INTO VNIFiles(APPID,FileName,Location,Title,Format,Type,BTVisible,Locked) VALUES(" +
      std::to_string(type == 0 ? 0 : 4) + ",'" + name + "','" + folder + "','t','" + format + "'," +
      std::to_string(type) + ",0,0)");
  return static_cast<UINT32>(std::stoul(Q("SELECT FileID FROM VNIFiles WHERE FileName='" + name + "'")));
}

TEST_F(MtpLibraryTest, TheBridgeOnTheLibrarysTables) {
  RunTables([&] {
    const std::u16string folder = u"/a/Media player/Music/";
    const UINT32 a = AddSong(u"it's.mp3", folder);
    const UINT32 b = AddSong(u"b.mp3", folder);
    ASSERT_NE(a, 0u);
    UINT32 id = 0;
    EXPECT_EQ(GetFileIDByName_InMusic(u"it's.mp3", folder.c_str(), &id), 0);
    EXPECT_EQ(id, a);
    const char16_t* list = u"Rock 'n' Roll";
    EXPECT_EQ(AddPlaylist_InMusic(list), 0);
    EXPECT_EQ(AddFileToPlaylist_InMusic(a, list), 0);
    EXPECT_EQ(AddFileToPlaylist_InMusic(b, list), 0);
    EXPECT_EQ(AddFileToPlaylist_InMusic(a, list), 0);  // there already
    EXPECT_EQ(AddFileToPlaylist_InMusic(a, u"no such list"), 0);
    EXPECT_EQ(Q("SELECT FileID, PLorder FROM MusicPlaylist ORDER BY PLorder"),
              std::to_string(a) + "|1\n" + std::to_string(b) + "|2\n");
    EXPECT_EQ(RenamePlaylist_InMusic(list, u"Jazz"), 0);
    EXPECT_EQ(Q("SELECT ListName FROM MusicPlaylistName"), "Jazz\n");

    // A renamed file's rows follow it, the video and picture row as well.
    const UINT32 clip = AddVni("c.wmv", "/a/Media player/Video/", 0, "WMV");
    EXPECT_EQ(RenameFile_InMusic(u"b.mp3", folder.c_str(), u"b2.mp3", u"/a/Media player/New/"), 0);
    EXPECT_EQ(RenameFile_InVideo(u"c.wmv", u"/a/Media player/Video/", u"d.wmv", u"/a/Media player/New/"), 0);
    EXPECT_EQ(Q("SELECT FileName, Location FROM MusicFiles WHERE FileID=" + std::to_string(b)),
              "b2.mp3|/a/Media player/New/\n");
    EXPECT_EQ(Q("SELECT FileName, Location FROM VNIFiles WHERE FileID=" + std::to_string(clip)),
              "d.wmv|/a/Media player/New/\n");

    // A drive's media folder goes alone; rows elsewhere stay.
    AddSong(u"card.mp3", u"/b/Media player/");
    AddSong(u"other.mp3", u"/a/Other/");
    AddVni("p.jpg", "/b/Media player/", 1, "JPG");
    EXPECT_EQ(RemoveAllFiles_InMusic(2), 1);
    EXPECT_EQ(RemoveAllFiles_InMusic(1), 0);
    EXPECT_EQ(Q("SELECT FileName FROM MusicFiles ORDER BY FileName"), "card.mp3\nother.mp3\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist"), "0\n");
    EXPECT_EQ(RemoveAllFiles_InVideo(0), 0);
    EXPECT_EQ(Q("SELECT FileName FROM VNIFiles"), "d.wmv\n");
    EXPECT_EQ(RemoveFileByPath_InMusic(u"card.mp3", u"/b/Media player/"), 0);
    EXPECT_EQ(RemoveFileByPath_InVideo(u"d.wmv", u"/a/Media player/New/"), 0);
    EXPECT_EQ(Q("SELECT FileName FROM MusicFiles"), "other.mp3\n");
    EXPECT_EQ(Q("SELECT count(*) FROM VNIFiles"), "0\n");
  });
}

STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_USBF_MTP_NOT_READY; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS NoData(VOID*, UINT8*, UINT32, UINT32*, BOOLEAN*) { return NU_USBF_MTP_NOT_READY; }
STATUS NoResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }

TEST_F(MtpLibraryTest, APlaylistObjectBecomesTheLibrarysPlaylists) {
  RunTables([&] {
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    ASSERT_EQ(NU_MTPF_Create(&d, "NU_MTP", memory.data(), nullptr, &none), NU_SUCCESS);
    NU_USB_MTP_Driver = &d;
    for (UINT16 f : {0x3001, 0x3009, 0xB981, 0x3801, 0xBA05}) NU_MTPF_PROP_Obj_Add_New(&d, f, 0xDC07);
    ASSERT_EQ(NU_MTPF_Store_Add_New(&d, NU_USB_Store1_ID, 3, 2, 0), NU_SUCCESS);
    auto add = [&](UINT32 parent, UINT16 format, const std::u16string& name) {
      UINT32 h = 0;
      EXPECT_EQ(NU_MTPF_Obj_Add_New(&d, NU_USB_Store1_ID, parent, format, 0, &h), NU_SUCCESS);
      NU_MTPF_Obj_Build_Supp_Prop(&d, NU_USB_Store1_ID, h);
      NU_MTPF_Obj_Set_PropVal_Str(&d, NU_USB_Store1_ID, h, 0xDC07, name.c_str());
      return h;
    };
    const UINT32 music = add(0, 0x3001, u"Music");
    const UINT32 song = add(music, 0x3009, u"s.mp3");
    const UINT32 lost = add(music, 0x3009, u"no row.mp3");
    const UINT32 clip = add(0, 0xB981, u"c.wmv");
    const UINT32 photo = add(0, 0x3801, u"p.jpg");
    const UINT32 list = add(0, 0xBA05, u"Mix");
    const UINT32 song_id = AddSong(u"s.mp3", u"/a/Media player/Music/");
    const UINT32 clip_id = AddVni("c.wmv", "/a/Media player/", 0, "WMV");
    const UINT32 photo_id = AddVni("p.jpg", "/a/Media player/", 1, "JPG");
    const UINT32 refs[] = {song, lost, clip, photo};
    ASSERT_EQ(NU_MTPF_Obj_Set_Refs(&d, list, refs, 4), NU_SUCCESS);
    EXPECT_EQ(NU_USB_MTP_App_Callback_Table.Set_Obj_Ref(nullptr, list), NU_SUCCESS);
    EXPECT_EQ(Q("SELECT ListName FROM MusicPlaylistName"), "Mix\n");
    EXPECT_EQ(Q("SELECT FileID FROM MusicPlaylist"), std::to_string(song_id) + "\n");  // no entry of 0
    EXPECT_EQ(Q("SELECT ListName FROM VideoPlaylistName"), "Mix\n");
    EXPECT_EQ(Q("SELECT FileID FROM VideoPlaylist"), std::to_string(clip_id) + "\n");
    EXPECT_EQ(Q("SELECT CategoryName FROM AlbumCategoryName"), "Mix\n");
    EXPECT_EQ(Q("SELECT FileID FROM AlbumCategory"), std::to_string(photo_id) + "\n");
    // Read back from the library, the playlist holds what has a row: music, video, pictures.
    ASSERT_EQ(NU_MTPF_Obj_Set_Refs(&d, list, nullptr, 0), NU_SUCCESS);
    MTP_DB_Set_Obj_Ref(&d, NU_MTPF_Obj_Find_Global(&d, list));
    NU_MTPF_OBJ* mix = NU_MTPF_Obj_Find_Global(&d, list);
    EXPECT_EQ(std::vector<UINT32>(mix->p_ref.handles, mix->p_ref.handles + mix->p_ref.count),
              (std::vector<UINT32>{song, clip, photo}));

    // Set again with 101 references: the library keeps what it had.
    std::vector<UINT32> many(101, song);
    ASSERT_EQ(NU_MTPF_Obj_Set_Refs(&d, list, many.data(), 101), NU_SUCCESS);
    EXPECT_EQ(NU_USB_MTP_App_Callback_Table.Set_Obj_Ref(nullptr, list), NU_SUCCESS);
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist"), "1\n");
    EXPECT_EQ(Q("SELECT count(*) FROM AlbumCategory"), "1\n");

    // Read back, a list keeps the songs the players play and the clips (not the pictures the
    // video table also holds) in the list's order, an album its files by type, then name; a
    // row whose file is no object of the session is passed over, not the end of the list.
    const UINT32 extra = add(0, 0x3801, u"a.jpg");
    add(music, 0x3009, u"w.wav");
    const UINT32 extra_id = AddVni("a.jpg", "/a/Media player/", 1, "JPG");
    const UINT32 gone_id = AddSong(u"gone.mp3", u"/a/Media player/Music/");
    const UINT32 wav_id = AddSong(u"w.wav", u"/a/Media player/Music/");
    Sql("UPDATE MusicFiles SET Format='WAV' WHERE FileID=" + std::to_string(wav_id));
    const UINT32 two = add(0, 0xBA05, u"Two");
    Sql("INSERT INTO MusicPlaylistName VALUES(NULL, 'Two')");
    Sql("INSERT INTO VideoPlaylistName VALUES(NULL, 'Two')");
    Sql("INSERT INTO AlbumCategoryName VALUES(NULL, 'Two')");
    const std::string music_list = "(SELECT PLID FROM MusicPlaylistName WHERE ListName='Two')";
    const std::string video_list = "(SELECT PLID FROM VideoPlaylistName WHERE ListName='Two')";
    const std::string album = "(SELECT CategoryID FROM AlbumCategoryName WHERE CategoryName='Two')";
    int order = 0;
    for (UINT32 id : {gone_id, wav_id, song_id}) {
      Sql("INSERT INTO MusicPlaylist VALUES(" + std::to_string(id) + ", " + music_list + ", " + std::to_string(++order) + ")");
    }
    for (UINT32 id : {photo_id, clip_id}) {
      Sql("INSERT INTO VideoPlaylist VALUES(" + std::to_string(id) + ", " + video_list + ", " + std::to_string(++order) + ")");
    }
    for (UINT32 id : {photo_id, extra_id, clip_id}) {
      Sql("INSERT INTO AlbumCategory VALUES(" + std::to_string(id) + ", " + album + ")");
    }
    MTP_DB_Set_Obj_Ref(&d, NU_MTPF_Obj_Find_Global(&d, two));
    NU_MTPF_OBJ* read = NU_MTPF_Obj_Find_Global(&d, two);
    EXPECT_EQ(std::vector<UINT32>(read->p_ref.handles, read->p_ref.handles + read->p_ref.count),
              (std::vector<UINT32>{song, clip, clip, extra, photo}));
    NU_USB_MTP_Driver = nullptr;
    NU_MTPF_Delete(&d);
  });
}

// The friendly name: the model's name without "/c/mtp_info.dat", the file's UTF-16 text with it.
TEST_F(MtpLibraryTest, TheFriendlyNameComesFromItsFile) {
  RunTables([&] {
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    auto friendly = [&] {
      EXPECT_EQ(NU_MTPF_Create(&d, "NU_MTP", memory.data(), nullptr, &none), NU_SUCCESS);
      MTP_DEMO_INIT_Config_dev(&d, "350000000000017");
      NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Dev(&d, 0xD402);
      const std::u16string name = p && p->curr.str.str ? std::u16string(p->curr.str.str) : u"";
      NU_MTPF_Delete(&d);
      return name;
    };
    EXPECT_EQ(friendly(), u"TKX-K410");
    const char16_t text[] = u"Phone 7";  // seven characters and the terminator: 16 bytes
    const t_int32 fd = qnv5_open(u"/c/mtp_info.dat", O_CREAT | O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(qnv5_write(fd, text, sizeof text), 16);
    EXPECT_EQ(qnv5_close(fd), 0);
    EXPECT_EQ(friendly(), u"Phone 7");
  });
}

// Values built from the library on first use: identifiers naming the rows, the music details,
// a file without a row, a folder's path hash, and a second build changing nothing.
TEST_F(MtpLibraryTest, PropertiesAreBuiltFromTheLibraryOnce) {
  RunTables([&] {
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    ASSERT_EQ(NU_MTPF_Create(&d, "NU_MTP", memory.data(), nullptr, &none), NU_SUCCESS);
    NU_USB_MTP_Driver = &d;
    MTP_DEMO_INIT_OPropDesc_setup(&d);
    ASSERT_EQ(NU_MTPF_Store_Add_New(&d, NU_USB_Store1_ID, 3, 2, 0), NU_SUCCESS);
    auto add = [&](UINT32 parent, UINT16 format, const std::u16string& name, UINT64 size) {
      UINT32 h = 0;
      EXPECT_EQ(NU_MTPF_Obj_Add_New(&d, NU_USB_Store1_ID, parent, format, size, &h), NU_SUCCESS);
      EXPECT_EQ(NU_MTPF_Obj_Set_File_Name(&d, NU_USB_Store1_ID, h, name.c_str()), NU_SUCCESS);
      return h;
    };
    const UINT32 music = add(0, 0x3001, u"Music", 0);
    const UINT32 song = add(music, 0x3009, u"s.mp3", 4000);
    const UINT32 lost = add(music, 0x3009, u"no row.mp3", 10);
    const UINT32 photo = add(0, 0x3801, u"p.jpg", 77);
    Music_t m{};
    Put(m.FileName, u"s.mp3");
    Put(m.Location, u"/a/Media player/Music/");
    Put(m.Title, u"Title");
    Put(m.Artist, u"Artist");
    Put(m.Album, u"Album");
    Put(m.Genre, u"Genre");
    Put(m.Format, u"MP3");
    m.Duration = 215;
    m.ProtectionStatus = 1;
    ASSERT_EQ(MusicDB().AddFile(&m, 0), 0);
    UINT32 song_id = 0;
    ASSERT_EQ(GetFileIDByName_InMusic(u"s.mp3", u"/a/Media player/Music/", &song_id), 0);
    const UINT32 photo_id = AddVni("p.jpg", "/a/Media player/", 1, "JPG");
    for (UINT32 h : {music, song, lost, photo}) MTP_FUN_Obj_Build_Prop_RealTime(&d, h);

    auto value = [&](UINT32 h, UINT16 code) { return NU_MTPF_Obj_Get_PropVal(NU_MTPF_Obj_Find_Global(&d, h), code); };
    auto text = [&](UINT32 h, UINT16 code) {
      NU_MTPF_PROP_VAL* v = value(h, code);
      return v && v->value.str.str ? std::u16string(v->value.str.str) : std::u16string();
    };
    struct Case {
      const char* name;
      UINT32 handle;
      UINT64 lo, hi;
    };
    UINT8 guid[16];
    MTP_vHashWCStrToGUID(u"/a/Media player/Music", guid);
    UINT64 folder_lo = 0, folder_hi = 0;
    for (int i = 7; i >= 0; --i) {
      folder_lo = folder_lo << 8 | guid[i];
      folder_hi = folder_hi << 8 | guid[8 + i];
    }
    const Case kIds[] = {
        {"music with a row", song, 1, UINT64{song_id} << 32},
        {"music without", lost, 1, 0},
        {"a picture", photo, 2, UINT64{photo_id} << 32},
        {"a folder", music, folder_lo, folder_hi},
    };
    for (const Case& c : kIds) {
      SCOPED_TRACE(c.name);
      NU_MTPF_PROP_VAL* id = value(c.handle, 0xDC41);
      ASSERT_NE(id, nullptr);
      EXPECT_EQ(id->value.lo, c.lo);
      EXPECT_EQ(id->value.hi, c.hi);
    }
    EXPECT_EQ(text(song, 0xDC46), u"Artist");
    EXPECT_EQ(text(song, 0xDC9A), u"Album");
    EXPECT_EQ(text(song, 0xDC8C), u"Genre");
    EXPECT_EQ(text(song, 0xDC44), u"Title");
    EXPECT_EQ(text(song, 0xDC07), u"s.mp3");
    EXPECT_EQ(value(song, 0xDC89)->value.lo, 215u);
    EXPECT_EQ(value(song, 0xDC04)->value.lo, 4000u);
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&d, song)->protection, 1);
    EXPECT_EQ(text(lost, 0xDC46), u"");
    EXPECT_EQ(value(lost, 0xDC89)->value.lo, 0u);
    EXPECT_EQ(value(photo, 0xDC87)->value.lo, 20u);
    EXPECT_EQ(text(music, 0xDC07), u"Music");
    // Built once: a value changed since stays.
    ASSERT_EQ(NU_MTPF_Obj_Set_PropVal_Str(&d, NU_USB_Store1_ID, song, 0xDC46, u"Changed"), NU_SUCCESS);
    MTP_FUN_Obj_Build_Prop_RealTime(&d, song);
    EXPECT_EQ(text(song, 0xDC46), u"Changed");
    NU_USB_MTP_Driver = nullptr;
    NU_MTPF_Delete(&d);
  });
}

}  // namespace
