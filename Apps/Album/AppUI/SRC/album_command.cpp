#include "Apps/Album/AppUI/inc/album_command.h"

AppCmd gAppCommand = EAppNoCmd;
UINT8 gAlbumLoding = 0;
