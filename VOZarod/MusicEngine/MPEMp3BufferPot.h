// The MP3 format kit's buffering handler: one whole frame per access unit for the DSP decoder,
// or decoded 16-bit stereo sound per unit when the ARM decodes; repositioning for fast moves;
// silent replacement units across damaged stretches.

#pragma once

#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "VOZarod/MusicEngine/MPEMp3Format.h"
#include "platform/audiokit/mp4251d.h"

class CMPEMp3FrameBufferPot : public CMPEFrameBufferPot {
 public:
  CMPEMp3FrameBufferPot();

  BOOL FindDummyEndPosition() override;
  BOOL BufferingInit(BFDES* aFileDes) override;
  BOOL BufferingNewFrame(UINT32* curBufferedIndex) override;
  BOOL BufferingEmptyFrame(UINT32* curBufferedIndex, UINT8 EmptyFrameCount) override;
  void BufferedFileClose() override;
  void BufferingStart() override;
  void BufferingStop() override;
  void BufferingPause() override;
  void BufferingResume() override;
  DRTYPE DecodingFrame(UINT32* curDecodedIndex, UINT8* Dest, UINT8 frameCount) override;
  BOOL SWCodecSyncFunc() override;
  void AudioCodecSyncFunc() override;
  UINT8 GetDecodingUnit() override { return MinimalDecodingUnit; }
  // Half-length frames (MPEG-2 and 2.5) decoded on the ARM fill a request with twice as many.
  UINT32 GetRequestUnits(UINT8 frameCount) override { return needDoubleFill ? 2u * frameCount : frameCount; }
  void DecodeComplete(INT32 CompleteTime) override;
  BOOL RandomPositionReBuffering(UINT32 aTime) override;
  UINT8 GetPreBufferingCount() override { return 8; }
  BOOL IsNeedEmptyFrame() override;
  void SetRequireEmptyFrame(BOOL NeedFrame) override;

  static void UpdateCurrentTime(UINT32 UpdateCurTime);

 private:
  // The silent unit of a damaged stretch's replacement.
  BOOL StoreDummyFrame(UINT32* curBufferedIndex, BOOL result);
  BOOL BufferArmFrames(UINT32* curBufferedIndex, INT32 bytesRead);

  CMPEMp3FrameParser FrameParser;
  CTimeUpdater* MinuteTimer = nullptr;
  MP4251D_API_Interface ArmCodecIF{};
  MP4251D_API_Params ArmCodecParams{};
  INT32 getSampleCount = 0;
  BOOL needDoubleFill = FALSE;
};
