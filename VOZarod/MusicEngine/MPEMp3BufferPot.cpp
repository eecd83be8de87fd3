// The MP3 format kit's buffering handler.

#include "VOZarod/MusicEngine/MPEMp3BufferPot.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/platform.h"

namespace {
// Decoded sound: 1152 stereo samples at most per unit.
INT16 DEC_outputBuffer[MP4251D_MAX_OUTPUT];
constexpr UINT32 defaultArmFrameSize = 256;
// The most frames of sound 256 bytes of the file can give (MPEG-2.5 at 8 kbit/s: 72-byte
// frames), plus the one the decoder may hold back.
constexpr UINT32 kArmUnitsPerFeed = 5;
// The DSP's fill buffers: 6400 bytes of framed units, or 0x2400 words of decoded sound. Four
// of the largest frames a header allows do not fit the first.
constexpr UINT32 kDspFillBytes = 6400;
constexpr UINT32 kArmFillBytes = 0x2400 * 2;

// Reads `size` bytes at `offset`; the bytes past a short read are cleared, so nothing checks
// what an earlier read left there. The bytes read, or a negative result.
INT32 ReadFrameBytes(CMPEBFileTool* tool, UINT32 offset, UINT32 size) {
  std::memset(MPEFrameBuff, 0, sizeof MPEFrameBuff);
  return tool->FSRead(static_cast<INT32>(offset), 0, MPEFrameBuff, static_cast<INT32>(size));
}
}  // namespace

CMPEMp3FrameBufferPot::CMPEMp3FrameBufferPot() {
  MinimalDecodingUnit = 4;
  MinuteTimer = CMusicPlayerEngine::GetTimeUpdater();
}

void CMPEMp3FrameBufferPot::UpdateCurrentTime(UINT32 t) {
  MPE_TRACE(0x20, "SendCurrentTime %u", t);
  MPESetEvents(T_MUSICENGINE, MPE_EV_SEND_CUR_TIME);
}

BOOL CMPEMp3FrameBufferPot::BufferingInit(BFDES* d) {
  MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingInit first Frame %u", d->FirstFramePtr);
  StartFile(d);
  StartDummyAllowance();
  IsFrameBase = TRUE;
  decodeEmptyFrame = TRUE;
  needDoubleFill = FALSE;
  // The parser's version picks the samples per frame of the time stamps; the ARM path never
  // parses a header, so it starts from the file's.
  FrameParser.InitData();
  FrameParser.SetVersion(FileInfo.Bfileinfo.FileFormat == MF_MPEG1_LAYER3 ? 1
                         : FileInfo.Bfileinfo.FileFormat == MF_MPEG2_LAYER3 ? 2
                                                                            : 3);
  if (FileInfo.PlayCodecType == MPE_ARMCODEC) {
    IsFrameBase = FALSE;
    MP4251D_API_free(&ArmCodecIF);
    ArmCodecIF = {};
    ArmCodecIF.p_output = DEC_outputBuffer;
    ArmCodecParams = {};
    MP4251D_API_init(&ArmCodecIF, &ArmCodecParams);
    MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingInit MP3 ARM Codec Init complete!");
  }
  MinuteTimer->SetNotifyFunc(UpdateCurrentTime);
  FrameParser.SetDefaultFrameDTSus(FileInfo.BFrameDefaultDTSus);
  if (!FOpen(&FileInfo)) {
    MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingInit File Open Error");
    return FALSE;
  }
  return TRUE;
}

BOOL CMPEMp3FrameBufferPot::StoreDummyFrame(UINT32* bi, BOOL result) {
  const UINT32 gap = DummyFrameEndPos > ReadFileOffset ? DummyFrameEndPos - ReadFileOffset : 0;
  UINT32 size = FileInfo.BFrameSize;
  const bool last = size > gap;
  if (last) size = gap;
  // A unit of no bytes would not move the file position on: the stretch is over.
  if (size == 0) {
    PlayingDummyFrame = FALSE;
    return result;
  }
  const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
  // A full store takes nothing now; the same unit is made at the next request.
  if (!AUBuffer.SetEmptyAU(bi, 1, size, ts)) return TRUE;
  FileInfo.BFrameSize = size;
  if (last) {
    PlayingDummyFrame = FALSE;
    MPE_TRACE(0x2, "Warn CMPEMp3FrameBufferPot::BufferingNewFrame Final Dummy Frame ReadFileOffset %u, DummyFrameEndPos %u, BFrameSize %u",
              ReadFileOffset, DummyFrameEndPos, size);
  }
  SetThisFrame(ts);
  MPE_TRACE(0x1, "Warn MP3 NewFrmae set Dummy wi %u, curr offset %u, Dummy End %u, frame size %u", *bi, ReadFileOffset,
            DummyFrameEndPos, size);
  NU_Sleep(4);
  return result;
}

BOOL CMPEMp3FrameBufferPot::BufferingNewFrame(UINT32* bi) {
  MPE_TRACE(0x8, "[%u] BufferingNewFrame file Offset %u, DTS %u, time %u", *bi, ReadFileOffset, CurTimeStamp,
            static_cast<UINT32>(NU_Retrieve_Clock()));
  if (PlayingDummyFrame) return StoreDummyFrame(bi, TRUE);
  if (FileEnd) return TRUE;
  if (ReadFileOffset >= FileInfo.Bfilesize) {
    MPE_TRACE(0x1, "Warn CMPEMp3FrameBufferPot::BufferingNewFrame over file read offset %u, filesize %u, fileEndOffset %u, FileEnd %d",
              ReadFileOffset, FileInfo.Bfilesize, FileInfo.BfileEndOffset, FileEnd);
    FileEnd = TRUE;
    return TRUE;
  }
  const INT32 n = ReadFrameBytes(this, ReadFileOffset, MAX_FRAMEBASE_AU_SIZE);
  if (n < 0) {
    MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingNewFrame read Error offset %u, size %u", ReadFileOffset,
              MAX_FRAMEBASE_AU_SIZE);
    return FALSE;
  }
  if (FileInfo.PlayCodecType == MPE_ARMCODEC) {
    if (!BufferArmFrames(bi, n)) return TRUE;
  } else if (!FrameParser.HeaderParse(MPEFrameBuff, &FileInfo)) {
    MPE_TRACE(0x1, "BufferingNewFrame ReadFileOffset %u, FileInfo.BfileSize %u || FileInfo.BFrameSize %u, FileInfo.TagSize %d, FileInfo.BfileEndOffset %u",
              ReadFileOffset, FileInfo.Bfilesize, FileInfo.BFrameSize, FileInfo.TagSize, FileInfo.BfileEndOffset);
    if (ReadFileOffset + FileInfo.BFrameSize >= FileInfo.BfileEndOffset) {
      MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingNewFrame File End NextFileOffset %u, file size %u",
                ReadFileOffset + FileInfo.BFrameSize, FileInfo.Bfilesize);
      FileEnd = TRUE;
      return TRUE;
    }
    MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingNewFrame Header parse Error fileOffset %u, framesize %u, 0x%x, 0x%x , bi %u, fc %u",
              ReadFileOffset, FileInfo.BFrameSize, MPEFrameBuff[0], MPEFrameBuff[1], *bi, CurFrameCount);
    BOOL result = FALSE;
    if (gEnableDummyFrameDecoder) {
      MPE_TRACE(0x1, "Warn CMPEMp3FrameBufferPot::BufferingNewFrame Set Dummy Frame Decode");
      if (CMPEMp3FrameParser::Is2ByteFrameHeader(MPEFrameBuff) && FileInfo.BFrameSize <= MAX_FRAMEBASE_AU_SIZE) {
        const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
        if (!AUBuffer.SetAUFromFile(bi, MPEFrameBuff, FileInfo.BFrameSize, ts)) return TRUE;  // full: read it later
        SetThisFrame(ts);
      }
      DummyFrameStartPos = ReadFileOffset;
      if (FindDummyEndPosition()) {
        PlayingDummyFrame = TRUE;
        result = TRUE;
      }
    }
    return result;
  } else {
    const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
    // A full store refuses the frame; it is read again at the next request.
    if (!AUBuffer.SetAUFromFile(bi, MPEFrameBuff, FileInfo.BFrameSize, ts)) return TRUE;
    SetThisFrame(ts);
  }
  if (ReadFileOffset >= FileInfo.BfileEndOffset) {
    MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingNewFrame File End NextFileOffset %u, file size %u, fileEndOffset %u, TagSize %d",
              ReadFileOffset, FileInfo.Bfilesize, FileInfo.BfileEndOffset, FileInfo.TagSize);
    FileEnd = TRUE;
  }
  return TRUE;
}

// The ARM decodes 256 bytes of the file and stores each frame of sound it gives back. FALSE
// when the store could not take the sound: nothing was consumed and the same bytes are fed
// again later.
BOOL CMPEMp3FrameBufferPot::BufferArmFrames(UINT32* bi, INT32 bytesRead) {
  // The decoder holds at most one frame of sound back; it must fit before more is fed.
  if (!CAUBufferMgr::HasRoom(kArmUnitsPerFeed * MP4251D_MAX_OUTPUT * 2, kArmUnitsPerFeed)) return FALSE;
  const UINT32 feed = std::min<UINT32>(defaultArmFrameSize, static_cast<UINT32>(std::max(bytesRead, 0)));
  if (feed == 0) {
    FileEnd = TRUE;
    return TRUE;
  }
  getSampleCount = MP4251D_API_process(&ArmCodecIF, MPEFrameBuff, feed);
  MPE_TRACE(0x4, "1st process %d, ReadFileOffset %u, length %u, channel %u, bitrate %u", getSampleCount, ReadFileOffset,
            ArmCodecIF.length, ArmCodecIF.channel, ArmCodecIF.bitrate);
  // The bytes were taken either way: the file position moves on by what was fed.
  ReadFileOffset += feed;
  while (getSampleCount > 0) {
    const UINT32 n = ArmCodecIF.length / 2;
    if (n == 1152 || n == 384 || n == 576) {
      if (n == 576) needDoubleFill = TRUE;
      const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
      if (AUBuffer.SetAUFromFile(bi, reinterpret_cast<const UINT8*>(ArmCodecIF.p_output), n * 4, ts)) {
        ++CurFrameCount;
        CurTimeStamp = ts;
      }
    }
    getSampleCount = MP4251D_API_process(&ArmCodecIF, nullptr, 0);
    MPE_TRACE(0x4, "2nd process %d, ReadFileOffset %u", getSampleCount, ReadFileOffset);
  }
  return TRUE;
}

BOOL CMPEMp3FrameBufferPot::FindDummyEndPosition() {
  const INT32 R = AllowDummyFrameByteSize - AccumulatedDummyData;
  if (R < 0) {
    MPE_TRACE(0x1, "Err CMPEMp3FrameBufferPot::FindDummyEndPosition file is too damaged allow damage %d, current damage %d",
              AllowDummyFrameByteSize, AccumulatedDummyData);
    return FALSE;
  }
  MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::FindDummyEndPosition totalCheckSize %d +", R);
  DummyFrameEndPos = 0;
  UINT64 E = UINT64{DummyFrameStartPos} + static_cast<UINT32>(R);
  if (FileInfo.BfileEndOffset <= E) E = FileInfo.BfileEndOffset;
  UINT32 S = std::min<UINT32>(static_cast<UINT32>(R), MPEMaxFrameReadSize);
  if (DummyFrameStartPos + UINT64{S} > E) S = static_cast<UINT32>(E > DummyFrameStartPos ? E - DummyFrameStartPos : 0);
  bool found = false;
  for (UINT64 i = DummyFrameStartPos; i <= E; i += MPEMaxFrameReadSize, S = MPEMaxFrameReadSize) {
    const INT32 got = ReadFrameBytes(this, static_cast<UINT32>(i), S);
    if (got < 0) {
      MPE_TRACE(0x1, "Err FindDummyEndPosition Fild Read Fail");
      return FALSE;
    }
    // Only what was read is scanned: a short read near the end leaves nothing stale behind.
    const UINT32 valid = std::min<UINT32>(S, static_cast<UINT32>(got));
    for (UINT32 j = 0; j + 1 < valid; ++j) {
      const UINT8* b = MPEFrameBuff + j;
      if (!CMPEMp3FrameParser::Is2ByteFrameHeader(b)) continue;
      const UINT32 len = FrameParser.SimpleFrameParse(b);
      // The header after the candidate must lie inside what was read.
      if (len == 0 || j + len + 2 > valid) continue;
      DummyFrameEndPos = static_cast<UINT32>(i + j);
      FileInfo.BFrameSize = len;
      AccumulatedDummyData += static_cast<INT32>(j);
      found = true;
      break;
    }
    if (found) {
      if (DummyFrameEndPos > FileInfo.Bfilesize) DummyFrameEndPos = FileInfo.Bfilesize;
      break;
    }
    if (i + S >= FileInfo.BfileEndOffset) {
      DummyFrameEndPos = static_cast<UINT32>(i + S);
      AccumulatedDummyData += static_cast<INT32>(S);
      MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::FindDummyEndPosition last of file is dummy! start pos %u, remain pos %u, i %u, j %u, FileEndOffset %u",
                DummyFrameStartPos, DummyFrameEndPos, static_cast<UINT32>(i), S, FileInfo.BfileEndOffset);
      found = true;
      break;
    }
    AccumulatedDummyData += static_cast<INT32>(S);
    if (AccumulatedDummyData >= AllowDummyFrameByteSize) {
      MPE_TRACE(0x1, "Err FindDummyEndPosition Fail Allow Dummy size %d, start Dummy %u, cur Read Pos %u, File End %u, Dummy End %u",
                AllowDummyFrameByteSize, DummyFrameStartPos, static_cast<UINT32>(i), FileInfo.BfileEndOffset, DummyFrameEndPos);
      return FALSE;
    }
  }
  if (!found) {
    DummyFrameEndPos = FileInfo.BfileEndOffset;
    MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::FindDummyEndPosition Frame not found remain offset! DummyStartOffset %u, FileEndOffset %u",
              DummyFrameStartPos, FileInfo.BfileEndOffset);
  }
  return TRUE;
}

BOOL CMPEMp3FrameBufferPot::BufferingEmptyFrame(UINT32* bi, UINT8 count) {
  CurFrameCount += count;
  CurTimeStamp = FileInfo.Bfileinfo.TotalPlayTime;
  const UINT32 wait = FrameParser.GetDefaultFrameDTSus() * (UINT32{count} + MinimalDecodingUnit) / 100;
  WaitTimeEmptyFrame = static_cast<INT32>(std::min<UINT32>(wait, 1000));
  MPE_TRACE(0x1, "BufferingEmptyFrame defaultDTS %u, frameCount %u, WaitFrameTime %d", FrameParser.GetDefaultFrameDTSus(),
            count, WaitTimeEmptyFrame);
  AUBuffer.SetEmptyAU(bi, count, FileInfo.BFrameSize, CurTimeStamp);
  return TRUE;
}

void CMPEMp3FrameBufferPot::BufferedFileClose() {
  MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferedFileClose");
  FClose();
}
void CMPEMp3FrameBufferPot::BufferingStart() { MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingStart"); }
void CMPEMp3FrameBufferPot::BufferingStop() {
  MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingStop");
  FileEnd = FALSE;
}
void CMPEMp3FrameBufferPot::BufferingPause() { MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingPause"); }
void CMPEMp3FrameBufferPot::BufferingResume() { MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::BufferingResume"); }

DRTYPE CMPEMp3FrameBufferPot::DecodingFrame(UINT32* di, UINT8* Dest, UINT8 frameCount) {
  UINT8 n = frameCount;
  if (needDoubleFill) n = static_cast<UINT8>(n * 2);
  const UINT32 had = AUBuffer.Pending();
  const UINT32 room = IsFrameBase ? kDspFillBytes : kArmFillBytes;
  const INT32 left = AUBuffer.GetAUFromAUBuffer(di, Dest, room, n, IsFrameBase);
  // Sound units the store did not have leave the rest of the buffer silent, not stale.
  const UINT32 unit = 4 * (needDoubleFill ? 576 : 1152);
  if (!IsFrameBase && had < n && n * unit <= kArmFillBytes) std::memset(Dest + had * unit, 0, (n - had) * unit);
  if (*di > 0) MinuteTimer->UpdateCurTime(CAUBufferMgr::GetFrameDTS(*di - 1));
  if (left <= 0) {
    MPE_TRACE(0x40, "CMPEMp3FrameBufferPot::DecodingFrame Frame seem to be empty %d, FileEnd %d", left, FileEnd);
    return FileEnd ? END_DECODE : RUNNING_DECODE;
  }
  return RUNNING_DECODE;
}

BOOL CMPEMp3FrameBufferPot::SWCodecSyncFunc() {
  CMusicPlayerEngine::GetMPEngine()->SWCodecSync();
  return FALSE;
}

void CMPEMp3FrameBufferPot::AudioCodecSyncFunc() { CMusicPlayerEngine::GetMPEngine()->AudioCodecSync(); }

void CMPEMp3FrameBufferPot::DecodeComplete(INT32 CompleteTime) {
  const UINT32 u = FrameParser.GetDefaultFrameDTSus() * MinimalDecodingUnit / 100;
  if (WaitTimeEmptyFrame == 0) {
    const INT32 w = static_cast<INT32>(u + u / 2) - (CompleteTime - CAUBufferMgr::GetBufferEmptyTime());
    WaitTimeEmptyFrame = std::clamp(w, 0, 1000);
  }
  MPE_TRACE(0x1, "CMPEMp3FrameBufferPot::DecodeComplete Wait %d ms for remain frame", WaitTimeEmptyFrame);
  CMPEFrameBufferingMgr::FinishDecoding(CompleteTime, WaitTimeEmptyFrame, FileInfo.Bfileinfo.TotalPlayTime);
}

BOOL CMPEMp3FrameBufferPot::RandomPositionReBuffering(UINT32 aTime) {
  FileEnd = FALSE;
  PlayingDummyFrame = FALSE;
  if (aTime >= FileInfo.Bfileinfo.TotalPlayTime) {
    FileEnd = TRUE;
    return TRUE;
  }
  const UINT32 n = FileInfo.BFrameDuration == 0 ? 0 : aTime / FileInfo.BFrameDuration;
  UINT64 offset = 0;
  switch (FileInfo.CVBRFlag) {
    case MPE_VBR: {
      const UINT32 p = static_cast<UINT32>(UINT64{aTime} * 100 / FileInfo.Bfileinfo.TotalPlayTime);
      offset = FrameParser.GetVBRRandomFileOffset(p, &FileInfo);
      break;
    }
    case MPE_VBRI:
      offset = CMPEMp3FrameParser::GetVBRIRandomFileOffset(aTime, &FileInfo);
      break;
    default:
      offset = UINT64{n} * FileInfo.BFrameSize;
      break;
  }
  if (offset >= FileInfo.BfileEndOffset) {
    MPE_TRACE(0x1, "MP3 RandomPositionReBuffering file size over FileEndOffset %u, reposition Offset %u",
              FileInfo.BfileEndOffset, static_cast<UINT32>(offset));
    FileEnd = TRUE;
    return TRUE;
  }
  if (offset < FileInfo.FirstFramePtr) offset = FileInfo.FirstFramePtr;
  const INT32 got = ReadFrameBytes(this, static_cast<UINT32>(offset), MAX_FRAMEBASE_AU_SIZE + 4);
  if (got < 0) {
    MPE_TRACE(0x1, "RandomPositionReBuffering file read Error offset %u", static_cast<UINT32>(offset));
    return FALSE;
  }
  UINT32 j = 0;
  bool found = false;
  if (FileInfo.PlayCodecType == MPE_ARMCODEC) {
    // The ARM decoder finds its own frames; it only has to forget what it held.
    MP4251D_API_init(&ArmCodecIF, &ArmCodecParams);
    found = true;
  } else {
    for (; j <= MAX_FRAMEBASE_AU_SIZE - 1; ++j) {
      if (CMPEMp3FrameParser::Is2ByteFrameHeader(MPEFrameBuff + j) && FrameParser.HeaderParse(MPEFrameBuff + j, &FileInfo)) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    MPE_TRACE(0x1, "RandomPositionReBuffering can't find correct frame");
    return FALSE;
  }
  CurFrameCount = n + (j > 0 ? 1 : 0);
  CurTimeStamp = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
  ReadFileOffset = static_cast<UINT32>(offset) + j;
  AUBuffer.InitAUBuffer();
  MPE_TRACE(0x1, "RandomPositionReBuffering repositionFileOffset %u, DummyfileReposition %u", static_cast<UINT32>(offset), j);
  MPE_TRACE(0x1, "RandomPositionReBuffering inputTime %u, curFrameCount %u, curTimeStamp %u, file offset %u", aTime,
            CurFrameCount, CurTimeStamp, ReadFileOffset);
  return TRUE;
}

BOOL CMPEMp3FrameBufferPot::IsNeedEmptyFrame() {
  MPE_TRACE(0x4, "MP3 IsNeedEmptyFrame %d", decodeEmptyFrame);
  return decodeEmptyFrame;
}

void CMPEMp3FrameBufferPot::SetRequireEmptyFrame(BOOL NeedFrame) {
  MPE_TRACE(0x4, "MP3 SetRequireEmptyFrame %d", NeedFrame);
  decodeEmptyFrame = NeedFrame;
}
