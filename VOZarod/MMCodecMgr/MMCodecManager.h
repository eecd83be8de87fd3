// The DSP audio codec manager: one DSP audio decode job at a time for the music engine. It
// picks the image for the codec, lays out the two communication buffers through which the
// compressed audio reaches the DSP, downloads and sets up the decoder, starts and stops it on
// the audio serial port, and answers the DSP's fill requests from its interrupt routine by
// calling back into the music engine.
//
// Life of a job: InitMediaCodec (state 0) -> RunCodec, which downloads on first use (1) and
// starts (2, or 3 when the start fails) -> StopCodec (3) -> RunCodec (2, no new download) ->
// ExitMediaCodec (5, no job). The DSP lock is held from the download to ExitMediaCodec.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "VOZarod/DspMcBSP/mcbsp.h"
#include "base/types.h"

// The serial port the decoded sound leaves the DSP through.
inline constexpr MCBSP_ENUM McBspID = McBSP1;

// Fills `buffer` with `units` audio units; FALSE when there is not enough to give (the DSP
// asks again). Runs in the DSP interrupt routine: it must not block.
typedef BOOL (*FillAudioFunc)(UINT8* buffer, UINT8 units);

class CCodecBaseType {
 public:
  CCodecBaseType() : CodecType(SIZE_OF_CODECS) {}
  DSP_CODEC_TYPE CodecType;
};

class CCodecAudDecodeType : public CCodecBaseType {
 public:
  CCodecAudDecodeType(DSP_CODEC_TYPE type, UINT8 ch, UINT32 sr, UINT32 br, FillAudioFunc fill)
      : channels(ch), SampleRate(sr), Bitrate(br), FuncGetAudio(fill) {
    CodecType = type;
  }
  UINT8 channels;
  UINT32 SampleRate;  // Hz
  UINT32 Bitrate;     // bit/s
  FillAudioFunc FuncGetAudio;
};

// The last 100 fill requests, for the debug print.
class CCodecMgrLogTank {
 public:
  static constexpr UINT32 kEntries = 100;
  void InitTank();
  void BeginTank() { StartLogIndex = LogCount % kEntries; }
  void QuitTank() { EndLogIndex = LogCount % kEntries; }
  void SetLog(UINT32 tick, UINT32 seq, UINT32 index, UINT32 realFill);
  void EndSet(BOOL result);
  void PrintLog() const;

  UINT32 LogCount = 0, StartLogIndex = 0, EndLogIndex = 0;
  UINT32 FillRequestTime[kEntries] = {};
  BOOL FillRequestResult[kEntries] = {};
  UINT32 DSPSequence[kEntries] = {};
  UINT32 FillBufferIndex[kEntries] = {};
  UINT32 RealFillBufferReq[kEntries] = {};
};

// Decode-job states.
enum : UINT8 {
  CODEC_STATE_SETUP = 0,
  CODEC_STATE_LOADED = 1,
  CODEC_STATE_RUNNING = 2,
  CODEC_STATE_STOPPED = 3,
  CODEC_STATE_NONE = 5,
};

class CMMCodecMgr {
 public:
  static CMMCodecMgr* GetCodecMgr() { return &aKernel; }

  BOOL InitMediaCodec(const CCodecAudDecodeType& aType);
  BOOL InitMediaCodec(DSP_CODEC_TYPE codecType, UINT8 channels, UINT32 samplerate, UINT32 aBitRate,
                      FillAudioFunc AudDecFunc);
  BOOL RunCodec(BOOL NeedCodecReloadCmd);
  BOOL StopCodec();
  BOOL ExitMediaCodec();
  // Restarts the data flow around a reposition: both buffers and every request count cleared.
  void InitBuffer();
  void ClearBuffer();
  // Fills buffer 0, then buffer 1, before the DSP starts.
  void PreparePreDecodeing(UINT8 decodeUnit);
  void GetBandEnergy();
  UINT16* GetFFTAddress() { return DSPBandEnergy; }
  static BOOL IsCodecLoaded() {
    return CurrentDSPState == CODEC_STATE_LOADED || CurrentDSPState == CODEC_STATE_RUNNING ||
           CurrentDSPState == CODEC_STATE_STOPPED;
  }
  static BOOL IsCodecRunning() { return CurrentDSPState == CODEC_STATE_RUNNING; }
  // The DSP interrupt routine's receiver while a decode job is set up.
  BOOL DspResponse(UINT16 rsp, UINT16 cmd);

  BOOL CodecInit();
  BOOL SetDSPBufferSize() { return TRUE; }
  void A2DCOMMANDS_VIDEO(UINT16) {}
  void A2DCOMMANDS_AUDIO(UINT16) {}
  // A picture decoded while music plays: its reply goes where the picture decoder waits.
  void A2DCOMMANDS_JPEG(UINT16 rsp);
  void A2DCOMMANDS_MISCELLANEOUS(UINT16) {}

  UINT32 DSPResCount = 0;

  // The decode job (one in the whole system).
  static DSP_CODEC_TYPE CurrentCodecType;
  static UINT8 CodecProcessingType;  // 1 frame based, 2 stream based, 3 ARM decoding, 0 other
  static UINT8 CurrentDSPState;
  static const DSPCODESOURCE* DSPCodePtr;
  static AUDIO_CODEC DSPCodecId;
  static UINT8* DSPCommBuffer[2];
  static UINT32 DSPCommBufferSize;
  static UINT32 DSPScratchBufferAddr, DSPScratchBufferSize;
  static UINT16 CodecChannels;
  static UINT32 CodecSampleRate, InitSampleRate, CodecBytePerSec;
  static FillAudioFunc FuncFillAudio;
  static UINT8 FillAudioUnit;
  static UINT32 DSPFillRequest, DSPFillReqSeq, DSPSeqNumber, DSPReadBufferIndex, DSPBufferingBufferIndex;
  static MAF_AudioDecMsg iHPI_audioDecMsg;
  static MAF_AudioEncMsg iHPI_audioEncMsg;
  static UINT16 DSPBandEnergy[10];
  static CCodecMgrLogTank CodecLog;

 private:
  void InitCodecVar();
  BOOL GetDspCode();
  BOOL SetCodecBuffer();
  BOOL LoadDSPCodec();
  BOOL DSPAudLoadDec();
  void D2ACOMMANDS(UINT16 cmd);

  static CMMCodecMgr aKernel;
};
