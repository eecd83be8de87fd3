// STAND-IN, replaced by the file-system work (file-system start-up and drive layout). Delete
// filesystem.h and filesystem.cpp when it merges.

#pragma once

// Mounts the drives /a/, /c/ and /d/.
void FileSystem_Init();
