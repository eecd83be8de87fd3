// Every scaling of a 4:2:2 picture in memory goes through the chip's ISP and its resizer: the
// viewfinder, the video encoder's input, the shot's screen copy, the movie display and TV-out,
// rotation and the image service's zoom. The ISP needs widths in multiples of 16, enlarges by
// less than 4 in one pass and takes at most 1024 output pixels a row; the entries below pad,
// pass and cut strips around that.

#pragma once

#include "VOZarod/DspAlgs/ti_effects.h"  // zoom_in_ratios: the crop of each zoom step
#include "base/types.h"

// 1 while a 16-multiple job runs; the sensor driver waits for it before powering off.
extern volatile UINT8 gPreviewResizeRunning;

// Scales the source into out_w x out_h; out_w is a multiple of 16 and also the destination's
// row width. zoom_type 0 takes the whole source; otherwise its centre at zoom step zoom_level
// (the camera's zoom, 0 to 20). Equal sizes copy without zoom, and with zoom type 1 at step 0.
void preview_resize(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 in_w, UINT16 in_h,
                    UINT16 out_w, UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level = 0);
// The same for any widths and any enlargement; the scratch areas take padded copies.
void preview_resize_nolimit(BOOL clock_flag, UINT32 src, UINT32 dst, UINT32 src_tmp,
                            UINT32 dst_tmp, UINT16 in_w, UINT16 in_h, UINT16 out_w,
                            UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level = 0);
// For TV-out frames: two spare lines above and below the destination are written too.
void preview_resize_tvout(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 in_w, UINT16 in_h,
                          UINT16 out_w, UINT16 out_h, UINT8 zoom_type, UINT16 zoom_level = 0);

// One pass with the rows padded to multiples of 16 through the scratch areas.
void ISP_Resize(BOOL clock_flag, UINT32 src, UINT32 dst, UINT32 src_tmp, UINT32 dst_tmp,
                UINT16 src_bw, UINT16 src_bh, UINT16 crop_x, UINT16 crop_y, UINT16 crop_w,
                UINT16 crop_h, UINT16 out_w, UINT16 out_h);
// One pass on the ISP; both buffer widths multiples of 16. Returns 0.
int ISP_Resize_16Multiple(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 src_bw, UINT16 src_bh,
                          UINT16 crop_x, UINT16 crop_y, UINT16 crop_w, UINT16 crop_h,
                          UINT16 dst_bw, UINT16 out_w, UINT16 out_h);
int ISP_Resize_16Multiple_TVout(BOOL clock_flag, UINT32 src, UINT32 dst, UINT16 src_bw,
                                UINT16 src_bh, UINT16 crop_x, UINT16 crop_y, UINT16 crop_w,
                                UINT16 crop_h, UINT16 dst_bw, UINT16 out_w, UINT16 out_h);
// Waits for a job still running (gives it up after 2000 ticks).
void WaitForPreviewEnCheck();

// Row copies: drop `padding` pixels from each row, or append that many zero pixels.
void Copy_realwidth(UINT32 src, UINT32 dst, UINT16 padding, UINT16 width, UINT16 height);
void Copy_multi16buff(UINT32 src, UINT32 dst, UINT16 padding, UINT16 width, UINT16 height);
