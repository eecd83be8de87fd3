// The music player's handler and window on the controls' machine: the format routing, the
// tag padding, and the end-of-track rule over the recording library with the music engine's
// commands counted; a song that cannot be described is refused with its warning, the song
// lines and the album picture cleared. The option items by play state and file, the engine's
// reports, a close while playing, a launch while the player runs, and the song lines and
// counts a described song gives (a title of spaces names the file).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Apps/MusicPlayer/AppUI/inc/MusicCommandHandler.h"
#include "Apps/MusicPlayer/AppUI/inc/MusicPlayerMain.h"
#include "Apps/Common/inc/PlayIndicator.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"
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
  // The window as its entry leaves it over the real command handler, with a dialog manager.
  static void OpenWithCommands(CMusicPlayerMain** out) {
    gDialogManager = new CDialogManager();
    SetPMPFactory(MakePlayerCommandHandler, MakeLibrary);
    CPMPPlayer::mAppCommand = EAppStart;
    auto* p = *out = new CMusicPlayerMain(nullptr);
    p->SetUpApplication();
    ASSERT_NE(p->mpAppIndicator, nullptr);
    ASSERT_NE(p->mControlPanel, nullptr);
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
    // Shuffle changes which song is next (the library's choice), never whether one follows.
    for (const bool shuffle : {false, true}) {
      for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (shuffle ? ", shuffled" : ""));
        p->mMusicSettings->mShuffle = shuffle ? 1 : 0;
        gLibrary->mShuffleFlag = shuffle;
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
    CMusicPlayerMain* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithCommands(&p));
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

// The option list as commands: a plain row's command, a group's as [a,b,c].
std::string OptionRows(CListBox* list) {
  std::string out;
  for (UINT32 i = 0; list != nullptr && i < list->GetListBoxItemCount(); ++i) {
    const CListBoxItem* row = list->GetListBoxItem(i);
    if (!out.empty()) out += " ";
    if ((row->mListBoxItemType & ESubListBox) == 0) {
      out += std::to_string(row->mListBoxItemCmd);
      continue;
    }
    CListBox* sub = row->mListBoxSubItem.mSubListBox;
    out += "[";
    for (UINT32 k = 0; sub != nullptr && k < sub->GetListBoxItemCount(); ++k) {
      out += (k == 0 ? "" : ",") + std::to_string(sub->GetListBoxItem(k)->mListBoxItemCmd);
    }
    out += "]";
  }
  return out;
}

TEST_F(MusicPlayerTest, OptionItemsByStateAndFile) {
  Run([&] {
    // Play via [phone, headset] 37/38, play 15, add to favourites 18, transfer 16, stop 17,
    // skip marked 20, send via [22,23,24], set as [25,26,27], visibility 31, lock 30,
    // details 34, settings 36.
    const struct {
      const char* name;
      PMP_STATE_MACHINE state;
      const char16_t* clip;
      FilePlayMode mode;
      bool attachment;
      BOOL noSetAs;  // a WMA or Ogg song
      const char* rows;
    } kCases[] = {
        {"stopped, library song", PMP_STATE_STOP, u"/a/Music/now.mp3", AP_FILE_DEFAULT_AP_PLAY, false, FALSE,
         "[37,38] 18 [22,23,24] [25,26,27] 31 30 34 36"},
        {"stopped, card song", PMP_STATE_STOP, u"/b/now.mp3", AP_FILE_DEFAULT_AP_PLAY, false, FALSE,
         "[37,38] 18 [22,23,24] 31 30 34 36"},
        {"playing, Ogg song", PMP_STATE_START, u"/a/Music/now.ogg", AP_FILE_DEFAULT_AP_PLAY, false, TRUE,
         "16 17 18 20 [22,23,24] 31 30 34 36"},
        {"paused, handed-over song", PMP_STATE_PAUSE, u"/a/Music/now.mp3", AP_FILE_IPC_TO_AP_PLAY, false, FALSE,
         "16 17 [22,23,24] [25,26,27] 31 30 34"},
        {"stopped, attachment", PMP_STATE_STOP, u"/a/Music/now.mp3", AP_FILE_IPC_TO_AP_PLAY, true, FALSE,
         "15 31 30 34"},
        {"resumed, attachment", PMP_STATE_RESUME, u"/a/Music/now.mp3", AP_FILE_IPC_TO_AP_PLAY, true, FALSE,
         "17 31 30 34"},
        {"fast forward", PMP_STATE_FF, u"/a/Music/now.mp3", AP_FILE_DEFAULT_AP_PLAY, false, FALSE, ""},
    };
    CMusicPlayerMain* p = Open();
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      p->mPMPState = c.state;
      p->mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(c.clip), 0, GENERAL);
      p->mCommandStack.SetPlayMode(c.mode);
      p->mAttachfile = c.attachment;
      fileformat_flag = c.noSetAs;
      MGrafixProc::ObtainUILock();
      p->PopOptionWnd();
      EXPECT_EQ(OptionRows(p->mOptionListBox), c.rows);
      MGrafixProc::ReleaseUILock();
    }
    // Stopped with no current song and no search: nothing to offer.
    gLibrary->current[0] = 0;
    p->mPMPState = PMP_STATE_STOP;
    p->mAttachfile = false;
    p->mCommandStack.SetPlayMode(AP_FILE_DEFAULT_AP_PLAY);
    MGrafixProc::ObtainUILock();
    p->PopOptionWnd();
    EXPECT_EQ(OptionRows(p->mOptionListBox), "");
    MGrafixProc::ReleaseUILock();
    fileformat_flag = FALSE;
    p->mPMPState = PMP_STATE_STOP;
    delete p;
  });
}

TEST_F(MusicPlayerTest, EngineReports) {
  Run([&] {
    gDialogManager = new CDialogManager();
    CMusicPlayerMain* p = Open();
    p->mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(u"/a/Music/now.mp3"), 0, GENERAL);
    const struct {
      const char* name;
      UNSIGNED sub;
      UINT32 word;
      PMP_STATE_MACHINE before, after;
      bool playing;   // EV_MUSIC_PLAYING afterwards
      UINT8 status;   // the application status afterwards
      bool dialog;    // the decode-error dialog shows
    } kCases[] = {
        {"play start", ECMD_SET_PLAY_START_ACK, 0, PMP_STATE_STOP, PMP_STATE_START, true, EAppPlaying, false},
        {"pause", ECMD_SET_PAUSE_ACK, 0, PMP_STATE_START, PMP_STATE_PAUSE, false, EAppPasued, false},
        {"resume", ECMD_SET_RESUME_ACK, 0, PMP_STATE_PAUSE, PMP_STATE_RESUME, true, EAppPlaying, false},
        {"fast move", ECMD_SET_FF_ACK, 0, PMP_STATE_FF, PMP_STATE_FF, true, EAppPlaying, false},
        // A discarded command keeps the play as it is, without a dialog.
        {"discarded", ECMD_SET_ERROR, VEI_ERR_CMD_DISCARD, PMP_STATE_START, PMP_STATE_START, false, EAppStopped, false},
        {"ignored", ECMD_SET_ERROR, 20, PMP_STATE_RESUME, PMP_STATE_RESUME, false, EAppStopped, false},
        // A buffering failure stops the panel; any other error leaves the state to the dialog.
        {"buffering failed", ECMD_SET_ERROR, 16, PMP_STATE_START, PMP_STATE_STOP, false, EAppStopped, true},
        {"another error", ECMD_SET_ERROR, 17, PMP_STATE_START, PMP_STATE_START, false, EAppStopped, true},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      p->mPMPState = c.before;
      p->mAppLock = TRUE;
      p->mSetErrorDlgWnd = 0;
      NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_PLAYING, NU_OR);
      CAppInterface::SetAppStatus(EAppMusicPlayer, EAppPlaying);
      Report(p, c.sub, c.word);
      EXPECT_EQ(p->mPMPState, c.after);
      EXPECT_FALSE(p->mAppLock);
      EXPECT_EQ(Playing(), c.playing);
      EXPECT_EQ(CAppInterface::GetAppStatus(EAppMusicPlayer), c.status);
      EXPECT_EQ(p->mSetErrorDlgWnd != 0, c.dialog);
      EXPECT_EQ(p->mErrorStatus != FALSE, c.dialog);
      p->mErrorStatus = FALSE;
    }
    // A time report moves the panel's time and nothing else.
    p->mAppLock = TRUE;
    Report(p, ECMD_SET_CUR_TIME, 4000);
    EXPECT_TRUE(p->mAppLock);
    p->mPMPState = PMP_STATE_STOP;
    delete p;
    delete gDialogManager;
    gDialogManager = nullptr;
  });
}

TEST_F(MusicPlayerTest, CloseWhilePlayingWaitsForDecodeDone) {
  Run([&] {
    // An M4A song: the movie engine plays it, and its stop is the command read here.
    CMusicPlayerMain* p = Open();
    p->mCmdHandler->mUseVideoEngine = TRUE;
    EngineCommands();
    p->mPMPState = PMP_STATE_START;
    p->mBgmMode = EAppNoCmd;
    MGrafixProc::ObtainUILock();
    p->CloseApplication();
    MGrafixProc::ReleaseUILock();
    EXPECT_EQ(EngineCommands(), std::vector<UINT8>{MOVCTRL_DEC_STOP});
    EXPECT_EQ(p->mPMPState, PMP_STATE_BACK_IN_PROGRESS);
    EXPECT_TRUE(p->mAppLock);
    EXPECT_NE(p->GetAppQueue(), nullptr) << "the player waits for the engine";
    Report(p, ECMD_SET_DECODE_DONE);
    EXPECT_EQ(p->mPMPState, PMP_STATE_EXIT);
    EXPECT_EQ(p->GetAppQueue(), nullptr);
    EXPECT_FALSE(Playing());
    delete p;
  });
}

// A launch while the player runs starts no second task: a player the modem side's screen hid
// (background music active) or a close for background music hid comes back in front; one in
// front stays as it is.
TEST_F(MusicPlayerTest, LaunchWhileRunning) {
  Run([&] {
    CMusicPlayerMain* p = Open();
    NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_LAUNCH, NU_OR);
    const struct {
      const char* name;
      BGMMode mode;
      bool hiddenForMusic;
      BGMMode modeAfter;
    } kCases[] = {
        {"background music active", EBgmActive, false, EBgmEnabled},
        {"closed for background music", EBgmEnabled, true, EBgmEnabled},
        {"in front", EBgmEnabled, false, EBgmEnabled},
        {"in front, override on", EBgmOff, false, EBgmOff},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      MGrafixProc::ObtainUILock();
      p->UnHideWindow(true);
      const bool hide = c.mode == EBgmActive || c.hiddenForMusic;
      if (hide) p->HideWindow();
      MGrafixProc::ReleaseUILock();
      CAppInterface::SetBGMMode(c.mode);
      if (c.hiddenForMusic) NU_Set_Events(&evGrafixDefaultEvent, EV_MUSIC_BGM_ON, NU_OR);
      CMusicPlayerMain::AppInit_MusicPlayer(EAppStart, nullptr);
      EXPECT_TRUE(p->IsNowShowing());
      EXPECT_EQ(CAppInterface::GetBGMMode(), c.modeAfter);
      UNSIGNED got = 0;
      EXPECT_NE(NU_Retrieve_Events(&evGrafixDefaultEvent, EV_MUSIC_BGM_ON, NU_OR, &got, NU_NO_SUSPEND), NU_SUCCESS);
    }
    NU_Set_Events(&evGrafixDefaultEvent, ~EV_MUSIC_LAUNCH, NU_AND);
    p->mPMPState = PMP_STATE_STOP;
    delete p;
  });
}

// Bytes of an MP3 song: an ID3v2.3 tag with a title and an artist, then MPEG-1 frames.
std::string Mp3WithTags(const std::string& title, const std::string& artist) {
  auto frame = [](const char* id, const std::string& text) {
    const std::string body = std::string(1, '\0') + text;  // ISO 8859-1
    const auto n = static_cast<UINT32>(body.size());
    return std::string(id, 4) + std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                                            static_cast<char>(n >> 8), static_cast<char>(n)} +
           std::string(2, '\0') + body;
  };
  const std::string tags = frame("TIT2", title) + frame("TPE1", artist);
  const auto n = static_cast<UINT32>(tags.size());
  std::string out = std::string("ID3\x03\x00\x00", 6) + static_cast<char>((n >> 21) & 0x7F) +
                    static_cast<char>((n >> 14) & 0x7F) + static_cast<char>((n >> 7) & 0x7F) +
                    static_cast<char>(n & 0x7F) + tags;
  for (int i = 0; i < 40; ++i) out += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
  return out;
}

// The song lines from the tags: trailing spaces go, a title of spaces names the file. The
// first song's counts are set without drawing them (the panel draws them when it shows); a
// later song's are drawn at once.
TEST_F(MusicPlayerTest, SongLinesAndCountsOfADescribedSong) {
  Run([&] {
    InitMusicEngine();
    CMusicPlayerMain* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithCommands(&p));
    auto* handler = static_cast<CMusicCommandHandler*>(p->mCmdHandler);
    const auto shown = [](CLabel* l) {
      return l == nullptr || l->DisplayedText() == nullptr ? std::u16string()
                                                           : std::u16string(reinterpret_cast<const char16_t*>(l->DisplayedText()));
    };
    // The current song's count as its label shows it ("" before it is first drawn).
    const auto countShown = [&] {
      CLabelBase* l = p->mControlPanel->mCurrentCountLabel;
      return l == nullptr ? std::u16string() : shown(l->mNumberTxt);
    };
    // As after the panel's own first showing, which draws it whole: from here on only the
    // handler's choice decides whether a count is drawn.
    p->mControlPanel->mIsFirstPlay = FALSE;
    const struct {
      const char* name;
      std::string title, artist;
      UINT16 position, count;
      std::u16string line0, line1, drawn;
    } kCases[] = {
        {"tagged, first", "Harbour  ", "Band One ", 2, 7, u"Harbour", u"Band One", u""},
        {"a title of spaces, later", "    ", "Band Two", 5, 7, u"song.mp3", u"Band Two", u"6"},
    };
    EXPECT_TRUE(handler->mFirstPlay);
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      gLibrary->position = c.position;
      gLibrary->count = c.count;
      const std::string bytes = Mp3WithTags(c.title, c.artist);
      p->mCommandStack.SetData(reinterpret_cast<const UNICHAR*>(u"/a/Music/song.mp3"), 0, GENERAL);
      CMPEBFileTool::SetMemoryFile(reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
      MGrafixProc::ObtainUILock();
      EXPECT_EQ(handler->GetFileInfo(nullptr, 0, GENERAL), 0);
      MGrafixProc::ReleaseUILock();
      CMPEBFileTool::SetMemoryFile(nullptr, 0);
      EXPECT_EQ(shown(p->mpAppIndicator->mTitleLabel), c.line0);
      EXPECT_EQ(shown(p->mpAppIndicator->mArtistLabel), c.line1);
      EXPECT_FALSE(handler->mFirstPlay);
      EXPECT_EQ(p->mControlPanel->mCurrentSongCount, c.position + 1u);
      EXPECT_EQ(p->mControlPanel->mTotalSongCount, c.count);
      EXPECT_EQ(countShown(), c.drawn);
    }
    p->mPMPState = PMP_STATE_STOP;
    delete p;
    delete gDialogManager;
    gDialogManager = nullptr;
  });
}

}  // namespace
}  // namespace player_test
