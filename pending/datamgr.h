// STAND-IN, replaced by the data manager's flag operations (playlists, item flags and file
// deletion) and the application interface's open-file path. Delete datamgr.h and datamgr.cpp
// when both land.
//
// The update flag and the Bluetooth and protection flags of files given by path, over the
// library tables as the data manager will do it; and the path of the file the running
// application has open, which the application interface will keep.

#pragma once

#include <string>

#include "Apps/Common/inc/DataManager.h"

namespace pending {
// The path the running application has open (empty: none).
void SetOpenedFile(const std::u16string& path);
std::u16string GetOpenedFilePath();
}  // namespace pending
