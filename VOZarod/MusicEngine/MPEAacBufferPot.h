// The AAC format kit's buffering handler: one ADTS frame per access unit for the DSP's
// frame-based decoder, or 4464-byte chunks of an ADIF stream for its stream decoder;
// repositioning of ADTS streams for fast moves; silent units across damaged ADTS stretches.

#pragma once

#include "VOZarod/MusicEngine/MPEAacFormat.h"
#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"

class CMPEAacFrameBufferPot : public CMPEFrameBufferPot {
 public:
  CMPEAacFrameBufferPot();

  BOOL FindDummyEndPosition() override;
  BOOL BufferingInit(BFDES* aFileDes) override;
  BOOL BufferingNewFrame(UINT32* curBufferedIndex) override;
  BOOL BufferingEmptyFrame(UINT32* curBufferedIndex, UINT8 EmptyFrameCount) override;
  void BufferedFileClose() override;
  void BufferingStart() override {}
  void BufferingStop() override { FileEnd = FALSE; }
  void BufferingPause() override {}
  void BufferingResume() override {}
  DRTYPE DecodingFrame(UINT32* curDecodedIndex, UINT8* Dest, UINT8 frameCount) override;
  BOOL SWCodecSyncFunc() override;
  void AudioCodecSyncFunc() override;
  UINT8 GetDecodingUnit() override { return MinimalDecodingUnit; }
  void DecodeComplete(INT32 CompleteTime) override;
  BOOL RandomPositionReBuffering(UINT32 aTime) override;
  UINT8 GetPreBufferingCount() override;
  BOOL IsNeedEmptyFrame() override { return decodeEmptyFrame; }
  void SetRequireEmptyFrame(BOOL NeedFrame) override { decodeEmptyFrame = NeedFrame; }

 private:
  BOOL IsAdif() const { return FileInfo.Bfileinfo.FileFormat == MF_AAC_ADIF; }
  BOOL StoreDummyFrame(UINT32* curBufferedIndex);

  CMPEAacFrameParser FrameParser;
  CTimeUpdater* MinuteTimer = nullptr;
};
