// Which code image serves which codec kind.

#include "VOZarod/DspAlgs/dsp_code.h"

#include "base/DBGUTL/debug.h"
#include "base/panic.h"

namespace {
// The positions an unknown kind is reported at, so that a panic record names the table.
constexpr const char* kDspCodeSource = "VOZarod\\DspAlgs\\IGIF\\dspCode";
}  // namespace

const DSPCODESOURCE* getDecodeDspCode(DSP_CODEC_TYPE dspct) {
  DBG_LINE(KMPEG, "<<DSPCODE>> CODEC TYPE (%d)\n", dspct);
  switch (dspct) {
    case H264_AAC_DEC:
    case H264_AAC_SBR_DEC: return g_pDSPCode_H264SBR;
    case MPEG4_GSMAMR_DEC: return g_pDSPCode_MPEG4GSMAMRDEC;
    case MPEG4_AAC_DEC: return g_pDSPCode_MPEG4SBR;
    case MPEG4_MP3_DEC: return g_pDSPCode_MPEG4mp3dec;
    case NOVIDEO_AAC_DEC: return g_pDSPCode_AACHEDEC;
    case HE_AAC_PLUS: return g_pDSPCode_SBRDECV2;
    case MP2_DEC: return g_pDSPCode_MP2;
    case ARM_WMA_DEC: return g_pDSPWMVWMADEC;
    case MPEG4_ASP_DEC:
    case DIVX_ASP_DEC: return g_pDSPMPEG4ASPDEC;
    case DIVX_V311_DEC: return g_pDSPCode_DIV311dec;
    default: break;
  }
  if (IsPanicMode()) AssertCStub(kDspCodeSource, 160);
  return nullptr;
}

const DSPCODESOURCE* DSPCODE_getEncCode(AUDIO_CODEC audCodec) {
  // One encoder image records AMR, AAC and PCM.
  if (audCodec == GSMAMR_CODEC || audCodec == AAC_CODEC || audCodec == PCM_CODEC) {
    return g_pDSPCode_MPEG4GSMAMRENC;
  }
  if (IsPanicMode()) AssertCStub(kDspCodeSource, 103);
  return nullptr;
}

const DSPCODESOURCE* DSPCODE_getJpegCode() { return g_pDSPCode_JPEG; }
const DSPCODESOURCE* DSPCODE_getImgCode() { return g_pDSPCode_IMGDEC; }
const DSPCODESOURCE* DSPCODE_getPngCode() { return g_pDSPCode_PNGDEC; }
void DSPCODE_loadJpeg() {}
