// The AAC format kit: ADTS header checks, the average bit rate of an ADTS stream, the ADIF
// header, time stamps and the description of a file.

#include "VOZarod/MusicEngine/MPEAacFormat.h"

#include <cstring>

#include "SysUtil/byte_stream.h"
#include "SysUtil/mpeg_audio.h"

namespace {

const UINT32 KnownBitrates[18] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 128, 144, 160, 192, 224, 256, 320};

// The ADTS description averages up to 256 KiB of frames: more than the shared header buffer
// holds, so it has a buffer of its own.
UINT8 AACDescribeBuff[AACADTS_FIRST_FRAME_READ_SIZE];

}  // namespace

BOOL CMPEAacFrameParser::InitData() {
  CurrentDTS = 0;
  DefaultFrameDTSus = 0;
  return TRUE;
}

BOOL CMPEAacFrameParser::GetFrameSizeANDFrIndex(const UINT8* b, INT32 BufferSize) {
  if (BufferSize < 6) return FALSE;
  if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0) {
    MPE_TRACE(0x20, "Err CMPEAacFrameParser::GetFrameSizeANDFrIndex sync bit error 0x%x, 0x%x", b[0], b[1]);
    return FALSE;
  }
  AACFrame.fr_index = (b[2] >> 2) & 0x0F;
  AACFrame.frame_length = static_cast<UINT16>(((b[3] & 3) << 11) | (b[4] << 3) | (b[5] >> 5));
  MPE_TRACE(0x20, "GetFrameSizeANDFrIndex nextFrame %u, BufferSize %d", AACFrame.frame_length, BufferSize);
  // A frame of no bytes would never move the reading on.
  if (AACFrame.frame_length == 0) return FALSE;
  // The successor's two sync bytes must lie inside the buffer to be checked.
  if (INT32{AACFrame.frame_length} + 2 > BufferSize) {
    MPE_TRACE(0x20, "CMPEAacFrameParser::GetFrameSizeANDFrIndex frame Length bigger than readSize %u > %d",
              AACFrame.frame_length, BufferSize);
    return TRUE;
  }
  const UINT8* n = b + AACFrame.frame_length;
  if (n[0] == 0xFF && (n[1] & 0xF0) == 0xF0) return TRUE;
  MPE_TRACE(0x4, "Err CMPEAacFrameParser::GetFrameSizeANDFrIndex next frame framesize %u, error 0x%x, 0x%x",
            AACFrame.frame_length, n[0], n[1]);
  return FALSE;
}

INT32 CMPEAacFrameParser::GetAVGBitrate(const UINT8* buffer, UINT32 BufferSize) {
  UINT32 sum = 0, count = 0;
  while (count < calcAVGCount && sum < BufferSize) {
    if (!GetFrameSizeANDFrIndex(buffer + sum, static_cast<INT32>(BufferSize - sum))) {
      MPE_TRACE(0x1, "Err CMPEAacFrameParser::GetAVGBitrate frame Error, 0x%x, 0x%x, frame %u, sumFrame %u", buffer[sum],
                sum + 1 < BufferSize ? buffer[sum + 1] : 0, count, sum);
      return -1;
    }
    ++count;
    sum += AACFrame.frame_length;
  }
  if (count == 0) return -1;
  AVGFrameSize = sum / count;
  const UINT32 estimate = (FirstSampleRate / 1024) * AVGFrameSize * 8 / 1000;
  return FindKnownBitrate(estimate);
}

INT32 CMPEAacFrameParser::FindKnownBitrate(UINT32 k) {
  // Above the table the highest known rate is the nearest.
  if (k > 320) return 320;
  for (UINT32 i = 1; i < 18; ++i) {
    const UINT32 t = KnownBitrates[i];
    if (t < k) continue;
    return k - KnownBitrates[i - 1] < t - k ? static_cast<INT32>(KnownBitrates[i - 1]) : static_cast<INT32>(t);
  }
  return 320;
}

BOOL CMPEAacFrameParser::AACFrameHeaderParse(const UINT8* buffer, UINT32 BufferSize, BFDES* d) {
  if (GetFrameSizeANDFrIndex(buffer, static_cast<INT32>(BufferSize))) {
    FirstSampleRate = kAacSampleRates[AACFrame.fr_index];
    d->BFrameSize = AACFrame.frame_length;
  }
  // Reserved sampling indexes give no rate to time the frames by.
  if (FirstSampleRate == 0) {
    MPE_TRACE(0x1, "Err AACFrameHeaderParse sampling frequency index %u", AACFrame.fr_index);
    return FALSE;
  }
  const INT32 k = GetAVGBitrate(buffer, BufferSize);
  if (k <= 0) {
    MPE_TRACE(0x1, "Err AACFrameHeaderParse calc AVG Bitrate fail");
    return FALSE;
  }
  AVGBitrate = static_cast<UINT32>(k);
  const UINT32 audio = d->Bfilesize - static_cast<UINT32>(d->ID3Size) - static_cast<UINT32>(d->TagSize);
  d->Bfileinfo.SampleRate = FirstSampleRate;
  d->Bfileinfo.Bitrate = AVGBitrate * 1000;
  // The play time by the frames, 1024 samples each, not by the rounded bit rate (a 128 kbit/s
  // estimate of a 125 kbit/s stream would make it 2 % long): the frames read are counted, and
  // what lies beyond them is counted in frames of their average size.
  const AAC_FRAME_HEADER kept = AACFrame;
  UINT64 walked = 0, frames = 0;
  while (walked < BufferSize &&
         GetFrameSizeANDFrIndex(buffer + walked, static_cast<INT32>(BufferSize - walked))) {
    walked += AACFrame.frame_length;
    ++frames;
  }
  AACFrame = kept;
  if (frames != 0 && walked < audio) frames += ((audio - walked) * frames + walked / 2) / walked;
  d->Bfileinfo.TotalPlayTime =
      frames != 0 ? static_cast<UINT32>(frames * 1024000 / FirstSampleRate) : static_cast<UINT32>(UINT64{audio} * 8 / AVGBitrate);
  d->BFrameDefaultDTSus = 1024000 / (FirstSampleRate / 100);
  d->BFrameDuration = 1024000 / FirstSampleRate;
  return TRUE;
}

BOOL CMPEAacFrameParser::AACFileHeaderParse(const UINT8* b, UINT32 size, BFDES* d) {
  if (size < 4 || std::memcmp(b, "ADIF", 4) != 0) {
    MPE_TRACE(0x1, "Err CMPEAacFrameParser::AACFileHeaderParse Page parse error 0x%x, 0x%x, 0x%x, 0x%x",
              size > 0 ? b[0] : 0, size > 1 ? b[1] : 0, size > 2 ? b[2] : 0, size > 3 ? b[3] : 0);
    return FALSE;
  }
  // Past the bytes read every field reads as 0.
  bytes::BitReader bits(b, size);
  bits.Skip(32);
  AACFrame.copy_id_present = static_cast<UINT8>(bits.Bits(1));
  if (AACFrame.copy_id_present) bits.Skip(72);
  AACFrame.original_copy = static_cast<UINT8>(bits.Bits(1));
  AACFrame.home = static_cast<UINT8>(bits.Bits(1));
  AACFrame.bitstream_type = static_cast<UINT8>(bits.Bits(1));
  const UINT32 bitrate = bits.Bits(23);
  bits.Skip(4);  // program configuration elements
  if (AACFrame.bitstream_type == 0) bits.Skip(20);
  bits.Skip(4 + 2);  // element instance tag, object type
  const UINT32 index = bits.Bits(4);
  const UINT32 rate = kAacSampleRates[index];
  // A rate below 1 kbit/s or a reserved sampling index gives no time to count by.
  if (bitrate / 1000 == 0 || rate == 0) {
    MPE_TRACE(0x1, "Err CMPEAacFrameParser::AACFileHeaderParse bitrate %u, sampling index %u", bitrate, index);
    return FALSE;
  }
  const UINT32 audio = d->Bfilesize - static_cast<UINT32>(d->ID3Size) - static_cast<UINT32>(d->TagSize);
  d->Bfileinfo.Bitrate = bitrate;
  d->Bfileinfo.SampleRate = rate;
  d->BFrameDefaultDTSus = (35712 / (bitrate / 1000)) * 100;
  d->Bfileinfo.TotalPlayTime = static_cast<UINT32>(UINT64{audio} * 8 / (bitrate / 1000));
  return TRUE;
}

BOOL CMPEAacFrameParser::AACFrameParse(const UINT8* buffer, INT32 BufferSize, BFDES* d) {
  if (d->Bfileinfo.FileFormat == MF_AAC_ADIF) return TRUE;
  if (!GetFrameSizeANDFrIndex(buffer, BufferSize)) return FALSE;
  d->BFrameSize = AACFrame.frame_length;
  return TRUE;
}

UINT32 CMPEAacFrameParser::GetTimeStamp(UINT32 framecount, UINT32 SampleRate) {
  if (SampleRate < 1000) return 0;
  return static_cast<UINT32>(static_cast<float>(framecount * 1024.0f) / (static_cast<float>(SampleRate) / 1000));
}

void CMPEAacFormatPot::GetFormatInfo(BFDES* d) {
  if (!FOpen(d)) {
    MPE_TRACE(0x1, "CMPEAacFormatPot::GetFormatInfo fopen Err");
    return;
  }
  const bool adts = d->Bfileinfo.FileFormat == MF_AAC_ADTS;
  UINT8* buf = adts ? AACDescribeBuff : MPEHeaderInfoBuff;
  const UINT32 want = adts ? AACADTS_FIRST_FRAME_READ_SIZE : AACADIF_FILE_HEADER_READ_SIZE;
  const INT32 got = FSRead(static_cast<INT32>(d->FirstFramePtr), START, buf, static_cast<INT32>(want));
  if (got < 0) {
    MPE_TRACE(0x1, "CMPEAacFormatPot::GetFormatInfo seek read Err");
    return;
  }
  if (!FClose()) {
    MPE_TRACE(0x1, "CMPEAacFormatPot::GetFormatInfo fclose Err");
    return;
  }
  const UINT32 n = static_cast<UINT32>(got);
  if (adts) {
    if (!FormatParser.AACFrameHeaderParse(buf, n, d)) return;
    d->Bfileinfo.PRes = 1;
    MPE_TRACE(0x1, "CMPEAacFormatPot::GetFormatInfo ADTS file size %u, total time %u ms, bitrate %u bps, samplerate %u Hz",
              d->Bfilesize, d->Bfileinfo.TotalPlayTime, d->Bfileinfo.Bitrate, d->Bfileinfo.SampleRate);
  } else if (d->Bfileinfo.FileFormat == MF_AAC_ADIF) {
    if (!FormatParser.AACFileHeaderParse(buf, n, d)) {
      MPE_TRACE(0x1, "Err CMPEAacFormatPot::GetFormatInfo Header Paring Fail");
      return;
    }
    d->BFrameSize = AAC_ADIF_AU_SIZE;
    d->Bfileinfo.PRes = 1;
    MPE_TRACE(0x1, "CMPEAacFormatPot::GetFormatInfo ADIF file size %u, total time %u ms, bitrate %u bps, samplerate %u Hz",
              d->Bfilesize, d->Bfileinfo.TotalPlayTime, d->Bfileinfo.Bitrate, d->Bfileinfo.SampleRate);
  }
}
