// The policies the state record runs, in the order they run: the two that only remember, the
// music clock, then the modem-side screen.

#include "Policy/cp_screen_policy.h"
#include "Policy/engine_policy.h"
#include "Policy/music_disp_policy.h"
#include "Policy/ui_policy.h"
#include "base/state.h"

void PolicyFactory() {
  TheState.AddPolicy(&TheUiState);
  TheState.AddPolicy(&TheEngineState);
  TheState.AddPolicy(CMusicDispPolicy::getInstance());
  TheState.AddPolicy(new CCPScreenPolicy);
}
