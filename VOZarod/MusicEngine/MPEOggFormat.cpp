// The Ogg Vorbis format kit: page headers, the Vorbis identification and comment headers, the
// comments as tag texts, the page search and the description of a file.

#include "VOZarod/MusicEngine/MPEOggFormat.h"

#include <algorithm>
#include <cstring>

#include "SysUtil/byte_stream.h"

namespace {

const char UsedOggField[SIZEOFCOMMENTID][12] = {"TITLE", "ALBUM", "TRACKNUMBER", "ARTIST", "COMMENT", "GENRE", "DATE"};

using bytes::Le32;
bool IsCapture(const UINT8* b) { return std::memcmp(b, "OggS", 4) == 0; }

}  // namespace

BOOL CMPEOggFrameParser::OggPageParse(const UINT8* b, UINT32 size, OGGPAGE* p) {
  if (size < 27 || !IsCapture(b)) {
    if (size >= 4) {
      MPE_TRACE(0x1, "Err CMPEOggFrameParser::OggPageParse Page parse error 0x%x, 0x%x, 0x%x, 0x%x", b[0], b[1], b[2], b[3]);
    }
    return FALSE;
  }
  p->StructureVersion = b[4];
  p->HeaderType = b[5];
  p->AbsGranulePos = bytes::Le64(b + 6);
  p->StreamNumber = Le32(b + 14);
  p->PageSeqNumber = Le32(b + 18);
  std::memcpy(p->PageCheckSum, b + 22, 4);
  p->PageSegment = b[26];
  p->SegmentTblEndPos = static_cast<UINT16>(p->PageSegment + 26);
  // The segment table must have been read whole.
  if (p->SegmentTblEndPos >= size) return FALSE;
  UINT32 sum = 27;
  for (UINT32 i = 26; i <= p->SegmentTblEndPos; ++i) sum += b[i];
  p->PageSize = sum;
  MPE_TRACE(0x2, "CMPEOggFrameParser::OggPageParse str ver %u, headertype %u, absGranule %u, stream num %u, pase num, %u",
            p->StructureVersion, p->HeaderType, static_cast<UINT32>(p->AbsGranulePos), p->StreamNumber, p->PageSeqNumber);
  return TRUE;
}

BOOL CMPEOggFrameParser::IDHeaderParse(const UINT8* b, UINT32 size, OGGIDHEADER* h) {
  if (size < 30 || b[0] != IDENTIFICATION_HEADER || std::memcmp(b + 1, "vorbis", 6) != 0) {
    MPE_TRACE(0x1, "IDHeaderParse page header incorrect 0x%x", size > 0 ? b[0] : 0);
    return FALSE;
  }
  h->VorbisVersion = Le32(b + 7);
  h->AudioChannels = b[11];
  h->AudioSamplerate = Le32(b + 12);
  h->MaxBitrate = Le32(b + 16);
  h->NominalBitrate = Le32(b + 20);
  h->MinBitrate = Le32(b + 24);
  h->BlockSize0 = b[28] & 0x0F;
  h->BlockSize1 = b[28] >> 4;
  h->FramingFlag = b[29];
  return TRUE;
}

UINT8 CMPEOggFrameParser::GetCommentFieldNameSize(const UINT8* b, UINT32 size) {
  const UINT32 n = std::min<UINT32>(size, OGG_MAXFIELDNAME_SIZE);
  for (UINT32 i = 0; i < n; ++i) {
    if (b[i] == '=') return static_cast<UINT8>(i);
  }
  return OGG_MAXFIELDNAME_SIZE;
}

UINT8 CMPEOggFrameParser::FindUsedCommentField(char* name, UINT8 size) {
  for (UINT8 i = 0; i < size && name[i] != 0; ++i) {
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
  }
  for (UINT8 id = 0; id < SIZEOFCOMMENTID; ++id) {
    if (std::strcmp(name, UsedOggField[id]) == 0) {
      MPE_TRACE(0x2, "FindUsedCommentField find field '%s', id %u", name, id);
      return id;
    }
  }
  MPE_TRACE(0x2, "Warn FindUsedCommentField not found '%s'", name);
  return SIZEOFCOMMENTID;
}

void CMPEOggFrameParser::ReleaseComments(OGGCOMMHEADER* h) {
  for (OGGCOMMELE& e : h->CommentList) {
    delete[] e.CommentStr;
    e.CommentStr = nullptr;
    e.CommentLength = 0;
  }
}

BOOL CMPEOggFrameParser::CommentHeaderParse(const UINT8* b, UINT32 size, OGGCOMMHEADER* h) {
  if (size < 11 || b[0] != COMMENT_HEADER || std::memcmp(b + 1, "vorbis", 6) != 0) {
    MPE_TRACE(0x1, "CommentHeaderParse page header incorrect 0x%x", size > 0 ? b[0] : 0);
    return FALSE;
  }
  h->VendorLength = Le32(b + 7);
  UINT64 p = UINT64{h->VendorLength} + 11;
  if (p + 4 > size) return TRUE;  // the list lies beyond the bytes read
  h->CommentListLength = Le32(b + p);
  p += 4;
  for (UINT32 i = 0; i < h->CommentListLength; ++i) {
    if (p + 4 > size) break;
    const UINT32 len = Le32(b + p);
    const UINT64 text = p + 4;
    // A comment that runs past the bytes read ends the list.
    if (text + len > size) break;
    const UINT8 n = GetCommentFieldNameSize(b + text, len);
    MPE_TRACE(0x2, "CommentHeaderParse i %u, FieldNameSize %u", i, n);
    if (n == 0 || n > 31) {
      MPE_TRACE(0x1, "Err CommentHeaderParse Invalid FieldNameSize %u, bufferPtr %u", n, static_cast<UINT32>(text));
      ReleaseComments(h);
      return FALSE;
    }
    char name[36] = {};
    std::memcpy(name, b + text, n);
    const UINT8 id = FindUsedCommentField(name, n);
    if (id < SIZEOFCOMMENTID) {
      OGGCOMMELE& e = h->CommentList[id];
      delete[] e.CommentStr;
      e.CommentStr = new UINT8[len];
      std::memcpy(e.CommentStr, b + text, len);
      e.CommentLength = len;
    }
    p = text + len;
  }
  return TRUE;
}

void CMPEOggFrameParser::SetTagInfoFromCommentHeader(MHINFO* info, OGGCOMMHEADER* h) {
  struct Row {
    OGGCOMMENTID id;
    TAG_ELEMENT ID3_TAG::*element;
    UINT32 prefix;
  };
  static const Row kRows[] = {
      {OGG_TITLE, &ID3_TAG::Title, 6},     {OGG_ALBUM, &ID3_TAG::Album, 6},   {OGG_TRACK, &ID3_TAG::Track, 12},
      {OGG_ARTIST, &ID3_TAG::Artist, 7},   {OGG_COMMENT, &ID3_TAG::Comment, 8}, {OGG_GENRE, &ID3_TAG::Genre, 6},
      {OGG_DATE, &ID3_TAG::Year, 5},
  };
  for (const Row& r : kRows) {
    OGGCOMMELE& c = h->CommentList[r.id];
    if (c.CommentStr == nullptr || c.CommentLength < r.prefix) continue;
    TAG_ELEMENT* e = &(info->ID3Info.*r.element);
    ReleaseID3TagBuffer(e);
    const UINT32 n = c.CommentLength - r.prefix;
    auto* copy = new UINT8[n == 0 ? 1 : n];
    std::memcpy(copy, c.CommentStr + r.prefix, n);
    e->TextEnc = UTF_8;
    e->Size = n;
    e->Info = copy;
    delete[] c.CommentStr;
    c.CommentStr = nullptr;
  }
}

INT32 CMPEOggFrameParser::FindOggPageFromBuffer(const UINT8* b, UINT32 size, OGGPAGE* p) {
  for (UINT32 i = 0; i + 4 < size; ++i) {
    if (!IsCapture(b + i)) continue;
    *p = {};
    if (!OggPageParse(b + i, size - i, p)) continue;
    const UINT64 next = UINT64{i} + p->PageSize;
    if (next + 4 <= size && IsCapture(b + next)) return static_cast<INT32>(i);
    if (next + 4 > size) {
      MPE_TRACE(0x1, "Warn FindOggFrameFromBuffer buffer is not enough! buffer size %u, next page location %u", size,
                static_cast<UINT32>(next));
      return static_cast<INT32>(i);
    }
    MPE_TRACE(0x4, "Err FindOggFrameFromBuffer next page fail i %u, CurPageSize %u", i, p->PageSize);
  }
  return -1;
}

UINT32 CMPEOggFrameParser::GetTimeStamp(UINT32 framecount, UINT32 dts) {
  const UINT32 t = framecount * dts / 100;
  MPE_TRACE(0x2, "GetTimeStamp frameCount %u, AvgDefaultDTSus %u, timeStamp %u", framecount, dts, t);
  return t;
}

BOOL CMPEOggFormatPot::ReadPlayTime(BFDES* d) {
  UINT8* buf = MPEHeaderInfoBuff;
  for (UINT32 r = 1; r <= 2; ++r) {
    // A short file is searched from its start, not before it.
    const UINT64 back = UINT64{r} * OGG_SAMPLECOUNTSEEK_SIZE;
    if (r == 2 && d->Bfilesize <= OGG_SAMPLECOUNTSEEK_SIZE) break;
    const UINT32 at = d->Bfilesize > back ? static_cast<UINT32>(d->Bfilesize - back) : 0;
    const INT32 got = DFSRead(static_cast<INT32>(at), START, buf, OGG_SAMPLECOUNTSEEK_SIZE, d->BfileType);
    if (got < 0) {
      MPE_TRACE(0x1, "CMPEOggFormatPot::GetFormatInfo seek read Err");
      return FALSE;
    }
    const UINT32 n = static_cast<UINT32>(got);
    for (INT32 k = static_cast<INT32>(n) - 4; k >= 0; --k) {
      if (!IsCapture(buf + k)) continue;
      OGGPAGE page{};
      if (CMPEOggFrameParser::OggPageParse(buf + k, n - static_cast<UINT32>(k), &page)) {
        d->Bfileinfo.TotalPlayTime = static_cast<UINT32>(page.AbsGranulePos / d->Bfileinfo.SampleRate * 1000);
        MPE_TRACE(0x2, "CMPEOggFormatPot::GetFormatInfo totalPlayTime %u, totalSample %u", d->Bfileinfo.TotalPlayTime,
                  static_cast<UINT32>(page.AbsGranulePos));
      }
      return TRUE;
    }
    MPE_TRACE(0x1, "Warn CMPEOggFormatPot::GetFormatInfo can't find ogg packet first round!!");
  }
  d->Bfileinfo.TotalPlayTime = static_cast<UINT32>(UINT64{d->Bfilesize} * 8 / (d->Bfileinfo.Bitrate / 1000));
  MPE_TRACE(0x1, "Warn CMPEOggFormatPot::GetFormatInfo can't find ogg packet second round!!");
  return TRUE;
}

void CMPEOggFormatPot::GetFormatInfo(BFDES* d) {
  if (!FOpen(d)) {
    MPE_TRACE(0x1, "CMPEOggFormatPot::GetFormatInfo fopen Err");
    return;
  }
  UINT8* buf = MPEHeaderInfoBuff;
  UINT32 off = d->FirstFramePtr;
  BOOL idFound = FALSE, commentFound = FALSE;
  for (int round = 0; round < 2; ++round) {
    // The whole header with its segment table: a page of many segments has a table that runs
    // past a short read.
    std::memset(buf, 0, OGG_PAGEHEADER_MAX_SIZE);
    INT32 got = FSRead(static_cast<INT32>(off), START, buf, OGG_PAGEHEADER_MAX_SIZE);
    if (got < 0) {
      MPE_TRACE(0x1, "CMPEOggFormatPot::GetFormatInfo seek read Err");
      d->Bfileinfo.PRes = 0;
      return;
    }
    OGGPAGE page{};
    if (!CMPEOggFrameParser::OggPageParse(buf, static_cast<UINT32>(got), &page)) continue;
    off += page.SegmentTblEndPos + 1u;
    got = FSRead(static_cast<INT32>(off), START, buf, OGG_PAGEHEADERREAD_SIZE);
    if (got < 0) {
      MPE_TRACE(0x1, "CMPEOggFormatPot::GetFormatInfo seek read Err");
      d->Bfileinfo.PRes = 0;
      return;
    }
    const UINT32 n = static_cast<UINT32>(got);
    if (n == 0) continue;
    if (buf[0] == IDENTIFICATION_HEADER) {
      OGGIDHEADER id{};
      if (CMPEOggFrameParser::IDHeaderParse(buf, n, &id)) {
        d->Bfileinfo.Bitrate = id.NominalBitrate;
        d->Bfileinfo.SampleRate = id.AudioSamplerate;
        d->Bfileinfo.Channel = id.AudioChannels;
        off += 30;
        idFound = TRUE;
      }
    } else if (buf[0] == COMMENT_HEADER) {
      OGGCOMMHEADER comments{};
      if (CMPEOggFrameParser::CommentHeaderParse(buf, n, &comments)) {
        CMPEOggFrameParser::SetTagInfoFromCommentHeader(&d->Bfileinfo, &comments);
        CMPEOggFrameParser::ReleaseComments(&comments);
        commentFound = TRUE;
      }
    }
  }
  // A stream stating no rate, or less than 1 kbit/s, gives nothing to time the units by.
  if (idFound && (d->Bfileinfo.Bitrate < 1000 || d->Bfileinfo.SampleRate == 0)) {
    MPE_TRACE(0x1, "Err CMPEOggFormatPot::GetFormatInfo bitrate %u, samplerate %u", d->Bfileinfo.Bitrate,
              d->Bfileinfo.SampleRate);
    idFound = FALSE;
  }
  if (idFound) {
    if (!ReadPlayTime(d)) {
      d->Bfileinfo.PRes = 0;
      return;
    }
    d->BFrameSize = OGG_BUFFERING_UNIT_SIZE;
    d->BFrameDefaultDTSus = (65536 / (d->Bfileinfo.Bitrate / 1000)) * 100;
    d->Bfileinfo.PRes = 1;
    MPE_TRACE(0x1, "CMPEOggFormatPot::GetFormatInfo commentHeader %d, fileSize %u, play time %u ms, bitrate %u bps, samplerate %u Hz",
              commentFound, d->Bfilesize, d->Bfileinfo.TotalPlayTime, d->Bfileinfo.Bitrate, d->Bfileinfo.SampleRate);
  }
  if (!FClose()) {
    MPE_TRACE(0x1, "CMPEOggFormatPot::GetFormatInfo fclose Err");
    d->Bfileinfo.PRes = 0;
  }
}
