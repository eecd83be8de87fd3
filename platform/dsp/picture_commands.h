// The picture commands every media-codec program answers: a JPEG, BMP, GIF, TIFF or PNG decoded
// into a box of YUV 4:2:2, its size read from its header, a capture encoded as JPEG, and a
// picture resized or turned. The format is read from the data whatever type the command's
// number names (the firmware sends type 14 for every operation of the JPEG image).
//
//   0x0921..0x0925 decode   {in 32, out 32, box width, box height, paint black, tables}
//                           -> {reserved, width, height, 3 version words, return code}
//   0x0927..0x092B header   {in 32} -> {reserved, width, height}
//   0x0920 JPEG encode      {in 32, out 32, out size 32, width, height, line, format, Q 1..16,
//                            4:2:0, line doubling, tables} -> {reserved, size 32, 3 versions,
//                            return code}
//   0x092D resize, 0x092E rotate
//                           {in 32, out 32, width, height, in line, 0, 0, out line, angle,
//                            colour space, width decimation, height decimation, smoothing}
//                           -> {reserved, return code, out width, out height}
//
// Addresses are DSP addresses. A decode is answered "complete" whatever its outcome, with the
// return code saying what happened, because the firmware takes the answer from its interrupt
// by the command word alone. The picture sits at the box's top left, shrunk to fit with its
// aspect kept when larger; with "paint black" the rest of the box is black (Y 0, chroma 128).

#pragma once

#include "platform/dsp/dsp.h"

namespace dsp {

inline constexpr uint16_t kCmdJpegEncode = 0x0920;
inline constexpr uint16_t kCmdPictureDecodeFirst = 0x0921, kCmdPictureDecodeLast = 0x0925;
inline constexpr uint16_t kCmdPictureHeaderFirst = 0x0927, kCmdPictureHeaderLast = 0x092B;
inline constexpr uint16_t kCmdPictureResize = 0x092D;
inline constexpr uint16_t kCmdPictureRotate = 0x092E;

bool is_picture_command(uint16_t cmd);
Program::Answer picture_command(Dsp& dsp, const Message& cmd);

}  // namespace dsp
