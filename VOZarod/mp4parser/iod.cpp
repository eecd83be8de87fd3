// The initial object descriptor reader. It follows the descriptor's fixed order (ES descriptor,
// decoder configuration, decoder information, SL configuration) rather than the inner sizes,
// which it reads and does not use; only the descriptor's own size bounds the walk.

#include "VOZarod/mp4parser/iod.h"

#include <cstring>

#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/mpeg4_header.h"
#include "VOZarod/src/rx_buffers.h"
#include "base/superpage.h"

MPEG4_IOD initialOD;

namespace {

// The expandable size of ISO/IEC 14496-1: up to four bytes of a continuation bit and 7 bits.
UINT32 Size(Bitstream* b) {
  UINT32 size = 0;
  for (int i = 0; i < 4; ++i) {
    const UINT32 byte = BitstreamReadBits(b, 8);
    size = size << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) break;
  }
  return size;
}

UINT32 Consumed(const Bitstream& b, int from) { return static_cast<UINT32>(b.bitcnt - from) / 8; }

template <typename Esd>
void Rates(Bitstream* b, Esd* esd) {
  BitstreamReadBits(b, 2);  // up-stream and reserved
  esd->buffersizeDB = BitstreamReadBits(b, 24);
  esd->maxBitrate = BitstreamReadBits(b, 32);
  esd->avgBitrate = BitstreamReadBits(b, 32);
}

void ReadSl(Bitstream* b, SL_CONFIG* sl) {
  sl->predefined = static_cast<UINT8>(BitstreamReadBits(b, 8));
  if (sl->predefined != 0) return;
  sl->useAccessUnitStartFlag = BitstreamReadBits(b, 1);
  sl->useAccessUnitEndFlag = BitstreamReadBits(b, 1);
  sl->useRandomAccessPointFlag = BitstreamReadBits(b, 1);
  BitstreamReadBits(b, 2);
  sl->useTimeStampsFlag = BitstreamReadBits(b, 1);
  BitstreamReadBits(b, 2);
  sl->timeStampResolution = BitstreamReadBits(b, 32);
  sl->OCRResolution = BitstreamReadBits(b, 32);
  sl->timeStampLength = static_cast<UINT8>(BitstreamReadBits(b, 8));
  sl->OCRLength = static_cast<UINT8>(BitstreamReadBits(b, 8));
  sl->AU_Length = static_cast<UINT8>(BitstreamReadBits(b, 8));
  BitstreamReadBits(b, 8);
  BitstreamReadBits(b, 4);
  sl->AU_seqNumLength = static_cast<UINT8>(BitstreamReadBits(b, 5));
  sl->packetSeqNumLength = static_cast<UINT8>(BitstreamReadBits(b, 5));
  BitstreamReadBits(b, 2);
  sl->OCRstreamFlag = BitstreamReadBits(b, 1);
  BitstreamReadBits(b, 7);
}

}  // namespace

int parsingIOD(const UINT8* streamData, UINT16 length) {
  initialOD = {};
  audioESD = {};
  visualESD = {};
  Bitstream b;
  BitstreamInit(&b, streamData, length);
  if (BitstreamReadBits(&b, 8) != 2) return 1;
  const UINT32 total = Size(&b);
  const int start = b.bitcnt;
  initialOD.ObjectDescriptorID = static_cast<UINT16>(BitstreamReadBits(&b, 10));
  BitstreamReadBits(&b, 6);  // URL flag, inline-profile flag, reserved: a URL form is not read
  initialOD.ODProfileLevelIndication = static_cast<UINT8>(BitstreamReadBits(&b, 8));
  initialOD.SceneProfileLevelIndication = static_cast<UINT8>(BitstreamReadBits(&b, 8));
  initialOD.audioProfileLevelIndication = static_cast<UINT8>(BitstreamReadBits(&b, 8));
  initialOD.visualProfileLevelIndication = static_cast<UINT8>(BitstreamReadBits(&b, 8));
  initialOD.graphicsProfileLevelIndication = static_cast<UINT8>(BitstreamReadBits(&b, 8));
  while (Consumed(b, start) < total) {
    if (BitstreamReadBits(&b, 8) != 3) return 1;
    Size(&b);
    const UINT16 esID = static_cast<UINT16>(BitstreamReadBits(&b, 16));
    BitstreamReadBits(&b, 3);  // the optional fields these flags announce are taken as absent
    const UINT8 priority = static_cast<UINT8>(BitstreamReadBits(&b, 5));
    if (BitstreamReadBits(&b, 8) != 4) return 1;
    Size(&b);
    const UINT8 objectType = static_cast<UINT8>(BitstreamReadBits(&b, 8));
    const UINT8 streamType = static_cast<UINT8>(BitstreamReadBits(&b, 6));
    SL_CONFIG* sl = nullptr;
    if (streamType == 4) {
      visualESD.esID = esID;
      visualESD.streamPriority = priority;
      visualESD.objectTypeIndication = objectType;
      visualESD.streamType = 4;
      TheSuperPage.streamMode |= STREAM_VIDEO;
      Rates(&b, &visualESD);
      if (BitstreamReadBits(&b, 8) != 5) return 1;
      const UINT32 n = Size(&b);
      // Information the data does not hold is refused; what the store does not hold is not kept.
      const UINT32 read = Consumed(b, 0);
      if (n > (read < length ? length - read : 0)) return 1;
      UINT8* store = Mov.par_info.volB_data;
      store[0] = static_cast<UINT8>(n > 255 ? 255 : n);
      for (UINT32 i = 0; i < n; ++i) {
        const UINT8 byte = static_cast<UINT8>(BitstreamReadBits(&b, 8));
        if (i < 255) store[1 + i] = byte;
      }
      sl = &visualESD.slConfig;
    } else if (streamType == 5) {
      audioESD.esID = esID;
      audioESD.streamPriority = priority;
      audioESD.objectTypeIndication = objectType;
      audioESD.streamType = 5;
      TheSuperPage.streamMode |= STREAM_AUDIO;
      Rates(&b, &audioESD);
      if (BitstreamReadBits(&b, 8) != 5) return 1;
      Size(&b);
      audioESD.audioObjectType = static_cast<UINT8>(BitstreamReadBits(&b, 5));
      audioType = audioESD.audioObjectType;
      audioESD.samplingFrequencyIndex = static_cast<UINT8>(BitstreamReadBits(&b, 4));
      if (audioESD.samplingFrequencyIndex == 15) BitstreamReadBits(&b, 24);
      audioESD.channelConfiguration = static_cast<UINT8>(BitstreamReadBits(&b, 4));
      BitstreamReadBits(&b, 3);
      audioESD.samplingFrequency = get_match_FsIndex_vs_Fs(audioESD.samplingFrequencyIndex);
      sl = &audioESD.slConfig;
    } else {
      return 1;
    }
    if (BitstreamReadBits(&b, 8) != 6) return 1;
    Size(&b);
    ReadSl(&b, sl);
  }
  return 0;
}

void clear_vol_buffer() {
  std::memset(Mov.par_info.volB_data, 0, 128);
  std::memset(Mov.par_info.volE_data, 0, 128);
}
