// Single-file events: one new, renamed or deleted file, or a removed or renamed folder, is
// followed in the library without a rebuild; and the whole-name answers of the open file and
// the playlists.

#include <gtest/gtest.h>

#include "Apps/Common/inc/DataManager.h"
#include "library_drives.h"
#include "pending/datamgr.h"

namespace {

using namespace tablestest;

class SingleFileTest : public LibraryDrivesTest {};

const t_char* T(const char16_t* s) { return reinterpret_cast<const t_char*>(s); }

std::string Rows() {
  return Q("SELECT 'm ' || Location || FileName FROM MusicFiles UNION ALL SELECT 'v ' || Location || FileName FROM "
           "VNIFiles UNION ALL SELECT 'd ' || Location || FileName FROM FileViewerFiles ORDER BY 1");
}

TEST_F(SingleFileTest, InsertRenameDeleteAndFoldersFollowTheFiles) {
  MakeDrives();
  run("convert -size 8x8 xc:red '" + std::string(tmp_ / "p.jpg") + "' && : > '" + std::string(tmp_ / "s.mp3") +
      "' && : > '" + std::string(tmp_ / "d.pdf") + "' && : > '" + std::string(tmp_ / "x.xyz") + "'");
  On('a', "mmd ::/M ::/M/Sub ::/P");
  for (const char* f : {"s.mp3", "d.pdf", "x.xyz"}) On('a', "mcopy '" + std::string(tmp_ / f) + "' ::/M/" + f);
  On('a', "mcopy '" + std::string(tmp_ / "s.mp3") + "' ::/M/Sub/t.mp3");
  On('a', "mcopy '" + std::string(tmp_ / "p.jpg") + "' ::/P/p.jpg");
  RunLibrary([] {
    CDataManager dm;
    for (const char16_t* p : {u"/a/M/s.mp3", u"/a/M/d.pdf", u"/a/M/x.xyz", u"/a/M/Sub/t.mp3", u"/a/P/p.jpg",
                              u"/a/M/s.mp3", u"/a/P/p.jpg", u"/a/M/none.mp3"}) {
      EXPECT_EQ(dm.InsertFile(T(p)), 1);
    }
    // A song entered twice has one row; a picture, two (the picture path looks for none).
    EXPECT_EQ(Rows(), "d /a/M/d.pdf\nm /a/M/Sub/t.mp3\nm /a/M/s.mp3\nv /a/P/p.jpg\nv /a/P/p.jpg\n");
    Sql("INSERT INTO MusicPlaylist SELECT FileID, 1, 1 FROM MusicFiles WHERE FileName='s.mp3'");
    dm.RenameFile(T(u"/a/M/s.mp3"), T(u"/a/M/r.mp3"));
    dm.RenameFile(T(u"/a/M/d.pdf"), T(u"/a/M/d.txt"));  // both documents: the row follows
    dm.RenameFile(T(u"/a/M/Sub/t.mp3"), T(u"/a/M/Sub/t.txt"));  // by the new name's table: no row
    EXPECT_EQ(Rows(), "d /a/M/d.txt\nm /a/M/Sub/t.mp3\nm /a/M/r.mp3\nv /a/P/p.jpg\nv /a/P/p.jpg\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist JOIN MusicFiles USING (FileID) WHERE FileName='r.mp3'"), "1\n");
    dm.DeleteFile(T(u"/a/M/r.mp3"));
    dm.DeleteFile(T(u"/a/P/p.jpg"));
    EXPECT_EQ(Rows(), "d /a/M/d.txt\nm /a/M/Sub/t.mp3\nv /a/P/p.jpg\n");
    EXPECT_EQ(Q("SELECT count(*) FROM MusicPlaylist"), "0\n");
    dm.renameFolder(T(u"/a/M/"), T(u"/a/N/"));
    EXPECT_EQ(Rows(), "d /a/N/d.txt\nm /a/N/Sub/t.mp3\nv /a/P/p.jpg\n");
    dm.removeFolder(T(u"/a/N/"));
    EXPECT_EQ(Rows(), "v /a/P/p.jpg\n");
  });
}

TEST_F(SingleFileTest, OpenFilesAndPlaylistsAreMatchedByWholeNames) {
  RunLibrary([] {
    pending::SetOpenedFile(u"/a/Sounds/x.mp3");
    const struct {
      const char16_t* path;
      bool open;
    } kOpen[] = {{u"/a/Sounds/x.mp3", true}, {u"/a/Sounds", true},     {u"/a/Sounds/", true},
                 {u"/a/Sounds/x.mp", false}, {u"/a/Sound", false},     {u"/a/Sounds/x.mp3.bak", false}};
    for (size_t i = 0; i < std::size(kOpen); ++i) EXPECT_EQ(CDataManager::IsOpenedFile(T(kOpen[i].path)), kOpen[i].open) << i;
    pending::SetOpenedFile(u"");
    EXPECT_FALSE(CDataManager::IsOpenedFile(T(u"/a/")));
    Sql("INSERT INTO MusicPlaylistName (ListName) VALUES ('Rock 2')");
    CDataManager dm;
    EXPECT_FALSE(dm.IsExistPlaylist(true, reinterpret_cast<const UNICHAR*>(u"Rock")));
    EXPECT_TRUE(dm.IsExistPlaylist(true, reinterpret_cast<const UNICHAR*>(u"Rock 2")));
    EXPECT_FALSE(dm.IsExistPlaylist(false, reinterpret_cast<const UNICHAR*>(u"Rock 2")));
  });
}

}  // namespace
