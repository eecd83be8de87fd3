// STAND-IN, replaced by the file-system work (file-system start-up and drive layout, code
// pages). Delete filesystem.h and filesystem.cpp when it merges.

#pragma once

#include <vector>

// Mounts the drives /a/, /c/ and /d/.
void FileSystem_Init();

// Switches the code page of short file names: 0, or a negative code when the code page is not
// in the catalogue (the old one stays). The stand-in keeps no tables: it records the request
// and answers what a test has set (0 unless told otherwise).
int qnv5_chcp(int codepage);

namespace pending {
std::vector<int>& chcp_calls();
void set_chcp_result(int result);
}  // namespace pending
