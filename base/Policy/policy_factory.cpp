// The policies the state record runs, in the order they run: the two that only remember, the
// music clock, then the modem-side screen.

#include "Policy/cp_screen_policy.h"
#include "Policy/engine_policy.h"
#include "Policy/music_disp_policy.h"
#include "Policy/ui_policy.h"
#include "base/state.h"

void PolicyFactory() {
  State::TheState.AddPolicy(&TheUiState);
  State::TheState.AddPolicy(&TheEngineState);
  State::TheState.AddPolicy(CMusicDispPolicy::getInstance());
  State::TheState.AddPolicy(new CCPScreenPolicy);
}
