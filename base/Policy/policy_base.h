// A policy reacts to UI state changes. The state record asks each policy in turn, while the
// old state is still current, whether it takes the new state (CheckException) and, when it
// does, lets it act (Execute). Policies run under the state record's lock and must not report
// a state themselves.

#pragma once

#include "base/ui_state.h"

class CPolicyBase {
 public:
  virtual ~CPolicyBase() = default;
  virtual bool CheckException(UI_STATE state, bool check) = 0;
  virtual void Execute(UI_STATE state, void* argument) = 0;
};
