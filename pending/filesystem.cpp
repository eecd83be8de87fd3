// STAND-IN, replaced by the file-system work (file-system start-up and drive layout). Delete
// this file when it merges.

#include "pending/filesystem.h"

#include "pending/pending.h"

void FileSystem_Init() { PendingLog("FileSystem_Init"); }
