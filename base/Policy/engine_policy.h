// Remembers what the media engines do (idle, camera, preview, camcorder, music, video, TV).

#pragma once

#include "Policy/policy_base.h"

class CEnginePolicy : public CPolicyBase {
 public:
  bool CheckException(UI_STATE state, bool check) override;
  void Execute(UI_STATE state, void* argument) override;
  UI_STATE GetCurrentEngine() const { return m_EngineState; }

  UI_STATE m_EngineState = ENGINE_IDLE;
};

extern CEnginePolicy TheEngineState;
