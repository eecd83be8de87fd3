// The host port's side of the DSP's audio programs as the codec manager and the frame-audio
// glue speak it: a command and its reply, the load of a decoder over two transfer buffers, and
// the program's numbered fill requests.

#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "VOZarod/DspAlgs/hdi.h"
#include "platform/nucleus/nucleus.h"

namespace dsp_test {

inline UINT8* At(UINT32 arm) { return reinterpret_cast<UINT8*>(static_cast<uintptr_t>(arm)); }

// Sends a command and returns the first reply word (0 when no reply came).
inline UINT16 Command(std::vector<UINT16> m, UINT16 reply_words = 1, std::vector<UINT16>* reply = nullptr) {
  m.resize(std::max<size_t>(m.size(), 3));
  HDI_writeCmdToDSP(m.data(), static_cast<UINT16>(m.size()));
  std::vector<UINT16> r(reply_words);
  if (HDI_waitreadRspFromDSP(r.data(), reply_words) != 0) return 0;
  if (reply != nullptr) *reply = r;
  return r[0];
}

// Loads the decoder `codec` over the buffers at ARM addresses buf0 and buf1 of `size` bytes each.
inline UINT16 LoadDecoder(UINT16 codec, UINT32 buf0, UINT32 buf1, UINT32 size, UINT32 rate, UINT16 channels,
                          std::vector<UINT16>* reply = nullptr) {
  std::vector<UINT16> m(22, 0);
  m[0] = 0x0913;
  m[1] = 22;
  m[2] = codec;
  auto put = [&](int at, UINT32 v) {
    m[at] = static_cast<UINT16>(v >> 16);
    m[at + 1] = static_cast<UINT16>(v);
  };
  put(4, buf0 - 0x900000);
  put(6, buf1 - 0x900000);
  put(8, size);
  put(14, rate);
  m[18] = channels;
  return Command(m, 12, reply);
}

// Waits up to `ticks` for the program's next fill request; its sequence number, or 0 when none
// came.
inline UINT32 NextRequest(int ticks) {
  for (int i = 0; i < ticks && !HPI_audioDecMsgFlag; ++i) NU_Sleep(1);
  if (!HPI_audioDecMsgFlag) return 0;
  HPI_audioDecMsgFlag = FALSE;
  return (UINT32{HPI_audioDecMsg.seqNumber[0]} << 16) | HPI_audioDecMsg.seqNumber[1];
}

// The frames of an MPEG-1 Layer III stream at 44.1 kHz, split at their headers; what comes
// before the first header and after the last whole frame is left out.
inline std::vector<std::vector<UINT8>> Mp3Frames(const std::vector<UINT8>& s) {
  static const unsigned kBr[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  std::vector<std::vector<UINT8>> out;
  size_t i = 0;
  while (i + 4 <= s.size() && !(s[i] == 0xFF && (s[i + 1] & 0xFE) == 0xFA)) ++i;
  while (i + 4 <= s.size() && s[i] == 0xFF) {
    const size_t len = 144 * kBr[s[i + 2] >> 4] * 1000 / 44100 + ((s[i + 2] >> 1) & 1);
    if (len == 0 || i + len > s.size()) break;
    out.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + len));
    i += len;
  }
  return out;
}

}  // namespace dsp_test
