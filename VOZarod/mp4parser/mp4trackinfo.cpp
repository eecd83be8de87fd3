// The modem-side file cache's view of the parsed movie: track kinds and each track's samples in
// file order, with cursors of its own so that the play manager's walk is left alone.

#include "VOZarod/mp4parser/mp4trackinfo.h"

#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/movie_engine.h"

namespace {
UINT32 Word(const UINT8* table, UINT32 index) {
  UINT32 v = 0;
  read32AndConvertToLittleEndian(&v, table + 4 * static_cast<size_t>(index));
  return v;
}
}  // namespace

void MP4TrackInfo::init() {
  m_movieAtom = g_Moov;
  m_visualEtrackNum = g_MMBuffer.u8VideoETrackNo;
}

UINT8 MP4TrackInfo::getTrackCount() { return m_movieAtom != nullptr ? m_movieAtom->u8NumOfTrack : 0; }

UINT32 MP4TrackInfo::getMediaType(UINT32 TrackNum) {
  if (TrackNum >= getTrackCount()) return 0;
  // The enhancement layer is a 'vide' track too; the cache reads ahead for it on its own.
  if (TrackNum != 0 && TrackNum == m_visualEtrackNum) return Mp4Type("texu");
  return m_movieAtom->trak[TrackNum].mdia.hdlr.u32HandlerType;
}

int MP4TrackInfo::getSampleCount(UINT32 TrackNum) {
  if (TrackNum >= getTrackCount()) return 0;
  return static_cast<int>(m_movieAtom->trak[TrackNum].mdia.minf.stbl.stsz.u32SampleCount);
}

UINT32 MP4TrackInfo::getAVTSampleSize(UINT32 TrackNum, UINT32 sampleNum) {
  if (TrackNum >= getTrackCount()) return 0;
  const tSampleSizeAtom& stsz = m_movieAtom->trak[TrackNum].mdia.minf.stbl.stsz;
  UINT32 size = stsz.u32SampleSize;
  if (size == 0) {
    if (sampleNum >= stsz.u32SampleCount) return 0;
    size = Word(stsz.u32EntrySize, sampleNum);
  }
  mp4Tinfo[TrackNum].m_cur_sampleNum = sampleNum + 1;
  return size;
}

void MP4TrackInfo::getSampleCountAndOffsetOfCurChunk(UINT32 TrackNum, UINT32* Offset, UINT8* LastFlag) {
  *Offset = 0;
  *LastFlag = 1;
  if (TrackNum >= getTrackCount()) return;
  const tSampleTableAtom& stbl = m_movieAtom->trak[TrackNum].mdia.minf.stbl;
  Mpeg4TrackInfo& m = mp4Tinfo[TrackNum];
  const UINT32 entries = stbl.stsc.u32EntryCount, chunks = stbl.stco.u32EntryCount;
  const UINT32 c = static_cast<UINT32>(m.curChunkIndex), i = static_cast<UINT32>(m.stscCurIndex);
  if (entries == 1 && chunks > 1 && chunks != stbl.stsz.u32SampleCount) {
    m.stscCurIndex = 0;
  } else if (i + 1 < entries && Word(stbl.stsc.u32FirstChunk, 3 * (i + 1)) == c + 1) {
    m.stscCurIndex += 1;
  }
  const UINT32 e = static_cast<UINT32>(m.stscCurIndex);
  m.samplePerChunk = e < entries ? Word(stbl.stsc.u32FirstChunk, 3 * e + 1) : 0;
  *Offset = c < chunks ? Word(stbl.stco.u32ChunkOffset, c) : 0;
  m.curChunkIndex += 1;
  // The last chunk is the chunk-offset table's last: the samples after it lie end to end.
  m.numberOfChunk = chunks;
  m.bLastChunk = static_cast<UINT32>(m.curChunkIndex) >= chunks ? 1 : 0;
  *LastFlag = m.bLastChunk;
}

int MP4TrackInfo::getNextSampleInfo(UINT32 TrackNum, UINT32* offset, UINT32* size) {
  *offset = 0;
  *size = 0;
  if (TrackNum >= getTrackCount()) return 0;
  Mpeg4TrackInfo& m = mp4Tinfo[TrackNum];
  if (m.m_total_sampleNum == 0) m.m_total_sampleNum = static_cast<unsigned>(getSampleCount(TrackNum));
  if (m.m_total_sampleNum == m.m_cur_sampleNum) return 0;
  if (m.samplePerChunk == 0 && m.bLastChunk == 0) {
    UINT32 chunkOffset = 0;
    UINT8 last = 0;
    getSampleCountAndOffsetOfCurChunk(TrackNum, &chunkOffset, &last);
    const UINT32 kind = getMediaType(TrackNum);
    if (kind == Mp4Type("soun") || kind == Mp4Type("text") || kind == Mp4Type("vide")) m.curOffset = chunkOffset;
  }
  *size = getAVTSampleSize(TrackNum, m.m_cur_sampleNum);
  *offset = m.curOffset;
  m.curOffset += *size;
  if (m.samplePerChunk > 0) m.samplePerChunk -= 1;
  return static_cast<int>(*size);
}
