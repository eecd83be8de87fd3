// Stand-in: the image interface's codec state. Replaced by the multimedia engine (VOZarod).

#include "pending/vozarod.h"

IG_CodecInfo gIG_codecInfo;
