// Where a clip's picture goes on the portrait LCD (240 wide, 320 high; pictures are shown turned
// by 90 degrees, so a picture's width runs along the 320 axis) and on the TV.
//
// Each of the four screen modes has a rectangle in Mov.AddrImgRec whose `width` and `sy` run
// along the panel's 320 axis, `height` and `sx` along its 240 axis. Pictures are YUV 4:2:2,
// two pixels per 32-bit word, bytes Cb Y0 Cr Y1.

#pragma once

#include "base/types.h"

// The four screen-mode rectangles for a shown size; odd or zero sizes leave them as they are.
void setImageResizeInfo(int imageWidth, int imageHeight);
// The display geometry of a mode (another value than 0..3 means 0) into Mov.par_info.
void getImageResizeInfo(int screenMode);
// Places OSD video window 0 on the LCD, or sizes it for the TV.
void IG_VideoWindowSetSizeInfo();
// Turns a w x h frame 90 degrees clockwise into h x w: source (x, y) goes to line x, column
// h - 1 - y. Both sizes even.
void RotateYUV90(const UINT32* pSrc, UINT32* pDst, int nSrcWidth, int nSrcHeight);
// Shows one already decoded, unrotated frame of the coded size (ARM address).
void IG_VideoDisplayOneFrame(UINT32 frameBuffer);
// A width x height RGB565 copy of a decoded frame into `buff_ptr`.
void IG_VideoOneFrame2RGB(UINT32 vidBufAddr, UINT16 width, UINT16 height, UINT8* buff_ptr);
