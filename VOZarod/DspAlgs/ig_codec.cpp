// The DSP's owner and its interrupt.

#include "VOZarod/DspAlgs/ig_codec.h"

#include <cstring>

#include "VOZarod/DspAlgs/ig_encode.h"
#include "VOZarod/DspAlgs/ig_frameaudio.h"
#include "VOZarod/DspAlgs/ig_video.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "base/base/platform.h"
#include "drivers/UTIL/interrupt.h"
#include "platform/nucleus/nucleus.h"

CODEC_TYPE g_CodecType = CODEC_NONE;
IG_CodecInfo gIG_codecInfo;
MAF_ImgDecodeOutput ImageDecode_rsp;
MAF_MPG4EncodeOutput MPEG4Encode_rsp;
MAF_MPG4DecodeOutput MPEG4Decode_rsp;
volatile BOOL gbDspIntrForTICodec = FALSE;
UINT32 gDspIntrTime = 0;
UINT32 gDspAudioIntrTime = 0;
BOOL NEW_DSP_MANAGER = FALSE;
void (*gpDspCodecMgrResponse)(UINT16 rsp, UINT16 cmd) = nullptr;

tHISRInfo gDspHisrInfo;

namespace {
void SetBits(UINT32 task, UNSIGNED bits) {
  NU_Set_Events(&GetSysInfoPtr(task)->evGrp, bits, NU_OR);
}
}  // namespace

void IG_Exchange(BOOL bIGCodec) {
  if (bIGCodec) {
    if (g_CodecType == CODEC_IG) return;
    TI_Codec_Exit();
    g_CodecType = CODEC_IG;
    gIG_codecInfo.dspct = CODECTYPE_NONE;
    return;
  }
  if (g_CodecType == CODEC_TI) return;
  g_CodecType = CODEC_TI;
  TI_Codec_Init();
}

void IG_InitCodec() {
  if (gIG_codecInfo.bIGInit) return;
  ClearInterrupt(INT_DSP);
  DM320_Interrupt_RegisterLISR(eDM320_Interrupt_IMGBUF, IG_DSPIntrHandler);
  DM320_Interrupt_Enable(eDM320_Interrupt_IMGBUF);
  if (!gDspHisrInfo.bCreated) {
    SetHisrInfo(&gDspHisrInfo, DspHisr, "DSPISR", 1, 1024);
    CreateHisr(&gDspHisrInfo);
  }
  gIG_codecInfo.bIGInit = TRUE;
  g_CodecType = CODEC_IG;
}

void IG_DSPIntrHandler(INT) {
  ClearInterrupt(INT_DSP);
  gDspIntrTime = NU_Retrieve_Clock();
  if (gDspHisrInfo.bCreated) NU_Activate_HISR(&gDspHisrInfo.hHandle);
}

void DspHisr() {
  if (g_CodecType == CODEC_TI) {
    gbDspIntrForTICodec = TRUE;
    return;
  }
  UINT16 rsp = 0, cmd = 0;
  HDI_readData(&rsp, 1, DSPCCR);
  HDI_readData(&cmd, 1, ARMCR);
  if (NEW_DSP_MANAGER) {
    if (gpDspCodecMgrResponse) gpDspCodecMgrResponse(rsp, cmd);
    return;
  }
  if (rsp != 0) {
    HDI_rspFromDSP = rsp;
    if (rsp == (DSP_CMD_COMPLETE | MAF_CMD_MPG4DEC)) {
      MAF_Video_DecodeGetRsp(&MPEG4Decode_rsp);
      if (gpCurDecodingTaskEventGroup != nullptr) {
        NU_Set_Events(gpCurDecodingTaskEventGroup, EV_DSP_VIDEO_DECODED, NU_OR);
      }
    } else if (rsp == (DSP_CMD_COMPLETE | MAF_CMD_MPG4ENC)) {
      MAF_Video_EncodeGetRsp(&MPEG4Encode_rsp);
      SetBits(T_VIDENC, EV_DSP_VIDEO_ENCODED);
    } else if (rsp >= (DSP_CMD_COMPLETE | MAF_CMD_IMGDEC) &&
               rsp <= (DSP_CMD_COMPLETE | MAF_CMD_PNGDEC)) {
      MAF_ImgDecGetRsp(&ImageDecode_rsp);
      SetBits(T_CAMERA, EV_DSP_IMAGE_DECODED);
    }
  }
  if (cmd == MAF_CMDTOARM_FILLAUDIO) {
    gDspAudioIntrTime = gDspIntrTime;
    HDI_readData(reinterpret_cast<UINT16*>(&HPI_audioDecMsg), 4, ARMCR);
    HDI_writeData(&zeroValue, 1, ARMCR);
    HPI_audioDecMsgFlag = TRUE;
    gFAI.BufferedCount = static_cast<INT16>(gFAI.BufferedCount - 4);
    if (gFAI.bPcmStart) {
      // The DSP has finished the buffer it was reading and goes on with the other one: refill
      // the finished one here, so that the DSP never waits for the audio task.
      const INT old = NU_Control_Interrupts(NU_DISABLE_INTERRUPTS);
      gFAI.BufferingIndex = gFAI.ReadingIndex;
      gFAI.ReadingIndex = static_cast<UINT16>((gFAI.BufferingIndex + 1) & 1);
      NU_Control_Interrupts(old);
      std::memset(U32_TO_PTR(UINT8*, gFAI.u32CommBufAddr[gFAI.BufferingIndex]), 0, 8);
      gFAI.bBuffEmpty[gFAI.BufferingIndex] = TRUE;
      if (FAI_FillTransferBuffer(gFAI.BufferingIndex, isFrameBasedAudio())) HPI_audioDecMsgFlag = FALSE;
    }
    if (g_bWaitFillAudioCmd && AudioDecodingTaskEventGroup != nullptr) {
      NU_Set_Events(AudioDecodingTaskEventGroup, EV_AUD_FILLREQUEST, NU_OR);
      g_bWaitFillAudioCmd = FALSE;
    }
  } else if (cmd == MAF_CMDTOARM_TAKEAUDIO) {
    // A block nobody records is dropped: the encoder keeps posting until it is stopped.
    if (VIDEO_ENC_ACTIVE) {
      HDI_readData(reinterpret_cast<UINT16*>(&HPI_audioEncMsg), 4, ARMCR);
      HDI_writeData(&zeroValue, 1, ARMCR);
      HPI_audioEncMsgFlag = TRUE;
      SetBits(T_AUDENC, EV_DSP_AUDIO_ENCODED);
    }
  } else if (cmd != 0) {
    HDI_cmdFromDSP = cmd;
  }
}
