// The engines' reports to the user interface: the music and movie engines call the one
// listener registered with them from their own tasks. The interface is the engines' own; the
// applications implement it (MUIListener).

#pragma once

#include "base/types.h"

class MUInterface {
 public:
  virtual void MUI_DisplayS2V() = 0;
  virtual void MUI_SendCurrentTime(UINT32 currentTime) = 0;
  virtual void MUI_SendPlayStart() = 0;
  virtual void MUI_SendDecodeDone() = 0;
  virtual void MUI_SendPauseAck() = 0;
  virtual void MUI_SendResumeAck() = 0;
  virtual void MUI_SendFastMoveAck() = 0;
  virtual void MUI_SendFastResumeAck() = 0;
  virtual void MUI_SetError(UINT8 errorCode) = 0;
  virtual void MUI_SendFirstFrameAck() {}
  virtual ~MUInterface() = default;
  void MUI_SendReturn(UINT8) {}
};
