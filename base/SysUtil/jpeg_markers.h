// The marker segments of a JPEG stream, from its start of image to its first scan: one walk for
// every reader of JPEG headers (picture analysis, the camera's frame patch and Exif, the sizes
// MTP reports).

#pragma once

#include "base/types.h"

// Frame headers: SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC).
inline bool IsJpegFrameMarker(UINT8 m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

struct JpegSegment {
  UINT8 marker;   // the code after 0xFF
  UINT32 at;      // the offset of its 0xFF
  UINT32 length;  // its length field (which counts itself)
};

class JpegSegments {
 public:
  // `resync`: bytes where a marker should be are passed over one by one (else they end the walk).
  JpegSegments(const UINT8* data, UINT32 size, bool resync = false);

  // False when the data does not start with a start of image.
  bool Ok() const { return ok_; }

  // The next segment whose marker and length field lie inside the data; fill bytes (0xFF) are
  // passed over. After the start of scan or the end of image, nothing more. The segment's body
  // may run past the data's end: the caller bounds what it reads of it.
  bool Next(JpegSegment* s);

 private:
  const UINT8* data_;
  UINT32 size_;
  UINT32 at_ = 2;
  bool resync_;
  bool ok_;
};

// The first frame header of the stream: its offset (of the 0xFF), height and width. False when
// a scan, the end of image or the data's end comes first, or when the header is too short.
bool FindJpegFrame(const UINT8* data, UINT32 size, UINT32* at, UINT16* width, UINT16* height);
