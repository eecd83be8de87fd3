// The engines' activity. The camera task's start of a video-call camera is not recorded: the
// call's camera runs beside whatever the engines were doing, and its stop returns to that.

#include "Policy/engine_policy.h"

CEnginePolicy TheEngineState;

bool CEnginePolicy::CheckException(UI_STATE state, bool) {
  if ((state >= ENGINE_IDLE && state <= ENGINE_PREVIEW_STOP) ||
      (state >= ENGINE_VT_CAMERA_STOP && state <= ENGINE_TV)) {
    m_EngineState = state;
  }
  return true;
}

void CEnginePolicy::Execute(UI_STATE, void*) {}
