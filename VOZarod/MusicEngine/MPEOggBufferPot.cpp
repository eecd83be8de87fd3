// The Ogg Vorbis format kit's buffering handler.

#include "VOZarod/MusicEngine/MPEOggBufferPot.h"

#include <algorithm>
#include <cstring>

#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "base/base/platform.h"

namespace {
// Reads `size` bytes at `offset`; what lies past the end of the file reads as zeros.
INT32 ReadUnit(CMPEBFileTool* tool, UINT32 offset, UINT32 size) {
  std::memset(MPEFrameBuff, 0, sizeof MPEFrameBuff);
  return tool->FSRead(static_cast<INT32>(offset), 0, MPEFrameBuff, static_cast<INT32>(size));
}

void UpdateCurrentTime(UINT32 t) {
  MPE_TRACE(0x20, "UpdateCurrentTime %u", t);
  MPESetEvents(T_MUSICENGINE, MPE_EV_SEND_CUR_TIME);
}

// Whole seconds of a page's granule position, in ms.
UINT32 PageTime(const OGGPAGE& p, UINT32 rate) { return rate == 0 ? 0 : static_cast<UINT32>(p.AbsGranulePos / rate * 1000); }
}  // namespace

CMPEOggFrameBufferPot::CMPEOggFrameBufferPot() {
  MinimalDecodingUnit = 1;
  MinuteTimer = CMusicPlayerEngine::GetTimeUpdater();
}

BOOL CMPEOggFrameBufferPot::BufferingInit(BFDES* d) {
  MPE_TRACE(0x1, "CMPEOggFrameBufferPot::BufferingInit first Frame %u", d->FirstFramePtr);
  StartFile(d);
  IsFrameBase = FALSE;
  decodeEmptyFrame = FALSE;
  NeedCodecRestart = FALSE;
  if (FileInfo.BFrameSize == 0) FileInfo.BFrameSize = OGG_BUFFERING_UNIT_SIZE;
  MinuteTimer->SetNotifyFunc(UpdateCurrentTime);
  FrameParser.SetDefaultFrameDTSus(FileInfo.BFrameDefaultDTSus);
  if (!FOpen(&FileInfo)) {
    MPE_TRACE(0x1, "CMPEOggFrameBufferPot::BufferingInit File Open Error");
    return FALSE;
  }
  return TRUE;
}

BOOL CMPEOggFrameBufferPot::BufferingNewFrame(UINT32* bi) {
  MPE_TRACE(0x8, "[%u] BufferingNewFrame file Offset %u, DTS %u, time %u", *bi, ReadFileOffset, CurTimeStamp,
            static_cast<UINT32>(NU_Retrieve_Clock()));
  if (FileEnd) return TRUE;
  if (ReadFileOffset >= FileInfo.Bfilesize) {
    MPE_TRACE(0x1, "Warn CMPEOggFrameBufferPot::BufferingNewFrame over file read offset %u, filesize %u, fileEndOffset %u, FileEnd %d",
              ReadFileOffset, FileInfo.Bfilesize, FileInfo.BfileEndOffset, FileEnd);
    FileEnd = TRUE;
    return TRUE;
  }
  if (ReadUnit(this, ReadFileOffset, FileInfo.BFrameSize) < 0) {
    MPE_TRACE(0x1, "CMPEOggFrameBufferPot::BufferingNewFrame read Error offset %u, size %u", ReadFileOffset,
              FileInfo.BFrameSize);
    return FALSE;
  }
  const UINT32 ts = FrameParser.GetTimeStamp(CurFrameCount, FileInfo.BFrameDefaultDTSus);
  // A full store refuses the unit; it is read again at the next request.
  if (!AUBuffer.SetAUFromFile(bi, MPEFrameBuff, FileInfo.BFrameSize, ts)) return TRUE;
  SetThisFrame(ts);
  if (ReadFileOffset >= FileInfo.Bfilesize) {
    MPE_TRACE(0x1, "CMPEOggFrameBufferPot::BufferingNewFrame File End NextFileOffset %u, file size %u", ReadFileOffset,
              FileInfo.Bfilesize);
    FileEnd = TRUE;
  }
  return TRUE;
}

BOOL CMPEOggFrameBufferPot::BufferingEmptyFrame(UINT32* bi, UINT8 count) {
  CurFrameCount += count;
  CurTimeStamp = FileInfo.Bfileinfo.TotalPlayTime;
  AUBuffer.SetEmptyAU(bi, count, FileInfo.BFrameSize, CurTimeStamp);
  return TRUE;
}

DRTYPE CMPEOggFrameBufferPot::DecodingFrame(UINT32* di, UINT8* Dest, UINT8 frameCount) {
  // The play time runs on the time updater's own timer: the units' stamps do not drive it.
  const INT32 left = AUBuffer.GetAUFromAUBuffer(di, Dest, OGG_BUFFERING_UNIT_SIZE, frameCount, IsFrameBase);
  if (left <= 0) return FileEnd ? END_DECODE : RUNNING_DECODE;
  return RUNNING_DECODE;
}

BOOL CMPEOggFrameBufferPot::SWCodecSyncFunc() {
  const UINT32 wait = FrameParser.GetDefaultFrameDTSus() / 200;
  MPE_TRACE(0x1, "CMPEOggFrameBufferPot::SWCodecSyncFunc MinimalDecodingUnit %u, wait time %u", MinimalDecodingUnit, wait);
  CMusicPlayerEngine* e = CMusicPlayerEngine::GetMPEngine();
  e->PreDecodeToDSP(MinimalDecodingUnit);
  if (NeedCodecRestart) {
    NeedCodecRestart = FALSE;
    e->SWCodecRestart();
    NU_Sleep(wait);
  } else {
    e->SWCodecSync();
  }
  e->AudioCodecSync();
  return TRUE;
}

void CMPEOggFrameBufferPot::DecodeComplete(INT32 CompleteTime) {
  const UINT32 u = FrameParser.GetDefaultFrameDTSus() * MinimalDecodingUnit / 100;
  if (WaitTimeEmptyFrame == 0) {
    const INT32 w = static_cast<INT32>(u + u / 2) - (CompleteTime - CAUBufferMgr::GetBufferEmptyTime());
    WaitTimeEmptyFrame = std::clamp(w, 0, 1000);
  }
  CMPEFrameBufferingMgr::FinishDecoding(CompleteTime, WaitTimeEmptyFrame, FileInfo.Bfileinfo.TotalPlayTime);
}

BOOL CMPEOggFrameBufferPot::RandomPositionReBuffering(UINT32 aTime) {
  NeedCodecRestart = FALSE;
  FileEnd = FALSE;
  const UINT32 total = FileInfo.Bfileinfo.TotalPlayTime;
  if (aTime >= total) {
    FileEnd = TRUE;
    return TRUE;
  }
  const UINT32 rate = FileInfo.Bfileinfo.SampleRate;
  // Under a second of play has no whole seconds to be proportional to.
  UINT64 off = total / 1000 == 0 ? FileInfo.FirstFramePtr : UINT64{aTime / 1000} * FileInfo.Bfilesize / (total / 1000);
  if (off < FileInfo.FirstFramePtr) off = FileInfo.FirstFramePtr;
  MPE_TRACE(0x1, "OGG RandomPositionReBuffering time %u, respositionFileOffset %u, file size %u, File End Offset %u", aTime,
            static_cast<UINT32>(off), FileInfo.Bfilesize, FileInfo.BfileEndOffset);
  INT32 got = ReadUnit(this, static_cast<UINT32>(off), MPEMaxFrameReadSize);
  if (got < 0) {
    MPE_TRACE(0x1, "Err RandomPositionReBuffering file read Error offset %u", static_cast<UINT32>(off));
    return FALSE;
  }
  OGGPAGE page{};
  const INT32 i = CMPEOggFrameParser::FindOggPageFromBuffer(MPEFrameBuff, static_cast<UINT32>(got), &page);
  if (i < 0) {
    if (off + MPEMaxFrameReadSize < FileInfo.BfileEndOffset) {
      MPE_TRACE(0x1, "Err RandomPositionReBuffering can't not find ogg pages fileoffset %u, size %u", static_cast<UINT32>(off),
                MPEMaxFrameReadSize);
      return FALSE;
    }
    FileEnd = TRUE;
    return TRUE;
  }
  UINT32 t = PageTime(page, rate);
  off += static_cast<UINT32>(i);
  if (off >= FileInfo.BfileEndOffset) {
    FileEnd = TRUE;
    return TRUE;
  }
  for (int step = 0; t < aTime && step < 49; ++step) {
    off += page.PageSize;
    if (off >= FileInfo.BfileEndOffset) {
      MPE_TRACE(0x1, "Warn RandomPositionReBuffering file read offset over!! read offset %u, file End Offset %u",
                static_cast<UINT32>(off), FileInfo.BfileEndOffset);
      FileEnd = TRUE;
      return TRUE;
    }
    got = ReadUnit(this, static_cast<UINT32>(off), MPEMaxFrameReadSize);
    if (got < 0) {
      MPE_TRACE(0x1, "Err RandomPositionReBuffering file read Error offset %u", static_cast<UINT32>(off));
      return FALSE;
    }
    page = {};
    if (!CMPEOggFrameParser::OggPageParse(MPEFrameBuff, static_cast<UINT32>(got), &page)) {
      MPE_TRACE(0x1, "Err RandomPositionReBuffering can't not find ogg pages fileoffset %u, size %u", static_cast<UINT32>(off),
                MPEMaxFrameReadSize);
      return FALSE;
    }
    t = PageTime(page, rate);
    if (t >= aTime && (page.HeaderType & 0x4) != 0) {
      MPE_TRACE(0x1, "RandomPositionReBuffering find page is last logical frame. set decode done!! header type 0x%x, time %u",
                page.HeaderType, t);
      FileEnd = TRUE;
      return TRUE;
    }
  }
  CurTimeStamp = t;
  ReadFileOffset = static_cast<UINT32>(off);
  AUBuffer.InitAUBuffer();
  NeedCodecRestart = TRUE;
  MPE_TRACE(0x1, "RandomPositionReBuffering inputTime %u, curFrameCount %u, curTimeStamp %u, file offset %u", aTime,
            CurFrameCount, CurTimeStamp, ReadFileOffset);
  return TRUE;
}

BOOL CMPEOggFrameBufferPot::IsNeedEmptyFrame() {
  MPE_TRACE(0x4, "OGG IsNeedEmptyFrame %d", decodeEmptyFrame);
  return decodeEmptyFrame;
}

void CMPEOggFrameBufferPot::SetRequireEmptyFrame(BOOL NeedFrame) {
  MPE_TRACE(0x4, "OGG SetRequireEmptyFrame %d", NeedFrame);
  decodeEmptyFrame = NeedFrame;
}
