// The engines' reports to the user interface. The music and movie engines call MUInterface
// from their own tasks; MUIListener turns each call into a command on a window's queue, so the
// report is handled later in that window's task and never inside an engine task.

#pragma once

#include "VOZarod/src/mui_interface.h"
#include "base/types.h"

class MCommandProcA;

class MUIListener : public MUInterface {
 public:
  // A null processor is a caller's error.
  explicit MUIListener(MCommandProcA* aCPA);
  // Leaves neither engine holding the deleted listener: a later report would reach freed memory.
  ~MUIListener() override;

  void MUI_DisplayS2V() override;
  void MUI_SendCurrentTime(UINT32 currentTime) override;
  void MUI_SendPlayStart() override;
  void MUI_SendDecodeDone() override;
  void MUI_SendPauseAck() override;
  void MUI_SendResumeAck() override;
  void MUI_SendFastMoveAck() override;
  void MUI_SendFastResumeAck() override;
  void MUI_SetError(UINT8 errorCode) override;
  void MUI_SendFirstFrameAck() override;

  MCommandProcA* mCPA;

 private:
  void Post(UNSIGNED aSub, const void* aData, UINT aSize);
};
