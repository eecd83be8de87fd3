// STAND-IN, replaced by the file service for the modem side. Delete filemgr.h and filemgr.cpp
// when it merges.

#pragma once

// The memory card's default folders, made after the card is mounted on /b/.
class ExternalFileMgr {
 public:
  // "/b/My photos" and "/b/My video clips"; a folder already there is kept as it is.
  void createDefaultFolder();
};
