// The music player's handler and window on the controls' machine: the format routing, the
// tag padding, and the end-of-track rule over the recording library with the music engine's
// commands counted; a song that cannot be described is refused with its warning, the song
// lines and the album picture cleared.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Apps/MusicPlayer/AppUI/inc/MusicCommandHandler.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/Common/inc/PlayIndicator.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "player_board.h"

namespace player_test {
namespace {

class MusicPlayerTest : public PlayerBoard {
 protected:
  // The window as its entry leaves it, over the recording handler and library.
  static CMusicPlayerMain* Open() {
    SetPMPFactory(MakeHandler, MakeLibrary);
    CPMPPlayer::mAppCommand = EAppStart;
    auto* p = new CMusicPlayerMain(nullptr);
    p->SetUpApplication();
    Calls().clear();
    return p;
  }
  static void Report(CMusicPlayerMain* p, UNSIGNED aSub, UINT32 aWord = 0) {
    MGrafixProc::ObtainUILock();
    p->MUIEventHandler(aSub, &aWord, sizeof aWord);
    MGrafixProc::ReleaseUILock();
  }
  static bool Playing() {
    UNSIGNED got = 0;
    return NU_Retrieve_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR, &got, NU_NO_SUSPEND) == NU_SUCCESS;
  }
};

TEST_F(MusicPlayerTest, FormatRouting) {
  const struct {
    UINT8 format;
    bool video, keeps, fast, noSetAs;
    std::u16string text;
  } kRoutes[] = {
      {MF_MPEG1_LAYER3, false, false, true, false, u"MP3"},
      {MF_MPEG2_LAYER3, false, false, true, false, u"MP3"},
      {MF_MPEG25_LAYER3, false, false, true, false, u"MP3"},
      {MF_AAC_ADTS, false, false, true, false, u"AAC"},
      {MF_AAC_ADIF, false, false, false, false, u"AAC"},
      {MF_M4A, true, false, true, false, u"M4A"},
      {MF_WMA, true, false, true, true, u"WMA"},
      {MF_OGG, false, true, true, true, u"OGG"},
      {0, false, false, true, false, u""},
  };
  for (const auto& r : kRoutes) {
    const MusicRoute route = RouteOf(r.format);
    EXPECT_EQ(route.byVideoEngine, r.video) << int(r.format);
    EXPECT_EQ(route.keepsEngine, r.keeps) << int(r.format);
    EXPECT_EQ(route.fastMoves, r.fast) << int(r.format);
    EXPECT_EQ(route.noSetAs, r.noSetAs) << int(r.format);
    EXPECT_EQ(route.format != nullptr ? std::u16string(route.format) : std::u16string(), r.text) << int(r.format);
  }
}

TEST_F(MusicPlayerTest, TrailingSpacesOfATagGo) {
  const struct {
    std::string in, out;
  } kCases[] = {{"Title   ", "Title"}, {"    ", ""}, {"a b", "a b"}, {"tab\t", "tab\t"}, {"", ""}};
  for (const auto& c : kCases) {
    std::string buffer = c.in;
    CMusicCommandHandler::MakeCorrectString(reinterpret_cast<UINT8*>(buffer.data()), static_cast<UINT32>(buffer.size()));
    EXPECT_EQ(std::string(buffer.c_str()), c.out) << '"' << c.in << '"';
  }
}

TEST_F(MusicPlayerTest, EndOfTrackRule) {
  Run([&] {
    // Repeat one plays the song again; repeat all, and repeat off before the list's last song,
    // go to the next; a modem-side song goes to the next while browsing; a handed-over song
    // without browsing, and the last song with repeat off, stop there.
    const struct {
      const char* name;
      UINT8 repeat;
      BOOL last;
      FilePlayMode mode;
      BOOL browsing;
      const char* call;  // the handler's or library's call, "" for a stop
    } kCases[] = {
        {"repeat one", 1, TRUE, AP_FILE_DEFAULT_AP_PLAY, FALSE, "Toggle"},
        {"repeat all after the last", 2, TRUE, AP_FILE_DEFAULT_AP_PLAY, FALSE, "GetNextFile"},
        {"repeat off mid-list", 0, FALSE, AP_FILE_DEFAULT_AP_PLAY, FALSE, "GetNextFile"},
        {"repeat off after the last", 0, TRUE, AP_FILE_DEFAULT_AP_PLAY, FALSE, ""},
        {"handed over, not browsing", 2, FALSE, AP_FILE_IPC_TO_AP_PLAY, FALSE, ""},
        {"handed over while browsing", 0, FALSE, AP_FILE_IPC_TO_AP_PLAY, TRUE, "GetNextFile"},
        // A modem-side song's next is the modem side's to hand over: the player stops.
        {"modem-side while browsing", 1, FALSE, CP_FILE_IPC_TO_AP_PLAY, TRUE, ""},
    };
    CMusicPlayerMain* p = Open();
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      p->mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(u"/a/Music/now.mp3"), 0, GENERAL);
      p->mCommandStack.SetPlayMode(c.mode);
      p->mMusicSettings->mRepeatMode = c.repeat;
      p->mLastPlay = c.last;
      p->mBrowsing = c.browsing;
      p->mPMPState = PMP_STATE_START;
      p->mAppLock = TRUE;
      NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR);
      Calls().clear();
      Report(p, ECMD_SET_DECODE_DONE);
      if (c.call[0] == 0) {
        EXPECT_FALSE(Called("Toggle") || Called("GetNextFile"));
        EXPECT_EQ(p->mPMPState, PMP_STATE_STOP);
        EXPECT_FALSE(p->mAppLock);
        EXPECT_FALSE(Playing());
        EXPECT_EQ(CAppInterface::GetAppStatus(EAppMusicPlayer), EAppNoInit);
      } else {
        EXPECT_TRUE(Called(c.call));
      }
    }
    delete p;
  });
}

TEST_F(MusicPlayerTest, BackgroundMusicHidesOnlyWithTheOverrideOff) {
  Run([&] {
    CMusicPlayerMain* p = Open();
    p->mPMPState = PMP_STATE_START;
    p->mBgmMode = EAppBGM;
    p->mMusicSettings->mMusicOverrider = 0;
    MGrafixProc::ObtainUILock();
    p->CloseApplication();
    MGrafixProc::ReleaseUILock();
    UNSIGNED got = 0;
    EXPECT_EQ(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_MUSIC_BGM_ON, NU_OR, &got, NU_NO_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(p->mPMPState, PMP_STATE_START) << "the music goes on";
    EXPECT_NE(p->GetAppQueue(), nullptr);
    EXPECT_FALSE(p->mAppLock);
    // With the override on the same close ends the player (stopped here: no engine runs).
    p->mMusicSettings->mMusicOverrider = 1;
    p->mPMPState = PMP_STATE_STOP;
    MGrafixProc::ObtainUILock();
    p->CloseApplication();
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(p->mPMPState, PMP_STATE_EXIT);
    EXPECT_EQ(p->GetAppQueue(), nullptr);
    delete p;
  });
}

TEST_F(MusicPlayerTest, AnUndescribableSongIsRefusedWithTheLinesAndPictureCleared) {
  Run([&] {
    gDialogManager = new CDialogManager();
    SetPMPFactory(MakePlayerCommandHandler, MakeLibrary);
    CPMPPlayer::mAppCommand = EAppStart;
    auto* p = new CMusicPlayerMain(nullptr);
    p->SetUpApplication();
    ASSERT_NE(p->mpAppIndicator, nullptr);
    ASSERT_NE(p->mControlPanel, nullptr);
    // What an earlier song left: its lines and a picture.
    UNICHAR title[] = u"Old title", artist[] = u"Old artist";
    p->mpAppIndicator->SetIndicator(0, 0, title);
    p->mpAppIndicator->SetIndicator(1, 0, artist);
    p->mControlPanel->CreateAlbumArt(u"", 0);
    UINT8* picture = reinterpret_cast<UINT8*>(p->mControlPanel->mAlbumArtImage);
    ASSERT_NE(picture, nullptr);
    std::memset(picture, 0x5A, kAlbumArtBytes);
    p->mShowLib = FALSE;
    // No such song: it cannot be described.
    p->mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(u"/a/Music/none.mp3"), 0, GENERAL);
    p->mCommandStack.SetCurrentStack();
    MGrafixProc::ObtainUILock();
    p->mCmdHandler->PlayMedia(nullptr, 0, GENERAL);
    MGrafixProc::ReleaseUILock();
    EXPECT_FALSE(p->mAppLock);
    EXPECT_TRUE(p->mShowLib);
    EXPECT_FALSE(Playing());
    EXPECT_NE(p->mPMPState, PMP_STATE_START);
    // The warning, in the phone's language.
    bool warned = false;
    for (INT32 id = 0; id < 256 && !warned; ++id) {
      CNode* node = gDialogManager->mAppDlgNodeMgr.SearchNode(id);
      if (node == nullptr) continue;
      const auto* record = static_cast<CDlgNode*>(node->mInstance);
      warned = std::u16string(reinterpret_cast<const char16_t*>(record->AppDlg->mDlgStruct.mDlgText)) ==
               u"Unsupported content type";
    }
    EXPECT_TRUE(warned);
    // The lines are empty and the picture is the panel's no-album picture again.
    const auto shown = [](CLabel* l) {
      return l == nullptr || l->DisplayedText() == nullptr ? std::u16string()
                                                           : std::u16string(reinterpret_cast<const char16_t*>(l->DisplayedText()));
    };
    EXPECT_EQ(shown(p->mpAppIndicator->mTitleLabel), u"");
    EXPECT_EQ(shown(p->mpAppIndicator->mArtistLabel), u"");
    picture = reinterpret_cast<UINT8*>(p->mControlPanel->mAlbumArtImage);
    ASSERT_NE(picture, nullptr);
    size_t marks = 0;
    for (UINT32 i = 0; i < kAlbumArtBytes; ++i) marks += picture[i] == 0x5A;
    EXPECT_LT(marks, kAlbumArtBytes / 4) << "the earlier picture is still there";
    p->mPMPState = PMP_STATE_STOP;
    delete p;
    delete gDialogManager;
    gDialogManager = nullptr;
  });
}

}  // namespace
}  // namespace player_test
