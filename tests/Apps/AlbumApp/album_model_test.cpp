// The album model on the real album tables: its lists in each order beside the same order read
// by the sqlite3 tool from the joined pages, the card filter and the card-wide visibility, the
// stored codes, the second-level names, the next and previous picture, and the categories.

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "album_board.h"
#include "gtest/gtest.h"

namespace album_test {
namespace {

class AlbumModelTest : public AlbumBoard {};

// 701 album rows over two phone folders and the card, pictures and clips, dates with ties;
// every name differs, so that each order is one order.
std::vector<Row> ManyRows() {
  std::vector<Row> rows;
  const char* folders[] = {"/a/pics/", "/a/dcim/", "/b/card/"};
  for (int i = 0; i < 701; ++i) {
    Row r;
    char name[32];
    std::snprintf(name, sizeof name, "f%04d.%s", (i * 389) % 701, i % 5 == 0 ? "mp4" : "jpg");
    r.name = name;
    r.folder = folders[i % 3];
    r.type = i % 5 == 0 ? 0 : 1;
    r.format = i % 5 == 0 ? "MP4" : (i % 2 == 0 ? "JPG" : "PNG");
    r.created = 20260000 + (1 + i % 12) * 100 + (1 + i % 28);
    rows.push_back(r);
  }
  // A row of another application is never the album's.
  rows.push_back({"other.jpg", "/a/other/", 1, 20270101, 0, 0, 2});
  return rows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(AlbumModelTest, EveryOrderOfTheAllListIsTheDatabaseOrderCappedAt700) {
  struct Case {
    INT32 listBy;
    const char* order;
  };
  const Case cases[] = {
      {ECMD_ALBUM_LIST_BY_DATE, "CreatedDate DESC, FileName DESC"},
      {ECMD_ALBUM_LIST_BY_TYPE, "Type, Format, FileName"},
      {ECMD_ALBUM_LIST_BY_NAME, "FileName"},
      {ECMD_ALBUM_LIST_BY_FOLDERS, "Location, FileName"},
  };
  std::vector<std::vector<std::string>> got;
  std::vector<std::string> withoutCard;
  RunAlbum([&] {
    AddRows(ManyRows());
    CAlbumModel model(EAppNoCmd);
    for (const Case& c : cases) {
      EXPECT_EQ(model.GetAllFileListCount(c.listBy), 700u);
      got.push_back(Paths(model.GetAllFileList(c.listBy)));
    }
    gTflashStatus = 0;
    withoutCard = Paths(model.GetAllFileList(ECMD_ALBUM_LIST_BY_DATE));
    EXPECT_EQ(model.GetAllImageListCount(ECMD_ALBUM_LIST_BY_DATE), 374u);
  });
  const std::string db = JoinedDatabase();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].order);
    const std::string sql = std::string("\"SELECT Location || FileName FROM VNIFiles WHERE APPID=4 ORDER BY ") +
                            cases[i].order + " LIMIT 700\"";
    EXPECT_EQ(got[i], Lines(Sqlite3(db, sql)));
  }
  // Without a card its files are left out before the limit.
  EXPECT_EQ(withoutCard,
            Lines(Sqlite3(db, "\"SELECT Location || FileName FROM VNIFiles WHERE APPID=4 AND Location NOT LIKE '/b/%' "
                              "ORDER BY CreatedDate DESC, FileName DESC LIMIT 700\"")));
  EXPECT_EQ(withoutCard.size(), 468u);
}

TEST_F(AlbumModelTest, RecordsCarryTheRowsFlagsAndTheCardWideVisibility) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101, 1, 1}, {"b.mp4", "/a/", 0, 20260102, 0, 0},
             {"c.jpg", "/b/", 1, 20260103, 0, 0}});
    fsdbtest::Sql("UPDATE GSetting SET BTVisibleForMMC=1");
    CAlbumModel model(EAppNoCmd);
    const CFileVector files = model.GetAllFileList(ECMD_ALBUM_LIST_BY_NAME);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->mBTVisible, 1);
    EXPECT_EQ(files[0]->mLocked, 1);
    EXPECT_EQ(files[0]->mFileType, 1);
    EXPECT_EQ(files[1]->mBTVisible, 0);
    EXPECT_EQ(files[1]->mFileType, 0);
    // The card file shows the card's visibility, not its own row's.
    EXPECT_EQ(files[2]->mBTVisible, 1);
  });
}

TEST_F(AlbumModelTest, StoredCodesDecodeAndBadOnesAreMended) {
  UINT32 hide = 0, slide = 0, brightness = 0;
  RunAlbum([&] {
    fsdbtest::Sql("UPDATE AlbumSetting SET HideTime=7, Brightness=9");
    CAlbumModel model(EAppNoCmd);
    hide = model.GetHideTime();
    model.SetSlideShowTime(9);
    slide = model.GetSlideShowTime();
    brightness = model.Brightness();
    // The settings page's choices go to the model as codes.
    model.SettingChanged(1, 2);
    EXPECT_EQ(model.GetHideTime(), 7000u);
  });
  EXPECT_EQ(hide, 3000u);
  EXPECT_EQ(slide, 2000u);
  EXPECT_EQ(brightness, 4u);
  EXPECT_EQ(Sqlite3(JoinedDatabase(), "\"SELECT Brightness, HideTime, TimePerSlideshow FROM AlbumSetting\""),
            "3|2|0\n");
}

TEST_F(AlbumModelTest, CodeTables) {
  struct Case {
    UINT8 code;
    GridDrawingType view;
    UNSIGNED listBy;
    UINT32 hide, slide, level;
  };
  const Case cases[] = {
      {0, EAlbum4X3, 182, 3000, 2000, 2},          {1, EAlbum3X2, 183, 5000, 5000, 2},
      {2, EAlbumFilmStrip1X3, 184, 7000, 10000, 3}, {3, EAlbumList1X3, 185, 10000, 20000, 4},
      {5, EAlbum4X3, 182, 3000, 2000, 6},          {6, EAlbum4X3, 182, 3000, 2000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(CAlbumModel::DecodeViewBy(c.code), c.view);
    EXPECT_EQ(CAlbumModel::DecodeListBy(c.code), c.listBy);
    EXPECT_EQ(CAlbumModel::DecodeHideTime(c.code), c.hide);
    EXPECT_EQ(CAlbumModel::DecodeSlideShowTime(c.code), c.slide);
    EXPECT_EQ(CAlbumModel::DecodeBrightness(c.code), c.level);
  }
  // The settings page's brightness choices: 0 and 1 give level 2, 5 and above level 6.
  const std::pair<INT32, UINT32> choices[] = {{0, 2}, {1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 6}};
  for (auto [choice, level] : choices) EXPECT_EQ(CAlbumModel::BrightnessLevelOfChoice(choice), level) << choice;
}

TEST_F(AlbumModelTest, ViewAndListByGoToTheShownTab) {
  RunAlbum([&] {
    CAlbumModel model(EAppNoCmd);
    model.SetViewBy(EAlbumList1X3);
    model.SetListBy(ECMD_ALBUM_LIST_BY_FOLDERS);
    model.SetLibrary(1);
    model.SetViewBy(EAlbumFilmStrip1X3);
    model.SetListBy(999);
    EXPECT_EQ(model.ViewBy(EAlbumAllTab), EAlbumList1X3);
    EXPECT_EQ(model.ListBy(EAlbumAllTab), 185u);
    EXPECT_EQ(model.ViewBy(EAlbumFavouritesTab), EAlbumFilmStrip1X3);
    EXPECT_EQ(model.ListBy(EAlbumFavouritesTab), 182u);
    EXPECT_EQ(model.Library(), 1);
    model.SetLibrary(7);
    EXPECT_EQ(model.Library(), 0);
  });
}

TEST_F(AlbumModelTest, SecondLevelNamesAndTheirLists) {
  RunAlbum([&] {
    AddRows({{"x.jpg", "/a/one/", 1, 20250311}, {"x.jpg", "/b/two/", 1, 20260102},
             {"y.mp4", "/a/one/", 0, 20260105}, {"z.png", "/c/odd/", 1, 20240101}});
    CAlbumModel model(EAppNoCmd);
    auto names = [&](INT32 listBy) {
      std::vector<std::string> out;
      for (const CListInfo& l : model.GetListName(listBy)) out.push_back(N(S(l.mListName)));
      return out;
    };
    EXPECT_EQ(names(182), (std::vector<std::string>{"202601", "202503", "202401"}));
    EXPECT_EQ(names(183), (std::vector<std::string>{"Images", "Videos"}));
    EXPECT_EQ(names(184), (std::vector<std::string>{"x.jpg", "x.jpg", "y.mp4", "z.png"}));
    EXPECT_EQ(names(185), (std::vector<std::string>{"/a/one/", "/b/two/", "/c/odd/"}));
    EXPECT_TRUE(names(99).empty());
    EXPECT_EQ(Paths(model.GetFileListByDate(U(u"202601"))), (std::vector<std::string>{"/a/one/y.mp4", "/b/two/x.jpg"}));
    EXPECT_EQ(Paths(model.GetFileListByType(U(u"Videos"))), (std::vector<std::string>{"/a/one/y.mp4"}));
    EXPECT_EQ(Paths(model.GetFileListByName(U(u"x.jpg"))).size(), 2u);
    EXPECT_EQ(Paths(model.GetFileListByFolder(U(u"/a/one/"))), (std::vector<std::string>{"/a/one/x.jpg", "/a/one/y.mp4"}));
    // Without a card: no card rows, but a folder's own list still holds them.
    gTflashStatus = 0;
    EXPECT_EQ(names(185), (std::vector<std::string>{"/a/one/", "/c/odd/"}));
    EXPECT_EQ(Paths(model.GetFileListByFolder(U(u"/b/two/"))).size(), 1u);
  });
}

TEST_F(AlbumModelTest, OnlyPicturesNoVideosGiveOnlyImages) {
  RunAlbum([&] {
    AddRows({{"p.jpg", "/a/", 1, 20260101}});
    CAlbumModel model(EAppNoCmd);
    const CListVector names = model.GetListName(183);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(S(names[0].mListName), u"Images");
  });
}

TEST_F(AlbumModelTest, NextAndPreviousPictureWrapAndSkipClips) {
  RunAlbum([&] {
    CAlbumModel model(EAppNoCmd);
    // No picture at all: an empty path.
    EXPECT_EQ(S(model.GetNextPrevImage(true, u"/a/x.jpg", 184)), u"");
    AddRows({{"a.jpg", "/a/", 1, 1}, {"b.mp4", "/a/", 0, 2}, {"c.jpg", "/a/", 1, 3}, {"d.jpg", "/a/", 1, 4}});
    struct Case {
      bool next;
      std::u16string from, to;
    };
    const Case cases[] = {{true, u"/a/a.jpg", u"/a/c.jpg"}, {true, u"/a/d.jpg", u"/a/a.jpg"},
                          {false, u"/a/a.jpg", u"/a/d.jpg"}, {false, u"/a/c.jpg", u"/a/a.jpg"},
                          // An unknown file counts as the first picture.
                          {true, u"/a/none.jpg", u"/a/c.jpg"}};
    for (const Case& c : cases) EXPECT_EQ(S(model.GetNextPrevImage(c.next, c.from, 184)), c.to) << N(c.from);
  });
}

TEST_F(AlbumModelTest, CategoriesAndTheirFiles) {
  std::string dump;
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101}, {"b.jpg", "/a/", 1, 20260102}});
    CAlbumModel model(EAppNoCmd);
    EXPECT_TRUE(model.CreateFolder(U(u"Trips")));
    EXPECT_TRUE(model.CreateFolder(U(u"trips")));
    EXPECT_FALSE(model.CreateFolder(U(u"Trips")));
    EXPECT_EQ(model.GetFolderCount(), 2);
    EXPECT_FALSE(model.RenameFolder(u"trips", u"Trips"));
    EXPECT_TRUE(model.RenameFolder(u"trips", u"Pets"));
    EXPECT_EQ(model.AddToFavourite(U(u"Trips"), u"/a/a.jpg"), 0);
    EXPECT_EQ(model.AddToFavourite(U(u"Trips"), u"/a/a.jpg"), 0);
    EXPECT_EQ(model.AddToFavourite(U(u"Trips"), u"/a/b.jpg"), 0);
    EXPECT_EQ(model.AddToFavourite(U(u"Nowhere"), u"/a/b.jpg"), 0);
    EXPECT_EQ(model.AddToFavourite(U(u"Pets"), u"/a/b.jpg"), 0);
    EXPECT_EQ(model.GetSelectFileListCount(U(u"Trips"), 184), 2u);
    EXPECT_EQ(Paths(model.GetSelectFileList(U(u"Trips"), 182)), (std::vector<std::string>{"/a/b.jpg", "/a/a.jpg"}));
    EXPECT_EQ(model.RemoveFromFavourite(U(u"Trips"), u"/a/b.jpg"), 0);
    EXPECT_EQ(model.GetSelectFileListCount(U(u"Pets"), 184), 1u);
    EXPECT_EQ(model.DeleteFolder(U(u"Pets")), 0);
    std::vector<std::u16string> names;
    for (const CFolderInfo& f : model.GetFolderList()) names.push_back(f.mFolderName);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Trips"}));
  });
  dump = Sqlite3(JoinedDatabase(), "\"SELECT FileID, CategoryID FROM AlbumCategory ORDER BY FileID\"");
  EXPECT_EQ(dump, "1|1\n");
}

TEST_F(AlbumModelTest, PerFileFlagsAndRowsWithoutAFile) {
  RunAlbum([&] {
    AddRows({{"a.jpg", "/a/", 1, 20260101, 1, 0}});
    CAlbumModel model(EAppNoCmd);
    model.SetFileWallpaper(u"/a/a.jpg", 1);
    model.SetFileCallerImage(u"/a/a.jpg", 5);
    model.SetFileLock(u"/a/a.jpg", 1);
    EXPECT_EQ(model.GetFileBTVisible(u"/a/a.jpg"), 1);
    EXPECT_EQ(model.GetFileWallpaper(u"/a/a.jpg"), 1);
    EXPECT_EQ(model.GetFileCallerImage(u"/a/a.jpg"), 0);
    EXPECT_EQ(model.GetFileLock(U(u"a.jpg"), U(u"/a/")), 1);
    for (auto get : {&CAlbumModel::GetFileBTVisible, &CAlbumModel::GetFileWallpaper,
                     &CAlbumModel::GetFileCallerImage}) {
      EXPECT_EQ((model.*get)(u"/a/none.jpg"), 100);
    }
    model.SetFileLock(u"/a/none.jpg", 1);
    AlbumDetail detail{};
    detail.Size = 77;
    model.GetFileDetail(u"/a/none.jpg", &detail);
    EXPECT_EQ(detail.Size, 77u);
    model.GetFileDetail(u"/a/a.jpg", &detail);
    EXPECT_EQ(detail.ResolutionX, 640);
    EXPECT_EQ(model.RemoveFile(u"/a/a.jpg"), 0);
    EXPECT_EQ(model.GetAllFileListCount(182), 0u);
  });
}

TEST_F(AlbumModelTest, NamesAndFoldersBeyondTheRecordAreLeftOut) {
  RunAlbum([&] {
    const std::string name254(250, 'n');
    const std::string folder(320, 'd');
    AddRows({{"ok.jpg", "/a/", 1, 5},
             {name254 + ".jpg", "/a/", 1, 4},              // 254 units: fits
             {std::string(251, 'n') + ".jpg", "/a/", 1, 3},  // 255 units: does not
             {"x.jpg", "/a/" + std::string(509, 'f') + "/", 1, 2},
             {std::string(200, 'm') + ".jpg", "/a/" + folder + "/", 1, 1}});
    CAlbumModel model(EAppNoCmd);
    const std::vector<std::string> paths = Paths(model.GetAllFileList(182));
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/ok.jpg", "/a/" + name254 + ".jpg"}));
  });
}

TEST_F(AlbumModelTest, TheTemporaryCopyNeverNamesAnotherFile) {
  RunAlbum([&] {
    CAlbumModel model(EAppNoCmd);
    model.InitAlbumModel();
    // Nothing at "/a/" (no such drive here): the plain name.
    model.SetTempPath(u"/b/pics/sun.jpg");
    EXPECT_EQ(model.GetTempPath(), u"/a/sun.jpg");
    EXPECT_FALSE(model.TempPathOwned());
    // A copy the album never wrote is not deleted.
    model.ReleaseTempPath();
    model.MarkTempPathWritten();
    EXPECT_TRUE(model.TempPathOwned());
    model.ReleaseTempPath();
    EXPECT_FALSE(model.TempPathOwned());
  });
}

}  // namespace
}  // namespace album_test
