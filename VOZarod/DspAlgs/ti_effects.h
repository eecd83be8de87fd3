// The imaging library's commands beyond conversion and rotation: the photo-frame overlay the
// camera uses for a framed shot, the pixel and edge effects, geometric operations on parts of
// a picture, the 3 x 3 filters, the 2-D copy and the resizer with its zoom steps. Protocol and
// images are ti_codec.h's.

#pragma once

#include "VOZarod/DspAlgs/ti_codec.h"

struct FrameOverlayIN {
  UINT16 src_addr_CCD[2], src_addr_Table1[2], src_addr_Table2[2], dst_addr[2];
  UINT16 CCDScreenSize, SrcScreenSize, img_width, img_height, BlockSize, DstScreenSize;
  UINT16 SrcStart[2], DstStart[2];
  UINT16 reserved, padding;
};
struct DMA2D_IN {
  UINT16 src_addr[2], dst_addr[2];
  UINT16 SrcScreenSize, img_width, img_height, BlockSize;
  UINT16 SrcStart[2];
  UINT16 reserved, DstScreenSize;
  UINT16 DstStart[2];
};
struct RESIZE_IMAGE_CMD {
  UINT16 SrcAddrHigh, SrcAddrLow, DstAddrHigh, DstAddrLow, ImgWidth, ImgHeight, Resample_U,
      Resample_D, DstBuffWidth, DstBuffHeight;
};
struct RESIZE_IMAGE_REPLY {
  UINT16 ZoomedWidth, ZoomedHeight, EffectiveWidth, EffectiveHeight, Status;
};
struct GenericMaskIN {
  UINT16 InputAddrHigh, InputAddrLow, InputScreenSize, InputStartHigh, InputStartLow,
      ImageWidth, ImageHeight, Reserved, OutputAddrHigh, OutputAddrLow, OutputScreenSize,
      OutputStartHigh, OutputStartLow, MaskDimension, WeightAddrHigh, WeightAddrLow,
      BoundCondHigh, BoundCondLow, RoundShift;
};
struct MedianFilterIN {
  UINT16 InputAddrHigh, InputAddrLow, InputScreenSize, InputStartHigh, InputStartLow,
      ImageWidth, ImageHeight, Reserved, OutputAddrHigh, OutputAddrLow, OutputScreenSize,
      OutputStartHigh, OutputStartLow;
};
struct ZoomRatio {
  UINT16 resample_u, resample_d;
};

extern FrameOverlayIN FOIn;
extern RESIZE_IMAGE_CMD ResizeCmd;
extern RESIZE_IMAGE_REPLY ResizeReply;
extern const ZoomRatio zoom_in_ratios[21];

extern const UINT16 g_ppnErosion[5][2], g_ppnSharpen[5][2], g_pnBrightness[5];
extern const UINT16 g_ppnColor[6][2], g_pnSketch[5], g_ppnPastel[4][3], g_pnRotate[4];
extern const UINT16 g_pSharpenShiftCount[3], g_pBlurShiftCount[3];
extern const UINT16 g_pSharpenFilter3x3[3][9], g_pBlurFilter3x3[3][9];

STATUS Frame_Overlay_Init(UINT32 YUV_buff, UINT32 Table_buff1, UINT32 Table_buff2, UINT16 width,
                          UINT16 height, UINT32 colorKey, BOOL isFirstSlice,
                          UINT32 FirstFrame_buff);
STATUS Frame_Overlay_Init_ori(UINT32 unused, UINT32 YUV_buff, UINT32 Table_buff1,
                              UINT32 Table_buff2, UINT16 width, UINT16 height);
STATUS Frame_Overlay_Start(UINT32 srcAddr, UINT32 destAddr, UINT32 tableAddr1, UINT32 tableAddr2,
                           UINT16 nRGBWidth, UINT16 nRGBHeight, UINT16 nImageOriginWidth,
                           UINT16 nImageInputWidth);
STATUS Frame_Overlay_Run();

STATUS Image_Effect_Run();
STATUS TI_Effect_Run(UINT16 command, const UINT16* params, UINT16 count, UINT16* reply,
                     UINT16 replyCount);
STATUS TI_Effect_Pixel(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                       UINT16 nMode, UINT16 nLevel, UINT32 destination);
STATUS TI_Effect_Geometric(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                           UINT16 nLevel, UINT32 destination);
STATUS TI_Effect_GenericMask(UINT32 source, UINT16 width, UINT16 height, UINT16 lineWidth,
                             UINT16 nMode, UINT16 nLevel, UINT32 destination);
STATUS geometric_rotation_rk_run(UINT32 src, UINT16 src_xpos, UINT16 src_ypos, UINT16 src_width,
                                 UINT16 src_height, UINT16 src_stride, UINT32 dst,
                                 UINT16 dst_xpos, UINT16 dst_ypos, UINT16 dst_stride,
                                 UINT16 index_of_rotated_angle);
void Geometric_Effect_Init(UINT32 input, UINT32 output, UINT16 nEffectMode, UINT16 width,
                           UINT16 height, UINT16 inBufSize);
void Geometric_Effect_Addr_Init(UINT32 input, UINT32 output);
void MedianFilter3x3Run(UINT32 srcAddr, UINT32 destAddr, UINT16 width, UINT16 height);
STATUS DMA2D_RUN(UINT32 src_addr, UINT32 nOffset, UINT16 nInWidth, UINT16 nInHeight,
                 UINT16 nInBufWidth, UINT32 dst_addr, UINT16 nOutWidth);
STATUS TI_Resize_Run();
STATUS TI_Resize_Image(UINT32 srcAddr, UINT32 tmpAddr, UINT32 dstAddr, UINT16 inWidth,
                       UINT16 inHeight, UINT16 nMode);
STATUS TI_Zoom_Image(UINT32 srcAddr, UINT32 dstAddr, UINT16 inWidth, UINT16 inHeight,
                     UINT16 zoom_level);
STATUS RGB_RotateRun(UINT32 input, UINT32 output, UINT16 inLineWidth, UINT16 width,
                     UINT16 height, UINT16 outLineWidth, UINT16 Rotation);
STATUS RGB_RotateRun2(UINT32 input, UINT32 unusedTemp, UINT32 output, UINT16 inLineWidth,
                      UINT16 width, UINT16 height, UINT16 outLineWidth, UINT16 Rotation);
