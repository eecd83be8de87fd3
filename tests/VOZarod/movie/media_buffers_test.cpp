// The media buffers' fixed places: every buffer of the movie engine's plan at its address, the
// chain ending inside the media buffer area, the parsers' heap pointers and the recorder's
// buffers.

#include <gtest/gtest.h>

#include "VOZarod/src/media_buffers.h"

namespace {

UINT32 At(const void* p) { return PTR_TO_U32(p); }

TEST(MediaBuffers, EachBufferLiesAtItsPlaceInTheMap) {
  ASSERT_EQ(Allocate_memory_pool(), 0);
  const s_MOV_MemPool& m = MovPtr;
  struct Case {
    const char* name;
    const void* buffer;
    UINT32 address;
  };
  const Case kCases[] = {
      {"VinputData", m.VinputData, 0x00AC3000},
      {"ThumbBuf", m.ThumbBuf, 0x00AC3000 + 0x32000},
      {"ARxBuff", m.ARxBuff, 0x02200000},
      {"VRxBuff", m.VRxBuff, 0x02300000},
      {"TRxBuff", m.TRxBuff, 0x026C0000},
      {"VeRxBuff", m.VeRxBuff, 0x026C8000},
      {"AU_DumpBuff", m.AU_DumpBuff, 0x026C8C00},
      {"AU_BackupDumpBuff", m.AU_BackupDumpBuff, 0x026E8C00},
      {"enhFrame", m.enhFrame, 0x02708C00},
      {"curFrame", m.curFrame, 0x027B1900},
      {"ref1Frame", m.ref1Frame, 0x0285A600},
      {"ref2Frame", m.ref2Frame, 0x02903300},
      {"ref3Frame", m.ref3Frame, 0x029AC000},
      {"refBFrame", m.refBFrame, 0x02A54D00},
      {"refB1Frame", m.refB1Frame, 0x02AFDA00},
      {"refB2Frame", m.refB2Frame, 0x02BA6700},
      {"refB3Frame", m.refB3Frame, 0x02C4F400},
      {"vidScratchBuf", m.vidScratchBuf, 0x02CF8100},
      {"enh1Frame", m.enh1Frame, 0x02D08100},
      {"resizeIn", m.resizeIn, 0x02DB0E00},
      {"audioBuff", m.audioBuff, 0x02E59B00},
      {"audScratchBuf", m.audScratchBuf, 0x02E6F200},
      {"decodeOutputPCM", m.decodeOutputPCM, 0x02EAC220},
      {"resizeOut", m.resizeOut, 0x02EB0A20},
      {"rotFrame", m.rotFrame, 0x02F59720},
      {"rot1Frame", m.rot1Frame, 0x03002420},
      {"rot2Frame", m.rot2Frame, 0x030AB120},
      {"outFrame", m.outFrame, 0x03153E20},
      {"out1Frame", m.out1Frame, 0x031FCB20},
      {"out2Frame", m.out2Frame, 0x032A5820},
      {"ARxBufMgrTbl", m.ARxBufMgrTbl, 0x0334E520},
      {"VRxBufMgrTbl", m.VRxBufMgrTbl, 0x03362D40},
      {"TRxBufMgrTbl", m.TRxBufMgrTbl, 0x0336C800},
      {"VeRxBufMgrTbl", m.VeRxBufMgrTbl, 0x0336D080},
      {"decodedFirstFrame", m.decodedFirstFrame, 0x03376B40},
      {"heap", m.heap, 0x0341F840},
      {"aviIdxPtr", m.aviIdxPtr, 0x03429300},
  };
  for (const Case& c : kCases) EXPECT_EQ(At(c.buffer), c.address) << c.name;
  EXPECT_EQ(m.refB4Frame, nullptr);
  EXPECT_EQ(m.frameSize, 0xA8D00u);
  EXPECT_EQ(At(m.aviIdxPtr) + m.aviIdxSize, 0x038CFF80u);
  EXPECT_LE(At(m.aviIdxPtr) + m.aviIdxSize, 0x038D0000u) << "inside the media buffer area";
  EXPECT_EQ(m.heapSize, 0x9AC0u);
  // The parsers' heap: the MP4 movie atom and the AVI header chunk start it.
  EXPECT_EQ(g_HEAP, m.heap);
  EXPECT_EQ(At(g_Moov), At(m.heap));
  EXPECT_EQ(Mov.AVI.hdrlChunkDataPtr, m.heap);
}

TEST(MediaBuffers, TheRecordersBuffersOverlayThePlaybackOnes) {
  EXPECT_EQ(At(get_mp4_table_base_address()), 0x028C0000u);
  EXPECT_EQ(At(get_common_buffer_base_address()), 0x025C0000u);
  EXPECT_EQ(At(get_VCLIPbuffer_base_address()), 0x02740000u);
  EXPECT_EQ(At(get_mp4_VRxBuff_address()), 0x02B20000u);
}

}  // namespace
