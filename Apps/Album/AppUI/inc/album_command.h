// How the album was started. Besides the album itself, the grids, the players' windows and the
// dialogs read it: the embedded album (the camera's picker) lays some of them out differently.

#pragma once

#include "Apps/AppMgr/inc/app_msg_task.h"

extern AppCmd gAppCommand;
