// The controls' machine (window system, resource image, timer container) with what the camera
// window needs besides: its backlight exception registered, the key store and a dialog
// manager; and a camera window without its task, with a first start's settings and no database.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Apps/Camera/inc/CamcorderPostExpWnd.h"
#include "Apps/Camera/inc/CamcorderWnd.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Common/inc/dialog_manager.h"
#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/key.h"
#include "drivers/lcd/backlight_manager.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace camera_test {

// A UTF-8 text as the window draws it.
inline std::u16string Wide(const char* utf8) {
  UNICHAR* w = UTF8toUCS2_String(utf8);
  std::u16string s(reinterpret_cast<const char16_t*>(w));
  delete[] w;
  return s;
}

// A name as the modem side sends it: UTF-16 little-endian with its two-byte end.
inline std::vector<UINT8> Utf16(const std::u16string& s) {
  std::vector<UINT8> out;
  for (char16_t c : s) {
    out.push_back(static_cast<UINT8>(c));
    out.push_back(static_cast<UINT8>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// A text of the text table in the phone's language.
template <typename Id>
std::u16string Text(Id id) {
  return Wide(get_text(id, TheSetting.GetData(DATA_LANGUAGE)));
}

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

  // The photo's post view over the prepared camera, which deletes it.
  static CCameraPostExpWnd* OpenPostView(CCameraWnd* camera) {
    auto* post = new CCameraPostExpWnd;
    camera->mPostExpWnd = post;
    post->Initialize2nd(camera->mCommonImpl);
    post->PrepareWindow(camera, camera);
    return post;
  }

  // A camcorder in its viewfinder, drawn, over a prepared camera, which deletes it. `switched`:
  // as the camera's mode switch leaves it, the preview settings in the camcorder's mode.
  static CCamcorderWnd* MakeCamcorder(CCameraWnd* camera, bool switched) {
    CCameraModel* model = camera->mCameraModel;
    model->LoadCamcorderSettings(nullptr, nullptr);
    if (switched) model->GetPreviewSettings()->CamMode = 1;
    auto* c = new CCamcorderWnd(camera->mCommonImpl, camera, FALSE);
    camera->mCamcorderWnd = c;
    c->CreateWindow(nullptr, APPLICATION, u"CamcorderWnd", 0, 0, 320, 240, 0, 0);
    model->SetCameraState(ERECORDING);
    model->SetCamcorderState(ECAMVIEWFINDER);
    c->DrawPreviewWindow();
    return c;
  }

  // The camera prepared and a camcorder in its viewfinder over it, its preview up to date.
  static CCamcorderWnd* OpenCamcorder(CCameraWnd* camera) {
    Prepare(camera);
    CCamcorderWnd* c = MakeCamcorder(camera, false);
    c->UpdatePreviewWindow();
    return c;
  }

  // Runs `body` on the machine with a prepared camera.
  void RunWithCamera(const std::function<void(CCameraWnd&)>& body) {
    Run([&] {
      CCameraWnd camera;
      Prepare(&camera);
      body(camera);
    });
  }

  // The text of the application dialog with this id; empty when there is none.
  static std::u16string AppDialogText(INT32 id) {
    CNode* node = gDialogManager->mAppDlgNodeMgr.SearchNode(id);
    if (node == nullptr) return u"";
    auto* record = static_cast<CDlgNode*>(node->mInstance);
    return std::u16string(reinterpret_cast<const char16_t*>(record->AppDlg->mDlgStruct.mDlgText));
  }

  // The post-recording view was made (its task is not started on this board); it goes again.
  static bool ViewOpened() {
    const bool made = CamcorderPostWnd != nullptr;
    delete CamcorderPostWnd;
    CamcorderPostWnd = nullptr;
    return made;
  }
};

}  // namespace camera_test
