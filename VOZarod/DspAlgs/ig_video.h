// Video decoding on the DSP for the movie engine: the code image per codec pair, the decoder's
// set-up, one access unit decoded into a ring of reference frames with the rotated copy the
// LCD shows, and the first-frame decode.
//
// The ring is rotated by swapping addresses, never by copying pictures. An I or P picture is
// handed to the display one unit later (when it has become ref1Frame), a B picture at once from
// the B triple, which leaves the reference ring alone. The frame-ring variables hold DSP
// addresses (ARM address less 0x900000) except the three output buffers.

#pragma once

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/maf.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// Picture types the DSP reports.
enum : INT16 {
  P_VOP = 0,
  I_VOP = 1,
  B_VOP = 2,
  I_VOP_WITHVOL = 3,
  I_VOP_WITHVOS = 4,
  P_VOP_NON_REF = 100,
  P_VOP_INTRA = 200,
  VOP_NOT_CODED = 255,
};

enum e_mp4Err : UINT8 { MP4_ERR_OK = 0, MP4_ERR_DECODING_FAIL = 2 };

// How long a decode may take before the DSP counts as silent.
inline constexpr UNSIGNED kVideoDecodeTimeout = 1000;
// The DSP's frame-done bit on whichever task's group waits for it.
inline constexpr UNSIGNED EV_DSP_VIDEO_DECODED = 0x10;
// The display task's bit: a picture is due.
inline constexpr UNSIGNED EV_MOVDISP_SHOW = 0x40;

extern UINT32 curFrame, ref1Frame, ref2Frame, ref3Frame, ref4Frame, ref5Frame;
extern UINT32 rotFrame, rot1Frame, rot2Frame, rot3Frame, rot4Frame, rot5Frame;
extern UINT32 refBFrame, refB1Frame, refB2Frame, refBTVFrame, refB1TVFrame, refB2TVFrame;
extern UINT32 packedBFrame, packedBTVFrame;
extern UINT32 outFrame, out1Frame, out2Frame;  // ARM addresses
extern UINT32 enhFrame;
extern UINT32 curFramePtr, rotFramePtr;
extern UINT32 dispFramePtr, dispTVFramePtr;
// The group the DSP's frame-done signal wakes.
extern NU_EVENT_GROUP* gpCurDecodingTaskEventGroup;
extern BOOL bNeedEQSet;

// The code image for g_cp's codec pair; CODECTYPE_NONE when the pair is not supported.
DSP_CODEC_TYPE getDspCodecType();
// Downloads the image when another is loaded, initialises the decoder at the coded size and
// lays out the frame ring.
void IG_VideoDecodeInit();
// Lays out the frame ring from the buffer plan (`clear`: the newest reference is cleared too).
void IG_VideoFrameRingInit(bool clear);
// One access unit (ARM address): 0 when done, shown or not; -1 when the DSP stayed silent
// while the codec runs.
int IG_VideoDecode(UINT32 vidBufAddr, UINT32 frameSize, INT16 rotateOutput);
// The first picture: shown, or scaled into the thumbnail.
e_mp4Err IG_VideoDecodeFirstFrame(UINT32 vidBufAddr, UINT32 frameSize, INT16 rotateOutput,
                                  bool isThumbnail, UINT32* thumbnailAddr);
// Coded and shown size of MPEG-4 or DivX video from the stored VOL header or the AVI header.
void get_mpeg4v_size(int* width, int* height, int* recordedWidth, int* recordedHeight);
