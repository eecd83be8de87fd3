// The policies the state record runs, in the order they run: the two that only remember, the
// music clock, then the one the layers above installed (the modem-side screen).

#include "Policy/engine_policy.h"
#include "Policy/music_disp_policy.h"
#include "Policy/ui_policy.h"
#include "base/state.h"

namespace {
CPolicyBase* (*g_make_upper_policy)() = nullptr;
}  // namespace

void State_InstallPolicyMaker(CPolicyBase* (*make)()) { g_make_upper_policy = make; }

void PolicyFactory() {
  TheState.AddPolicy(&TheUiState);
  TheState.AddPolicy(&TheEngineState);
  TheState.AddPolicy(CMusicDispPolicy::getInstance());
  if (g_make_upper_policy != nullptr) TheState.AddPolicy(g_make_upper_policy());
}
