// STAND-IN for the camera's default-name editor, replaced by the camera's own work (delete
// defaultname.h and defaultname.cpp then). No settings handler creates one yet.

#pragma once

#include "base/types.h"

class CDefaultname {
 public:
  virtual ~CDefaultname() = default;
  // The edited name from the modem side; the edit is over.
  void receiveIPC(const UNICHAR* aName);
  // The screen came back from the modem side; the edit is over.
  void receiveLOCK();
  bool isComplete() const { return mComplete; }

 private:
  bool mComplete = false;
};
