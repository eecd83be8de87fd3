// STAND-IN for the video decoder's time-stamp and scalability helpers: the layer is kept, the
// time stamps need nothing here, and every enhancement frame refers to the base layer.

#include "pending/drivers.h"

namespace {
int g_layer = 0;
}  // namespace

void init_vcodec_ts_variables() { g_layer = 0; }
void set_current_vcodec_layer(int layer) { g_layer = layer; }
int Get_Ref_Select_Code(const UINT8*, int) { return 0; }
int Get_Ref_Select_Code_1(const UINT8*, int) { return 0; }
