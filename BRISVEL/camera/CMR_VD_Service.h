// The camera's frame service and stream control. The camera input raises VD0 at every frame;
// the interrupt hands the frame to the task "T_VDSVC" only when the previous one is done, and
// the task does the work of the operation mode: scale and turn the frame onto the screen,
// feed the clip encoder, keep the frame of a shot, or make the video call's and the self
// portrait's pictures for the modem side.

#pragma once

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "base/base/platform.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The results of the capture entry points.
enum PIC_CAM_ERR : UINT8 {
  UICAM_OK = 0,
  UICAM_POWER_ERR = 1,
  UICAM_FILE_ERR = 2,
  UICAM_UNKNOWN_ERR = 3,
};

extern BOOL g_VDHandleComplete;
extern BOOL g_VDISRInstall;
extern tHISRInfo g_VD0_Hisr;  // the frame interrupt's HISR, made with the first install
extern UINT8 skipFrame_Sony;
extern UINT32 g_capturebuffer;
extern BOOL g_bIsLCDWide;
extern UINT16 g_capturedImageSize;  // the ENUM_CAM_SIZE readout of the last shot
// The self portrait's frames to the modem side's display.
class CScreenSocket;
extern CScreenSocket g_SelfshotScreenSocket;

// The chip support library's camera-input calls.
void CCDC_setSdramAddress(UINT32 address);
void CCDC_enable(BOOL bSync, BOOL bWrite);

void CMR_VD_LISR_Enable(BOOL bDo);
void CMR_VD_LISR(INT vector);
void CMR_VD_HISR();
VOID CMR_VD_Service(UNSIGNED argc, VOID* argv);

// The per-mode handlers, one frame each.
void CMR_VD_Preview(BOOL video_mode);
void CMR_VD_Movie();
void CMR_VD_NormalShot();
void CMR_VD_SeriesShot();
void CMR_VD_SplitShot();
void CMR_VD_QCAM_Preview();
void CMR_VD_SELF_Preview();

PIC_CAM_ERR CMR_Start_Preview(UINT8 mode, BOOL bStart, BOOL bBacklightControl,
                              BOOL bWaitPreviewReady);
BOOL CMR_Start_Movie(BOOL bStart);
void CMR_Initial_QCam();
void CMR_VD_TVOUT(BOOL aTVOUT);
void set_preview_rectdata(UINT16 SaveSize, BOOL IsSkin, BOOL IsWide, UINT16* nX, UINT16* nY,
                          UINT16* nWidth, UINT16* nHeight, BOOL* bWide);
void set_movieRect();
