// The camcorder's recording interface: four calls that check a request against the last one
// accepted and post its word to the movie control task ("Q_MOVCTRL": 0 start, 1 stop,
// 2 pause, 3 resume), which runs the recording control in its own task. The outcome comes back
// later through the observer given to Cam_Start.

#pragma once

#include "base/types.h"

// The camera engine's observer, in its slot order.
class MCameraObserver {
 public:
  virtual void PowerOnComplete(UINT8 aError) = 0;
  virtual void PowerOffComplete(UINT8 aError) = 0;
  virtual void PreviewReady(UINT8 aError) = 0;
  virtual void CaptureComplete(UINT8 aError) = 0;
  virtual void CameraErrorReport(UINT8 aError) = 0;
  virtual void RecordingStart(UINT8 aError) = 0;
  virtual void RecordingComplete(UINT8 aError) = 0;
  virtual void RecordingTime(UINT32 aSeconds) = 0;
  virtual void RecordingIconTimer() = 0;

 protected:
  ~MCameraObserver() = default;
};

// The observer of the current recording (null until a start names one).
extern MCameraObserver* CamUIPtr;

// 0 accepted; -1 a bad request or a repeat of the last command; -11 (start) under 2,000,000
// bytes free on the target drive; otherwise the kernel status of the failed queue send.
INT32 Cam_Start(const UNICHAR* path, UINT32 videoType, UINT32 audioType, MCameraObserver* observer);
INT32 Cam_Stop();
INT32 Cam_Pause();
INT32 Cam_Resume();

// The last command accepted: 0 started, 1 stopped (initial), 2 paused, 3 resumed.
INT32 Cam_State();
void Cam_ResetState();  // back to stopped, as at power-on
