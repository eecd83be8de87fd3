// Single-file events: one new, renamed or deleted file, or a removed or renamed folder, is
// followed in the library without a rebuild; and the whole-name answers of the open file and
// the playlists.

#include <gtest/gtest.h>

#include <cstring>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/base/platform.h"
#include "library_drives.h"
#include "tests/support/standin_window.h"
#include "Apps/Common/inc/app_interface.h"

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
    // No application interface yet, then an application that opened a file: the same path, a
    // folder above it and nothing else is "open".
    EXPECT_FALSE(CDataManager::IsOpenedFile(T(u"/a/Sounds/x.mp3")));
    CAppInterface application;
    theAppInterface = &application;
    ASSERT_TRUE(application.SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(u"/a/Sounds/x.mp3")));
    const struct {
      const char16_t* path;
      bool open;
    } kOpen[] = {{u"/a/Sounds/x.mp3", true}, {u"/a/Sounds", true},     {u"/a/Sounds/", true},
                 {u"/a/Sounds/x.mp", false}, {u"/a/Sound", false},     {u"/a/Sounds/x.mp3.bak", false}};
    for (size_t i = 0; i < std::size(kOpen); ++i) EXPECT_EQ(CDataManager::IsOpenedFile(T(kOpen[i].path)), kOpen[i].open) << i;
    application.SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(u""));
    EXPECT_FALSE(CDataManager::IsOpenedFile(T(u"/a/")));
    EXPECT_FALSE(CDataManager::IsOpenedFile(T(u"/a/Sounds/x.mp3")));
    theAppInterface = nullptr;
    Sql("INSERT INTO MusicPlaylistName (ListName) VALUES ('Rock 2')");
    CDataManager dm;
    EXPECT_FALSE(dm.IsExistPlaylist(true, reinterpret_cast<const UNICHAR*>(u"Rock")));
    EXPECT_TRUE(dm.IsExistPlaylist(true, reinterpret_cast<const UNICHAR*>(u"Rock 2")));
    EXPECT_FALSE(dm.IsExistPlaylist(false, reinterpret_cast<const UNICHAR*>(u"Rock 2")));
  });
}

// A new file ends the running application only when it reads the file's table (or has the
// file open); one that does not confirm within 60000 ticks leaves the file to the next
// rebuild (the update flag set) and the phone running.
TEST_F(SingleFileTest, OnlyAnApplicationHoldingTheTableIsEndedAndARefusalIsReported) {
  MakeDrives();
  run(": > '" + std::string(tmp_ / "s.mp3") + "' && : > '" + std::string(tmp_ / "d.pdf") + "'");
  On('a', "mmd ::/M");
  for (const char* f : {"s.mp3", "d.pdf"}) On('a', "mcopy '" + std::string(tmp_ / f) + "' ::/M/" + f);
  static UNSIGNED words[16];
  RunLibrary(
      [] {
        std::memset(&evGrafixDefaultEvent, 0, sizeof evGrafixDefaultEvent);
        ASSERT_EQ(NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX")), NU_SUCCESS);
        NU_EVENT_GROUP* camera = &GetSysInfoPtr(T_CAMERA)->evGrp;
        std::memset(camera, 0, sizeof *camera);
        ASSERT_EQ(NU_Create_Event_Group(camera, const_cast<CHAR*>("T_CAMERA")), NU_SUCCESS);
        std::memset(&AppComQueue, 0, sizeof AppComQueue);
        ASSERT_EQ(NU_Create_Queue(&AppComQueue, const_cast<CHAR*>("AppQueue"), words, 16, NU_VARIABLE_SIZE, 8,
                                  NU_FIFO),
                  NU_SUCCESS);
        auto requests = [] {
          int n = 0;
          UNSIGNED r[8], size = 0;
          while (NU_Receive_From_Queue(&AppComQueue, r, 8, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
            EXPECT_EQ(r[0], 8u);
            EXPECT_EQ(r[1], 16u);
            ++n;
          }
          return n;
        };
        CDataManager dm;
        CDataManager::SetUpdateFlag(0);
        // The music player plays: a document is no business of its.
        NU_Set_Events(&evGrafixDefaultEvent, AppRunningBit(EAppMusicPlayer), NU_OR);
        EXPECT_EQ(dm.InsertFile(T(u"/a/M/d.pdf")), 1);
        EXPECT_EQ(requests(), 0);
        // A song is: the player is asked to end, does not, and the song is left to a rebuild.
        const UNSIGNED t0 = NU_Retrieve_Clock();
        EXPECT_EQ(dm.InsertFile(T(u"/a/M/s.mp3")), 0);
        EXPECT_GE(NU_Retrieve_Clock() - t0, 60000u);
        EXPECT_EQ(requests(), 1);
        UINT8 flag = 0;
        CDataManager::GetUpdateFlag(&flag);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(Rows(), "d /a/M/d.pdf\n");
        // Confirmed, the song goes in.
        NU_Set_Events(camera, 0x4, NU_OR);
        EXPECT_EQ(dm.InsertFile(T(u"/a/M/s.mp3")), 1);
        EXPECT_EQ(requests(), 1);
        EXPECT_EQ(Rows(), "d /a/M/d.pdf\nm /a/M/s.mp3\n");
        NU_Set_Events(&evGrafixDefaultEvent, 0, NU_AND);
      },
      180 * sim::kSecond);
}

}  // namespace
