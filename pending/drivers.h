// STAND-IN for the video decoder's time-stamp and scalability helpers of the board drivers.
// The board-driver work that builds them deletes this file and drivers.cpp.

#pragma once

#include "base/types.h"

// Resets the decoder's time stamps at a decoder set-up.
void init_vcodec_ts_variables();
// The layer (0 base, 1 enhancement) whose time stamps the decoder follows.
void set_current_vcodec_layer(int layer);
// The enhancement layer's reference selection code from its VOL header (0: it refers to the
// base layer's picture decoded before it).
int Get_Ref_Select_Code(const UINT8* vol, int length);
int Get_Ref_Select_Code_1(const UINT8* frame, int length);
