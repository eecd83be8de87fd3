// STAND-IN, replaced by the movie engine's first frames. Delete first_frame.h and
// first_frame.cpp when they merge.

#pragma once

#include "Apps/VideoPlayer/AppEngine/vei.h"

// Shows the first frame the engine decoded again; here it announces itself and answers OK.
e_VEI_ErrCode VEI_dispDecodedFirstFrame();
