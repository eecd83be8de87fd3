// The application that runs, for the application manager, the players and the camera. Only
// start states are recorded: an end is always followed by the next start (the main menu's at
// the latest). The camcorder runs inside the camera and has no start of its own here.

#include "Policy/ui_policy.h"

CUiPolicy TheUiState;

bool CUiPolicy::CheckException(UI_STATE state, bool) {
  switch (state) {
    case UI_MAIN_MENU_START:
    case UI_MAIN_MENU:
    case UI_MUSIC_START:
    case UI_VIDEO_START:
    case UI_TV_START:
    case UI_CAMERA_START:
    case UI_DOCUMENTS_START:
    case UI_ALBUM_START:
    case UI_SETTINGS_START:
    case UI_TUTORIAL_START:
      m_UIState = state;
      break;
    default:
      break;
  }
  return true;
}

void CUiPolicy::Execute(UI_STATE, void*) {}
