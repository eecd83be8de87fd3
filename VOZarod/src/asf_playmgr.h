// The ASF play manager: inside the local play task it parses the header section, chooses the
// codecs and pumps the frames of the data packets in file order, each into its stream's
// receive buffer, on one timer. The simple index gives the key-frame table for fast moves.

#pragma once

#include "base/types.h"

void Asf_contents_playmgr();

// 1 audio full, 2 video full, 0 room, 3 for another frame type.
UINT32 check_ASFframeBuffer_forSingleTrack(UINT8 frameType, UINT32 frameSize);
// The key-frame table from the index window: 0 with at least 5 records, else non-zero.
int ASF_Get_Iframe_info();
// The packet from which audio-only play resumes at `ftime` ms: 0 when two audio frames cannot
// be found, -1 on a seek failure. The parser is left where it was.
INT32 ASF_findAudioPacketNum(UINT32 ftime);
// The first video key frame at or after the packet at file offset `startPacketAddr`, scanning
// at most `packetCount` packets, into `outBuff` (up to the dump buffer's size): the packets
// scanned (at least 1), 0 when none was found, 16 when the seek failed.
UINT32 ASF_getKeyFrame(UINT8* outBuff, UINT32* frameSize, UINT32 startPacketAddr, UINT32 packetCount,
                       UINT32* frameDTS);
