// The parsed movie's tracks and sample tables as the modem-side file cache walks them: which
// kind each track is, and each track's samples in file order (offset and size), so the cache
// can keep one read-ahead per track. It reads the movie record the parser left behind.

#pragma once

#include "VOZarod/mp4parser/mp4_atoms.h"
#include "base/types.h"

typedef struct {
  unsigned m_total_sampleNum, m_cur_sampleNum;
  UINT32 samplePerChunk;  // samples left in the chunk
  unsigned numberOfChunk;
  int stscCurIndex, curChunkIndex;
  UINT8 bLastChunk;
  UINT32 curOffset;  // file offset of the next sample
} Mpeg4TrackInfo;

class MP4TrackInfo {
 public:
  MP4TrackInfo() = default;
  ~MP4TrackInfo() = default;

  // Takes the movie the parser read last. The per-track cursors carry on from where they were.
  void init();
  UINT8 getTrackCount();
  // 'soun', 'vide', 'text', or 'texu' for the enhancement video layer; 0 past the tracks.
  UINT32 getMediaType(UINT32 TrackNum);
  int getSampleCount(UINT32 TrackNum);
  UINT32 getAVTSampleSize(UINT32 TrackNum, UINT32 sampleNum);
  void getSampleCountAndOffsetOfCurChunk(UINT32 TrackNum, UINT32* Offset, UINT8* LastFlag);
  // The next sample's size (0 at the end) and its file offset.
  int getNextSampleInfo(UINT32 TrackNum, UINT32* offset, UINT32* size);

 private:
  tMovieAtom* m_movieAtom = nullptr;
  UINT8 m_visualEtrackNum = 0;
  Mpeg4TrackInfo mp4Tinfo[kMp4Tracks] = {};
};
