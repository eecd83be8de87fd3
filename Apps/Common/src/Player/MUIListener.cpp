// Engine reports become queued commands; an end of sound (decode done or error) also marks
// the command stack at once, so a search-resume already waiting on the queue is skipped.

#include "Apps/Common/inc/MUIListener.h"

#include "Apps/Common/inc/PMPDefs.h"
#include "UIFramework/inc/command_proc.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/vei.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"

MUIListener::MUIListener(MCommandProcA* aCPA) : mCPA(aCPA) { ASSERT(aCPA != nullptr); }

MUIListener::~MUIListener() {
  VEI_forgetListener(this);
  CMusicPlayerEngine::ForgetMusicUICallbackPointer(this);
}

void MUIListener::Post(UNSIGNED aSub, const void* aData, UINT aSize) {
  // The engine waits while the queue is full rather than lose a report.
  mCPA->SetCommand(ECMD_MAIN_PMP_MUI, aSub, aData, aSize, CMODE_SUSPEND);
}

void MUIListener::MUI_DisplayS2V() { Post(ECMD_SET_S2V, nullptr, 4); }

void MUIListener::MUI_SendCurrentTime(UINT32 currentTime) {
  Post(ECMD_SET_CUR_TIME, &currentTime, 4);
}

void MUIListener::MUI_SendPlayStart() {
  Post(ECMD_SET_PLAY_START_ACK, nullptr, 4);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_PLAY_START_ACK");
}

void MUIListener::MUI_SendDecodeDone() {
  Post(ECMD_SET_DECODE_DONE, nullptr, 4);
  mCPA->CommandStack()->SetState(kStackEngineStopped);
  DBG_LINE(kPMPLogBit, " [MUI Listener] MUI Interface, ECMD_SET_DECODE_DONE");
}

void MUIListener::MUI_SendPauseAck() {
  Post(ECMD_SET_PAUSE_ACK, nullptr, 4);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_PAUSE_ACK");
}

void MUIListener::MUI_SendResumeAck() {
  Post(ECMD_SET_RESUME_ACK, nullptr, 4);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_RESUME_ACK");
}

void MUIListener::MUI_SendFastMoveAck() {
  Post(ECMD_SET_FF_ACK, nullptr, 4);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_FF_ACK");
}

void MUIListener::MUI_SendFastResumeAck() {
  Post(ECMD_SET_FF_RESUME_ACK, nullptr, 4);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_FF_RESUME_ACK");
}

void MUIListener::MUI_SetError(UINT8 errorCode) {
  Post(ECMD_SET_ERROR, &errorCode, 1);
  mCPA->CommandStack()->SetState(kStackEngineStopped);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_ERROR (%d)", errorCode);
}

void MUIListener::MUI_SendFirstFrameAck() {
  Post(ECMD_SET_GET_FIRST_FRAME_ACK, nullptr, 4);
  DBG_LINE(kPMPLogBit, "[MUI Listener] MUI Interface, ECMD_SET_GET_FIRST_FRAME_ACK");
}
