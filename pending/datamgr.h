// STAND-IN, replaced by the data manager's single-file operations. Delete datamgr.h and
// datamgr.cpp when they land.
//
// The data manager's single-file operations as the file server calls them after each change
// the modem side makes. The stand-in keeps no library: it prints each call as
// "[PENDING] DB <operation> <path>" and records the same text, so a test can see that the
// library would have followed. Of the rows it keeps only each file's Bluetooth flag (the files
// entered, renamed and removed through it), so listings and folder queries can show them.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/DataManager.h"

namespace pending {
// Every call so far, oldest first ("insert /a/Music/x.mp3", "rename /a/x -> /a/y").
std::vector<std::string>& DataManagerRecord();
// The path the running application has open (empty: none).
void SetOpenedFile(const std::u16string& path);
}  // namespace pending
