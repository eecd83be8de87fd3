// The ASF parser. Sizes in the file are checked against the bytes in hand: an object that
// claims more than its container ends the walk, a packet's fields never read past the packet,
// and a frame never grows past the buffer that receives it.

#include "VOZarod/AsfParser/asfparser.h"

#include <cstring>
#include <new>

#include "VOZarod/src/movf.h"
#include "VOZarod/src/movie_engine.h"
#include "SysUtil/byte_stream.h"

GPMem gpmem;
GPMem* gp = &gpmem;

// The packet-parse cursor.
const UINT8* g_pInput;
UINT32 g_iInput, g_cbPacketSize, g_cbPadding, g_fMultiplePayloads, g_OffsetLenType, g_PaddingLenType,
    g_PayloadLenType;

namespace {

typedef UINT8 Guid[16];
const Guid FPROPGUID = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid STPROPGUID = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid VIDEOMEDIA = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const Guid AUDIOMEDIA = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const Guid CONTENTDESCGUID = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const Guid SIMPLEINDEXGUID = {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11, 0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};
const Guid BRANDINGGUID = {0xFA, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11, 0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};
const Guid BITRATEGUID = {0xCE, 0x75, 0xF8, 0x7B, 0x8D, 0x46, 0xD1, 0x11, 0x8D, 0x82, 0x00, 0x60, 0x97, 0xC9, 0xA2, 0xB2};

ASF_VideoInfo* gVid;
ASF_AudioInfo* gAud;

using bytes::Le16;
using bytes::Le32;
using bytes::Le64;
bool Same(const UINT8* p, const Guid g) { return std::memcmp(p, g, 16) == 0; }
UINT32 Clip32(UINT64 v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(v); }

bool Seek(UINT64 at, BOOL fast = FALSE) {
  return at <= 0x7FFFFFFF && MOVF_seek(Mov.vfid, static_cast<INT32>(at), 0, fast, MOVF_VIDEO) == 0;
}
bool Read(void* to, UINT32 n, BOOL fast = FALSE) {
  return n == 0 || MOVF_read(Mov.vfid, to, n, fast, MOVF_VIDEO) == static_cast<INT32>(n);
}

// The index window lives in the enhancement-frame buffer, which a play of ASF leaves unused.
UINT8* IndexWindow() { return MovPtr.enhFrame; }
UINT32 IndexWindowEntries() {
  const UINT32 fit = MovPtr.frameSize / ASF_INDEXENTRY_SZ;
  return fit < MAX_NUM_IDX_ENTRIES ? fit : MAX_NUM_IDX_ENTRIES;
}

ASF_STATUS ParseFileProperties(const UINT8* b, UINT32 n) {
  if (n < 80) return ASF_ERROR;
  gp->fileSize = Clip32(Le64(b + 16));
  gp->totalPkts = Le32(b + 64) == 1 ? 0xFFFFFFFFu : Clip32(Le64(b + 32));
  gp->preroll = Le32(b + 56);
  gp->pktSize = Le32(b + 68);
  gp->totalDuration = Clip32(Le64(b + 40) / 10000);
  // Packets of no size would never move the data walk on.
  return gp->pktSize == 0 ? ASF_ERROR : ASF_SUCCESS;
}

ASF_STATUS ParseStreamProperties(const UINT8* b, UINT32 n) {
  if (n < 54) return ASF_SUCCESS;
  const UINT32 specific = Le32(b + 40);
  if (specific > n - 54) return ASF_ERROR;
  const UINT8* t = b + 54;
  const UINT32 number = Le16(b + 48) & 0x7F;
  if (Same(b, VIDEOMEDIA)) {
    if (specific < 11 + 40) return ASF_ERROR;
    const UINT32 format = Le16(t + 9);
    const UINT8* bih = t + 11;
    gVid->imageWidth = Le32(bih + 4);
    gVid->imageHeight = Le32(bih + 8);
    gVid->videoCodec = static_cast<ASF_VIDEO_CODEC>(Le32(bih + 16));
    gp->vidStreamNumber = number;
    const UINT32 vol = format < 40 ? 0 : format - 40;
    if (vol > ASF_VOL_BYTES || vol > specific - 51) {
      gVid->volLength = 0;
      return ASF_ERROR;
    }
    gVid->volLength = vol;
    std::memcpy(gVid->volHeader, bih + 40, vol);
  } else if (Same(b, AUDIOMEDIA)) {
    if (specific < 16) return ASF_ERROR;
    gAud->audioCodec = static_cast<ASF_AUDIO_CODEC>(Le16(t));
    gAud->numChannels = Le16(t + 2);
    gAud->samplesPerSec = Le32(t + 4);
    gAud->bytesPerSec = Le32(t + 8);
    gAud->blockAlign = Le16(t + 12);
    const UINT32 extra = specific >= 18 ? Le16(t + 16) : 0;
    gAud->encodeOpt = extra > 5 && specific >= 18 + 6 ? Le16(t + 18 + 4) : 0;
    gp->audStreamNumber = number;
  }
  return ASF_SUCCESS;
}

ASF_STATUS ParseContentDescription(const UINT8* b, UINT32 n) {
  if (n < 10) return ASF_SUCCESS;
  const UINT32 len = Le16(b);
  std::memset(gp->fileInfo.title, 0, sizeof gp->fileInfo.title);
  gp->fileInfo.titleLen = static_cast<UINT16>(len);
  if (len == 0) return ASF_SUCCESS;
  UINT32 keep = len <= 256 ? len : 254;
  if (keep > n - 10) keep = n - 10;
  std::memcpy(gp->fileInfo.title, b + 10, keep);
  // A title of an odd length or cut in the middle still ends on a whole character.
  gp->fileInfo.title[keep & ~1u] = 0;
  gp->fileInfo.title[(keep & ~1u) + 1] = 0;
  return ASF_SUCCESS;
}

ASF_STATUS ParseBranding(const UINT8* b, UINT32 n) {
  if (n < 8) return ASF_SUCCESS;
  const UINT32 type = Le32(b), size = Le32(b + 4);
  if (type > 3) {
    MOVLOG(KMPEG, "<<ASF_PAR>> Err!!  unknown banner image  type -->%s(%d)\n", "asfparser", __LINE__);
    return ASF_ERROR;
  }
  if (type == 0 && size != 0) {
    MOVLOG(KMPEG, "<<ASF_PAR>> Err!!  banner image size must be set 0 ! -->%s(%d)\n", "asfparser", __LINE__);
    return ASF_ERROR;
  }
  return ASF_SUCCESS;
}

void ParseBitrates(const UINT8* b, UINT32 n) {
  if (n < 2) return;
  const UINT32 count = Le16(b);
  for (UINT32 i = 0; i < count && 2 + i * 6 + 6 <= n; ++i) {
    const UINT8* r = b + 2 + i * 6;
    const UINT32 number = Le16(r) & 0x7F;
    if (number == gp->vidStreamNumber) MOVLOG(KMPEG, "<<ASF_PAR>> videoBitrate : %d \n", static_cast<int>(Le32(r + 2)));
    if (number == gp->audStreamNumber) MOVLOG(KMPEG, "<<ASF_PAR>> audioBitrate : %d \n", static_cast<int>(Le32(r + 2)));
  }
}

ASF_STATUS parseHdrs(const UINT8* b, UINT32 n) {
  gAud->audioCodec = ASF_NO_AUDIO;
  gVid->videoCodec = ASF_NO_VIDEO;
  gVid->volLength = 0;
  gp->vidStreamNumber = ASF_NO_VIDEO_STREAM;
  gp->audStreamNumber = ASF_NO_AUDIO_STREAM;
  ASF_STATUS result = ASF_SUCCESS;
  bool fprop = false;
  for (UINT32 pos = 0; n - pos >= 24;) {
    const UINT8* o = b + pos;
    const UINT64 size = Le64(o + 16);
    if (size == 0) break;
    // An object that claims less than its own head or more than the header holds ends the walk.
    if (size < 24 || size > n - pos) {
      MOVLOG(KMPEG, "<<ASF_PAR>> Warn: the object at %u claims %u bytes of the header's %u: the walk ends there\n", pos,
             Clip32(size), n);
      break;
    }
    const UINT8* body = o + 24;
    const UINT32 len = static_cast<UINT32>(size) - 24;
    if (Same(o, FPROPGUID)) {
      result |= ParseFileProperties(body, len);
      fprop = true;
    } else if (Same(o, STPROPGUID)) {
      result |= ParseStreamProperties(body, len);
    } else if (Same(o, CONTENTDESCGUID)) {
      result |= ParseContentDescription(body, len);
    } else if (Same(o, BRANDINGGUID)) {
      result |= ParseBranding(body, len);
    } else if (Same(o, BITRATEGUID)) {
      ParseBitrates(body, len);
    }
    pos += static_cast<UINT32>(size);
  }
  return fprop ? result : ASF_OBJ_NOT_FOUND;
}

UINT32 GetByte() {
  if (g_iInput >= g_cbPacketSize) {
    g_iInput = g_cbPacketSize + 1;  // marks the packet as overrun
    return 0;
  }
  return g_pInput[g_iInput++];
}
UINT32 GetWord() {
  const UINT32 lo = GetByte();
  return lo | GetByte() << 8;
}
UINT32 GetDword() {
  const UINT32 lo = GetWord();
  return lo | GetWord() << 16;
}
UINT32 GetVariableSizeField(UINT32 type) {
  switch (type) {
    case 1: return GetByte();
    case 2: return GetWord();
    case 3: return GetDword();
    default: return 0;
  }
}
bool Overrun() { return g_iInput > g_cbPacketSize; }

// One payload at the cursor; the number of extra payloads a compressed one expands into (they
// follow it in the packet's table, as many as the table holds), or -1.
int ParsePayload(PACKET* pkt, UINT32 index) {
  PAYLOAD& p = pkt->rgPayload[index];
  const UINT32 stream = GetByte();
  p.StreamNum = static_cast<UINT8>(stream & 0x7F);
  p.fKeyFrame = stream >> 7;
  p.ObjectId = static_cast<UINT8>(GetByte());
  p.Offset = GetVariableSizeField(g_OffsetLenType);
  const UINT32 replicated = GetByte();
  UINT32 delta = 0;
  p.cbObjectSize = 0;
  p.PresentationTime = 0;
  if (replicated == 1) {
    p.PresentationTime = p.Offset;
    p.Offset = 0;
    delta = GetByte();
  } else if (replicated >= 8) {
    p.cbObjectSize = GetDword();
    p.PresentationTime = GetDword();
    g_iInput += replicated - 8;
  } else {
    g_iInput += replicated;
  }
  if (Overrun()) return -1;
  UINT32 left = g_cbPacketSize - g_iInput;
  UINT32 length = 0;
  if (g_fMultiplePayloads) {
    length = GetVariableSizeField(g_PayloadLenType);
    if (Overrun()) return -1;
    left = g_cbPacketSize - g_iInput;
  } else {
    const UINT32 end = g_cbPadding < left ? left - g_cbPadding : 0;
    length = end;
    if (replicated != 1 && length > p.cbObjectSize) length = p.cbObjectSize;
  }
  if (length > left) length = left;
  if (replicated != 1) {
    p.pData = g_pInput + g_iInput;
    p.cbData = length;
    g_iInput += length;
    return 0;
  }
  // A compressed payload: sub-payloads of one size byte each, consecutive objects `delta` ms apart.
  const UINT32 end = g_iInput + length;
  const PAYLOAD first = p;
  int extra = -1;
  for (UINT32 i = 0; g_iInput < end; ++i) {
    UINT32 size = g_pInput[g_iInput++];
    if (size > end - g_iInput) size = end - g_iInput;
    if (index + i < MAX_PAYLOADS) {
      PAYLOAD& q = pkt->rgPayload[index + i];
      q = first;
      q.ObjectId = static_cast<UINT8>(first.ObjectId + i);
      q.Offset = 0;
      q.PresentationTime = first.PresentationTime + delta * i;
      q.cbData = q.cbObjectSize = size;
      q.pData = g_pInput + g_iInput;
      ++extra;
    }
    g_iInput += size;
  }
  if (extra < 0) {  // no sub-payload at all: an empty payload
    p.cbData = p.cbObjectSize = 0;
    p.pData = g_pInput + g_iInput;
    extra = 0;
  }
  return extra;
}

void ResetFrameState() {
  gp->payCnt = 0;
  gp->vidBufIndx = gp->audBufIndx = gp->vidByteCount = 0;
  gp->vidFrmInfo = FRM_INFO{};
  gp->audFrmInfo = FRM_INFO{};
  gp->vidFrameAvailable = gp->audFrameAvailable = 0;
  gp->videoBackup = 0;
  gp->pkt.cPayload = 0;
}

bool gFirstVideo = true;

ASF_STATUS ASFgetPacket(UINT8* frameBuf, UINT32 maxFrameSz, BOOL FastMove) {
  if (gp->pktSize > gp->maxPktSize) return ASF_INCREASE_MAXPKTSZ;
  if (gp->numPktsParsed >= gp->totalPkts) return ASF_NO_MORE_PACKETS;
  if (gp->payCnt == 0) {
    if (gp->pktBuf == nullptr || gp->audBuf == nullptr || !Read(gp->pktBuf, gp->pktSize, FastMove)) return ASF_READ_ERROR;
    if (ASF_ParsePacket(gp->pktBuf, gp->pktSize, &gp->pkt) != 0) gp->pkt.cPayload = 0;
  }
  ASF_STATUS result = ASF_SUCCESS;
  while (gp->payCnt < gp->pkt.cPayload) {
    const PAYLOAD& p = gp->pkt.rgPayload[gp->payCnt++];
    if (p.StreamNum == gp->audStreamNumber) {
      UINT32 n = p.cbData;
      if (n > maxFrameSz) {
        n = maxFrameSz;
        result |= ASF_FRAME_TOO_BIG;
      }
      std::memcpy(frameBuf, p.pData, n);
      gp->audFrmInfo.frameNumber += 1;
      gp->audFrmInfo.frameSize = n;
      gp->audFrmInfo.presTime = p.PresentationTime - gp->preroll;
      gp->audFrameAvailable = 1;
      break;
    }
    if (p.StreamNum != gp->vidStreamNumber) continue;
    if (gFirstVideo) {
      gFirstVideo = false;
      gp->vidFrmInfo.frameNumberMod = static_cast<UINT8>(p.ObjectId - 1);
    }
    if (p.ObjectId != gp->vidFrmInfo.frameNumberMod) {
      gp->vidFrmInfo.frameNumberMod = p.ObjectId;
      gp->vidFrmInfo.frameNumber += 1;
      gp->vidByteCount = 0;
      gp->vidBufIndx = 0;
      gp->vidFrmInfo.frameSize = p.cbObjectSize;
      gp->vidFrmInfo.presTime = p.PresentationTime - gp->preroll;
      gp->vidFrmInfo.keyFrameFlag = p.fKeyFrame;
      gp->videoBackup = 0;
    }
    UINT32 take = p.cbData;
    const UINT32 room = maxFrameSz > gp->vidBufIndx ? maxFrameSz - gp->vidBufIndx : 0;
    if (take > room) {
      take = room;
      result |= ASF_FRAME_TOO_BIG;
    }
    gp->vidByteCount += p.cbData;
    if (gp->vidByteCount == gp->vidFrmInfo.frameSize) {
      if (gp->videoBackup) std::memcpy(frameBuf, gp->audBuf, gp->vidBufIndx);
      std::memcpy(frameBuf + gp->vidBufIndx, p.pData, take);
      gp->vidFrmInfo.frameSize = gp->vidBufIndx + take;
      gp->vidFrameAvailable = 1;
      gp->videoBackup = 0;
      gp->vidBufIndx = 0;
      break;
    }
    if (gp->vidByteCount > gp->vidFrmInfo.frameSize ||
        gp->vidBufIndx + take > gp->audBufSize) {  // overrun, or more than the staging buffer holds
      gp->vidBufIndx = 0;
      gp->videoBackup = 0;
      gp->vidByteCount = 0;
      gp->vidFrmInfo.frameSize = 0;
      result |= ASF_ERROR;
      break;
    }
    std::memcpy(gp->audBuf + gp->vidBufIndx, p.pData, take);
    gp->videoBackup = 1;
    gp->vidBufIndx += take;
  }
  if (gp->payCnt >= gp->pkt.cPayload) {
    gp->payCnt = 0;
    gp->numPktsParsed += 1;
  }
  return result;
}

}  // namespace

UINT32 ASFP_MemQuery(UINT32 maxPktSize) {
  gp->maxPktSize = static_cast<UINT16>(maxPktSize > 0xFFFF ? 0xFFFF : maxPktSize);
  return maxPktSize + 12494;
}

void ASF_ParserInit(void*, void*, void*) {
  gp->numPktsParsed = 0;
  ResetFrameState();
  gp->numIndexEntries = 0;
  gp->idxInterval = 0;
  gp->idxBufStartNum = gp->idxBufEndNum = 0;
  gp->audBuf = MovPtr.AU_BackupDumpBuff;
  gp->audBufSize = MovPtr.AU_DumpBuffSize;
  gp->pktBuf = gp->pktBufOrg = nullptr;
  std::memset(&gp->fileInfo, 0, sizeof gp->fileInfo);
  gFirstVideo = true;
  ASFP_MemQuery(MAX_PARSER_PKT_SIZE);
}

ASF_STATUS ASF_ParseHdrSection(ASF_VideoInfo* vidInfo, ASF_AudioInfo* audInfo, UINT32* totalDuration,
                               UINT32* indexInterval) {
  gVid = vidInfo;
  gAud = audInfo;
  UINT8 head[ASF_HEADER_OBJ_SZ];
  if (!Seek(0) || !Read(head, sizeof head)) return ASF_READ_ERROR;
  const UINT32 whole = Le32(head + 16);
  const UINT32 file = static_cast<UINT32>(MOVF_getFileSize(Mov.vfid, Mov.fsize));
  if (whole < ASF_HEADER_OBJ_SZ || whole > file) return ASF_READ_ERROR;
  const UINT32 h = whole - ASF_HEADER_OBJ_SZ;
  auto* raw = new (std::nothrow) UINT8[h + 160];
  if (raw == nullptr) return ASF_ERROR;
  UINT8* b = raw + ((32 - (PTR_TO_U32(raw) & 31)) & 31);
  if (!Read(b, h)) {
    delete[] raw;
    return ASF_READ_ERROR;
  }
  const ASF_STATUS hdr = parseHdrs(b, h);
  delete[] raw;
  UINT8 data[ASF_DATA_OBJ_HDR_SZ];
  if (!Read(data, sizeof data)) return hdr | ASF_READ_ERROR;
  gp->dataStartPos = h + 80;
  const UINT64 index = UINT64{gp->dataStartPos} + UINT64{gp->pktSize} * gp->totalPkts;
  gp->indexStartPos = Clip32(index);
  *totalDuration = gp->totalDuration;
  ASF_STATUS idx = RAInit();
  if (idx != ASF_SUCCESS) {
    // An index that cannot be read leaves a file that plays without positioning by index: only
    // the lack of it is reported.
    gp->numIndexEntries = 0;
    idx = ASF_NO_INDEX_SECTION;
  }
  *indexInterval = gp->idxInterval;
  return hdr | idx;
}

ASF_STATUS RAInit() {
  if (gp->totalPkts == 0xFFFFFFFFu || UINT64{gp->indexStartPos} + 16 > gp->fileSize) return ASF_NO_INDEX_SECTION;
  if (IndexWindow() == nullptr) return ASF_NO_INDEX_SECTION;
  UINT8 head[ASF_INDEXOBJ_HDR_SZ];
  for (UINT64 at = gp->indexStartPos; at + 16 < gp->fileSize;) {
    if (!Seek(at)) return ASF_SEEK_ERROR;
    if (!Read(head, ASF_INDEXOBJ_HDR_SZ)) return ASF_READ_ERROR;
    const UINT64 size = Le64(head + 16);
    if (Same(head, SIMPLEINDEXGUID)) {
      gp->idxObjSize = Clip32(size);
      gp->idxInterval = Clip32(Le64(head + 40) / 10000);
      gp->numIndexEntries = Le32(head + 52);
      // No usable index with two entries or fewer, or entries no time apart.
      if (gp->numIndexEntries <= 2 || gp->idxInterval == 0) {
        gp->idxInterval = 0;
        gp->numIndexEntries = 0;
        return ASF_NO_INDEX_SECTION;
      }
      gp->indexStartPos = static_cast<UINT32>(at);
      return FillIdxBuf(0);
    }
    if (size < 24) break;
    at += size;
  }
  return ASF_NO_INDEX_SECTION;
}

ASF_STATUS FillIdxBuf(UINT32 n) {
  const UINT32 start = n > MAX_NUM_IDX_ENTRIES / 2 ? n - MAX_NUM_IDX_ENTRIES / 2 : 0;
  if (start >= gp->numIndexEntries) return ASF_INDEX_END;
  UINT32 count = gp->numIndexEntries - start;
  if (count > IndexWindowEntries()) count = IndexWindowEntries();
  const UINT64 at = UINT64{gp->indexStartPos} + ASF_INDEXOBJ_HDR_SZ + UINT64{start} * ASF_INDEXENTRY_SZ;
  if (!Seek(at)) return ASF_SEEK_ERROR;
  if (!Read(IndexWindow(), count * ASF_INDEXENTRY_SZ)) return ASF_READ_ERROR;
  gp->idxBufStartNum = start;
  gp->idxBufEndNum = start + count;
  return ASF_SUCCESS;
}

bool ASF_IndexEntry(UINT32 i, UINT32* packet, UINT16* count) {
  if (i < gp->idxBufStartNum || i >= gp->idxBufEndNum) return false;
  const UINT8* e = IndexWindow() + (i - gp->idxBufStartNum) * ASF_INDEXENTRY_SZ;
  *packet = Le32(e);
  *count = Le16(e + 4);
  return true;
}

int ASF_ParsePacket(const UINT8* in, UINT32 cbPacketSize, PACKET* pkt) {
  g_pInput = in;
  g_iInput = 0;
  g_cbPacketSize = cbPacketSize;
  pkt->cPayload = 0;
  UINT32 flags = GetByte();
  if (flags & 0x80) {
    const bool opaque = (flags & 0x10) != 0;
    g_iInput += flags & 0x0F;
    if (opaque) return 0;
    flags = GetByte();
  }
  g_fMultiplePayloads = flags & 1;
  g_PaddingLenType = (flags >> 3) & 3;
  const UINT32 property = GetByte();
  g_OffsetLenType = (property >> 2) & 3;
  const UINT32 length = GetVariableSizeField((flags >> 5) & 3);
  if (length != 0 && length < g_cbPacketSize) g_cbPacketSize = length;
  g_cbPadding = GetVariableSizeField(g_PaddingLenType);
  pkt->SendTime = GetDword();
  GetWord();
  if (Overrun()) return -1;
  UINT32 count = 1;
  if (g_fMultiplePayloads) {
    const UINT32 b = GetByte();
    count = b & 0x3F;
    g_PayloadLenType = (b >> 6) & 3;
  }
  for (UINT32 i = 0; i < count && pkt->cPayload < MAX_PAYLOADS; ++i) {
    const int extra = ParsePayload(pkt, pkt->cPayload);
    if (extra < 0) return pkt->cPayload > 0 ? 0 : -1;
    pkt->cPayload += 1 + static_cast<UINT32>(extra);
  }
  if (pkt->cPayload > MAX_PAYLOADS) pkt->cPayload = MAX_PAYLOADS;
  return 0;
}

ASF_STATUS ASF_GetFrame(UINT8* frameBuf, UINT32 maxFrameSz, UINT32* frameSize, UINT32* timestamp,
                        UINT32* keyFrameFlag, ASF_FRAME_TYPE* frameType, BOOL FastMove) {
  ASF_STATUS all = ASF_SUCCESS;
  for (;;) {
    const ASF_STATUS r = ASFgetPacket(frameBuf, maxFrameSz, FastMove);
    all |= r;
    if ((r & ~ASF_FRAME_TOO_BIG) != 0) {
      *frameSize = 0;
      return r;
    }
    if (gp->audFrameAvailable) {
      *frameSize = gp->audFrmInfo.frameSize;
      *timestamp = gp->audFrmInfo.presTime;
      *keyFrameFlag = 0;
      *frameType = ASF_AUDIO_FRAME;
      gp->audFrameAvailable = 0;
      gp->audBufIndx = 0;
      return all;
    }
    if (gp->vidFrameAvailable) {
      *frameSize = gp->vidFrmInfo.frameSize;
      *timestamp = gp->vidFrmInfo.presTime;
      *keyFrameFlag = gp->vidFrmInfo.keyFrameFlag;
      *frameType = ASF_VIDEO_FRAME;
      gp->vidFrameAvailable = 0;
      return all;
    }
  }
}

void ASF_ResetFrameState() {
  ResetFrameState();
  gFirstVideo = true;
}

ASF_STATUS ASF_ParserSetFilePos(UINT32 p, UINT32* exactTime, UINT32 mode) {
  const bool video = gp->vidStreamNumber != ASF_NO_VIDEO_STREAM;
  if (p == gp->numPktsParsed && gp->payCnt == 0) {
    *exactTime = video ? gp->vidFrmInfo.presTime : gp->audFrmInfo.presTime;
    return ASF_SUCCESS;
  }
  if (p >= gp->totalPkts) return ASF_INDEX_END;
  gp->numPktsParsed = p;
  ResetFrameState();
  gFirstVideo = true;
  const UINT64 at = UINT64{gp->dataStartPos} + UINT64{p} * gp->pktSize;
  if (gp->pktSize > gp->maxPktSize || gp->pktBuf == nullptr) return ASF_READ_ERROR;
  if (!Seek(at)) return ASF_SEEK_ERROR;
  if (!Read(gp->pktBuf, gp->pktSize)) return ASF_READ_ERROR;
  if (ASF_ParsePacket(gp->pktBuf, gp->pktSize, &gp->pkt) != 0) gp->pkt.cPayload = 0;
  const bool needKey = !(mode != 1 && !video);
  for (UINT32 i = 0; i < gp->pkt.cPayload; ++i) {
    const PAYLOAD& q = gp->pkt.rgPayload[i];
    const UINT32 t = q.PresentationTime - gp->preroll;
    if (q.Offset == 0 && (!needKey || q.fKeyFrame)) {
      gp->vidFrmInfo.presTime = gp->audFrmInfo.presTime = t;
      *exactTime = t;
      if (i == 0) {
        gp->pkt.cPayload = 0;
        if (!Seek(at)) return ASF_SEEK_ERROR;
      } else {
        gp->payCnt = i;
        if (!Seek(at + gp->pktSize)) return ASF_SEEK_ERROR;
      }
      return ASF_SUCCESS;
    }
  }
  return ASF_NO_MORE_PACKETS;
}

ASF_STATUS ASF_ParserFindTimePos(UINT32 time, UINT32* pktNumber) {
  if (gp->numIndexEntries == 0 || gp->idxInterval == 0) return ASF_NO_INDEX_SECTION;
  ASF_STATUS r = ASF_SUCCESS;
  UINT32 i = static_cast<UINT32>((UINT64{time} + gp->preroll) / gp->idxInterval);
  if (i >= gp->numIndexEntries - 1) {
    i = gp->numIndexEntries - 1;
    r = ASF_INDEX_END;
  }
  if (i < gp->idxBufStartNum || i >= gp->idxBufEndNum) {
    const ASF_STATUS f = FillIdxBuf(i);
    if (f != ASF_SUCCESS) return f;
  }
  UINT16 count = 0;
  if (!ASF_IndexEntry(i, pktNumber, &count)) return ASF_INDEX_END;
  return r;
}

void ASFP_GetSectionSizes(UINT32* headerSize, UINT32* dataSize, UINT32* indexSize, UINT32* numDataPkts) {
  *headerSize = gp->dataStartPos;
  *dataSize = Clip32(UINT64{gp->pktSize} * gp->totalPkts);
  const UINT64 used = UINT64{*headerSize} + *dataSize;
  *indexSize = gp->fileSize > used ? static_cast<UINT32>(gp->fileSize - used) : 0;
  *numDataPkts = gp->totalPkts;
}
