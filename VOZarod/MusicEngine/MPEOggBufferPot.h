// The Ogg Vorbis format kit's buffering handler: the file in raw 8192-byte units for the DSP's
// stream decoder, which finds the pages itself; repositioning lands on a page and restarts the
// decoder.

#pragma once

#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MPEOggFormat.h"

class CMPEOggFrameBufferPot : public CMPEFrameBufferPot {
 public:
  CMPEOggFrameBufferPot();

  BOOL FindDummyEndPosition() override { return TRUE; }
  BOOL BufferingInit(BFDES* aFileDes) override;
  BOOL BufferingNewFrame(UINT32* curBufferedIndex) override;
  BOOL BufferingEmptyFrame(UINT32* curBufferedIndex, UINT8 EmptyFrameCount) override;
  void BufferedFileClose() override { FClose(); }
  void BufferingStart() override {}
  void BufferingStop() override { FileEnd = FALSE; }
  void BufferingPause() override {}
  void BufferingResume() override {}
  DRTYPE DecodingFrame(UINT32* curDecodedIndex, UINT8* Dest, UINT8 frameCount) override;
  BOOL SWCodecSyncFunc() override;
  void AudioCodecSyncFunc() override {}
  UINT8 GetDecodingUnit() override { return MinimalDecodingUnit; }
  void DecodeComplete(INT32 CompleteTime) override;
  BOOL RandomPositionReBuffering(UINT32 aTime) override;
  UINT8 GetPreBufferingCount() override { return 4; }
  BOOL IsNeedEmptyFrame() override;
  void SetRequireEmptyFrame(BOOL NeedFrame) override;

  BOOL IsCodecRestartNeeded() const { return NeedCodecRestart; }

 private:
  CMPEOggFrameParser FrameParser;
  CTimeUpdater* MinuteTimer = nullptr;
  BOOL NeedCodecRestart = FALSE;
};
