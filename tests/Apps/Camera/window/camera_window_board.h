// The controls' machine (window system, resource image, timer container) with what the camera
// window needs besides: its backlight exception registered, the key store and a dialog
// manager; and a camera window without its task, with a first start's settings and no database.

#pragma once

#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/key.h"
#include "drivers/lcd/backlight_manager.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace camera_test {

class CameraWindowBoard : public controls_test::ControlBoard {
 protected:
  void StartInTask() override {
    ControlBoard::StartInTask();
    // The LCD task registers the exceptions on the phone; the manager of an earlier machine went
    // with its kernel.
    CBacklightManager::_instance = nullptr;
    for (const char* name : {"UI_Camera!", "TV_OUT", "CAMERA_PREVIEW"}) CBacklightManager::getInstance()->registerException(name, false);
    // The capture interface reports the engine's state.
    TheState.m_pCS = new CCriticalSection("STATELOCK", 0);
    TheKey.Create();
    TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);
    TheSuperPage.HallSensing = 0;
    gDialogManager = new CDialogManager();
  }

  // The window with a first start's settings (no database: the rows' zero values), sounds off.
  static void Prepare(CCameraWnd* camera) {
    camera->CreateWindow(nullptr, APPLICATION, u"CameraWnd", 0, 0, 320, 240, 0, 0);
    camera->mCommonImpl = new CCameraCommonImpl(camera);
    camera->mCommonImpl->GetCameraModel()->LoadCameraSettings(nullptr, nullptr);
    camera->mCameraModel = camera->mCommonImpl->GetCameraModel();
    camera->mCameraModel->GetCameraSettings()->ZoomSound = 1;
    camera->mCameraModel->GetCameraSettings()->BrightnessSound = 1;
  }
};

}  // namespace camera_test
