// Remembers the last application that started (the main menu counts as one).

#pragma once

#include "Policy/policy_base.h"

class CUiPolicy : public CPolicyBase {
 public:
  bool CheckException(UI_STATE state, bool check) override;
  void Execute(UI_STATE state, void* argument) override;
  UI_STATE GetCurrentUI() const { return m_UIState; }

  UI_STATE m_UIState = SYSTEM_IDLE;
};

extern CUiPolicy TheUiState;
