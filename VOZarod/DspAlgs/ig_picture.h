// Pictures on the media-codec DSP programs: JPEG, BMP, GIF, TIFF and PNG decoded into YUV 4:2:2
// boxes, a picture's size, YUV captures encoded as JPEG, and YUV pictures turned. The video
// driver's picture functions, the album's image interface and the camera call these in their
// own task; each takes the DSP lock (as UIJPGDEC or UIROTATE) and the command lock around its
// mailbox command.
//
// Buffers are ARM addresses in SDRAM; the DSP gets them less 0x900000. A decode is answered
// through the DSP interrupt (bit 0x8 of T_CAMERA's group, whichever task waits), so only one
// picture decode is ever outstanding.
//
// A JPEG decode asked while the imaging library holds the DSP for its JPEG decoder goes
// through that library; while a movie or music image holds it, the loaded image decodes it,
// with nothing downloaded.

#pragma once

#include "VOZarod/DspAlgs/ig_codec.h"
#include "base/types.h"

// The picture programs' return codes (0 success), and the host's own for a missing answer.
enum {
  MP4190_SUCCESS = 0,
  MP4190_ERROR = 1,
  MP4190_MEMOVERFLOW = 2,
  MP4190_ERROR_JPGD_MARKER = 3,
  MP4190_ERROR_JPGD_SOI_NF = 4,
  MP4190_ERROR_JPGE_DCBUF_OVERFLOW = 14,
  IG_IMAGE_NO_ANSWER = 0xFFFF,
};

// How long a picture decode may take before it counts as unanswered.
inline constexpr UNSIGNED IG_IMAGE_DECODE_TIMEOUT = 5000;
// How long the general decoder and its size query wait for the DSP. Their callers (the album's
// thumbnails, the picture viewer) hold the UI lock, and the holder of the DSP may be waiting
// for that lock: past this the caller is told the DSP was not had, and decodes on the ARM or
// gives the picture up.
inline constexpr UNSIGNED IG_DSP_LOCK_WAIT = 5000;

void IG_JPEGDecode(UINT8* pData, UINT8* pImageBuffer, UINT16 imgbuf_sizex, UINT16 imgbuf_sizey,
                   UINT16 bPaintBlackBackground);
int IG_ImgDecode(UINT16 fileType, UINT8* pData, UINT8* pImageBuffer, UINT16 imgbuf_sizex,
                 UINT16 imgbuf_sizey, UINT16 bPaintBlackBackground);
// The length of the PNG the next ARM decode reads (0: unknown, up to SDRAM's end); the decode
// glue sets it around its call.
extern UINT32 gPngInputLength;
int IG_PngArmDecode(UINT8* pData, UINT8* pImageBuffer, UINT16 imgbuf_sizex, UINT16 imgbuf_sizey,
                    UINT16 bPaintBlackBackground);
void IG_GetJPEGSize(UINT8* pJpegFile, UINT16* pWidth, UINT16* pHeight);
void IG_GetImgSize(UINT16 fileType, UINT8* pFile, UINT16* pWidth, UINT16* pHeight);
// Q is clamped to 1 (finest) .. 16 (coarsest); convert422to420 is accepted and not used.
UINT32 IG_JPEGEncode(UINT8* pCaptureMem, UINT16 img_sizex, UINT16 img_sizey, UINT8* pFileOutput,
                     ULONG FileOutputBufSize, UINT16 quality, UINT16 convert422to420);

// Turns for the camera's preview: no DSP lock (the camera engine holds the DSP) and no
// download. A 176-wide picture lands centred in a 240-wide buffer.
void IG_ImgRoateInMPEG2(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth, UINT16 imgHeight,
                        UINT16 bufWidth, UINT16 angle);
void IG_ImgRoateInMPEG(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth, UINT16 imgHeight,
                       UINT16 bufWidth, UINT16 angle);
void IG_ImgRoateToBuff(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth, UINT16 imgHeight,
                       UINT16 bufWidth, UINT16 angle);
void IG_ImgRerotateToBuff(UINT32 inputAddr, UINT32 outputAddr, UINT16 imgWidth,
                          UINT16 imgHeight, UINT16 bufWidth, UINT16 angle);
// Turns under the DSP lock with the JPEG image.
void IG_ImgRotate();
void IG_ImageRotate(UINT32 input_addr, UINT32 output_addr, UINT16 width, UINT16 height,
                    UINT16 angle);

// ARM: w x h YUV 4:2:2 to RGB565 turned 90 degrees clockwise (h wide).
void YUV422toRGB565Rot90(const UINT8* yuv_data, UINT16* RGB, int inWidth, int inHeight);
