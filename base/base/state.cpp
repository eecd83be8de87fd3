// The UI state record. A change runs the policies while the old state is still current, under
// "STATELOCK", so policies see one change at a time.

#include "base/state.h"

#include "base/init_order.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"

namespace State {

namespace {
const char* const kStateNames[UI_STATE_COUNT] = {
    "UI_MAIN_MENU_START", "UI_MAIN_MENU", "UI_MUSIC_START", "UI_MUSIC_END", "UI_VIDEO_START",
    "UI_VIDEO_END", "UI_TV_START", "UI_TV_END", "UI_CAMERA_START", "UI_CAMERA_END",
    "UI_CAMCORDER_START", "UI_CAMCORDER_END", "UI_DOCUMENTS_START", "UI_DOCUMENTS_END",
    "UI_ALBUM_START", "UI_ALBUM_END", "UI_SETTINGS_START", "UI_SETTINGS_END",
    "UI_TUTORIAL_START", "UI_TUTORIAL_END", "ENGINE_IDLE", "ENGINE_CAMERA",
    "ENGINE_PREVIEW_START", "ENGINE_PREVIEW_RESTART", "ENGINE_PREVIEW_SELFSTART",
    "ENGINE_PREVIEW_STOP", "ENGINE_VT_CAMERA_START", "ENGINE_VT_CAMERA_STOP",
    "ENGINE_CAMCORDER_START", "ENGINE_CAMCORDER_STOP", "ENGINE_MUSIC", "ENGINE_VIDEO",
    "ENGINE_TV", "SYSTEM_IDLE", "SYSTEM_SLEEP_START", "SYSTEM_SLEEP_END", "SYSTEM_LCD_ON",
    "SYSTEM_LCD_OFF", "SYSTEM_TVOUT_ON", "SYSTEM_TVOUT_OFF", "SYSTEM_MUSIC_ON",
    "SYSTEM_MUSIC_OFF", "SYSTEM_CP_SCREEN_ON", "SYSTEM_CP_SCREEN_OFF",
    "SYSTEM_CP_SCREEN_PRE_ON", "SYSTEM_AP_SCREEN", "SYSTEM_STREAM_SLEEP_START",
    "SYSTEM_STREAM_SLEEP_END",
};
}  // namespace

void CState::Init() {
  m_pCS = new CCriticalSection("STATELOCK", 0);
  history.push_back(SYSTEM_IDLE);
  tick.push_back(TMT_Retrieve_Clock());
  PolicyFactory();
}

void CState::AddPolicy(CPolicyBase* policy) { m_lPolicy.push_back(policy); }

CState& CState::operator=(UI_STATE state) {
  SmartLock<CCriticalSection> lock(*m_pCS);
  if (!history.empty() && history.back() == state) return *this;
  if (history.size() >= kHistoryDepth) {
    history.pop_front();
    if (!tick.empty()) tick.pop_front();
  }
  CheckPolicy(state);
  history.push_back(state);
  tick.push_back(TMT_Retrieve_Clock());
  return *this;
}

UI_STATE CState::GetCurrent() {
  SmartLock<CCriticalSection> lock(*m_pCS);
  return history.empty() ? SYSTEM_IDLE : history.back();
}

std::string CState::GetStateName(UI_STATE state) {
  return state < UI_STATE_COUNT ? kStateNames[state] : "???";
}

void CState::CheckPolicy(UI_STATE state) {
  for (CPolicyBase* policy : m_lPolicy) {
    if (policy->CheckException(state, m_bCheckPolicy)) policy->Execute(state, nullptr);
  }
}

}  // namespace State

State::CState TheState INIT_ORDER(INIT_PRIO_STATE);
