// The JPEG marker walk.

#include "SysUtil/jpeg_markers.h"

#include "SysUtil/byte_stream.h"

JpegSegments::JpegSegments(const UINT8* data, UINT32 size, bool resync)
    : data_(data), size_(data ? size : 0), resync_(resync),
      ok_(size_ >= 2 && data[0] == 0xFF && data[1] == 0xD8) {}

bool JpegSegments::Next(JpegSegment* s) {
  while (ok_ && at_ <= size_ && size_ - at_ >= 4) {
    if (data_[at_] != 0xFF) {
      if (!resync_) break;
      ++at_;
      continue;
    }
    const UINT8 m = data_[at_ + 1];
    if (m == 0xFF) {
      ++at_;
      continue;
    }
    *s = {m, at_, bytes::Be16(data_ + at_ + 2)};
    if (m == 0xDA || m == 0xD9) {
      ok_ = false;  // the walk ends with the scan or the image
    } else {
      at_ += 2 + s->length;
    }
    return true;
  }
  ok_ = false;
  return false;
}

bool FindJpegFrame(const UINT8* data, UINT32 size, UINT32* at, UINT16* width, UINT16* height) {
  JpegSegments walk(data, size);
  for (JpegSegment s; walk.Next(&s);) {
    if (s.marker == 0xDA || s.marker == 0xD9 || s.length < 2) return false;
    if (!IsJpegFrameMarker(s.marker)) continue;
    if (s.length < 7 || size - s.at < 9) return false;
    *at = s.at;
    *height = bytes::Be16(data + s.at + 5);
    *width = bytes::Be16(data + s.at + 7);
    return true;
  }
  return false;
}
