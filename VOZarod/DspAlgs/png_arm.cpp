// PNG pictures decoded on the ARM with the image service's decoder, behind the same addresses
// and reply record as the DSP's picture decode, so that the picture functions can take either
// path.

#include "VOZarod/DspAlgs/dsp_code.h"

#include "VOZarod/DspAlgs/IGIF/png_decoder.h"
#include "VOZarod/DspAlgs/ig_picture.h"
#include "VOZarod/DspAlgs/maf.h"
#include "base/DBGUTL/debug.h"
#include "platform/nucleus/nucleus.h"

namespace {
constexpr UINT32 kDspSdramOffset = 0x900000;
constexpr UINT32 kSdramEnd = 0x04900000;
// The decoder's 4 MB working area, and where the alpha plane goes.
constexpr UINT32 kPngWorkArea = 0x03200000;
constexpr UINT32 kPngWorkSize = 0x00400000;
constexpr UINT32 kPngAlpha = 0x03600000;
constexpr UINT32 kDisplayGamma = 220000;  // 2.2 in units of 1/100000

void Prepare(PNGINTERFACE* png, UINT32 inputAddr) {
  IntPngInterfaceStruct(png);
  png->stackBaseAddr = kPngWorkArea;
  png->stackSize = kPngWorkSize;
  png->inputAddr = inputAddr + kDspSdramOffset;
  // The decode glue knows the file's length; without it the decoder may read up to SDRAM's
  // end.
  const UINT32 to_end = png->inputAddr < kSdramEnd ? kSdramEnd - png->inputAddr : 0;
  png->inputLength = gPngInputLength != 0 && gPngInputLength < to_end ? gPngInputLength : to_end;
}
}  // namespace

UINT32 gPngInputLength = 0;

UINT32 gPngTick = 0;

void PNG_imgDec(UINT32 inputAddr, UINT32 displayBufAddr, UINT16 displayWidth,
                UINT16 displayHeight, UINT16 paintBlackBackground, MAF_ImgDecodeOutput* rsp) {
  const UNSIGNED start = NU_Retrieve_Clock();
  PNGINTERFACE png;
  Prepare(&png, inputAddr);
  png.displayBufAddr = displayBufAddr + kDspSdramOffset;
  png.displayWidth = displayWidth;
  png.displayHeight = displayHeight;
  png.paintBlackBackground = paintBlackBackground;
  png.sepAlphaChannel = 1;
  png.alphaAddr = kPngAlpha;
  png.invertAlpha = 1;
  png.displayExp = kDisplayGamma;
  png.outputColorSpace = 0;
  PNG_ImgDec(&png);
  if (png.response == 1) {
    rsp->returnCode = 0;
    rsp->decodedWidth = static_cast<UINT16>(png.imgWidth);
    rsp->decodedHeight = static_cast<UINT16>(png.imgHeight);
  } else {
    rsp->returnCode = 1;
  }
  const UNSIGNED now = NU_Retrieve_Clock();
  DBG_LINE(KCOMMON, "<<<PNG Decode>>> PNG_imgDec function consume %lu tick. ",
           static_cast<unsigned long>(now - start));
  DBG_LINE(KCOMMON, "<<<PNG Decode>>> PNG file require totak %lu tick. ",
           static_cast<unsigned long>(now - gPngTick));
}

void PNG_imgGetHeaderInfo(UINT32 inputAddr, UINT16* imgWidth, UINT16* imgHeight) {
  PNGINTERFACE png;
  Prepare(&png, inputAddr);
  PNG_ImgGetHeaderInfo(&png);
  *imgWidth = static_cast<UINT16>(png.imgWidth);
  *imgHeight = static_cast<UINT16>(png.imgHeight);
}
