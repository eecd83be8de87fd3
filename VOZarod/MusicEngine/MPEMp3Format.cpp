// The MP3 format kit: frame headers, the Xing and VBRI headers, frame sizes and durations,
// time stamps and the play-time-to-offset maps of a file.

#include "VOZarod/MusicEngine/MPEMp3Format.h"

#include <cstring>

#include "SysUtil/byte_stream.h"
#include "SysUtil/mpeg_audio.h"

namespace {

constexpr INT32 FRAMES_FLAG = 1, BYTES_FLAG = 2, TOC_FLAG = 4;

}  // namespace

BOOL CMPEMp3FrameParser::InitData() {
  Mp3HData = {};
  XingHData = {};
  VbriHData = {};
  return TRUE;
}

void CMPEMp3FrameParser::ParseFields(const UINT8* b) {
  const MpegAudioHeader h = ReadMpegAudioHeader(b);
  Mp3HData.layer = static_cast<INT32>(h.layer_bits);
  Mp3HData.error_prot = static_cast<INT32>(h.no_crc);
  Mp3HData.br_index = static_cast<INT32>(h.bitrate_index);
  Mp3HData.fr_index = static_cast<INT32>(h.rate_index);
  Mp3HData.padding = static_cast<INT32>(h.padding);
  Mp3HData.extension = static_cast<INT32>(h.private_bit);
  Mp3HData.mode = static_cast<INT32>(h.mode);
  Mp3HData.mode_ext = static_cast<INT32>(h.mode_ext);
  Mp3HData.copyright = static_cast<INT32>(h.copyright);
  Mp3HData.original = static_cast<INT32>(h.original);
  Mp3HData.emphasis = static_cast<INT32>(h.emphasis);
  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5 (with the reserved code), 0 no sync.
  if ((b[1] & 0xE0) != 0xE0) {
    Mp3HData.version = 0;
  } else {
    Mp3HData.version = h.version_id == 3 ? 1 : h.version_id == 2 ? 2 : 3;
  }
}

namespace {
// The header's own version code of a parsed version number.
UINT32 VersionId(INT32 version) { return version == 1 ? 3 : version == 2 ? 2 : 0; }
}  // namespace

UINT32 CMPEMp3FrameParser::BitrateOf() const {
  if (Mp3HData.version < 1 || Mp3HData.version > 3 || Mp3HData.br_index < 0 || Mp3HData.br_index > 15) return 0;
  return MpegLayer3Kbps(VersionId(Mp3HData.version), static_cast<UINT32>(Mp3HData.br_index)) * 1000u;
}

UINT32 CMPEMp3FrameParser::FrequencyOf() const {
  if (Mp3HData.version < 1 || Mp3HData.version > 3 || Mp3HData.fr_index < 0 || Mp3HData.fr_index > 3) return 0;
  return MpegSampleRate(VersionId(Mp3HData.version), static_cast<UINT32>(Mp3HData.fr_index));
}

BOOL CMPEMp3FrameParser::Mp3HeaderFrameFullParse(const UINT8* b, UINT32 length, BFDES* d) {
  if (length < 4 || b[0] != 0xFF) {
    MPE_TRACE(0x1, "CMPEMp3FrameParser::Mp3FrameFullParse Frame Sync Error 0x%x, buffer addr 0x%x", b[0], PTR_TO_U32(b));
    return FALSE;
  }
  InitData();
  ParseFields(b);
  if ((b[1] & 0xF0) != 0xF0 && (b[1] & 0xF0) != 0xE0) {
    MPE_TRACE(0x1, "CMPEMp3FrameParser::Mp3FrameFullParse MPEG Version Error 0x%x", b[1]);
    return FALSE;
  }
  const MP3_FRAME_HEADER& h = Mp3HData;
  if (h.fr_index > 2 || h.br_index < 1 || h.br_index > 14 || h.layer < 1 || h.layer > 3 || h.version < 1 ||
      h.version > 3) {
    MPE_TRACE(0x1,
              "CMPEMp3FrameParser::Mp3FrameFullParse fr, br, layer, version error fr_index = %d, br_index = %d, "
              "layer = %d, version %d",
              h.fr_index, h.br_index, h.layer, h.version);
    return FALSE;
  }
  MHINFO& info = d->Bfileinfo;
  info.Layer = static_cast<UINT8>(h.layer);
  info.Channel = h.mode == 3 ? 1 : 2;
  info.Bitrate = BitrateOf();
  info.SampleRate = FrequencyOf();
  d->BFrameDefaultDTSus = (h.version == 1 ? 1152000u : 576000u) / (info.SampleRate / 100);
  d->CVBRFlag = MPE_CBR;

  bool described = false;
  if (length >= 40 && std::memcmp(b + 36, "VBRI", 4) == 0) {
    VbriHData.Samplefrequency = info.SampleRate;
    const UINT32 duration = VBRIHeaderParse(b + 36, length - 36);
    if (duration == 0) {
      MPE_TRACE(0x1, "CMPEMp3FrameParser::Mp3FrameFullParse VBRI Exist but Parse Error");
      return FALSE;
    }
    // Entries that span less than a millisecond, or hold no frames, map no play time to an
    // offset (a seek would never leave the table): the file is taken as constant rate.
    if (VbriHData.VbriEntryFrames != 0 && duration >= VbriHData.VbriTableSize + 1) {
      MPE_TRACE(0x1, "CMPEMp3FrameParser::Mp3FrameFullParse VBRI Exist totaltime %u ms, bitrate %u bps, samplerate %u Hz!!",
                duration, info.Bitrate, info.SampleRate);
      d->VBRIEntryFrames = VbriHData.VbriEntryFrames;
      d->VBRITotalDuration = VbriHData.TotalDuration;
      d->VBRITableScale = VbriHData.VbriTableScale;
      d->VBRITableSize = VbriHData.VbriTableSize;
      std::memcpy(d->VBRITable, VbriHData.VbriTable, sizeof d->VBRITable);
      info.TotalPlayTime = duration;
      d->CVBRFlag = MPE_VBRI;
      described = true;
    }
  } else if (const UINT32 duration = VBRHeaderParse(b); duration != 0) {
    MPE_TRACE(0x1, "CMPEMp3FrameParser::Mp3FrameFullParse VBR Exist totaltime %u ms, bitrate %u bps, samplerate %u Hz!!",
              duration, info.Bitrate, info.SampleRate);
    info.TotalPlayTime = duration;
    d->CVBRFlag = MPE_VBR;
    std::memcpy(d->TOC, XingHData.toc, sizeof d->TOC);
    described = true;
  }
  if (!described) {
    // An "Info" (or frame-count-less Xing) frame carries the encoder's header, not sound, and
    // muxers give it whatever bit rate its header needs: the stream's rate is the next frame's.
    const UINT8* x = b + XingOffset();
    const UINT32 first = (h.version == 1 ? 144 : 72) * info.Bitrate / info.SampleRate + (h.padding ? 1 : 0);
    if ((std::memcmp(x, "Info", 4) == 0 || std::memcmp(x, "Xing", 4) == 0) && first + 4 <= length &&
        Is2ByteFrameHeader(b + first)) {
      const MP3_FRAME_HEADER keep = Mp3HData;
      ParseFields(b + first);
      const UINT32 next = Mp3HData.br_index >= 1 && Mp3HData.br_index <= 14 && Mp3HData.version == keep.version
                              ? BitrateOf() : 0;
      Mp3HData = keep;
      if (next != 0) info.Bitrate = next;
    }
    const INT64 audio = INT64{d->Bfilesize} - d->ID3Size - d->TagSize;
    const UINT64 ms = audio <= 0 ? 0 : static_cast<UINT64>(audio) * 8 / (info.Bitrate / 1000);
    info.TotalPlayTime = ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(ms);
    MPE_TRACE(0x1, "CMPEMp3FrameParser::Mp3FrameFullParse File is CBR totaltime %u ms, bitrate %u bps, samplerate %u Hz!!!",
              info.TotalPlayTime, info.Bitrate, info.SampleRate);
  }
  return GetBaseFrameInfo(d);
}

UINT32 CMPEMp3FrameParser::XingOffset() const {
  const bool mono = Mp3HData.mode == 3;
  return Mp3HData.version == 1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
}

UINT32 CMPEMp3FrameParser::VBRHeaderParse(const UINT8* b) {
  const UINT8* x = b + XingOffset();
  if (std::memcmp(x, "Xing", 4) != 0) {
    MPE_TRACE(0x4, "Err CMPEMp3FrameParser::VBRHeaderParse VBR not Exist!!!");
    return 0;
  }
  XingHData.flags = x[7];
  const UINT8* p = x + 8;
  if (XingHData.flags & FRAMES_FLAG) {
    XingHData.frames = bytes::Be32(p);
    p += 4;
  }
  if (XingHData.flags & BYTES_FLAG) {
    XingHData.bytes = bytes::Be32(p);
    p += 4;
  }
  if (XingHData.flags & TOC_FLAG) std::memcpy(XingHData.toc, p, sizeof XingHData.toc);
  if ((XingHData.flags & FRAMES_FLAG) == 0) return 0;
  if (Mp3HData.version < 1 || Mp3HData.version > 3) {
    MPE_TRACE(0x1, "CMPEMp3FrameParser::VBRHeaderParse Mpeg Version Error %d", Mp3HData.version);
    return 0;
  }
  const UINT64 samples = UINT64{XingHData.frames} * (Mp3HData.version == 1 ? 1152 : 576);
  const UINT64 ms = samples / FrequencyOf() * 1000;
  VBRXTotalPlaytime = ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(ms);
  return VBRXTotalPlaytime;
}

UINT32 CMPEMp3FrameParser::VBRIHeaderParse(const UINT8* v, UINT32 length) {
  if (length < 26) return 0;
  VbriHData.VbriStreamFrames = bytes::Be32(v + 14);
  VbriHData.VbriTableSize = bytes::Be16(v + 18);
  VbriHData.VbriTableScale = bytes::Be16(v + 20);
  VbriHData.VbriEntryBytes = bytes::Be16(v + 22);
  VbriHData.VbriEntryFrames = bytes::Be16(v + 24);
  const UINT32 n = VbriHData.VbriTableSize, width = VbriHData.VbriEntryBytes;
  // Entries wider than a 32-bit word, or a table that runs past what was read, cannot be taken.
  if (n > 512 || width > 4 || 26 + UINT64{n} * width > length || VbriHData.Samplefrequency == 0) return 0;
  for (UINT32 i = 0; i < n; ++i) VbriHData.VbriTable[i] = CMPEFrameParser::Get8bitSizeforMSB(v + 26 + i * width, width);
  const float spf = VbriHData.Samplefrequency >= 32000 ? 1152.0f : 576.0f;
  const float ms = static_cast<float>(VbriHData.VbriStreamFrames) * spf / static_cast<float>(VbriHData.Samplefrequency) * 1000.0f;
  VbriHData.TotalDuration = ms >= 4294967040.0f ? 0xFFFFFF00u : static_cast<UINT32>(ms);
  return VbriHData.TotalDuration;
}

BOOL CMPEMp3FrameParser::GetBaseFrameInfo(BFDES* d) {
  const UINT32 br = d->Bfileinfo.Bitrate, sr = d->Bfileinfo.SampleRate;
  if (sr == 0) return FALSE;
  if (Mp3HData.version == 1) {
    d->BFrameSize = 144 * br / sr + (Mp3HData.padding ? 1 : 0);
    d->BFrameDuration = 1152000 / sr;
  } else if (Mp3HData.version == 2 || Mp3HData.version == 3) {
    d->BFrameSize = 72 * br / sr + (Mp3HData.padding ? 1 : 0);
    d->BFrameDuration = 576000 / sr;
  } else {
    return FALSE;
  }
  if (d->PlayCodecType == MPE_ARMCODEC) d->BFrameSize = 256;
  MPE_TRACE(0x4, " CMPEMp3FrameParser::GetBaseFrameInfo FrameSize %u, Duration %u +", d->BFrameSize, d->BFrameDuration);
  return TRUE;
}

BOOL CMPEMp3FrameParser::HeaderParse(const UINT8* b, BFDES* d) {
  if (d->PlayCodecType == MPE_ARMCODEC) return TRUE;
  if (!Is2ByteFrameHeader(b)) {
    MPE_TRACE(0x8, "CMPEMp3FrameParser::HeaderParse Buffer Error  buffer[0] 0x%x, buffer[1] 0x%x", b[0], b[1]);
    return FALSE;
  }
  ParseFields(b);
  if (Mp3HData.br_index < 1 || Mp3HData.br_index > 14 || Mp3HData.fr_index >= 3) {
    MPE_TRACE(0x8, "Err CMPEMp3FrameParser::HeaderParse bitrate error or frequency index error br_index %d, fr_index %d : 0x%x",
              Mp3HData.br_index, Mp3HData.fr_index, b[2]);
    return FALSE;
  }
  const UINT32 br = BitrateOf(), sr = FrequencyOf();
  if (br == 0 || sr == 0) {
    MPE_TRACE(0x8, "Err CMPEMp3FrameParser::HeaderParse Error bitrate = %u, Frequency = %u", br, sr);
    return FALSE;
  }
  d->Bfileinfo.SampleRate = sr;
  d->Bfileinfo.Bitrate = br;
  if (!GetBaseFrameInfo(d) || d->BFrameSize + 2 > MAX_FRAMEBASE_AU_SIZE) return FALSE;
  if (!Is2ByteFrameHeader(b + d->BFrameSize)) {
    MPE_TRACE(0x8, "Err CMPEMp3FrameParser::HeaderParse wrong next frame count %u, data-> 0x%x, 0x%x", d->BFrameSize,
              b[d->BFrameSize], b[d->BFrameSize + 1]);
    return FALSE;
  }
  return TRUE;
}

UINT32 CMPEMp3FrameParser::SimpleFrameParse(const UINT8* b) {
  MP3_FRAME_HEADER keep = Mp3HData;
  ParseFields(b);
  const UINT32 br = BitrateOf(), sr = FrequencyOf();
  UINT32 length = 0;
  if (Mp3HData.br_index >= 1 && Mp3HData.br_index <= 14 && Mp3HData.fr_index < 3 && br != 0 && sr != 0) {
    length = (Mp3HData.version == 1 ? 144 : 72) * br / sr + (Mp3HData.padding ? 1 : 0);
    if (length + 2 > MAX_FRAMEBASE_AU_SIZE || !Is2ByteFrameHeader(b + length)) length = 0;
  }
  if (length == 0) MPE_TRACE(0x4, "Err CMPEMp3FrameParser::SimpleFrameParse frame check failed");
  Mp3HData = keep;
  return length;
}

UINT32 CMPEMp3FrameParser::GetTimeStamp(UINT32 FrameCount, UINT32 SampleRate) const {
  if (SampleRate == 0) return 0;
  const float samples = static_cast<float>(FrameCount) * (Mp3HData.version == 1 ? 1152.0f : 576.0f);
  const float ms = samples / (static_cast<float>(SampleRate) / 1000.0f);
  return ms >= 4294967040.0f ? 0xFFFFFF00u : static_cast<UINT32>(ms);
}

UINT32 CMPEMp3FrameParser::GetVBRRandomFileOffset(UINT32 p, const BFDES* d) const {
  if (p > 100) p = 100;
  const UINT32 q = p < 99 ? p : 99;
  const UINT64 a = d->TOC[q], b = q == 99 ? 256 : d->TOC[q + 1];
  const UINT64 scaled = a * 256 + (UINT64{p} - q) * (b - a) * 256;  // in 1/256 of a TOC step
  return static_cast<UINT32>(scaled * d->Bfilesize / 256 / 256);
}

UINT32 CMPEMp3FrameParser::GetVBRIRandomFileOffset(UINT32 time, const BFDES* d) {
  const UINT32 span = d->VBRITotalDuration / (d->VBRITableSize + 1);
  if (span == 0) return 0;
  if (time > d->VBRITotalDuration) time = d->VBRITotalDuration;
  UINT64 offset = 0, acc = 0;
  UINT32 i = 0, last = 0, last_start = 0;
  while (acc <= time) {
    last = i < d->VBRITableSize && i < 512 ? d->VBRITable[i] : 0;
    last_start = static_cast<UINT32>(acc);
    offset += UINT64{last} * d->VBRITableScale;
    acc += span;
    ++i;
  }
  if (time == last_start && offset >= last) offset -= last;
  return offset > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(offset);
}

void CMPEMp3FormatPot::GetFormatInfo(BFDES* d) {
  UINT8* buf = MPEHeaderInfoBuff;
  if (!FOpen(d)) {
    MPE_TRACE(0x1, "CMPEMp3FormatPot::GetFormatInfo fopen Err");
    return;
  }
  std::memset(buf, 0, MAX_FRAMEBASE_AU_SIZE);
  const INT32 n = FSRead(static_cast<INT32>(d->FirstFramePtr), 0, buf, MAX_FRAMEBASE_AU_SIZE);
  if (n < 0) {
    MPE_TRACE(0x1, "CMPEMp3FormatPot::GetFormatInfo seek read Err");
    return;
  }
  if (!FClose()) {
    MPE_TRACE(0x1, "CMPEMp3FormatPot::GetFormatInfo fclose Err");
    return;
  }
  if (FormatParser.Mp3HeaderFrameFullParse(buf, static_cast<UINT32>(n), d)) {
    d->Bfileinfo.PRes = 1;
  } else {
    MPE_TRACE(0x1, "Err CMPEMp3FormatPot::GetFormatInfo find Mp3 Format attribute Fail!");
  }
}
