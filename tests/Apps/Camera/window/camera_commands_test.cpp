// The camera's command table for the modem side's events, on the camera window without its
// task: the self portrait's zoom and brightness stop at their ends, a pairing request with no
// usable name says "Other Device", a confirmation without text asks about the data exchange,
// the modem side taking the screen answers an open confirmation with no, a pulled card takes the storage back to the phone, payloads shorter than what an
// entry reads are dropped, and 100,000 random messages of every subscribed category leave the
// window standing.

#include <random>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"
#include "base/base/superpage.h"
#include "base/key.h"
#include "tests/Apps/Camera/window/camera_window_board.h"

namespace {

using camera_test::Wide;

class CameraCommandsTest : public camera_test::CameraWindowBoard {
 protected:
  static void Send(CCameraWnd* camera, UNSIGNED main, UNSIGNED sub, std::vector<UINT8> data) {
    camera->_CommandProc(main, sub, data.empty() ? nullptr : data.data(), static_cast<UINT>(data.size()));
  }
  static std::u16string SysDialogText(INT32 id) {
    CDialogBox* box = gDialogManager->SysDialog(id);
    return box != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(box->mDlgStruct.mDlgText)) : u"";
  }
  static std::u16string AppDialogText(INT32 id) {
    CNode* node = gDialogManager->mAppDlgNodeMgr.SearchNode(id);
    if (node == nullptr) return u"";
    auto* record = static_cast<CDlgNode*>(node->mInstance);
    return std::u16string(reinterpret_cast<const char16_t*>(record->AppDlg->mDlgStruct.mDlgText));
  }
};

TEST_F(CameraCommandsTest, TheSelfPortraitsZoomAndBrightnessStopAtTheirEnds) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    const struct {
      UNSIGNED sub;
      int presses;
      INT32 zoom, brightness;
    } kCases[] = {{9, 15, 12, 4}, {10, 20, 0, 4}, {11, 9, 0, 8}, {12, 12, 0, 0}};
    for (const auto& c : kCases) {
      for (int i = 0; i < c.presses; ++i) Send(&camera, 512, c.sub, {});
      EXPECT_EQ(camera.mSelfShotZoomLavel, c.zoom) << c.sub;
      EXPECT_EQ(camera.mSelfShotBRLavel, c.brightness) << c.sub;
    }
    // While this processor owns the screen the modem side's steps are not its own.
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
    Send(&camera, 512, 9, {});
    EXPECT_EQ(camera.mSelfShotZoomLavel, 0);
  });
}

TEST_F(CameraCommandsTest, BluetoothDialogsShowTheirTextsAndTheLockKeyAnswersNo) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);
    const std::u16string other = u"Switch screens to pair with\nOther Device";
    const struct {
      const char* name;
      std::vector<UINT8> payload;
      std::u16string shown;
    } kPairings[] = {
        {"no name", {0}, other},
        {"34 characters", [] { std::vector<UINT8> p(35, 'a'); p[0] = 34; return p; }(), other},
        {"a name longer than its payload", {5, 'P', 'h'}, other},
        {"a name", {5, 'H', 'e', 'a', 'd', 'X'}, u"Switch screens to pair with\nHeadX"},
    };
    for (const auto& c : kPairings) {
      SCOPED_TRACE(c.name);
      camera.mIsDisplayDlg = FALSE;
      gDialogManager->DeletedSysDialogID();
      Send(&camera, 256, 9, c.payload);
      EXPECT_EQ(SysDialogText(camera.dialogID), c.shown);
      gDialogManager->WaitSysDlgDelete(camera.dialogID);
    }
    gDialogManager->DeletedSysDialogID();

    // A confirmation without text asks about the data exchange; the modem side taking the
    // screen answers it with no.
    Send(&camera, 256, 10, {5, 0});
    ASSERT_GT(camera.mBtConfirmDlgID, 0);
    EXPECT_EQ(AppDialogText(camera.mBtConfirmDlgID),
              Wide(get_text(LPMP_EXCHANGE_DATA, TheSetting.GetData(DATA_LANGUAGE))));
    Send(&camera, 16, 4, {1, 16});
    EXPECT_EQ(camera.mBtConfirmDlgID, 0);
    // A text that claims more characters than the payload holds ends at the payload's end.
    Send(&camera, 256, 10, {5, 40, 'O', 0, 'K', 0});
    EXPECT_EQ(AppDialogText(camera.mBtConfirmDlgID), u"OK");
  });
}

TEST_F(CameraCommandsTest, TheCardAndShortPayloads) {
  Run([&] {
    CCameraWnd camera;
    Prepare(&camera);

    camera.mCameraModel->GetCameraSettings()->DefaultStorage = 1;
    gSelectedTflash = 1;
    Send(&camera, 8, 6, {1});
    EXPECT_EQ(camera.mCameraModel->GetCameraSettings()->DefaultStorage, 1) << "a card inserted changes nothing";
    Send(&camera, 8, 6, {0});
    EXPECT_EQ(camera.mCameraModel->GetCameraSettings()->DefaultStorage, 0);
    EXPECT_EQ(gSelectedTflash, 0);

    // Each entry reads no byte its payload lacks.
    gCallStatus = 1;
    const struct {
      UNSIGNED main, sub;
      UINT size;
    } kShort[] = {{2, 1, 86}, {8, 2, 0}, {8, 6, 0}, {16, 4, 1}, {256, 9, 0}, {256, 10, 1}, {256, 12, 0}};
    camera.mCameraModel->GetCameraSettings()->DefaultStorage = 1;
    for (const auto& c : kShort) {
      std::vector<UINT8> bytes(c.size, 0);
      Send(&camera, c.main, c.sub, bytes);
    }
    EXPECT_EQ(camera.mCameraModel->GetCameraSettings()->DefaultStorage, 1);
    EXPECT_EQ(camera.mBtConfirmDlgID, 0);
  });
}

TEST_F(CameraCommandsTest, AHundredThousandRandomModemMessagesLeaveTheWindowStanding) {
  Run(
      [&] {
        CCameraWnd camera;
        Prepare(&camera);
        // The screen is this processor's: the self portrait's start and steps stay off the
        // sensor, which this board lacks. The dialogs the messages ask for are the dialog
        // manager's (its own tests): none here.
        TheKey.SetDWORDValue("DATA_AP_ACTIVE", 1);
        gDialogManager = nullptr;
        std::mt19937 random(69);
        const UNSIGNED kMains[] = {1, 2, 8, 16, 32, 256, 512};
        std::vector<UINT8> payload;
        for (int i = 0; i < 100000; ++i) {
          const UNSIGNED main = kMains[random() % 7];
          const UNSIGNED sub = random() % 16;
          payload.resize(random() % 120);
          for (UINT8& b : payload) b = static_cast<UINT8>(random());
          // A cable put in starts the TV encoder, which this board lacks: it is pulled instead.
          if (main == 8 && sub == 2 && !payload.empty() && payload[0] == 17) payload[0] = 16;
          camera._CommandProc(main, sub, payload.empty() ? nullptr : payload.data(), static_cast<UINT>(payload.size()));
        }
        EXPECT_NE(camera.mCameraModel, nullptr);
        EXPECT_LE(camera.mSelfShotZoomLavel, kZoomSteps);
        EXPECT_LE(camera.mSelfShotBRLavel, kBrightnessSteps);
      },
      600 * sim::kSecond);
}

}  // namespace
