// How a file handed between the applications, the players and the file classes is marked:
// plain files are GENERAL.

#pragma once

#include "base/types.h"

enum FILE_TYPE : UINT8 { GENERAL = 0 };
