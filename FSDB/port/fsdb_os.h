// The engine's OS layer: the VFS "fsdb" through which the SQL engine reaches its files, which
// are the page store's logical files (fsdb_qnv5.h), and the clock and randomness it needs.

#pragma once

#include "FSDB/port/fsdb_qnv5.h"

inline constexpr const char* kFsdbVfsName = "fsdb";

// Sets up the page store and registers the VFS; 0, or the engine's error code.
int fsdbOsInitialize();
int fsdbOsCleanFiles();
int fsdbOsCleanJournals();
int fsdbOsEraseDBPage(uint16_t pageNo);
int fsdbOsGetErrorLog(char* buffer);
int fsdbOsSetErrorLog(const char* text);
// Seconds and milliseconds of the kernel clock.
int fsdbOsGetTimerSecond(uint32_t* seconds, uint32_t* milliseconds);
