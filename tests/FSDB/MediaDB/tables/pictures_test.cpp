// Video and picture rows: owners, dates, flag bits, categories, lists, camera rows.

#include <gtest/gtest.h>

#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "FSDB/MediaDB/CaptureDBMgr.h"
#include "FSDB/MediaDB/VideoDBMgr.h"
#include "tables_fixture.h"

namespace {

using namespace tablestest;

// A FAT date and time: years since 1980 in bits 25-31, month in 21-24, day in 16-20.
UINT32 FatDate(int year, int month, int day, int minute = 0) {
  return (static_cast<UINT32>(year - 1980) << 25) | (static_cast<UINT32>(month) << 21) |
         (static_cast<UINT32>(day) << 16) | static_cast<UINT32>(minute << 5);
}

Video_t Clip(const std::u16string& name, const std::u16string& folder = u"/a/Video/",
             const std::u16string& format = u"MP4") {
  Video_t v{};
  Put(v.FileName, name);
  Put(v.Location, folder);
  Put(v.Title, u"clip");
  Put(v.Format, format);
  v.FileSize = 500;
  v.Xres = 320;
  v.Yres = 240;
  v.Duration = 95;
  v.CreatedDate = FatDate(2007, 5, 1);
  return v;
}

_Image_t Picture(const std::u16string& name, UINT32 created, const std::u16string& folder = u"/a/Photo/",
                 const std::u16string& format = u"JPG") {
  _Image_t p;
  p.FileName = name;
  p.Location = folder;
  Put(p.Title, u"pic");
  Put(p.Format, format);
  p.FileSize = 100;
  p.Xres = 640;
  p.Yres = 480;
  p.Quality = 3;
  p.CreatedDate = created;
  return p;
}

UINT32 IdOf(const std::u16string& name, const std::u16string& folder) {
  UINT32 id = 0;
  EXPECT_EQ(AlbumDB().GetFileIDByName(name, folder, &id), 0);
  return id;
}

TEST_F(TablesTest, UpdateOrAddRefreshesARowInPlaceUnderItsOwner) {
  RunTables([] {
    Video_t v = Clip(u"it's.mp4");
    EXPECT_EQ(VideoDB().AddFile(&v, 0), 0);
    const UINT32 id = IdOf(u"it's.mp4", u"/a/Video/");
    EXPECT_EQ(VideoDB().SetFileLock(id, 1), 0);
    EXPECT_EQ(VideoDB().SetFileBTVisible(id, 1), 0);
    EXPECT_EQ(VideoDB().UpdatePlayInfo(id, 0, nullptr), 0);
    // The album refreshes the video player's clip: same row, same owner, flags and plays kept.
    Video_t again = Clip(u"it's.mp4");
    again.Duration = 120;
    EXPECT_EQ(AlbumDB().UpdateOrAddVideoFile(&again), 0);
    EXPECT_EQ(Q("SELECT FileID, APPID, Duration, Locked, BTVisible, PlayCount, Updated FROM VNIFiles"),
              std::to_string(id) + "|0|120|1|1|1|1\n");
    // And the other way round for a picture the album added.
    _Image_t p = Picture(u"ñ.jpg", FatDate(2007, 3, 9));
    EXPECT_EQ(AlbumDB().AddImageFile(&p, 0), 0);
    Video_t asClip = Clip(u"ñ.jpg", u"/a/Photo/");
    EXPECT_EQ(VideoDB().UpdateOrAddFile(&asClip), 0);
    EXPECT_EQ(Q("SELECT APPID, Type, Updated FROM VNIFiles WHERE FileName='ñ.jpg'"), "4|1|1\n");
    // A new file goes in once, marked seen, under the adding class.
    _Image_t fresh = Picture(u"new.png", FatDate(2010, 12, 31), u"/b/P/", u"PNG");
    EXPECT_EQ(AlbumDB().UpdateOrAddImageFile(&fresh), 0);
    EXPECT_EQ(AlbumDB().UpdateOrAddImageFile(&fresh), 0);
    EXPECT_EQ(Q("SELECT APPID, Type, Quality, Updated, CreatedYYYYMM FROM VNIFiles WHERE FileName='new.png'"),
              "4|1|3|1|201012\n");
  });
}

TEST_F(TablesTest, CreatedMonthIsTheFatDatesYearAndMonth) {
  struct Case {
    UINT32 created;
    UINT32 yyyymm;
  };
  const Case kCases[] = {{FatDate(1980, 1, 1), 198001u},
                         {FatDate(2007, 3, 15, 59), 200703u},
                         {FatDate(2107, 12, 31), 210712u},
                         {0u, 198000u},
                         {0xFFFFFFFFu, 210715u}};
  for (const Case& c : kCases) EXPECT_EQ(CreatedYYYYMM(c.created), c.yyyymm) << c.created;
  RunTables([] {
    _Image_t p = Picture(u"a.jpg", FatDate(2007, 3, 15, 59));
    EXPECT_EQ(AlbumDB().AddImageFile(&p, 0), 0);
    EXPECT_EQ(Q("SELECT CreatedYYYYMM, CreatedDate FROM VNIFiles"),
              "200703|" + std::to_string(FatDate(2007, 3, 15, 59)) + "\n");
  });
}

TEST_F(TablesTest, EachBitOfTheFlagsByteIsSetAndClearedOnItsOwn) {
  RunTables([] {
    _Image_t p = Picture(u"w.jpg", FatDate(2008, 1, 1));
    AlbumDB().AddImageFile(&p, 0);
    const UINT32 id = IdOf(u"w.jpg", u"/a/Photo/");
    AlbumDB db;
    struct Step {
      std::function<UINT16()> act;
      int stored;
    };
    const Step kSteps[] = {
        {[&] { return db.SetFileBTVisibleToMultiField(id, 1); }, 1},
        {[&] { return db.SetFileWallpaperToMultiField(id, 1); }, 3},
        {[&] { return db.SetFileCallerImageToMultiField(id, 1); }, 7},
        {[&] { return db.SetFileBTVisibleToMultiField(id, 2); }, 6},  // only 1 sets
        {[&] { return db.SetFileWallpaperToMultiField(id, 0); }, 4},
        {[&] { return VideoDB().SetFileBTVisible(id, 1); }, 5},
        {[&] { return db.SetFileCallerImageToMultiField(id, 0); }, 1},
    };
    for (const Step& s : kSteps) {
      EXPECT_EQ(s.act(), 0);
      EXPECT_EQ(Q("SELECT BTVisible FROM VNIFiles"), std::to_string(s.stored) + "\n");
      char bt = 9, wall = 9, caller = 9;
      db.GetFileBTVisibleFromMultiField(id, &bt);
      db.GetFileWallpaperFromMultiField(id, &wall);
      db.GetFileCallerImageFromMultiField(id, &caller);
      EXPECT_EQ(bt, s.stored & 1);
      EXPECT_EQ(wall, s.stored & 2);
      EXPECT_EQ(caller, s.stored & 4);
    }
    char v = 9;
    EXPECT_EQ(db.GetFileBTVisible(4242, &v), 0);
    EXPECT_EQ(v, 9);
    // The detail record carries the Bluetooth bit only; the video detail the whole byte.
    db.SetFileWallpaperToMultiField(id, 1);
    AlbumDetail d;
    EXPECT_EQ(db.GetFileDetail(id, &d), 0);
    EXPECT_EQ(d.BluetoothVisibility, 1);
    EXPECT_EQ(std::u16string(d.FileName), u"w.jpg");
    EXPECT_EQ(d.ResolutionX, 640);
    EXPECT_EQ(d.Type, 1);
    TagDetail t;
    EXPECT_EQ(VideoDB().GetFileDetail(id, &t), 0);
    EXPECT_EQ(t.BTVisibility, 3);
    EXPECT_EQ(db.GetFileDetail(u"none", u"/a/", &d), 0);
    EXPECT_EQ(d.FileName[0], 0);
    EXPECT_EQ(d.Size, 0u);
    // The video class finds clips only.
    UINT32 found = 0;
    EXPECT_EQ(VideoDB().GetFileIDByName(u"w.jpg", u"/a/Photo/", &found), 0);
    EXPECT_EQ(found, 0u);
  });
}

TEST_F(TablesTest, AFailedInsertKeepsTheLibraryItsPlaylistsAndCategories) {
  RunTables([] {
    AlbumDB album;
    VideoDB video;
    _Image_t p = Picture(u"keep.jpg", FatDate(2009, 9, 9));
    album.AddImageFile(&p, 0);
    Video_t v = Clip(u"keep.mp4");
    video.AddFile(&v, 0);
    album.AddCategory(u"Family's");
    album.AddFileToCategory(IdOf(u"keep.jpg", u"/a/Photo/"), u"Family's");
    video.AddPlaylist(u"Trips");
    video.AddFileToPlaylist(IdOf(u"keep.mp4", u"/a/Video/"), u"Trips");
    const std::string before = Q("SELECT count(*) FROM VNIFiles") + Q("SELECT * FROM AlbumCategory") +
                               Q("SELECT * FROM VideoPlaylist") + Q("SELECT * FROM VideoPlaylistName");
    // A constraint failure (a name missing) and an injected failure: each is reported, nothing else changes.
    Break("VNIFiles", "INSERT");
    _Image_t q = Picture(u"x.jpg", 0);
    EXPECT_NE(album.AddImageFile(&q, 0), 0);
    Video_t w = Clip(u"x.mp4");
    EXPECT_NE(album.AddVideoFile(&w, 0), 0);
    Sql("DROP TRIGGER break_VNIFiles_INSERT");
    Sql("CREATE TRIGGER no_null BEFORE INSERT ON VNIFiles BEGIN SELECT RAISE(ABORT, 'constraint failed') "
        "WHERE NEW.Format='BAD'; END");
    _Image_t bad = Picture(u"y.jpg", 0, u"/a/Photo/", u"BAD");
    EXPECT_NE(album.AddImageFile(&bad, 0), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM VNIFiles") + Q("SELECT * FROM AlbumCategory") + Q("SELECT * FROM VideoPlaylist") +
                  Q("SELECT * FROM VideoPlaylistName"),
              before);
    // Clean itself empties the tables but keeps the category names.
    EXPECT_EQ(album.Clean(), 0);
    EXPECT_EQ(Q("SELECT (SELECT count(*) FROM VNIFiles) + (SELECT count(*) FROM AlbumCategory) + (SELECT count(*) "
                "FROM VideoPlaylist) + (SELECT count(*) FROM VideoPlaylistName)"),
              "0\n");
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(album.GetCategory(&rs), 0);
    EXPECT_EQ(Walk(rs, {0}), (std::vector<std::string>{"Family's"}));
  });
}

TEST_F(TablesTest, CategoriesHoldFilesOnceAndListThemInTheChosenOrder) {
  RunTables([] {
    AlbumDB album;
    for (const auto& [name, date, folder] :
         std::vector<std::tuple<std::u16string, UINT32, std::u16string>>{{u"b.jpg", FatDate(2007, 5, 2), u"/a/P/"},
                                                                         {u"a.jpg", FatDate(2007, 5, 2), u"/a/P/"},
                                                                         {u"c.jpg", FatDate(2007, 3, 1), u"/b/P/"}}) {
      _Image_t p = Picture(name, date, folder);
      album.AddImageFile(&p, 0);
    }
    EXPECT_EQ(album.AddCategory(u"Fav"), 0);
    for (const char16_t* n : {u"b.jpg", u"a.jpg"}) EXPECT_EQ(album.AddFileToCategory(IdOf(n, u"/a/P/"), u"Fav"), 0);
    EXPECT_EQ(album.AddFileToCategory(IdOf(u"c.jpg", u"/b/P/"), u"Fav"), 0);
    EXPECT_EQ(album.AddFileToCategory(IdOf(u"a.jpg", u"/a/P/"), u"Fav"), 0);
    EXPECT_EQ(album.AddFileToCategory(IdOf(u"a.jpg", u"/a/P/"), u"Nope"), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM AlbumCategory"), "3\n");
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(album.GetFileListByCategory(&rs, u"Fav", ECMD_ALBUM_LIST_BY_DATE, 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(album.GetFileListByCategory(&rs, u"Fav", ECMD_ALBUM_LIST_BY_DATE, 1), 0);
    EXPECT_EQ(Walk(rs, {1}).size(), 2u);
    EXPECT_EQ(album.RenameCategory(u"Fav", u"Best'"), 0);
    EXPECT_EQ(album.GetFileListByCategory(&rs, u"Best'", 99, 0), 0);  // an unknown code lists by date
    EXPECT_EQ(Walk(rs, {1}).size(), 3u);
    EXPECT_EQ(album.RemoveFileFromCategory(IdOf(u"c.jpg", u"/b/P/"), u"Best'"), 0);
    // Removing a picture removes its memberships; removing the category keeps the files.
    EXPECT_EQ(album.RemoveFile(IdOf(u"b.jpg", u"/a/P/")), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM AlbumCategory"), "1\n");
    EXPECT_EQ(album.RemoveCategory(u"Best'"), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM AlbumCategory") + Q("SELECT count(*) FROM AlbumCategoryName") +
                  Q("SELECT count(*) FROM VNIFiles"),
              "0\n0\n2\n");
  });
}

TEST_F(TablesTest, AlbumAndVideoListsFollowTheirCodesAndUnknownCodesTheDefault) {
  RunTables([] {
    AlbumDB album;
    VideoDB video;
    _Image_t p1 = Picture(u"Zed.jpg", FatDate(2007, 5, 2), u"/a/P/", u"JPG");
    _Image_t p2 = Picture(u"alpha.png", FatDate(2007, 3, 2), u"/b/Q/", u"PNG");
    album.AddImageFile(&p1, 0);
    album.AddImageFile(&p2, 0);
    Video_t c1 = Clip(u"movie.mp4", u"/a/V/");
    album.AddVideoFile(&c1, 0);
    Video_t c2 = Clip(u"Beta.3gp", u"/a/V/", u"3GP");
    video.AddFile(&c2, 0);
    Video_t c3 = Clip(u"odd.mkv", u"/a/V/", u"MKV");
    video.AddFile(&c3, 0);
    struct Case {
      UINT8 code;
      UINT8 tflash;
      std::vector<std::string> names;
    };
    const Case kAlbum[] = {
        {ECMD_ALBUM_LIST_BY_DATE, 0, {"Zed.jpg", "movie.mp4", "alpha.png"}},
        {ECMD_ALBUM_LIST_BY_TYPE, 0, {"movie.mp4", "Zed.jpg", "alpha.png"}},
        {ECMD_ALBUM_LIST_BY_NAME, 0, {"alpha.png", "movie.mp4", "Zed.jpg"}},
        {ECMD_ALBUM_LIST_BY_FOLDERS, 0, {"Zed.jpg", "movie.mp4", "alpha.png"}},
        {ECMD_ALBUM_LIST_BY_NAME, 1, {"movie.mp4", "Zed.jpg"}},
        {0, 0, {"Zed.jpg", "movie.mp4", "alpha.png"}},
        {186, 0, {"Zed.jpg", "movie.mp4", "alpha.png"}},
    };
    for (const Case& c : kAlbum) {
      SCOPED_TRACE(c.code);
      FSDB_ResultSet* rs = nullptr;
      EXPECT_EQ(album.GetFileListAll(&rs, c.code, 700, c.tflash), 0);
      EXPECT_EQ(Walk(rs, {1}), c.names);
    }
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(album.GetFileListNameByDate(&rs, 0), 0);
    EXPECT_EQ(Walk(rs, {0}), (std::vector<std::string>{"200705", "200703"}));
    EXPECT_EQ(album.GetFileListByDate(&rs, 200703, 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"alpha.png"}));
    EXPECT_EQ(album.GetFileListImage(&rs, 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"Zed.jpg", "alpha.png"}));
    EXPECT_EQ(album.GetFileListVideo(&rs, 0), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"movie.mp4"}));
    EXPECT_EQ(album.GetFileListByLocation(&rs, u"/b/Q/"), 0);
    EXPECT_EQ(Walk(rs, {1}), (std::vector<std::string>{"alpha.png"}));

    const Case kVideo[] = {
        {ECMD_PMP_LIST_BY_FILENAME, 0, {"Beta.3gp", "movie.mp4"}},
        {ECMD_PMP_LIST_BY_ARTIST, 0, {"Beta.3gp", "movie.mp4"}},  // a music column: the default order
        {0, 0, {"Beta.3gp", "movie.mp4"}},
        {ECMD_PMP_LIST_BY_PLAY_COUNT, 0, {"movie.mp4"}},
        {ECMD_PMP_LIST_BY_PLAY_COUNT_AllTAB, 0, {"movie.mp4", "Beta.3gp"}},
    };
    video.UpdatePlayInfo(IdOf(u"movie.mp4", u"/a/V/"), 0, nullptr);
    for (const Case& c : kVideo) {
      SCOPED_TRACE(c.code);
      EXPECT_EQ(video.GetFileListAll(&rs, c.code, 0, c.tflash), 0);
      EXPECT_EQ(Walk(rs, {1}), c.names);
    }
    EXPECT_EQ(video.GetFileListAllForDBUpdate(&rs, "a/V"), 0);
    EXPECT_EQ(Walk(rs, {1}).size(), 3u);
  });
}

TEST_F(TablesTest, CameraRowsAreTheCamerasOwn) {
  RunTables([] {
    Sql("INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked, Xres) VALUES(1, 'c''1.jpg', "
        "'/a/Photo/', 1, 1, 0, 1280)");
    Sql("INSERT INTO VNIFiles (APPID, FileName, Location, Type, BTVisible, Locked) VALUES(2, 'c1.jpg', '/a/Photo/', 0, "
        "0, 0)");
    UINT32 id = 0;
    EXPECT_EQ(CameraDB().GetFileIDByName(u"c'1.jpg", u"/a/Photo/", &id), 0);
    EXPECT_NE(id, 0u);
    AlbumDetail d;
    EXPECT_EQ(CameraDB().GetFileDetail(u"c'1.jpg", u"/a/Photo/", &d), 0);
    EXPECT_EQ(d.ResolutionX, 1280);
    EXPECT_EQ(CamcorderDB().GetFileDetail(id, &d), 0);
    EXPECT_EQ(d.ResolutionX, 0);
    EXPECT_EQ(CamcorderDB().RemoveFileByNameLocation(u"c'1.jpg", u"/a/Photo/"), 0);
    EXPECT_EQ(Q("SELECT count(*) FROM VNIFiles"), "2\n");
    EXPECT_EQ(CameraDB().RemoveFileByNameLocation(u"c'1.jpg", u"/a/Photo/"), 0);
    EXPECT_EQ(Q("SELECT APPID FROM VNIFiles"), "2\n");
  });
}

}  // namespace
