// The AAC format kit's buffering handler.

#include "VOZarod/MusicEngine/MPEAacBufferPot.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/platform.h"

namespace {
// The codec manager hands four ADTS units, each behind its word count, to a 6400-byte DSP
// buffer: a longer frame (no stereo frame is) cannot be handed over and counts as damage.
constexpr UINT32 kAdtsFillBytes = 6400;
constexpr UINT32 kMaxAdtsUnit = kAdtsFillBytes / 4 - 2;

// Reads `size` bytes at `offset`; what lies past the end of the file reads as zeros, so a cut
// last frame or chunk carries no bytes of an earlier read. The bytes read, or a negative result.
INT32 ReadUnit(CMPEBFileTool* tool, UINT32 offset, UINT32 size) {
  std::memset(MPEFrameBuff, 0, sizeof MPEFrameBuff);
  return tool->FSRead(static_cast<INT32>(offset), 0, MPEFrameBuff, static_cast<INT32>(size));
}

void UpdateCurrentTime(UINT32 t) {
  MPE_TRACE(0x20, "SendCurrentTime %u", t);
  MPESetEvents(T_MUSICENGINE, MPE_EV_SEND_CUR_TIME);
}
}  // namespace

CMPEAacFrameBufferPot::CMPEAacFrameBufferPot() { MinuteTimer = CMusicPlayerEngine::GetTimeUpdater(); }

BOOL CMPEAacFrameBufferPot::BufferingInit(BFDES* d) {
  MPE_TRACE(0x1, "CMPEAacFrameBufferPot::BufferingInit first Frame %u", d->FirstFramePtr);
  StartFile(d);
  StartDummyAllowance();
  if (!FOpen(&FileInfo)) {
    MPE_TRACE(0x1, "CMPEAacFrameBufferPot::BufferingInit File Open Error");
    return FALSE;
  }
  if (IsAdif()) {
    MinimalDecodingUnit = 1;
    IsFrameBase = FALSE;
    decodeEmptyFrame = FALSE;
  } else {
    MinimalDecodingUnit = 4;
    IsFrameBase = TRUE;
    decodeEmptyFrame = TRUE;
  }
  FrameParser.InitData();
  MinuteTimer->SetNotifyFunc(UpdateCurrentTime);
  FrameParser.SetDefaultFrameDTSus(FileInfo.BFrameDefaultDTSus);
  return TRUE;
}

UINT8 CMPEAacFrameBufferPot::GetPreBufferingCount() {
  const UINT8 n = IsAdif() ? 2 : 8;
  MPE_TRACE(0x1, "CMPEAacFrameBufferPot::GetPreBufferingCount type 0x%x, count %u", FileInfo.Bfileinfo.FileFormat, n);
  return n;
}

BOOL CMPEAacFrameBufferPot::StoreDummyFrame(UINT32* bi) {
  const UINT32 gap = DummyFrameEndPos > ReadFileOffset ? DummyFrameEndPos - ReadFileOffset : 0;
  UINT32 size = std::min<UINT32>({FileInfo.BFrameSize, gap, kMaxAdtsUnit});
  if (size == 0) {
    PlayingDummyFrame = FALSE;
    return TRUE;
  }
  const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
  if (!AUBuffer.SetEmptyAU(bi, 1, size, ts)) return TRUE;  // full: made at the next request
  FileInfo.BFrameSize = size;
  if (size == gap) PlayingDummyFrame = FALSE;
  SetThisFrame(ts);
  return TRUE;
}

BOOL CMPEAacFrameBufferPot::BufferingNewFrame(UINT32* bi) {
  MPE_TRACE(0x8, "[%u] BufferingNewFrame file Offset %u, DTS %u, time %u", *bi, ReadFileOffset, CurTimeStamp,
            static_cast<UINT32>(NU_Retrieve_Clock()));
  if (PlayingDummyFrame) return StoreDummyFrame(bi);
  if (FileEnd) return TRUE;
  if (ReadFileOffset >= FileInfo.Bfilesize) {
    MPE_TRACE(0x1, "Warn CMPEAACFrameBufferPot::BufferingNewFrame over file read offset %u, filesize %u, fileEndOffset %u, FileEnd %d",
              ReadFileOffset, FileInfo.Bfilesize, FileInfo.BfileEndOffset, FileEnd);
    FileEnd = TRUE;
    return TRUE;
  }
  const INT32 got = ReadUnit(this, ReadFileOffset, AAC_ADIF_AU_SIZE);
  if (got < 0) {
    MPE_TRACE(0x1, "CMPEAacFrameBufferPot::BufferingNewFrame read Error offset %u, size %u", ReadFileOffset, AAC_ADIF_AU_SIZE);
    return FALSE;
  }
  if (!FrameParser.AACFrameParse(MPEFrameBuff, got, &FileInfo) || (!IsAdif() && FileInfo.BFrameSize > kMaxAdtsUnit)) {
    MPE_TRACE(0x1, "CMPEAacFrameBufferPot::BufferingNewFrame Header parse Error fileOffset %u, 0x%x, 0x%x", ReadFileOffset,
              MPEFrameBuff[0], MPEFrameBuff[1]);
    if (ReadFileOffset + 2 >= FileInfo.Bfilesize) {
      FileEnd = TRUE;
      return TRUE;
    }
    if (!gEnableDummyFrameDecoder) return FALSE;
    DummyFrameStartPos = ReadFileOffset;
    if (!FindDummyEndPosition()) return FALSE;
    PlayingDummyFrame = TRUE;
    return TRUE;
  }
  const UINT32 size = FileInfo.BFrameSize;
  const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
  // A full store refuses the unit; it is read again at the next request.
  if (!AUBuffer.SetAUFromFile(bi, MPEFrameBuff, size, ts)) return TRUE;
  SetThisFrame(ts);
  if (ReadFileOffset >= FileInfo.Bfilesize) {
    MPE_TRACE(0x1, "CMPEAacFrameBufferPot::BufferingNewFrame File End NextFileOffset %u, file size %u", ReadFileOffset,
              FileInfo.Bfilesize);
    FileEnd = TRUE;
  }
  return TRUE;
}

BOOL CMPEAacFrameBufferPot::FindDummyEndPosition() {
  const INT32 R = AllowDummyFrameByteSize - AccumulatedDummyData;
  if (R <= 0) {
    MPE_TRACE(0x1, "Err CMPEAacFrameBufferPot::FindDummyEndPosition file is too damaged allow damage %d, current damage %d",
              AllowDummyFrameByteSize, AccumulatedDummyData);
    return FALSE;
  }
  const UINT64 end = std::min<UINT64>(UINT64{DummyFrameStartPos} + static_cast<UINT32>(R), FileInfo.Bfilesize);
  // The damaged position itself is not a candidate: the search starts one byte on.
  for (UINT64 i = DummyFrameStartPos + 1ull; i < end; i += MPEMaxFrameReadSize) {
    const UINT32 want = static_cast<UINT32>(std::min<UINT64>(MPEMaxFrameReadSize, end - i));
    const INT32 got = ReadUnit(this, static_cast<UINT32>(i), want);
    if (got < 0) return FALSE;
    const UINT32 valid = static_cast<UINT32>(got);
    for (UINT32 j = 0; j + 1 < valid; ++j) {
      const UINT8* b = MPEFrameBuff + j;
      if (!CMPEAacFrameParser::Is2ByteFrameHeader(b)) continue;
      if (!FrameParser.GetFrameSizeANDFrIndex(b, static_cast<INT32>(valid - j))) continue;
      if (FrameParser.GetFrameSize() > kMaxAdtsUnit) continue;
      DummyFrameEndPos = static_cast<UINT32>(i + j);
      FileInfo.BFrameSize = FrameParser.GetFrameSize();
      AccumulatedDummyData += static_cast<INT32>(DummyFrameEndPos - DummyFrameStartPos);
      return TRUE;
    }
    if (valid < want) break;
  }
  // No frame before the damage budget or the file ends: the rest plays silent.
  DummyFrameEndPos = static_cast<UINT32>(end);
  AccumulatedDummyData += static_cast<INT32>(end - DummyFrameStartPos);
  return end == FileInfo.Bfilesize;
}

BOOL CMPEAacFrameBufferPot::BufferingEmptyFrame(UINT32* bi, UINT8 count) {
  CurFrameCount += count;
  CurTimeStamp = FileInfo.Bfileinfo.TotalPlayTime;
  const UINT32 wait = FrameParser.GetDefaultFrameDTSus() * (UINT32{count} + MinimalDecodingUnit) / 100;
  WaitTimeEmptyFrame = static_cast<INT32>(std::min<UINT32>(wait, 1000));
  AUBuffer.SetEmptyAU(bi, count, FileInfo.BFrameSize, CurTimeStamp);
  return TRUE;
}

void CMPEAacFrameBufferPot::BufferedFileClose() { FClose(); }

DRTYPE CMPEAacFrameBufferPot::DecodingFrame(UINT32* di, UINT8* Dest, UINT8 frameCount) {
  const UINT32 room = IsFrameBase ? kAdtsFillBytes : AAC_ADIF_AU_SIZE;
  const INT32 left = AUBuffer.GetAUFromAUBuffer(di, Dest, room, frameCount, IsFrameBase);
  if (*di > 0 && !IsAdif()) MinuteTimer->UpdateCurTime(CAUBufferMgr::GetFrameDTS(*di - 1));
  if (left <= 0) return FileEnd ? END_DECODE : RUNNING_DECODE;
  return RUNNING_DECODE;
}

BOOL CMPEAacFrameBufferPot::SWCodecSyncFunc() {
  CMusicPlayerEngine* e = CMusicPlayerEngine::GetMPEngine();
  e->PreDecodeToDSP(MinimalDecodingUnit);
  e->SWCodecSync();
  if (!IsAdif()) return FALSE;
  // The stream decoder's output starts together with it.
  e->AudioCodecSync();
  return TRUE;
}

void CMPEAacFrameBufferPot::AudioCodecSyncFunc() {
  if (!IsAdif()) CMusicPlayerEngine::GetMPEngine()->AudioCodecSync();
}

void CMPEAacFrameBufferPot::DecodeComplete(INT32 CompleteTime) {
  const UINT32 u = FrameParser.GetDefaultFrameDTSus() * MinimalDecodingUnit / 100;
  if (WaitTimeEmptyFrame == 0) {
    const INT32 w = static_cast<INT32>(u + u / 2) - (CompleteTime - CAUBufferMgr::GetBufferEmptyTime());
    WaitTimeEmptyFrame = std::clamp(w, 0, 1000);
  }
  CMPEFrameBufferingMgr::FinishDecoding(CompleteTime, WaitTimeEmptyFrame, FileInfo.Bfileinfo.TotalPlayTime);
}

BOOL CMPEAacFrameBufferPot::RandomPositionReBuffering(UINT32 aTime) {
  FileEnd = FALSE;
  PlayingDummyFrame = FALSE;
  if (aTime >= FileInfo.Bfileinfo.TotalPlayTime) {
    FileEnd = TRUE;
    return TRUE;
  }
  // An ADIF stream has no frames to count: the fast move is refused.
  if (IsAdif() || FileInfo.BFrameDuration == 0) {
    MPE_TRACE(0x1, "Err AAC RandomPositionReBuffering no frame duration, format 0x%x", FileInfo.Bfileinfo.FileFormat);
    return FALSE;
  }
  const UINT32 n = aTime / FileInfo.BFrameDuration;
  UINT64 offset = UINT64{n} * FileInfo.BFrameSize;
  MPE_TRACE(0x1, "AAC RandomPositionReBuffering repositionFrameCount %u, repositionFileOffset %u, File End Offset %u", n,
            static_cast<UINT32>(offset), FileInfo.BfileEndOffset);
  if (offset >= FileInfo.BfileEndOffset) {
    FileEnd = TRUE;
    return TRUE;
  }
  if (offset < FileInfo.FirstFramePtr) offset = FileInfo.FirstFramePtr;
  const INT32 got = ReadUnit(this, static_cast<UINT32>(offset), AAC_ADIF_AU_SIZE);
  if (got < 0) {
    MPE_TRACE(0x1, "RandomPositionReBuffering file read Error offset %u", static_cast<UINT32>(offset));
    return FALSE;
  }
  const UINT32 valid = static_cast<UINT32>(got);
  UINT32 j = 0;
  bool found = false;
  for (; j + 1 < valid; ++j) {
    if (!CMPEAacFrameParser::Is2ByteFrameHeader(MPEFrameBuff + j)) continue;
    if (FrameParser.AACFrameParse(MPEFrameBuff + j, static_cast<INT32>(valid - j), &FileInfo) &&
        FileInfo.BFrameSize <= kMaxAdtsUnit) {
      found = true;
      break;
    }
  }
  if (!found) {
    MPE_TRACE(0x1, "RandomPositionReBuffering can't find correct frame, DummyPtrForReposition %u", j);
    return FALSE;
  }
  CurFrameCount = n + (j > 0 ? 1 : 0);
  CurTimeStamp = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.Bfileinfo.SampleRate);
  ReadFileOffset = static_cast<UINT32>(offset) + j;
  AUBuffer.InitAUBuffer();
  MPE_TRACE(0x1, "RandomPositionReBuffering inputTime %u, curFrameCount %u, curTimeStamp %u, file offset %u", aTime,
            CurFrameCount, CurTimeStamp, ReadFileOffset);
  return TRUE;
}
