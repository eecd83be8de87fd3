// What the object, property and upload handlers share: the response codes they give beyond
// the kit's own, and the MTP string form, a count byte of UTF-16 units, the terminating 0
// counted, then the units little-endian. Integers go through the byte toolkit's reader and
// writer directly.

#pragma once

#include "SysUtil/byte_stream.h"
#include "base/types.h"
#include "platform/mtpkit/nu_mtpf.h"

inline constexpr UINT16 kRespIncompleteTransfer = 0x2007, kRespInvalidPropCode = 0x200A,
                        kRespInvalidFormat = 0x200B, kRespStoreFull = 0x200C,
                        kRespObjectWriteProtected = 0x200D, kRespAccessDenied = 0x200F,
                        kRespNoThumbnail = 0x2010, kRespPartialDeletion = 0x2012,
                        kRespByFormatUnsupported = 0x2014, kRespNoValidObjectInfo = 0x2015,
                        kRespInvalidParent = 0x201A, kRespDevicePropNotSupported = 0x201B,
                        kRespInvalidDevicePropValue = 0x201C, kRespInvalidObjPropCode = 0xA801,
                        kRespInvalidObjPropFormat = 0xA802, kRespInvalidObjPropValue = 0xA803,
                        kRespInvalidReference = 0xA804, kRespInvalidDataset = 0xA806,
                        kRespByDepthUnsupported = 0xA808;

// A kit string: its count, then its units (zeros where the kit holds no text).
inline void MTP_Put_Str(bytes::Writer& w, const NU_MTPF_STR& s) {
  w.U8(s.num_chars);
  for (UINT8 i = 0; i < s.num_chars; ++i) w.Le16(s.str ? static_cast<UINT16>(s.str[i]) : 0);
}

// A string the PC sent, into `out` (room for 255 units and the terminator): every unit the
// count names is read, those before the first 0 are kept. The kept count.
inline UINT32 MTP_Get_Str(bytes::Reader& in, UNICHAR* out) {
  const UINT32 count = in.U8();
  UINT32 n = 0;
  bool ended = false;
  for (UINT32 i = 0; i < count; ++i) {
    const UNICHAR c = static_cast<UNICHAR>(in.Le16());
    ended = ended || c == 0;
    if (!ended) out[n++] = c;
  }
  out[n] = 0;
  return n;
}
