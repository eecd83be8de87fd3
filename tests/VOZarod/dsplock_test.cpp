// The DSP locks: which requests share the DSP with its holder, how sharing is counted so the
// DSP stays with its users until the last one is done, and the holder counts of the command
// and codec locks.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "support/firmware_fixture.h"

namespace {

using testsupport::Panics;

class DspLockTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    DSPLockType = NOCODE;
    prevDSPLockType = NOCODE;
    DSPCodecShareCount = 0;
    IG_Lock = 0;
    LOCK_Semaphore = 0;
    LOCK_MetaSemaphore = 0;
    ASSERT_EQ(dsplock_init(), 0);
  }
  int Obtain(DSPLOCKTYPE type, UNSIGNED suspend = NU_NO_SUSPEND) {
    return dsplock_obtain_real(suspend, type, __FILE__, __LINE__);
  }
  int Release() { return dsplock_release_real(__FILE__, __LINE__); }
};

TEST_F(DspLockTest, RequestsShareTheHolderOnlyWhenTheirProgramsCanRunTogether) {
  Run([&] {
    struct Case {
      const char* name;
      DSPLOCKTYPE holder;
      DSPLOCKTYPE request;
      int result;  // DSPLOCK_SHARED, or NU_UNAVAILABLE for a request that would wait
    };
    const Case kCases[] = {
        {"picture decode beside the TI JPEG decoder", TIJPGDEC, UIJPGDEC, DSPLOCK_SHARED},
        {"picture decode beside a music decoder", MP3DEC, UIJPGDEC, DSPLOCK_SHARED},
        {"picture decode beside another picture decode", UIJPGDEC, UIJPGDEC, DSPLOCK_SHARED},
        {"picture decode waits for the TI JPEG encoder", TIJPGENC, UIJPGDEC, NU_UNAVAILABLE},
        {"picture decode waits for the TI DSP library", TIDSPAPI, UIJPGDEC, NU_UNAVAILABLE},
        {"a second MP3 decoder", MP3DEC, MP3DEC, DSPLOCK_SHARED},
        {"a second AAC decoder", AACADIF, AACADIF, DSPLOCK_SHARED},
        {"a second MPEG-4 encoder", MP4ENC, MP4ENC, DSPLOCK_SHARED},
        {"a second MPEG-2 decoder", MP2DEC, MP2DEC, DSPLOCK_SHARED},
        {"rotation waits for a picture decode", UIJPGDEC, UIROTATE, NU_UNAVAILABLE},
        {"another codec waits", MP3DEC, H264DEC, NU_UNAVAILABLE},
        {"the TI decoder waits for a codec", MP3DEC, TIJPGDEC, NU_UNAVAILABLE},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(Obtain(c.holder), 0);
      EXPECT_EQ(Obtain(c.request), c.result);
      const DSPLOCKTYPE held_as = (c.holder == UIJPGDEC) ? IGJPGDEC : c.holder;
      EXPECT_EQ(dsplock_get_type(), held_as);
      if (c.result == DSPLOCK_SHARED) {
        EXPECT_EQ(Release(), 0);
      }
      EXPECT_EQ(Release(), 0);
      EXPECT_EQ(DSPLockType, NOCODE);
    }
  });
}

TEST_F(DspLockTest, TheSameProgramTwiceThatCannotShareIsAnAssertion) {
  Run([&] {
    for (DSPLOCKTYPE type : {TIJPGDEC, MP4DECG726, TIDSPAPI}) {
      SCOPED_TRACE(static_cast<int>(type));
      ASSERT_EQ(Obtain(type), 0);
      EXPECT_TRUE(Panics([&] { Obtain(type); }));
      ThePanic.m_PanicMode = false;
      EXPECT_EQ(Release(), 0);
    }
  });
}

TEST_F(DspLockTest, PictureRequestsHoldTheDspAsTheImageDecoder) {
  Run([&] {
    ASSERT_EQ(Obtain(UIROTATE), 0);
    EXPECT_EQ(dsplock_get_type(), IGJPGDEC);
    EXPECT_EQ(IG_Lock, 0);  // rotations are not media-codec requests
    EXPECT_EQ(Release(), 0);
    EXPECT_EQ(prevDSPLockType, IGJPGDEC);

    ASSERT_EQ(Obtain(MP3DEC), 0);
    EXPECT_EQ(IG_Lock, 1);
    EXPECT_EQ(Release(), 0);
    EXPECT_EQ(IG_Lock, 0);
  });
}

TEST_F(DspLockTest, TheDspStaysWithItsUsersUntilTheLastOneReleases) {
  Run([&] {
    ASSERT_EQ(Obtain(MP3DEC), 0);
    EXPECT_EQ(Obtain(MP3DEC), DSPLOCK_SHARED);
    EXPECT_EQ(Obtain(MP3DEC), DSPLOCK_SHARED);
    EXPECT_EQ(DSPCodecShareCount, 2u);

    // The first user leaves early; two still decode, and then one.
    EXPECT_EQ(Release(), 0);
    EXPECT_EQ(DSPLockType, MP3DEC);
    EXPECT_EQ(Release(), 0);
    EXPECT_EQ(DSPLockType, MP3DEC);
    EXPECT_EQ(Obtain(H264DEC), NU_UNAVAILABLE);  // still held for the last user

    EXPECT_EQ(Release(), 0);
    EXPECT_EQ(DSPLockType, NOCODE);
    EXPECT_EQ(prevDSPLockType, MP3DEC);
    EXPECT_EQ(Obtain(H264DEC), 0);
    EXPECT_EQ(Release(), 0);
  });
}

TEST_F(DspLockTest, AWaitingRequestLetsTheHolderReleaseAndThenGetsTheDsp) {
  Run([&] {
    std::string order;
    ASSERT_EQ(Obtain(MP3DEC), 0);
    Spawn("T_MOVCTRL", 5, [&] {
      order += "video asks ";
      EXPECT_EQ(Obtain(H264DEC, NU_SUSPEND), 0);
      order += "video decodes ";
      EXPECT_EQ(dsplock_get_type(), H264DEC);
      EXPECT_EQ(Release(), 0);
    });
    NU_Sleep(10);
    EXPECT_EQ(order, "video asks ");
    // The music engine gives the DSP back while the video request waits for it: the release
    // must not wait behind the waiter.
    order += "music done ";
    EXPECT_EQ(Release(), 0);
    NU_Sleep(10);
    EXPECT_EQ(order, "video asks music done video decodes ");
    EXPECT_EQ(DSPLockType, NOCODE);
    EXPECT_EQ(prevDSPLockType, H264DEC);
  });
}

TEST_F(DspLockTest, ASharerLeavingDoesNotFreeTheDspUnderItsHolder) {
  Run([&] {
    // The image decoder holds the DSP; two picture requests share it and end in turn.
    ASSERT_EQ(Obtain(UIJPGDEC), 0);
    std::string order;
    for (const char* name : {"THUMB1", "THUMB2"}) {
      Spawn(name, 5, [&, name] {
        EXPECT_EQ(Obtain(UIJPGDEC, NU_SUSPEND), DSPLOCK_SHARED);
        NU_Sleep(std::string(name) == "THUMB1" ? 2 : 4);
        EXPECT_EQ(Release(), 0);
        order += std::string(name) + " ";
      });
    }
    Spawn("CAMERA", 5, [&] {
      NU_Sleep(1);
      EXPECT_EQ(Obtain(TIJPGENC, NU_SUSPEND), 0);
      order += "encoder ";
      EXPECT_EQ(Release(), 0);
    });
    NU_Sleep(6);
    EXPECT_EQ(order, "THUMB1 THUMB2 ");
    EXPECT_EQ(DSPLockType, IGJPGDEC);  // both sharers gone; the holder still decodes
    EXPECT_EQ(Release(), 0);
    NU_Sleep(1);
    EXPECT_EQ(order, "THUMB1 THUMB2 encoder ");
  });
}

TEST_F(DspLockTest, EveryCallLeavesItsPositionInTheRecord) {
  Run([&] {
    ASSERT_EQ(dsplock_obtain_real(NU_NO_SUSPEND, MP3DEC, "VOZarod/codec_manager.cpp", 120), 0);
    EXPECT_STREQ(DSPLockInfo.locktry_module, "VOZarod/codec_manager.cpp");
    EXPECT_EQ(DSPLockInfo.lock_line, 120);
    const char* long_path = "/a/very/long/path/to/the/firmware/VOZarod/codec_manager.cpp";
    dsplock_release_real(long_path, 130);
    EXPECT_EQ(std::strlen(DSPLockInfo.unlock_module), 29u);  // cut to fit, terminated
    EXPECT_EQ(std::strncmp(DSPLockInfo.unlock_module, long_path, 29), 0);
    EXPECT_EQ(DSPLockInfo.unlock_line, 130);

    ASSERT_EQ(cmdlock_obtain(long_path, 7), 0);
    EXPECT_EQ(std::strlen(DSPLockInfo.cmdlock_module), 28u);
    EXPECT_EQ(cmdlock_release("b.cpp", 8), 0);
    EXPECT_STREQ(DSPLockInfo.cmdunlock_module, "b.cpp");
  });
}

TEST_F(DspLockTest, TheCommandLockCountsItsHolder) {
  Run([&] {
    ASSERT_EQ(cmdlock_obtain(__FILE__, __LINE__), 0);
    EXPECT_EQ(LOCK_Semaphore, 1);
    EXPECT_EQ(cmdlock_release(__FILE__, __LINE__), 0);
    EXPECT_EQ(LOCK_Semaphore, 0);
    // A release without its obtain.
    gDebugMask |= KCOMMON;
    EXPECT_TRUE(Panics([] { cmdlock_release(__FILE__, __LINE__); }));
    gDebugMask = DEFAULT_DEBUG_MASK;
    EXPECT_TRUE(HistoryHas("[Err] cmdlock_release Error=0!!"));
  });
}

TEST_F(DspLockTest, TheCodecLockCountsItsHolderAndForgetsTheImageProgram) {
  Run([&] {
    gIG_codecInfo.dspct = MPEG4_GSMAMR_ENC;
    ASSERT_EQ(dsplock_obtain(NU_NO_SUSPEND, __FILE__, __LINE__), 0);
    EXPECT_EQ(LOCK_MetaSemaphore, 1);
    EXPECT_EQ(dsplock_release(__FILE__, __LINE__), 0);
    EXPECT_EQ(LOCK_MetaSemaphore, 0);
    EXPECT_EQ(gIG_codecInfo.dspct, CODECTYPE_NONE);

    EXPECT_TRUE(Panics([] { dsplock_release(__FILE__, __LINE__); }));
    // Before arming it carries on, but gives back nothing it does not hold: the lock still
    // admits exactly one holder.
    ThePanic.m_PanicMode = true;
    dsplock_release(__FILE__, __LINE__);
    ThePanic.m_PanicMode = false;
    ASSERT_EQ(dsplock_obtain(NU_NO_SUSPEND, __FILE__, __LINE__), 0);
    EXPECT_TRUE(Panics([] { dsplock_obtain(NU_NO_SUSPEND, __FILE__, __LINE__); }));
    ThePanic.m_PanicMode = false;
    EXPECT_EQ(dsplock_release(__FILE__, __LINE__), 0);
  });
}

}  // namespace
