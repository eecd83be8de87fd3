// The DSP audio codec manager.

#include "VOZarod/MMCodecMgr/MMCodecManager.h"

#include <cstring>

#include "SysUtil/byte_stream.h"
#include "VOZarod/MMCodecMgr/music_trace.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/maf.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/panic.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "drivers/audio/audio_manager.h"
#include "platform/nucleus/nucleus.h"

CMMCodecMgr CMMCodecMgr::aKernel;
DSP_CODEC_TYPE CMMCodecMgr::CurrentCodecType = CODECTYPE_NONE;
UINT8 CMMCodecMgr::CodecProcessingType = 0;
UINT8 CMMCodecMgr::CurrentDSPState = CODEC_STATE_NONE;
const DSPCODESOURCE* CMMCodecMgr::DSPCodePtr = nullptr;
AUDIO_CODEC CMMCodecMgr::DSPCodecId = NO_AUDIO;
UINT8* CMMCodecMgr::DSPCommBuffer[2] = {nullptr, nullptr};
UINT32 CMMCodecMgr::DSPCommBufferSize = 0;
UINT32 CMMCodecMgr::DSPScratchBufferAddr = 0;
UINT32 CMMCodecMgr::DSPScratchBufferSize = 0;
UINT16 CMMCodecMgr::CodecChannels = 0;
UINT32 CMMCodecMgr::CodecSampleRate = 0;
UINT32 CMMCodecMgr::InitSampleRate = 0;
UINT32 CMMCodecMgr::CodecBytePerSec = 0;
FillAudioFunc CMMCodecMgr::FuncFillAudio = nullptr;
UINT8 CMMCodecMgr::FillAudioUnit = 0;
UINT32 CMMCodecMgr::DSPFillRequest = 0;
UINT32 CMMCodecMgr::DSPFillReqSeq = 0;
UINT32 CMMCodecMgr::DSPSeqNumber = 0;
UINT32 CMMCodecMgr::DSPReadBufferIndex = 0;
UINT32 CMMCodecMgr::DSPBufferingBufferIndex = 0;
MAF_AudioDecMsg CMMCodecMgr::iHPI_audioDecMsg;
MAF_AudioEncMsg CMMCodecMgr::iHPI_audioEncMsg;
UINT16 CMMCodecMgr::DSPBandEnergy[10];
CCodecMgrLogTank CMMCodecMgr::CodecLog;

namespace {

constexpr UINT32 kDspSdram = 0x900000;
constexpr UINT8 kArmDecodedCodec = 19;  // codec numbers from here on are decoded by the ARM

#define CODEC_TRACE(level, ...)                                           \
  do {                                                                    \
    if ((gLevelDbgFlag & (level)) != 0) DBG_LINE(KMUSIC, __VA_ARGS__);    \
  } while (0)

// An ARM address as the DSP sees it, in two words.
void ToDsp(UINT16* w, UINT32 arm) { bytes::PutWords32(w, arm - kDspSdram); }

void CodecMgrResponse(UINT16 rsp, UINT16 cmd) { CMMCodecMgr::GetCodecMgr()->DspResponse(rsp, cmd); }

}  // namespace

// ---- The fill-request log ----

void CCodecMgrLogTank::InitTank() {
  LogCount = StartLogIndex = EndLogIndex = 0;
  std::memset(FillRequestTime, 0, sizeof FillRequestTime);
  std::memset(FillRequestResult, 0, sizeof FillRequestResult);
  std::memset(DSPSequence, 0, sizeof DSPSequence);
  std::memset(FillBufferIndex, 0, sizeof FillBufferIndex);
  std::memset(RealFillBufferReq, 0, sizeof RealFillBufferReq);
}

void CCodecMgrLogTank::SetLog(UINT32 tick, UINT32 seq, UINT32 index, UINT32 realFill) {
  const UINT32 i = LogCount % kEntries;
  FillRequestTime[i] = tick;
  DSPSequence[i] = seq;
  FillBufferIndex[i] = index;
  RealFillBufferReq[i] = realFill;
}

void CCodecMgrLogTank::EndSet(BOOL result) {
  FillRequestResult[LogCount % kEntries] = result;
  ++LogCount;
}

void CCodecMgrLogTank::PrintLog() const {
  CODEC_TRACE(0x1, "### CCodecMgrLogTank::PrintLog sLog %u, eLog %u, LogCount %u #####\r\n", StartLogIndex, EndLogIndex,
              LogCount);
  if ((gLevelDbgFlag & 0x4) == 0) return;
  UINT32 i = StartLogIndex;
  for (UINT32 n = 0; n < kEntries && i != EndLogIndex; ++n, i = (i + 1) % kEntries) {
    DBG_LINE(KMUSIC, "[%u] CCodecMgrLogTank::PrintLog ReqTime %u, ReqSequence %u, ReqIndex %u, RealFill %u, ReqResult %d\r\n",
             i, FillRequestTime[i], DSPSequence[i], FillBufferIndex[i], RealFillBufferReq[i], FillRequestResult[i]);
  }
}

// ---- Set-up ----

void CMMCodecMgr::InitCodecVar() {
  CurrentCodecType = CODECTYPE_NONE;
  CodecProcessingType = 0;
  CurrentDSPState = CODEC_STATE_NONE;
  DSPCodePtr = nullptr;
  DSPCodecId = NO_AUDIO;
  DSPCommBuffer[0] = DSPCommBuffer[1] = nullptr;
  DSPCommBufferSize = DSPScratchBufferAddr = DSPScratchBufferSize = 0;
  CodecChannels = 0;
  CodecSampleRate = InitSampleRate = CodecBytePerSec = 0;
  FuncFillAudio = nullptr;
  FillAudioUnit = 0;
  DSPFillRequest = DSPFillReqSeq = DSPSeqNumber = DSPReadBufferIndex = DSPBufferingBufferIndex = 0;
  std::memset(&iHPI_audioDecMsg, 0, sizeof iHPI_audioDecMsg);
  std::memset(&iHPI_audioEncMsg, 0, sizeof iHPI_audioEncMsg);
  DSPResCount = 0;
}

BOOL CMMCodecMgr::InitMediaCodec(const CCodecAudDecodeType& t) {
  return InitMediaCodec(t.CodecType, t.channels, t.SampleRate, t.Bitrate, t.FuncGetAudio);
}

BOOL CMMCodecMgr::InitMediaCodec(DSP_CODEC_TYPE codecType, UINT8 channels, UINT32 samplerate, UINT32 aBitRate,
                                 FillAudioFunc AudDecFunc) {
  InitCodecVar();
  NEW_DSP_MANAGER = TRUE;
  gpDspCodecMgrResponse = CodecMgrResponse;
  FuncFillAudio = AudDecFunc;
  CurrentCodecType = codecType;
  CodecChannels = channels;
  CodecSampleRate = InitSampleRate = samplerate;
  CodecBytePerSec = aBitRate / 8;
  CurrentDSPState = CODEC_STATE_NONE;
  if (codecType >= SIZE_OF_CODECS) {
    CODEC_TRACE(0x1, "Err CMMCodecMgr::InitMediaCodec do not have codecType 0x%x", codecType);
    return FALSE;
  }
  CurrentDSPState = CODEC_STATE_SETUP;
  switch (codecType) {
    case MPEG4_AAC_DEC:
    case MPEG4_MP3_DEC:
      CodecProcessingType = 1;
      break;
    case MPEG4_AAC_ADIF_DEC:
    case OGG_VORBIS_DEC:
      CodecProcessingType = 2;
      break;
    case ARM_MP3_DEC:
      CodecProcessingType = 3;
      break;
    default:
      CodecProcessingType = 0;
      break;
  }
  CODEC_TRACE(0x1, "CMMCodecMgr::InitMediaCodec codec processing type %d, codecType %d", CodecProcessingType, codecType);
  if (!GetDspCode()) {
    CODEC_TRACE(0x1, "CMMCodecMgr::InitMediaCodec load codec code fail");
    return FALSE;
  }
  if (!SetCodecBuffer()) {
    CODEC_TRACE(0x1, "CMMCodecMgr::InitMediaCodec set buffer info fail");
    return FALSE;
  }
  CodecLog.InitTank();
  CodecLog.BeginTank();
  return TRUE;
}

BOOL CMMCodecMgr::GetDspCode() {
  switch (CurrentCodecType) {
    case MPEG4_MP3_DEC:
      DSPCodePtr = g_pDSPCode_mp3dec;
      DSPCodecId = MP3_CODEC;
      return TRUE;
    case MPEG4_AAC_DEC:
      DSPCodePtr = g_pDSPCode_AACHEDEC;
      DSPCodecId = AAC_CODEC;
      return TRUE;
    case MPEG4_AAC_ADIF_DEC:
      DSPCodePtr = g_pDSPCode_ADIF;
      DSPCodecId = AAC_CODEC;
      return TRUE;
    case OGG_VORBIS_DEC:
      DSPCodePtr = g_pDSPCode_OGGVDEC;
      DSPCodecId = OGG_CODEC;
      return TRUE;
    case ARM_MP3_DEC:
      DSPCodePtr = g_pDSPCode_mp3dec;
      DSPCodecId = static_cast<AUDIO_CODEC>(20);  // the set-up sends it as PCM_CODEC
      return TRUE;
    default:
      CODEC_TRACE(0x1, "CMMCodecMgr::GetDspCode unknown Codec Type %d", CurrentCodecType);
      DSPCodePtr = nullptr;
      return FALSE;
  }
}

BOOL CMMCodecMgr::SetCodecBuffer() {
  UINT8* base = MovPtr.audioBuff;
  DSPCommBuffer[0] = base;
  DSPScratchBufferAddr = PTR_TO_U32(MovPtr.audScratchBuf);
  FillAudioUnit = 4;
  UINT32 second = 0;
  switch (CurrentCodecType) {
    case H264_AAC_DEC:
    case H264_AAC_SBR_DEC:
    case MPEG4_AAC_DEC:
    case HE_AAC_PLUS:
      DSPScratchBufferSize = 0x4000;
      DSPCommBufferSize = 6400;
      second = 6400;
      break;
    case MPEG4_AAC_ADIF_DEC:
      DSPScratchBufferSize = 0x4000;
      DSPCommBufferSize = 2232;
      second = 4464;
      FillAudioUnit = 1;
      break;
    case MPEG4_MP3_DEC:
      DSPScratchBufferSize = 0x4800;
      DSPCommBufferSize = 6400;
      second = 6400;
      CodecBytePerSec /= 4;
      break;
    case OGG_VORBIS_DEC:
      DSPScratchBufferSize = 0x2000;
      DSPCommBufferSize = 4096;
      second = 8192;
      FillAudioUnit = 1;
      break;
    case ARM_MP3_DEC:
      DSPScratchBufferSize = 0x4800;
      DSPCommBufferSize = 0x2400;
      second = 0x4800;
      DSPScratchBufferAddr = PTR_TO_U32(base);
      break;
    default:
      DSPScratchBufferSize = 0;
      DSPCommBufferSize = 0;
      CODEC_TRACE(0x1, "CMMCodecMgr::GetScratchBufferSize unknown Codec Type %d", CurrentCodecType);
      return FALSE;
  }
  DSPCommBuffer[1] = base + second;
  std::memset(base, 0, 4 * DSPCommBufferSize);
  return TRUE;
}

BOOL CMMCodecMgr::CodecInit() {
  LoadDSPCodec();
  return TRUE;
}

BOOL CMMCodecMgr::LoadDSPCodec() {
  CODEC_TRACE(0x1, "CMMCodecMgr::LoadDSPCodec DSPCodePtr 0x%x, DSPCodecId %d",
              DSPCodePtr == nullptr ? 0u : PTR_TO_U32(DSPCodePtr), DSPCodecId);
  if (CurrentDSPState != CODEC_STATE_SETUP) {
    CODEC_TRACE(0x1, "CMMCodecMgr::LoadDSPCodec already used state %d", CurrentDSPState);
    ExitMediaCodec();
  }
  // Without an image (a job ended just above) there is nothing to download: no lock is taken
  // and the job stays unloaded.
  if (DSPCodePtr == nullptr) {
    ASSERT(DSPCodePtr != nullptr);
    CODEC_TRACE(0x1, "Err CMMCodecMgr::LoadDSPCodec Load Codec Fail!!");
    return FALSE;
  }
  IG_Exchange(TRUE);
  CurrentDSPState = CODEC_STATE_LOADED;
  dsplock_obtain_real(NU_SUSPEND, MP3DEC, "VOZarod\\MMCodecMgr\\src\\MMCodecManager", 240);
  cmdlock_obtain("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 241);
  IG_InitCodec();
  HDI_init();
  HDI_loadDSPCode(DSPCodePtr);
  HDI_loadOverlaysToSDRAM(DSPCodePtr);
  MAF_SetOvlyAddr(HDI_OVLY_BASE, HDI_OVLY_SPACING);
  BOOL ok = DSPAudLoadDec();
  if (ok) {
    if (CodecSampleRate != 0 && CodecSampleRate != InitSampleRate) {
      CODEC_TRACE(0x1, "Warn CMMCodecMgr::LoadDSPCodec sampleRate change %u to %u by DSP Object", InitSampleRate,
                  CodecSampleRate);
      InitSampleRate = CodecSampleRate;
      if (CAudioManager::pSelf != nullptr) CAudioManager::pSelf->SetSampleFreq(static_cast<int>(CodecSampleRate));
    }
    McBSP_init(McBspID, CodecSampleRate);
  } else {
    CODEC_TRACE(0x1, "Err CMMCodecMgr::LoadDSPCodec Load Codec Fail!!");
  }
  cmdlock_release("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 271);
  return ok;
}

BOOL CMMCodecMgr::DSPAudLoadDec() {
  HPI_audioDecMsgFlag = FALSE;
  UINT16 codec = DSPCodecId;
  UINT16 channels = CodecChannels;
  UINT32 bytesPerSec = CodecBytePerSec;
  CODEC_TRACE(0x1, "[%u] DSPAudLoadDec b1 0x%x, b2 0x%x, sbuffer 0x%x, buffersize %u, sbuffersize %u, sr %u, bs %u, ch %u +",
              static_cast<UINT32>(NU_Retrieve_Clock()), PTR_TO_U32(DSPCommBuffer[0]) - kDspSdram,
              PTR_TO_U32(DSPCommBuffer[1]) - kDspSdram, DSPScratchBufferAddr - kDspSdram, DSPCommBufferSize,
              DSPScratchBufferSize, InitSampleRate, bytesPerSec, channels);
  if (DSPCodecId >= kArmDecodedCodec) {
    codec = PCM_CODEC;
    channels = 2;
    bytesPerSec = 80;
    CODEC_TRACE(0x1, "DSPAudLoadDec Set %d to PCM_CODEC, bytesPerSec %u", DSPCodecId, bytesPerSec);
  }
  UINT16 m[22] = {};
  m[0] = MAF_CMD_AUDIODECLOAD;
  m[1] = 22;
  m[2] = codec;
  m[3] = 0;
  ToDsp(&m[4], PTR_TO_U32(DSPCommBuffer[0]));
  ToDsp(&m[6], PTR_TO_U32(DSPCommBuffer[1]));
  bytes::PutWords32(&m[8], DSPCommBufferSize);
  ToDsp(&m[10], DSPScratchBufferAddr);
  bytes::PutWords32(&m[12], DSPScratchBufferSize);
  bytes::PutWords32(&m[14], InitSampleRate);
  bytes::PutWords32(&m[16], bytesPerSec);
  m[18] = channels;
  HDI_writeCmdToDSP(m, 22);
  UINT16 rsp[12] = {};
  if (HDI_waitreadRspFromDSP(rsp, 12) != 0) {
    CODEC_TRACE(0x1, "Warn DSPAudLoadDec read fail!!retry");
    if (HDI_waitreadRspFromDSP(rsp, 12) != 0) {
      CODEC_TRACE(0x1, "Err DSPAudLoadDec Dsp not response about LOADCODEC command!!");
      return FALSE;
    }
  }
  const UINT32 replyRate = (UINT32{rsp[10]} << 16) | rsp[11];
  switch (codec) {
    case PCM_CODEC:
      CodecSampleRate = replyRate;
      break;
    case AAC_CODEC:
      CodecSampleRate = replyRate;
      CODEC_TRACE(0x1, "DSPAudLoadDec AAC Codec Samplerate %u, rsp.samplesPerSec 0x%x", CodecSampleRate, replyRate);
      break;
    case OGG_CODEC:
      CodecChannels = rsp[9];
      CodecSampleRate = replyRate;
      CodecBytePerSec = UINT32{rsp[8]} * 1000 / 8;
      CODEC_TRACE(0x1, "DSPAudLoadDec OGG Version v%d.%d.%d", rsp[5], rsp[6], rsp[7]);
      CODEC_TRACE(0x1, "DSPAudLoadDec OGG Codec channels %d, samplerate %u, BytePerSec %u", CodecChannels,
                  CodecSampleRate, CodecBytePerSec);
      break;
    default:
      break;
  }
  if (rsp[0] != (DSP_CMD_COMPLETE | MAF_CMD_AUDIODECLOAD)) {
    CODEC_TRACE(0x1, "DSPAudLoadDec Err rsp 0x%x", rsp[0]);
    return FALSE;
  }
  return TRUE;
}

// ---- Running ----

BOOL CMMCodecMgr::RunCodec(BOOL NeedCodecReloadCmd) {
  CODEC_TRACE(0x1, "[%u] CMMCodecMgr::RunCodec DspState %d to %d", static_cast<UINT32>(NU_Retrieve_Clock()),
              CurrentDSPState, CODEC_STATE_RUNNING);
  if (!IsCodecLoaded()) LoadDSPCodec();
  if (!IsCodecLoaded()) return FALSE;
  cmdlock_obtain("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 300);
  if (NeedCodecReloadCmd) DSPAudLoadDec();
  const BOOL ok = MAF_AudioStartDec(McBspID);
  CurrentDSPState = ok ? CODEC_STATE_RUNNING : CODEC_STATE_STOPPED;
  cmdlock_release("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 306);
  return ok;
}

BOOL CMMCodecMgr::StopCodec() {
  if (!IsCodecLoaded()) {
    CODEC_TRACE(0x1, "CMMCodecMgr::StopCodec codec not loaded!! state %d", CurrentDSPState);
    return FALSE;
  }
  BOOL ok = TRUE;
  if (CurrentDSPState == CODEC_STATE_STOPPED) {
    CODEC_TRACE(0x1, "Warn CMMCodecMgr::StopCodec DspState do not send command to DSP. current state %d, state change to %d",
                CurrentDSPState, CODEC_STATE_STOPPED);
  } else {
    CODEC_TRACE(0x1, "[%u] CMMCodecMgr::StopCodec DspState %d to %d", static_cast<UINT32>(NU_Retrieve_Clock()),
                CurrentDSPState, CODEC_STATE_STOPPED);
    cmdlock_obtain("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 330);
    ok = MAF_AudioStopDec();
    HDI_initFlags();
    cmdlock_release("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 333);
  }
  CurrentDSPState = CODEC_STATE_STOPPED;
  return ok;
}

BOOL CMMCodecMgr::ExitMediaCodec() {
  NEW_DSP_MANAGER = FALSE;
  if (CurrentDSPState != CODEC_STATE_STOPPED) {
    CODEC_TRACE(0x1, "Warn CMMCodecMgr::ExitMediaCodec state is not stop %d", CurrentDSPState);
    // A job that never reached the DSP has nothing to stop and holds no lock.
    if (IsCodecLoaded() && !StopCodec()) {
      CODEC_TRACE(0x1, "Err CMMCodecMgr::ExitMediaCodec not played %d", CurrentDSPState);
      return FALSE;
    }
  }
  CODEC_TRACE(0x1, "ExitMediaCodec Request %u, DSPFillReqSeq %u", DSPFillRequest, DSPFillReqSeq);
  const BOOL held = CurrentDSPState == CODEC_STATE_STOPPED;
  CurrentDSPState = CODEC_STATE_NONE;
  if (held) dsplock_release_real("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 360);
  CodecLog.QuitTank();
  CodecLog.PrintLog();
  InitCodecVar();
  return TRUE;
}

void CMMCodecMgr::InitBuffer() {
  if (DSPCommBuffer[0] != nullptr) std::memset(DSPCommBuffer[0], 0, 2 * DSPCommBufferSize);
  std::memset(&iHPI_audioDecMsg, 0, sizeof iHPI_audioDecMsg);
  std::memset(&iHPI_audioEncMsg, 0, sizeof iHPI_audioEncMsg);
  DSPSeqNumber = DSPReadBufferIndex = DSPBufferingBufferIndex = DSPFillReqSeq = DSPFillRequest = 0;
  // Before the first download there is no program of ours in the DSP to restart.
  if (IsCodecLoaded()) ClearBuffer();
}

void CMMCodecMgr::ClearBuffer() {
  cmdlock_obtain("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 380);
  MAF_Echo();
  HDI_initFlags();
  cmdlock_release("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 383);
}

void CMMCodecMgr::PreparePreDecodeing(UINT8 decodeUnit) {
  if (FuncFillAudio == nullptr) return;
  FuncFillAudio(DSPCommBuffer[0], decodeUnit);
  FuncFillAudio(DSPCommBuffer[1], decodeUnit);
}

void CMMCodecMgr::GetBandEnergy() {
  UINT16 words[10] = {};
  HDI_readData(words, 10, 0x10D);
  for (int i = 0; i < 10; ++i) DSPBandEnergy[i] = static_cast<UINT16>((words[i] & 0xFF) - 0xCC);
  if ((gLevelDbgFlag & 0x4) != 0) {
    for (int i = 0; i < 10; ++i) DBG_LINE(KMUSIC, "0x%x ", DSPBandEnergy[i]);
    DBG_LINE(KMUSIC, "\r\n");
  }
}

// ---- The DSP's interrupt ----

void CMMCodecMgr::A2DCOMMANDS_JPEG(UINT16 rsp) {
  if (rsp < (DSP_CMD_COMPLETE | MAF_CMD_IMGDEC) || rsp > (DSP_CMD_COMPLETE | MAF_CMD_PNGDEC)) return;
  MAF_ImgDecGetRsp(&ImageDecode_rsp);
  NU_Set_Events(&GetSysInfoPtr(T_CAMERA)->evGrp, EV_DSP_IMAGE_DECODED, NU_OR);
}

BOOL CMMCodecMgr::DspResponse(UINT16 rsp, UINT16 cmd) {
  HDI_rspFromDSP = rsp;
  HDI_cmdFromDSP = cmd;
  if ((gLevelDbgFlag & 0x40) != 0) {
    DBG_LINE(KMUSIC, "[%u] : DspHisr rsp 0x%x, cmd 0x%x, HisrCount %u\r\n", static_cast<UINT32>(NU_Retrieve_Clock()), rsp,
             cmd, DSPResCount);
    ++DSPResCount;
  }
  switch (rsp & 0x9F0) {
    case 0x900:
      A2DCOMMANDS_VIDEO(rsp);
      break;
    case 0x910:
      A2DCOMMANDS_AUDIO(rsp);
      break;
    case 0x920:
      A2DCOMMANDS_JPEG(rsp);
      break;
    case 0x930:
    case 0x940:
      A2DCOMMANDS_MISCELLANEOUS(rsp);
      break;
    default:
      break;
  }
  if ((cmd & 0x9F0) == 0x950 || (cmd & 0x9F0) == 0x960) D2ACOMMANDS(cmd);
  return TRUE;
}

void CMMCodecMgr::D2ACOMMANDS(UINT16 cmd) {
  if (cmd != MAF_CMDTOARM_FILLAUDIO) return;
  HDI_readData(reinterpret_cast<UINT16*>(&iHPI_audioDecMsg), 4, ARMCR);
  HDI_writeData(&zeroValue, 1, ARMCR);
  HDI_cmdFromDSP = 0;
  HPI_audioDecMsgFlag = TRUE;
  DSPSeqNumber = (UINT32{iHPI_audioDecMsg.seqNumber[0]} << 16) | iHPI_audioDecMsg.seqNumber[1];
  DSPReadBufferIndex = DSPSeqNumber % 2;
  DSPFillReqSeq = DSPFillRequest % 2;
  CodecLog.SetLog(static_cast<UINT32>(NU_Retrieve_Clock()), DSPSeqNumber, DSPReadBufferIndex, DSPFillRequest);
  if (FuncFillAudio == nullptr) {
    CodecLog.EndSet(FALSE);
    ReportCStub("VOZarod\\MMCodecMgr\\src\\MMCodecManager", 398, 0);
    return;
  }
  if (FuncFillAudio(DSPCommBuffer[DSPFillReqSeq], FillAudioUnit)) {
    ++DSPFillRequest;
    CodecLog.EndSet(TRUE);
    HPI_audioDecMsgFlag = FALSE;
  } else {
    CodecLog.EndSet(FALSE);
  }
}
