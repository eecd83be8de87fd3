// The media buffer layout. Each buffer starts where the one before it ends, in two chains: the
// video input buffer with the thumbnail buffer behind it, after the graphics frame buffer; and
// the media buffer area from 0x02200000, which the chain fills up to 0x038CFF80 (the area ends
// at 0x038D0000).

#include "VOZarod/src/media_buffers.h"

#include "base/base/memory_map.h"

namespace {

constexpr UINT32 kVideoInput = 0x00AC3000;
constexpr UINT32 kMediaArea = 0x02200000;
constexpr UINT32 kRecorderVideoRx = 0x02B20000;

// One picture: 691,456 bytes, the largest frame the decoders write.
constexpr UINT32 kFrameSize = 0xA8D00;

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

// Hands out the area from `at` on, one buffer after the other.
class Chain {
 public:
  explicit Chain(UINT32 at) : at_(at) {}
  template <typename T = UINT8>
  T* Next(UINT32 size) {
    T* p = U32_TO_PTR(T*, at_);
    at_ += size;
    return p;
  }

 private:
  UINT32 at_;
};

}  // namespace

UINT8* common_buffer = At(kClipMetaBuffer);
UINT8* DLbuff = At(kClipDownloadRing);
UINT8* MP4_TABLE = At(kClipRecord);

int Allocate_memory_pool() {
  s_MOV_MemPool& m = MovPtr;
  m.VinputDataSize = 0x32000;
  m.ARxBuffSize = 0x100000;
  m.VRxBuffSize = 0x3C0000;
  m.TRxBuffSize = 0x8000;
  m.VeRxBuffSize = 0xC00;
  m.ARxBufMgrTblSize = 84000;    // 1500 audio access units
  m.VRxBufMgrTblSize = 0x9AC0;   // 900 video access units
  m.TRxBufMgrTblSize = 0x880;    // 60 text access units
  m.VeRxBufMgrTblSize = 0x9AC0;  // 900 enhancement-layer access units
  m.AU_DumpBuffSize = 0x20000;
  m.decodeOutputPCMSize = 0x4800;
  m.frameSize = kFrameSize;
  m.audioBuffSize = 0x15700;
  m.audScratchBufSize = 0x3D020;
  m.vidScratchBufSize = 0x10000;
  m.heapSize = 0x9AC0;
  m.aviIdxSize = 0x4A6C80;

  Chain input(kVideoInput);
  m.VinputData = input.Next(m.VinputDataSize);
  m.ThumbBuf = input.Next(0);

  Chain area(kMediaArea);
  m.ARxBuff = area.Next(m.ARxBuffSize);
  m.VRxBuff = area.Next(m.VRxBuffSize);
  m.TRxBuff = area.Next(m.TRxBuffSize);
  m.VeRxBuff = area.Next(m.VeRxBuffSize);
  m.AU_DumpBuff = area.Next(m.AU_DumpBuffSize);
  m.AU_BackupDumpBuff = area.Next(m.AU_DumpBuffSize);
  m.enhFrame = area.Next(kFrameSize);
  m.curFrame = area.Next(kFrameSize);
  m.ref1Frame = area.Next(kFrameSize);
  m.ref2Frame = area.Next(kFrameSize);
  m.ref3Frame = area.Next(kFrameSize);
  m.refBFrame = area.Next(kFrameSize);
  m.refB1Frame = area.Next(kFrameSize);
  m.refB2Frame = area.Next(kFrameSize);
  m.refB3Frame = area.Next(kFrameSize);
  m.refB4Frame = nullptr;
  m.vidScratchBuf = area.Next(m.vidScratchBufSize);
  m.enh1Frame = area.Next(kFrameSize);
  m.resizeIn = area.Next(kFrameSize);
  m.audioBuff = area.Next(m.audioBuffSize);
  m.audScratchBuf = area.Next(m.audScratchBufSize);
  m.decodeOutputPCM = area.Next(m.decodeOutputPCMSize);
  m.resizeOut = area.Next(kFrameSize);
  m.rotFrame = area.Next(kFrameSize);
  m.rot1Frame = area.Next(kFrameSize);
  m.rot2Frame = area.Next(kFrameSize);
  m.outFrame = area.Next(kFrameSize);
  m.out1Frame = area.Next(kFrameSize);
  m.out2Frame = area.Next(kFrameSize);
  m.ARxBufMgrTbl = area.Next<A_BUFMGRTBL>(m.ARxBufMgrTblSize);
  m.VRxBufMgrTbl = area.Next<V_BUFMGRTBL>(m.VRxBufMgrTblSize);
  m.TRxBufMgrTbl = area.Next<T_BUFMGRTBL>(m.TRxBufMgrTblSize);
  m.VeRxBufMgrTbl = area.Next<V_BUFMGRTBL>(m.VeRxBufMgrTblSize);
  m.decodedFirstFrame = area.Next(kFrameSize);
  m.heap = area.Next(m.heapSize);
  m.aviIdxPtr = area.Next(m.aviIdxSize);

  // The parsers' heap: the MP4 movie atom and the AVI header chunk are both placed at its start.
  g_HEAP = m.heap;
  g_Moov = reinterpret_cast<tMovieAtom*>(m.heap);
  Mov.AVI.hdrlChunkDataPtr = m.heap;
  return 0;
}

UINT8* get_mp4_table_base_address() { return MP4_TABLE; }
UINT8* get_common_buffer_base_address() { return common_buffer; }
UINT8* get_VCLIPbuffer_base_address() { return DLbuff; }
UINT8* get_mp4_VRxBuff_address() { return At(kRecorderVideoRx); }
