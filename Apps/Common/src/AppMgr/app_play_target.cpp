// Where the file the modem side hands over for playing comes from.

#include "Apps/Common/inc/app_interface.h"

INT32 CAppInterface::mTargetToPlayFile = 0;
