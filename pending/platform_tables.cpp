// Stand-in: the platform's task table. Replaced by CPlat of the start-up work (base/base).

#include "pending/platform_tables.h"

CPlat ThePlatform;
