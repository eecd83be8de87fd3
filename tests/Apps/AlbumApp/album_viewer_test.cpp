// The album viewer's arithmetic and its guards without a decoder: the zoom limits and sizes by
// picture size, the pan stops at the zoomed picture's edges, the turns it refuses, the save
// that never loses the picture on a full drive, and the path back to the library by item type.
// Decoding, turning and saving a real picture are the scenario album_viewer's.

#include <cctype>

#include "Apps/Album/AppUI/inc/AlbumIVWnd.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "Apps/Common/inc/spin_control.h"
#include "album_board.h"
#include "base/ipc_categories.h"
#include "base/panic.h"
#include "gtest/gtest.h"
#include "support/guarded_bytes.h"
#include "support/mutate.h"

namespace album_test {
namespace {

TEST(AlbumViewerZoom, StepsAndSizesFollowTheOriginalSize) {
  const struct {
    UINT32 w, h;
    UINT8 steps;
  } kSteps[] = {
      {1600, 1200, 8},  // 40 and 40: eight steps
      {640, 480, 2},    // 10: 1.5 times, then the original
      {800, 200, 0},    // the height is below the screen's: no zoom
      {480, 360, 1},    {512, 384, 2}, {320, 240, 0}, {100, 60, 0}, {4000, 3000, 8}, {1600, 300, 1},
  };
  for (const auto& c : kSteps) {
    EXPECT_EQ(CAlbumIVWnd::ZoomStepFor(c.w, c.h), c.steps) << c.w << "x" << c.h;
  }

  const struct {
    INT32 step;
    UINT8 max;
    UINT32 fitW, fitH, origW, origH, w, h;
  } kSizes[] = {
      {1, 8, 320, 240, 1600, 1200, 480, 360},
      {7, 8, 320, 240, 1600, 1200, 1440, 1080},
      {8, 8, 320, 240, 1600, 1200, 1600, 1200},  // the last step is five times the fitted size
      {1, 2, 320, 240, 640, 480, 480, 360},
      {2, 2, 320, 240, 640, 480, 640, 480},      // then the original
      {1, 2, 322, 200, 700, 434, 480, 300},      // the width rounds down to a multiple of 4
  };
  for (const auto& c : kSizes) {
    UINT32 w = 0, h = 0;
    CAlbumIVWnd::ZoomSizeFor(c.step, c.max, c.fitW, c.fitH, c.origW, c.origH, w, h);
    EXPECT_EQ(w, c.w) << "step " << c.step << " of " << int(c.max);
    EXPECT_EQ(h, c.h) << "step " << c.step << " of " << int(c.max);
  }
}

class AlbumViewerTest : public AlbumBoard {
 protected:
  // A viewer on a test album whose image service "decoded" a picture of the given sizes.
  static CAlbumIVWnd* Viewer(TestAlbum& aAlbum, UINT16 aOrigW, UINT16 aOrigH, UINT16 aFitW, UINT16 aFitH) {
    auto* viewer = new CAlbumIVWnd(&aAlbum, &aAlbum, nullptr);
    viewer->InitWindow();
    viewer->mImageHandler->mDecodedYUVWidth = aOrigW;
    viewer->mImageHandler->mDecodedYUVHeight = aOrigH;
    viewer->mImageHandler->mResizedWidth = aFitW;
    viewer->mImageHandler->mResizedHeight = aFitH;
    viewer->CalulateZoomStep();
    return viewer;
  }
};

TEST_F(AlbumViewerTest, PanningStopsAtTheEdgesOfTheZoomedPicture) {
  RunAlbum([&] {
    TestAlbum album;
    CAlbumIVWnd* viewer = Viewer(album, 640, 480, 320, 240);
    viewer->mCurrentViewMode = CAlbumIVWnd::EZoomMode;
    viewer->mCurrentZoomStep = 2;  // 640 x 480: the window moves from (0, 0) to (320, 240)
    viewer->mOnGoingPanning = true;
    const struct {
      const char* name;
      CAlbumIVWnd::PanMode mode;
      INT16 x, y;
    } kEdges[] = {
        {"left at the left edge", CAlbumIVWnd::EPanLeft, 0, 100},
        {"up at the top", CAlbumIVWnd::EPanUp, 100, 0},
        {"right where the window reaches the right edge", CAlbumIVWnd::EPanRight, 320, 100},
        {"down where the window reaches the bottom", CAlbumIVWnd::EPanDown, 100, 240},
    };
    for (const auto& c : kEdges) {
      SCOPED_TRACE(c.name);
      viewer->mXOffset = c.x;
      viewer->mYOffset = c.y;
      viewer->Pan(c.mode);
      EXPECT_EQ(viewer->mXOffset, c.x);
      EXPECT_EQ(viewer->mYOffset, c.y);
    }
    // A released sweep moves nothing, wherever the window is.
    viewer->mOnGoingPanning = false;
    viewer->mXOffset = 100;
    viewer->Pan(CAlbumIVWnd::EPanRight);
    EXPECT_EQ(viewer->mXOffset, 100);
    rsEvent release{};
    release.eventType = tkeySweepRelease;
    viewer->mOnGoingPanning = true;
    viewer->GrafixWndProc(viewer->mWindow, &release, 0);
    EXPECT_FALSE(viewer->mOnGoingPanning);
    delete viewer;
  });
}

// The zoom level bar follows the step, shows itself again at either end and goes with the zoom
// mode; a picture without zoom steps never gets one.
TEST_F(AlbumViewerTest, TheZoomLevelBarFollowsTheStep) {
  RunAlbum([&] {
    TestAlbum album;
    const struct {
      UINT16 w, h;
      INT32 pixelsPerStep;
    } kPictures[] = {{640, 480, 84}, {1600, 1200, 21}};
    for (const auto& p : kPictures) {
      SCOPED_TRACE(p.w);
      CAlbumIVWnd* viewer = Viewer(album, p.w, p.h, 320, 240);
      // No decoded picture: each zoom step's resize is refused, the steps and the bar still move.
      viewer->mImageHandler->mDecodedYUVWidth = 0;
      EXPECT_EQ(viewer->mSpinControl, nullptr);
      viewer->ToggleViewMode(CAlbumIVWnd::EZoomMode, FALSE);
      ASSERT_NE(viewer->mSpinControl, nullptr);
      EXPECT_FALSE(viewer->mSpinControl->IsHide());
      EXPECT_EQ(viewer->mSpinControl->mFinalValue, viewer->mZoomStep);
      EXPECT_EQ(viewer->mSpinControl->mMoveDistance, p.pixelsPerStep);
      for (INT32 step = 1; step <= viewer->mZoomStep; ++step) {
        viewer->Zoom(CAlbumIVWnd::EZoomIn);
        EXPECT_EQ(viewer->mSpinControl->GetCurrentValue(), static_cast<UINT32>(step));
      }
      viewer->mSpinControl->HideControl();
      viewer->Zoom(CAlbumIVWnd::EZoomIn);  // past the last step: only the bar again
      EXPECT_EQ(viewer->mCurrentZoomStep, viewer->mZoomStep);
      EXPECT_FALSE(viewer->mSpinControl->IsHide());
      viewer->Zoom(CAlbumIVWnd::EZoomOut);
      EXPECT_EQ(viewer->mSpinControl->GetCurrentValue(), static_cast<UINT32>(viewer->mZoomStep - 1));
      viewer->ToggleViewMode(CAlbumIVWnd::ENormal, FALSE);
      EXPECT_TRUE(viewer->mSpinControl->IsHide());
      delete viewer;
    }
    // 800 x 200 has no steps: the zoom mode is refused and no bar is made.
    CAlbumIVWnd* flat = Viewer(album, 800, 200, 320, 80);
    flat->ToggleViewMode(CAlbumIVWnd::EZoomMode, FALSE);
    EXPECT_EQ(flat->mCurrentViewMode, CAlbumIVWnd::ENormal);
    EXPECT_EQ(flat->mSpinControl, nullptr);
    delete flat;
  });
}

// A viewer shown for the modem side ends by sending the user to the modem side's screen; the
// album leaves it only when the modem side takes the display.
TEST_F(AlbumViewerTest, AnEndTowardsTheModemSideWaitsForItsScreen) {
  RunAlbum([&] {
    TestAlbum album;
    OpenLibrary(album);
    const struct {
      AlbumSwitchScreenEndState state;
      std::u16string text;
    } kEnds[] = {
        {AlbumNormalEnd, u"Switch screens"},
        {AlbumDecodingFailEnd, u"Unsupported content type\nSwitch screens"},
        {AlbumEmptyFileEnd, u"Empty\nSwitch screens"},
        {AlbumSetasWallpaperFailEnd, u"Unsupported content type\nSwitch screens"},
    };
    for (const auto& c : kEnds) {
      SCOPED_TRACE(static_cast<int>(c.state));
      album.mAlbumIVWnd = new CAlbumIVWnd(&album, &album, nullptr);
      album.mAlbumIVWnd->InitWindow();
      album.SetState(EAlbumImageViewerActivated);
      album.AlbumIVWndEnd_ByIPCFlipIt(c.state);
      EXPECT_EQ(album.mDialogText, c.text);
      EXPECT_TRUE(album.mWndEndByIPCFlipIt);
      // The display coming back changes nothing; the modem side taking it ends the viewer.
      const UINT8 back[] = {0, 17}, taken[] = {0, 16};
      album.AlbumCommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, const_cast<UINT8*>(back), 2);
      ASSERT_NE(album.mAlbumIVWnd, nullptr);
      album.AlbumCommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, const_cast<UINT8*>(taken), 1);  // too short
      ASSERT_NE(album.mAlbumIVWnd, nullptr);
      album.AlbumCommandProc(IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY, const_cast<UINT8*>(taken), 2);
      EXPECT_EQ(album.mAlbumIVWnd, nullptr);
      EXPECT_FALSE(album.mWndEndByIPCFlipIt);
      EXPECT_EQ(album.State(), EAlbumLibraryActivated);
    }
  });
}

TEST_F(AlbumViewerTest, TurnsAreRefusedWhereThePictureMayNotTurn) {
  RunAlbum([&] {
    TestAlbum album;
    const struct {
      const char* name;
      UINT16 w, h;
      bool locked, wallpaper, zoomed, unknownModemFile;
    } kRefused[] = {
        {"locked", 640, 480, true, false, false, false},
        {"a default wallpaper of the modem side", 640, 480, false, true, false, false},
        {"zoomed", 640, 480, false, false, true, false},
        {"1200 wide", 1200, 900, false, false, false, false},
        {"1200 high", 900, 1200, false, false, false, false},
        {"a modem-side file that is no picture", 640, 480, false, false, false, true},
    };
    for (const auto& c : kRefused) {
      SCOPED_TRACE(c.name);
      CAlbumIVWnd* viewer = Viewer(album, c.w, c.h, 320, 240);
      viewer->mIsLockFile = c.locked;
      viewer->mDefaultWallpaperImage = c.wallpaper;
      if (c.zoomed) viewer->mCurrentViewMode = CAlbumIVWnd::EZoomMode;
      gAppCommand = c.unknownModemFile ? EAppStart : EAppStartWithDefault;
      viewer->mCPFileInfo.FileType = c.unknownModemFile ? EUnknownFile : EImage;
      const auto mode = viewer->mCurrentViewMode;
      viewer->Rotate(CAlbumIVWnd::EClockWise);
      EXPECT_EQ(viewer->mCurrentAngle, CAlbumIVWnd::EAngle0);
      EXPECT_EQ(viewer->mCurrentViewMode, mode);
      delete viewer;
    }
    gAppCommand = EAppNoCmd;
    // Below 1200 both ways the picture may turn.
    CAlbumIVWnd* viewer = Viewer(album, 1199, 1199, 320, 240);
    EXPECT_TRUE(viewer->GetRotateEnable());
    delete viewer;
  });
}

// A show for the modem side over the album list (no picture file is on the drive: each one
// opens as the broken-picture sign, which the show steps through all the same).
TEST_F(AlbumViewerTest, TheSlideShowCountsPausesAndEndsAfterTheLastPicture) {
  RunAlbum([&] {
    AddRows({{"p1.jpg", "/a/Images/"}, {"p2.jpg", "/a/Images/"}, {"clip.mp4", "/a/Video/", 0}, {"p3.jpg", "/a/Images/"}});
    TestAlbum album;
    gAppCommand = EAppStart;
    CAlbumIVWnd* viewer = Viewer(album, 640, 480, 320, 240);
    viewer->mImagePath = u"/a/Images/p1.jpg";
    viewer->SlideShow();
    ASSERT_EQ(viewer->mCurrentViewMode, CAlbumIVWnd::ESlideShow);
    EXPECT_EQ(viewer->mSlideshowTotalImageCount, 3);  // the clip is not counted
    EXPECT_EQ(S(viewer->mCurrentIndexBuf) + S(viewer->mTotalIndexBuf), u"1/3");
    EXPECT_TRUE(CBacklightManager::getInstance()->getExceptionState("ALBUM"));

    viewer->TimerExpirationRoutineA(0);
    EXPECT_EQ(viewer->mImagePath, u"/a/Images/p2.jpg");
    EXPECT_EQ(S(viewer->mCurrentIndexBuf) + S(viewer->mTotalIndexBuf), u"2/3");
    // Paused, the timer moves nothing and the backlight may dim; playing again goes on.
    viewer->ToggleSlideShow();
    EXPECT_FALSE(CBacklightManager::getInstance()->getExceptionState("ALBUM"));
    viewer->TimerExpirationRoutineA(0);
    EXPECT_EQ(viewer->mSlideshowImageIndex, 1);
    viewer->ToggleSlideShow();
    viewer->TimerExpirationRoutineA(0);
    EXPECT_EQ(viewer->mImagePath, u"/a/Images/p3.jpg");
    EXPECT_EQ(viewer->mSlideshowImageIndex, 2);
    // The last picture's time ends the show where it is.
    viewer->TimerExpirationRoutineA(0);
    EXPECT_EQ(viewer->mCurrentViewMode, CAlbumIVWnd::ENormal);
    EXPECT_EQ(viewer->mImagePath, u"/a/Images/p3.jpg");
    EXPECT_FALSE(CBacklightManager::getInstance()->getExceptionState("ALBUM"));

    // A count of one: the first expiry ends it.
    viewer->SlideShow();
    viewer->mSlideshowTotalImageCount = 1;
    viewer->TimerExpirationRoutineA(0);
    EXPECT_EQ(viewer->mCurrentViewMode, CAlbumIVWnd::ENormal);
    EXPECT_EQ(viewer->mImagePath, u"/a/Images/p3.jpg");

    // The counter's number ends where the total's width begins: 9 and 10 pictures.
    for (const auto& [count, right] : {std::pair{9, 314 - 23}, std::pair{10, 314 - 35}}) {
      viewer->mSlideshowTotalImageCount = count;
      viewer->ShowIndexText();
      EXPECT_EQ(viewer->mCurrentIndexTEXT->cRect.Xmax - viewer->mCurrentIndexTEXT->cRect.Xmin, right) << count;
    }
    delete viewer;
    gAppCommand = EAppNoCmd;
  });
}

TEST_F(AlbumViewerTest, AShowForTheModemSideWithoutPicturesDoesNotStart) {
  RunAlbum([&] {
    TestAlbum album;
    gAppCommand = EAppStart;
    CAlbumIVWnd* viewer = Viewer(album, 640, 480, 320, 240);
    viewer->HandleCommandIV(ECMD_ALBUM_SLIDE_SHOW);
    EXPECT_EQ(viewer->mCurrentViewMode, CAlbumIVWnd::ENormal);
    EXPECT_FALSE(CBacklightManager::getInstance()->getExceptionState("ALBUM"));
    delete viewer;
    gAppCommand = EAppNoCmd;
  });
}

TEST_F(AlbumViewerTest, LayoutAndOrderCommandsActOnlyWhenTheyChangeSomething) {
  RunAlbum([&] {
    TestAlbum album;
    OpenLibrary(album);
    album.mAlbumModel->SetViewBy(EAlbum4X3);
    album.mAlbumModel->SetListBy(ECMD_ALBUM_LIST_BY_DATE);
    const struct {
      UNSIGNED command;
      bool acts;
    } kCases[] = {
        {ECMD_ALBUM_VIEWBY4X3, false},    {ECMD_ALBUM_VIEWBY3X2, true}, {ECMD_ALBUM_VIEWBY3X2, false},
        {ECMD_ALBUM_LIST, true},          {ECMD_ALBUM_LIST_BY_DATE, false}, {ECMD_ALBUM_LIST_BY_NAME, true},
        {ECMD_ALBUM_LIST_BY_NAME, false}, {ECMD_ALBUM_VIEWBY4X3, true},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.command);
      album.mCommand = 0;
      album.HandleCommandLibrary(c.command);
      EXPECT_EQ(album.mCommand, c.acts ? c.command : 0u);
    }
    EXPECT_EQ(album.mAlbumModel->ViewBy(EAlbumAllTab), EAlbum4X3);
    EXPECT_EQ(album.mAlbumModel->ListBy(EAlbumAllTab), ECMD_ALBUM_LIST_BY_NAME);
  });
}

// A window that gives up the memory confirmation itself (after the answer, at its close) and
// then deactivates its agent gives it up once: the router never hears of a subscription that
// is not there.
TEST_F(AlbumViewerTest, ASubscriptionIsGivenUpOnce) {
  RunAlbum([&] {
    gDebugMask |= KCOMMON;
    TestAlbum album;
    album.mSEAgent = new MSEAgent;
    album.mSEAgent->ActivateSea(EAppAlbum, &album);
    album.mSEAgent->Subscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
    for (int i = 0; i < 2; ++i) {
      album.mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_MEMORY_CONFIRM);
      album.mSEAgent->UnSubscribe(IPC_CMD_FILE, IPC_SUB_CMD_FILE_DETAIL);
    }
    album.mSEAgent->DeActivateSea();
    MGrafixProc::ReleaseUILock();
    NU_Sleep(50);
    MGrafixProc::ObtainUILock();
    // What the phone printed, its prints' terminators left out.
    const CMessageHistory& h = *ThePanic.m_pPanicMessage;
    std::string printed;
    for (UINT32 i = 0; i < h.BufSize; ++i) {
      if (h.Buf[i] != 0) printed += static_cast<char>(h.Buf[i]);
    }
    auto HistoryHas = [&](const std::string& text) { return printed.find(text) != std::string::npos; };
    EXPECT_TRUE(HistoryHas(" <<<unSubscribeApp>>> main Msg: 20, sub Msg: 12, subscriber : "))
        << "the first one reaches the router";
    // A second one would find no table for the pair (or, with nobody else subscribed, none at
    // all).
    EXPECT_FALSE(HistoryHas(" <<<unSubscribeApp>>> table does not exist"));
    EXPECT_FALSE(HistoryHas(" <<<unSubscribeApp>>> subMap does not have an element"));
    delete album.mSEAgent;
    album.mSEAgent = nullptr;
  });
}

TEST_F(AlbumViewerTest, NewFoldersAreOfferedTheFirstFreeNameAndLongNamesAreCut) {
  RunAlbum([&] {
    TestAlbum album;
    album.mSEAgent = new MSEAgent;
    album.mSEAgent->ActivateSea(EAppAlbum, &album);
    const struct {
      int taken;  // "User category", then "User category 1" ... taken - 1 exist
      std::u16string proposed;
    } kCases[] = {{0, u"User category"}, {1, u"User category 1"}, {3, u"User category 3"}, {256, u"User category 255"}};
    int made = 0;
    for (const auto& c : kCases) {
      for (; made < c.taken; ++made) {
        const std::u16string name = made == 0 ? u"User category" : u"User category " + W(std::to_string(made));
        ASSERT_TRUE(album.mAlbumModel->CreateFolder(U(name)));
      }
      EXPECT_EQ(album.ProposeFolderName(), c.proposed);
    }
    // The request: 0, the kind, the name in UTF-16 with its terminator; 126 characters at most.
    for (size_t length : {size_t{5}, size_t{126}, size_t{127}, size_t{400}}) {
      testsupport::TheModemLink().Clear();
      album.RequestStringInput(18, std::u16string(length, u'n'));
      MGrafixProc::ReleaseUILock();
      NU_Sleep(20);
      MGrafixProc::ObtainUILock();
      ASSERT_EQ(testsupport::TheModemLink().Sent().size(), 1u) << length;
      const modem::Message& m = testsupport::TheModemLink().Sent()[0];
      EXPECT_EQ(m.main, 4u);
      EXPECT_EQ(m.sub, 10u);
      const size_t units = std::min<size_t>(length, 126);
      ASSERT_EQ(m.payload.size(), 2 + 2 * (units + 1)) << length;
      EXPECT_EQ(m.payload[1], 18);
      EXPECT_EQ(m.payload[m.payload.size() - 2], 0);
      EXPECT_EQ(m.payload[m.payload.size() - 4], 'n');  // the last character's low byte
    }
    album.mSEAgent->DeActivateSea();
    delete album.mSEAgent;
    album.mSEAgent = nullptr;
  });
}

TEST_F(AlbumViewerTest, SizeLimitsRefuseBeforeAnythingIsSent) {
  RunAlbum([&] {
    TestAlbum album;
    auto write = [](const std::u16string& aPath, UINT32 aSize, bool aJpeg) {
      std::string bytes(aSize, 'x');
      if (aJpeg) bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
      CFileManager files;
      ASSERT_EQ(files.WriteFile(aPath, bytes.data(), aSize), 0u);
    };
    const struct {
      const char* name;
      UNSIGNED command;
      UINT32 size;
      bool jpeg, refused;
    } kCases[] = {
        {"message just below the limit", ECMD_ALBUM_SEND_VIA_MM_MESSAGE, 307199, true, false},
        {"message at the limit", ECMD_ALBUM_SEND_VIA_MM_MESSAGE, 307200, false, true},
        {"caller JPEG just below", ECMD_ALBUM_SET_AS_CALLER_IMAGE, 153599, true, false},
        {"caller JPEG at the limit", ECMD_ALBUM_SET_AS_CALLER_IMAGE, 153600, true, true},
        {"caller picture of another format", ECMD_ALBUM_SET_AS_CALLER_IMAGE, 200000, false, false},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      write(u"/c/pic.jpg", c.size, c.jpeg);
      album.mDialogText.clear();
      EXPECT_EQ(album.RefusedForSize(c.command, u"/c/pic.jpg", 0), c.refused);
      EXPECT_EQ(album.mDialogText.empty(), !c.refused);
    }
    // A modem-side picture is judged by the size it reported.
    EXPECT_TRUE(album.RefusedForSize(ECMD_ALBUM_SEND_VIA_MM_MESSAGE, u"/c/none.jpg", 307200));
  });
}

// The target's bytes after each write, and the folder's names (no scratch file may stay).
TEST_F(AlbumViewerTest, ASavedTurnReplacesThePictureOnlyWhenItIsWholyWritten) {
  // A drive left with about 100 KB free: a 300 KB picture cannot be written on it.
  MakeDrive();
  const std::string before(2000, 'o');
  Mtools("mcopy " + HostFile("photo.jpg", before) + " ::/photo.jpg");
  {
    // Fill all but ~100 KB through mtools' own count of the free space.
    const std::string listing = Mtools("mdir ::/");
    const size_t freeAt = listing.find("bytes free");
    ASSERT_NE(freeAt, std::string::npos) << listing;
    const std::string dir = listing.substr(listing.rfind('\n', freeAt) + 1, freeAt - listing.rfind('\n', freeAt) - 1);
    const size_t digits = dir.find_first_of("0123456789");
    ASSERT_NE(digits, std::string::npos) << dir;
    std::string number;
    for (size_t i = digits; i < dir.size() && (std::isdigit(static_cast<unsigned char>(dir[i])) || dir[i] == ' ');
         ++i) {
      if (dir[i] != ' ') number += dir[i];
    }
    const uint64_t bytes = std::stoull(number);
    ASSERT_GT(bytes, 200000u);
    const std::string filler = HostFile("filler", "");
    qnv5test::run("truncate -s " + std::to_string(bytes - 100 * 1024) + " '" + filler + "'");
    Mtools("mcopy '" + filler + "' ::/filler");
  }
  RunDb([&] {
    CFileManager files;
    const std::u16string target = u"/c/photo.jpg";
    auto content = [&] {
      std::string out(files.GetFileSize(target), '\0');
      const INT32 fd = qnv5_open(target.c_str(), O_RDONLY);
      if (fd >= 0) {
        qnv5_read(fd, out.data(), static_cast<t_uint32>(out.size()));
        qnv5_close(fd);
      }
      return out;
    };
    const std::string big(300 * 1024, 'n');
    EXPECT_NE(CAlbumIVWnd::WriteReplacing(files, target, big.data(), static_cast<UINT32>(big.size())), 0u);
    EXPECT_EQ(content(), before);
    const std::string small(5000, 't');
    EXPECT_EQ(CAlbumIVWnd::WriteReplacing(files, target, small.data(), static_cast<UINT32>(small.size())), 0u);
    EXPECT_EQ(content(), small);
    // A folder that is not there takes nothing.
    EXPECT_NE(CAlbumIVWnd::WriteReplacing(files, u"/c/none/photo.jpg", small.data(), 10), 0u);
  }, false);
  const std::string names = Mtools("mdir -b ::/");
  EXPECT_EQ(names.find("tmp"), std::string::npos) << names;
  EXPECT_EQ(names.find("TMP"), std::string::npos) << names;
}

// A browsing answer as the modem side sends it.
std::vector<UINT8> Answer(UINT8 aKind, UINT32 aSize, const std::u16string& aPath, UINT8 aLocked, UINT8 aBt) {
  std::vector<UINT8> out = {0, aKind, UINT8(aSize), UINT8(aSize >> 8), UINT8(aSize >> 16), UINT8(aSize >> 24)};
  for (char16_t c : aPath + u'\0') {
    out.push_back(UINT8(c));
    out.push_back(UINT8(c >> 8));
  }
  for (UINT8 b : {aLocked, aBt, UINT8(1), UINT8(1), UINT8(1), UINT8(1), UINT8(1), UINT8(0)}) out.push_back(b);
  return out;
}

TEST(AlbumViewerAnswers, ABrowsingAnswerNeedsItsFieldsAndATerminatedPath) {
  testsupport::GuardedBytes guard(4096);
  const std::vector<UINT8> good = Answer(EDefaultImage, 0x01020304, u"/brew/mm/Img/x.jpg", 1, 1);
  TagDetail d;
  ASSERT_TRUE(CAlbumIVWnd::ParseBrowsingAnswer(guard.Place(good.data(), good.size()), UINT(good.size()), d));
  EXPECT_EQ(d.FilePath, u"/brew/mm/Img/x.jpg");
  EXPECT_EQ(d.FileSize, 0x01020304u);
  EXPECT_TRUE(d.IsCPFile);
  EXPECT_TRUE(d.IsDefaultCPFile);
  EXPECT_EQ(d.Locked, 1);
  EXPECT_TRUE(d.BTVisibility);
  EXPECT_EQ(d.FileType, EImage);

  std::vector<UINT8> unterminated = good;
  unterminated.resize(good.size() - 8 - 2);  // the terminator and the trailing fields gone
  std::vector<UINT8> noRoom = good;
  noRoom.resize(good.size() - 1);  // the terminator now falls inside the trailing fields
  const struct {
    const char* name;
    std::vector<UINT8> bytes;
  } kRefused[] = {
      {"empty", {}},
      {"the fixed fields only", {0, 0, 1, 0, 0, 0}},
      {"no terminator before the trailing fields", unterminated},
      {"a trailing field short", noRoom},
      {"an empty path", Answer(0, 10, u"", 0, 0)},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(CAlbumIVWnd::ParseBrowsingAnswer(guard.Place(c.bytes.data(), c.bytes.size()), UINT(c.bytes.size()), d));
  }
}

class AlbumViewerFuzz : public AlbumViewerTest {};

TEST_F(AlbumViewerFuzz, ModemAnswersOfAnyLengthIntoTheViewer) {
  const int rounds = testsupport::FuzzRounds(3000, 600);
  RunAlbum([&] {
    TestAlbum album;
    CAlbumIVWnd* viewer = Viewer(album, 640, 480, 320, 240);
    testsupport::GuardedBytes guard(2048);
    testsupport::Rng rng{testsupport::FuzzSeed(20261215)};
    const std::vector<UINT8> seeds[] = {Answer(0, 5000, u"/a/Images/none.jpg", 0, 1),
                                        Answer(4, 70000, std::u16string(200, u'x'), 1, 0),
                                        {5, 0, 0, 0}};
    for (int i = 0; i < rounds; ++i) {
      const std::vector<UINT8> m = testsupport::Mutate(seeds[rng.next() % 3], rng);
      UINT8* at = guard.Place(m.data(), m.size());
      TagDetail d;
      if (CAlbumIVWnd::ParseBrowsingAnswer(at, UINT(m.size()), d)) {
        ASSERT_FALSE(d.FilePath.empty());
        ASSERT_LE(6 + 2 * (d.FilePath.size() + 1) + 8, m.size());
      } else {
        // Refused answers go through the viewer's own command procedure too (one it takes
        // would read its file over the link, which this board has no modem side to answer).
        viewer->CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_RESPONSE_BROWSING, at, UINT(m.size()));
      }
      viewer->CommandProc(IPC_CMD_FILE, IPC_SUB_CMD_SLIDESHOW_LIST, at, UINT(m.size()));
      ASSERT_GE(viewer->mSlideshowTotalImageCount, 0);
    }
    delete viewer;
    gAppCommand = EAppNoCmd;
  });
}

}  // namespace
}  // namespace album_test
