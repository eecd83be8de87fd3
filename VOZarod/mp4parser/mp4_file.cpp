// The lower half of the MP4/3GP parser: the cursor over the movie box in memory, the box and
// descriptor readers, and the walk that fills the movie record. The walk reads one box header
// at a time and enters containers simply by reading on; after a leaf box it continues at the
// box's declared end, so a version-1 box, a sample entry with children it does not know, or a
// box with trailing bytes never pulls the walk out of step.

#include <algorithm>
#include <cstring>

#include "VOZarod/mp4parser/mp4_atoms.h"
#include "VOZarod/mp4parser/mp4parser.h"
#include "VOZarod/src/h264.h"
#include "VOZarod/src/movie_engine.h"
#include "SysUtil/byte_stream.h"

tFileMappingObject g_theFile;
H264_TotalPar_SETS H264_TOTAL_PARAMETER_SET;
tMediaDataAtom g_Mdat[kMp4MediaData];
tUserDataAtom g_Udta;
UINT32 HandlerSize, HandlerType;
UINT32 First_ehnancelayer_dts;

namespace {

// The movie record. The engine's heap is laid out for the decoders' working memory; the record
// lives here so that its size never depends on that plan.
tMovieAtom gMovie;
// Where the tracks past the record's four (and boxes met before any track) are read to.
tTrackAtom gSpareTrack;

// The end of the box being read, as a buffer offset: tables are clipped to it.
UINT32 gBoxEnd = 0;

UINT32 Pos() { return g_theFile.u32Rx; }

// Moves the cursor to an offset inside the buffer; false (cursor unchanged) past its end.
bool SeekTo(UINT32 offset) {
  if (offset > g_theFile.u32Wx) return false;
  g_theFile.u32Rx = offset;
  g_theFile.u32Available = g_theFile.u32Wx - offset;
  g_theFile.ptr = g_theFile.Data + offset;
  return true;
}

// The end offset of a box whose header was just read, or the buffer's end when it claims more.
UINT32 EndOf(UINT32 start, UINT32 size) {
  return size > g_theFile.u32Wx - start ? g_theFile.u32Wx : start + size;
}

// A 64-bit time kept in 32 bits: larger values saturate.
UINT32 Narrow(UINT32 hi, UINT32 lo) { return hi != 0 ? 0xFFFFFFFFu : lo; }

// Reads a time or duration that version 1 widens to 64 bits.
MP4Err ReadTime(UINT8 version, UINT32* out) {
  UINT32 hi = 0, lo = 0;
  MP4Err err = MP4NoErr;
  if (version == 1 && (err = read32(&hi)) != MP4NoErr) return err;
  if ((err = read32(&lo)) != MP4NoErr) return err;
  *out = Narrow(hi, lo);
  return MP4NoErr;
}

// Entries of `entry` bytes from the cursor that fit before the box's end.
UINT32 ClipCount(UINT32 count, UINT32 entry) {
  const UINT32 end = std::min(gBoxEnd, g_theFile.u32Wx);
  const UINT32 room = end > Pos() ? end - Pos() : 0;
  if (count > room / entry) {
    MOVLOG(KMPEG, "<<LOC_MP4_WARN>> a table of %u entries is clipped to the %u its box holds\n", count, room / entry);
    return room / entry;
  }
  return count;
}

#define TRY(expr)                                  \
  do {                                             \
    const MP4Err err_ = (expr);                    \
    if (err_ != MP4NoErr) return err_;             \
  } while (0)

MP4Err ReadTable(UINT32* count, UINT8** table, UINT32 entry) {
  TRY(read32(count));
  *count = ClipCount(*count, entry);
  *table = g_theFile.ptr;
  return readDataDummy(*count * entry);
}

MP4Err ReadVisualFields(tVisualSampleEntry* v) {
  TRY(readData(16, v->u8Reserved1));
  TRY(read16(&v->u16Width));
  TRY(read16(&v->u16Height));
  TRY(read32(&v->u32Reserved3));
  TRY(read32(&v->u32Reserved4));
  TRY(read32(&v->u32Reserved5));
  TRY(read16(&v->u16Reserved6));
  TRY(read8(&v->u8NameLength));
  TRY(readData(31, v->strName));
  TRY(read16(&v->u16Reserved7));
  return read16(reinterpret_cast<UINT16*>(&v->s16Reserved8));
}

MP4Err ReadAudioFields(UINT8* reserved1, UINT16* channels, UINT16* bits, UINT32* r4, UINT16* rate, UINT16* r5) {
  TRY(readData(8, reserved1));
  TRY(read16(channels));
  TRY(read16(bits));
  TRY(read32(r4));
  TRY(read16(rate));
  return read16(r5);
}

// An 'esds' child: its version and flags, then the ES descriptor. Another child is left to the
// entry's end.
MP4Err ReadEsds(tESDAtom* es) {
  tAtom child{};
  TRY(MP4ParseAtom(&child));
  if (child.u32Type != Mp4Type("esds")) return MP4NoErr;
  es->full.base = child;
  TRY(MP4ParseFullAtom(&es->full));
  return MP4ParseES_Descriptor(&es->ESDesc);
}

MP4Err AVCConfigurationBox(tAVCConfigurationBox* conf, UINT32 AvcLength) {
  TRY(read8(&conf->ConfigurationVersion));
  TRY(read8(&conf->AVCProfileIndication));
  TRY(read8(&conf->Profile_compatibility));
  TRY(read8(&conf->AVCLevelIndication));
  TRY(read8(&conf->reserved));
  conf->LengthSizeMinusOne = conf->reserved & 3;
  set_h264profile_indicator(static_cast<char>(conf->AVCProfileIndication));
  set_h264config_AUinfo(conf->LengthSizeMinusOne + 1u);
  std::memset(&H264_TOTAL_PARAMETER_SET, 0, sizeof H264_TOTAL_PARAMETER_SET);
  // The sets beyond the store's 256 bytes are not kept (the box end realigns the walk).
  UINT32 n = AvcLength > 13 ? AvcLength - 13 : 0;
  n = std::min({n, kMp4AvcSets, g_theFile.u32Available});
  H264_TOTAL_PARAMETER_SET.SeqPic_TotalLength = n;
  TRY(readData(n, H264_TOTAL_PARAMETER_SET.SeqPicData));
  if (n == 0) return MP4NoErr;
  H264_TOTAL_PARAMETER_SET.SeqPicData[0] &= 0x1F;
  set_h264_parameter_sets(0, H264_TOTAL_PARAMETER_SET.SeqPicData, static_cast<int>(n));
  return MP4NoErr;
}

MP4Err AVCBitRateBox(tAVCBitRateBox* b) {
  TRY(read32(&b->h264BufferSizeDB));
  TRY(read32(&b->h264MaxBitrate));
  return read32(&b->h264AvgBitrate);
}

MP4Err ReadAvc1(tH264SampleEntry* e, UINT32 entryEnd) {
  init_h264_config();
  mp4_Set_videoType(30);
  TRY(read16(&e->pre_defined));
  TRY(read16(&e->u16Reserved1));
  for (UINT32& w : e->Pre_defined1) TRY(read32(&w));
  TRY(read16(&e->u16Width));
  TRY(read16(&e->u16Height));
  TRY(read32(&e->Horizresolution));
  TRY(read32(&e->Vertiresolution));
  TRY(read32(&e->u32Reserved2));
  TRY(read16(&e->Frame_count));
  TRY(readData(32, e->compressorname));
  TRY(read16(&e->Depth));
  TRY(read16(&e->pre_defined2));
  set_h264screen_config(e->u16Width, e->u16Height);
  while (Pos() + 8 <= entryEnd) {
    const UINT32 start = Pos();
    tAtom child{};
    if (MP4ParseAtom(&child) != MP4NoErr) break;
    const UINT32 end = EndOf(start, child.u32Size);
    if (child.u32Type == Mp4Type("avcC") || child.u32Type == Mp4Type("avcc")) {
      AVCConfigurationBox(&e->h264conf, child.u32Size);
    } else if (child.u32Type == Mp4Type("btrt")) {
      AVCBitRateBox(&e->h264bitrate);
    }
    if (!SeekTo(end)) break;
  }
  return MP4NoErr;
}

// One sample entry: its header is already read into `head`.
MP4Err ReadSampleEntry(tSampleDescriptionAtom* stsd, const tAtom& head, UINT32 entryEnd) {
  auto& se = stsd->SampleEntry;
  std::memset(&se, 0, sizeof se);
  se.mp4v.general.base = head;
  const UINT32 type = head.u32Type;
  const bool known = type == Mp4Type("avc1") || type == Mp4Type("mp4a") || type == Mp4Type("mp4s") ||
                     type == Mp4Type("mp4v") || type == Mp4Type("s263") || type == Mp4Type("samr") ||
                     type == Mp4Type("sawb");
  if (!known) return MP4NoErr;
  TRY(readData(6, se.mp4v.general.reserved));
  TRY(read16(&se.mp4v.general.u16DataReferenceIndex));
  if (type == Mp4Type("avc1")) return ReadAvc1(&se.h264, entryEnd);
  if (type == Mp4Type("mp4a")) {
    tAudioSampleEntry& a = se.mp4a;
    TRY(ReadAudioFields(a.u8Reserved1, &a.u16Reserved2, &a.u16Reserved3, &a.u32Reserved4, &a.u16TimeScale,
                        &a.u16Reserved5));
    return ReadEsds(&a.ES);
  }
  if (type == Mp4Type("mp4s")) return HandlerType == Mp4Type("text") ? ReadEsds(&se.mp4s.ES) : MP4NoErr;
  if (type == Mp4Type("mp4v")) {
    mp4_Set_videoType(20);
    TRY(ReadVisualFields(&se.mp4v));
    return ReadEsds(&se.mp4v.ES);
  }
  if (type == Mp4Type("s263")) {
    mp4_Set_videoType(10);
    tH263SampleEntry& h = se.s263;
    TRY(readData(16, h.u8Reserved1));
    TRY(read16(&h.u16Width));
    TRY(read16(&h.u16Height));
    TRY(read32(&h.u32Reserved2));
    TRY(read32(&h.u32Reserved3));
    TRY(read32(&h.u32Reserved4));
    TRY(read16(&h.u16Reserved5));
    TRY(readData(32, h.u8Reserved6));
    TRY(read16(&h.u16Reserved7));
    TRY(read16(reinterpret_cast<UINT16*>(&h.s16Reserved8)));
    TRY(MP4ParseAtom(&h.d263.base));
    TRY(read32(&h.d263.decSpecificInfo.u32Vendor));
    TRY(read8(&h.d263.decSpecificInfo.u8DecoderVersion));
    TRY(read8(&h.d263.decSpecificInfo.u8H263Level));
    return read8(&h.d263.decSpecificInfo.u8H263Profile);
  }
  // 'samr' and 'sawb'.
  tAMRSampleEntry& a = se.sawb;
  TRY(ReadAudioFields(a.u8Reserved1, &a.u16Reserved2, &a.u16Reserved3, &a.u32Reserved4, &a.u16TimeScale,
                      &a.u16Reserved5));
  TRY(MP4ParseAtom(&a.damr.base));
  tAMRDecSpecStruc& d = a.damr.decSpecificInfo;
  TRY(read32(&d.u32Vendor));
  TRY(read8(&d.u8DecoderVersion));
  TRY(read16(&d.u16ModeSet));
  TRY(read8(&d.u8ModeChangePeriod));
  TRY(read8(&d.u8FramesPerSample));
  if (type == Mp4Type("samr")) {
    set_audioType(53, 8000, 11, 1);
  } else {
    set_audioType(54, 16000, 8, 1);
  }
  return MP4NoErr;
}

// Skips a descriptor payload of `size` bytes.
MP4Err SkipDescriptor(UINT32 size) { return readDataDummy(size); }

}  // namespace

// ---- The cursor ----

int Init_Mp4parser(UINT8* ptrBuffer, UINT32 atom_size) {
  g_theFile.u32Size = 0;
  g_theFile.u32Rx = 0;
  g_theFile.u32Wx = g_theFile.u32Available = ptrBuffer != nullptr ? atom_size : 0;
  g_theFile.Data = g_theFile.ptr = ptrBuffer;
  gBoxEnd = g_theFile.u32Wx;
  g_Moov = nullptr;
  return 0;
}

MP4Err readData(UINT32 bytes, void* outData) {
  if (bytes > g_theFile.u32Available) return MP4IOErr;
  if (bytes != 0 && outData != nullptr) std::memcpy(outData, g_theFile.ptr, bytes);
  return readDataDummy(bytes);
}

MP4Err readDataDummy(UINT32 bytes) {
  if (bytes > g_theFile.u32Available) return MP4IOErr;
  g_theFile.ptr += bytes;
  g_theFile.u32Rx += bytes;
  g_theFile.u32Available -= bytes;
  return MP4NoErr;
}

MP4Err rollbackData(UINT32 bytes) {
  if (bytes > g_theFile.u32Rx) return MP4IOErr;
  g_theFile.ptr -= bytes;
  g_theFile.u32Rx -= bytes;
  g_theFile.u32Available += bytes;
  return MP4NoErr;
}

MP4Err read8(UINT8* outVal) { return readData(1, outVal); }

MP4Err read16(UINT16* outVal) {
  UINT8 b[2];
  TRY(readData(2, b));
  *outVal = bytes::Be16(b);
  return MP4NoErr;
}

MP4Err read32(UINT32* outVal) {
  UINT8 b[4];
  TRY(readData(4, b));
  read32AndConvertToLittleEndian(outVal, b);
  return MP4NoErr;
}

void read32AndConvertToLittleEndian(UINT32* outVal, const UINT8* ptr) {
  *outVal = bytes::Be32(ptr);
}

void MP4TypeToString(UINT32 inType, char* ioStr) {
  for (int i = 0; i < 4; ++i) {
    const UINT8 c = static_cast<UINT8>(inType >> (24 - 8 * i));
    ioStr[i] = c < 32 || c > 126 ? '.' : static_cast<char>(c);
  }
  ioStr[4] = 0;
}

UINT32 FOUR_BYTE_ALIGN(UINT8* heap, UINT32 CurUsedSpace) {
  return (PTR_TO_U32(heap) + CurUsedSpace + 3) & ~3u;
}

// ---- Readers ----

MP4Err MP4ParseAtom(tAtom* atom) {
  if (g_theFile.u32Available == 0) return MP4EOF;
  if (atom == nullptr) return MP4BadParamErr;
  UINT32 size = 0;
  TRY(read32(&size));
  if (size == 0) return MP4NoQTAtomErr;
  // A box that does not end inside the buffer; also the 64-bit size form (size 1).
  if (size < 8 || size - 4 > g_theFile.u32Available) return MP4BadDataErr;
  atom->u32Size = size;
  TRY(read32(&atom->u32Type));
  if (atom->u32Type == Mp4Type("uuid")) {
    if (size < 24) return MP4BadDataErr;
    TRY(readData(16, atom->u8UUID));
    TRY(readDataDummy(size - 24));
  }
  return MP4NoErr;
}

MP4Err MP4ParseFullAtom(tFullAtom* atom) {
  UINT32 word = 0;
  TRY(read32(&word));
  atom->u8Version = static_cast<UINT8>(word >> 24);
  atom->u32Flags = word & 0xFFFFFF;
  return MP4NoErr;
}

MP4Err MP4ParseUnknown(tAtom* atom) { return readDataDummy(atom->u32Size - 8); }

MP4Err MP4ParseMVHD() {
  tMovieHeaderAtom& h = g_Moov->mvhd;
  TRY(MP4ParseFullAtom(&h.full));
  TRY(ReadTime(h.full.u8Version, &h.creationTime));
  TRY(ReadTime(h.full.u8Version, &h.modificationTime));
  TRY(read32(&h.timeScale));
  TRY(ReadTime(h.full.u8Version, &h.duration));
  TRY(read32(&h.qt_preferredRate));
  TRY(read16(&h.qt_preferredVolume));
  TRY(readData(10, h.qt_reserved));
  for (UINT32* m : {&h.qt_matrixA, &h.qt_matrixB, &h.qt_matrixU, &h.qt_matrixC, &h.qt_matrixD, &h.qt_matrixV,
                    &h.qt_matrixX, &h.qt_matrixY, &h.qt_matrixW, &h.qt_previewTime, &h.qt_previewDuration,
                    &h.qt_posterTime, &h.qt_selectionTime, &h.qt_selectionDuration, &h.qt_currentTime,
                    &h.nextTrackID}) {
    TRY(read32(m));
  }
  return MP4NoErr;
}

MP4Err MP4ParseTKHD(tTrackHeaderAtom* h) {
  TRY(MP4ParseFullAtom(&h->full));
  TRY(ReadTime(h->full.u8Version, &h->creationTime));
  TRY(ReadTime(h->full.u8Version, &h->modificationTime));
  TRY(read32(&h->trackID));
  TRY(read32(&h->qt_reserved1));
  TRY(ReadTime(h->full.u8Version, &h->duration));
  TRY(readData(8, h->qt_reserved2));
  for (UINT16* v : {&h->qt_layer, &h->qt_alternateGroup, &h->qt_volume, &h->qt_reserved3}) TRY(read16(v));
  for (UINT32* m : {&h->qt_matrixA, &h->qt_matrixB, &h->qt_matrixU, &h->qt_matrixC, &h->qt_matrixD,
                    &h->qt_matrixV, &h->qt_matrixX, &h->qt_matrixY, &h->qt_matrixW, &h->qt_trackWidth,
                    &h->qt_trackHeight}) {
    TRY(read32(m));
  }
  return MP4NoErr;
}

MP4Err MP4ParseTREF(tTrackReferenceAtom* atom) {
  TRY(MP4ParseAtom(&atom->type.base));
  return read32(&atom->type.u32TrackID);
}

MP4Err MP4ParseELST(tEditListAtom* e) {
  TRY(MP4ParseFullAtom(&e->full));
  TRY(read32(&e->u32EntryCount));
  const UINT32 wide = e->full.u8Version == 1 ? 20 : 12;
  e->u32EntryCount = ClipCount(e->u32EntryCount, wide);
  for (UINT32 i = 0; i < e->u32EntryCount; ++i) {
    UINT32 duration = 0, hi = 0, lo = 0;
    UINT16 rate = 0, reserved = 0;
    TRY(ReadTime(e->full.u8Version, &duration));
    if (e->full.u8Version == 1) TRY(read32(&hi));
    TRY(read32(&lo));
    TRY(read16(&rate));
    TRY(read16(&reserved));
    if (i >= kMp4Edits) {  // later edits are not kept
      if (i == kMp4Edits) MOVLOG(KMPEG, "<<LOC_MP4_WARN>> %u edits: the first %u are kept\n", e->u32EntryCount, kMp4Edits);
      continue;
    }
    e->u32SegmentDuration[i] = duration;
    e->s32MediaTime[i] = static_cast<INT32>(lo);  // a 64-bit -1 keeps its meaning
    e->s16MediaRate[i] = static_cast<INT16>(rate);
    e->s16Reserved[i] = static_cast<INT16>(reserved);
  }
  return MP4NoErr;
}

MP4Err MP4ParseMDHD(tMediaHeaderAtom* h) {
  TRY(MP4ParseFullAtom(&h->full));
  TRY(ReadTime(h->full.u8Version, &h->creationTime));
  TRY(ReadTime(h->full.u8Version, &h->modificationTime));
  TRY(read32(&h->timeScale));
  TRY(ReadTime(h->full.u8Version, &h->duration));
  TRY(read16(&h->language));
  return read16(&h->qt_quality);
}

MP4Err MP4ParseHDLR(tHandlerAtom* h) {
  TRY(MP4ParseFullAtom(&h->full));
  for (UINT32* v : {&h->u32ComponentType, &h->u32HandlerType, &h->u32ComponentManufacturer,
                    &h->u32ComponentFlags, &h->u32ComponentFlagsMask}) {
    TRY(read32(v));
  }
  // 3GPP timed text comes from newer writers under the subtitle handler: it is the same stream.
  if (h->u32HandlerType == Mp4Type("sbtl")) h->u32HandlerType = Mp4Type("text");
  HandlerType = h->u32HandlerType;
  // The name is not used: its first bytes are kept, the rest is left to the box's end.
  const UINT32 name = HandlerSize > 32 ? HandlerSize - 32 : 0;
  return readData(std::min<UINT32>({name, sizeof h->strName, g_theFile.u32Available}), h->strName);
}

MP4Err MP4ParseDREF(tDataReferenceAtom* d) {
  TRY(MP4ParseFullAtom(&d->full));
  TRY(read32(&d->u32EntryCount));
  const UINT32 boxEnd = gBoxEnd;
  for (UINT32 i = 0; i < d->u32EntryCount && Pos() + 8 <= boxEnd; ++i) {
    const UINT32 start = Pos();
    tAtom entry{};
    TRY(MP4ParseAtom(&entry));
    if (entry.u32Type == Mp4Type("url ")) {
      d->url.full.base = entry;
      TRY(MP4ParseFullAtom(&d->url.full));
    }
    if (!SeekTo(EndOf(start, entry.u32Size))) return MP4IOErr;
  }
  return MP4NoErr;
}

MP4Err MP4ParseSTTS(tTimeToSampleAtom* t) {
  TRY(MP4ParseFullAtom(&t->full));
  t->u32CurX = t->u32CurXCount = t->u32CurTS = 0;
  return ReadTable(&t->u32EntryCount, &t->u32SampleCountAndDelta, 8);
}

MP4Err MP4ParseCTTS(tCompositionTimeToSampleAtom* t) {
  TRY(MP4ParseFullAtom(&t->full));
  return ReadTable(&t->u32EntryCount, &t->u32SampleCountAndOffset, 8);
}

MP4Err MP4ParseSTSC(tSampleToChunkAtom* t) {
  TRY(MP4ParseFullAtom(&t->full));
  t->u32CurIndex = 0;
  return ReadTable(&t->u32EntryCount, &t->u32FirstChunk, 12);
}

MP4Err MP4ParseSTCO(tChunkOffsetAtom* t) {
  TRY(MP4ParseFullAtom(&t->full));
  return ReadTable(&t->u32EntryCount, &t->u32ChunkOffset, 4);
}

MP4Err MP4ParseSTSS(tSyncSampleAtom* t) {
  TRY(MP4ParseFullAtom(&t->full));
  t->u32CurX = t->u32CurXCount = 0;
  return ReadTable(&t->u32EntryCount, &t->u32SampleNumber, 4);
}

MP4Err MP4ParseSTSZ(tSampleSizeAtom* t) {
  TRY(MP4ParseFullAtom(&t->full));
  TRY(read32(&t->u32SampleSize));
  TRY(read32(&t->u32SampleCount));
  t->u32EntrySize = g_theFile.ptr;
  t->u32CurX = 0;
  if (t->u32SampleSize != 0) return MP4NoErr;
  t->u32SampleCount = ClipCount(t->u32SampleCount, 4);
  return readDataDummy(t->u32SampleCount * 4);
}

MP4Err MP4ParseSTSD(tSampleDescriptionAtom* stsd) {
  TRY(MP4ParseFullAtom(&stsd->full));
  TRY(read32(&stsd->u32EntryCount));
  const UINT32 boxEnd = gBoxEnd;
  for (UINT32 i = 0; i < stsd->u32EntryCount && Pos() + 8 <= boxEnd; ++i) {
    const UINT32 start = Pos();
    tAtom head{};
    TRY(MP4ParseAtom(&head));
    const UINT32 end = std::min(EndOf(start, head.u32Size), boxEnd);
    gBoxEnd = end;
    const MP4Err err = ReadSampleEntry(stsd, head, end);
    gBoxEnd = boxEnd;
    if (err != MP4NoErr) return err;
    if (!SeekTo(end)) return MP4IOErr;
  }
  return MP4NoErr;
}

MP4Err MP4ParseVMHD(tVideoMediaHeaderAtom* v) {
  TRY(MP4ParseFullAtom(&v->full));
  return readData(8, v->u8Reserved);
}

MP4Err MP4ParseSMHD(tSoundMediaHeaderAtom* s) {
  TRY(MP4ParseFullAtom(&s->full));
  return readData(4, s->u8Reserved);
}

MP4Err MP4ParseUDTA(tUserDataAtom* u) { return readDataDummy(u->base.u32Size - 8); }

MP4Err MP4ParseMDAT(tMediaDataAtom* m) {
  m->data = g_theFile.ptr;
  return readDataDummy(m->base.u32Size - 8);
}

MP4Err MP4ParseFTYP(tFileTypeAtom* f) {
  for (UINT32* v : {&f->u32Brand, &f->u32MinorVersion, &f->u32CompatibleBrands1, &f->u32CompatibleBrands2,
                    &f->u32CompatibleBrands3}) {
    TRY(read32(v));
  }
  return MP4NoErr;
}

MP4Err MP4ParseBaseDescriptor(tBaseDescriptor* desc, UINT32* pu32ReadLen) {
  TRY(read8(&desc->u8Tag));
  UINT32 n = 1;
  UINT8 b = 0x80;
  // The size is the first byte with its top bit clear; the 0x80 bytes of the padded form before
  // it add nothing, so a descriptor's payload is at most 127 bytes.
  for (int i = 0; i < 4 && (b & 0x80) != 0; ++i, ++n) TRY(read8(&b));
  desc->u32Size = b & 0x7F;
  desc->u32BytesRead = 0;
  *pu32ReadLen = n;
  return MP4NoErr;
}

MP4Err MP4ParseES_Descriptor(tES_Descriptor* es) {
  UINT32 head = 0;
  TRY(MP4ParseBaseDescriptor(&es->base, &head));
  TRY(read16(&es->u16ESID));
  UINT8 flags = 0;
  TRY(read8(&flags));
  es->u1StreamDependenceFlag = flags >> 7 & 1;
  es->u1URLFlag = flags >> 6 & 1;
  es->u1OCRstreamFlag = flags >> 5 & 1;
  es->u5StreamPriority = flags & 0x1F;
  es->u8NumOfDecoderConfigDesc = es->u8NumOfSLConfigDesc = 0;
  UINT32& done = es->base.u32BytesRead;
  done = 3;
  if (es->u1StreamDependenceFlag != 0) {
    TRY(read16(&es->u16DependsOnESID));
    done += 2;
  }
  if (es->u1URLFlag != 0) {
    TRY(read8(&es->u8URLlength));
    TRY(readData(es->u8URLlength, es->strURL));
    done += 1 + es->u8URLlength;
  }
  if (es->u1OCRstreamFlag != 0) {
    TRY(read16(&es->u16OCR_ESID));
    done += 2;
  }
  while (done < es->base.u32Size) {
    tBaseDescriptor sub{};
    UINT32 len = 0;
    TRY(MP4ParseBaseDescriptor(&sub, &len));
    done += len;
    if (sub.u8Tag == 4) {
      tDecoderConfigDescriptor& dc = es->DecoderConfigDesc;
      dc.base = sub;
      TRY(read8(&dc.u8ObjectTypeIndication));
      UINT32 word = 0;
      TRY(read32(&word));
      dc.u6StreamType = static_cast<UINT8>(word >> 26);
      dc.u1UpStream = word >> 25 & 1;
      dc.u1Reserved = word >> 24 & 1;
      dc.u24BufferSizeDB = word & 0xFFFFFF;
      TRY(read32(&dc.u32MaxBitrate));
      TRY(read32(&dc.u32AvgBitrate));
      for (UINT32 used = 13; used < sub.u32Size;) {
        tBaseDescriptor inner{};
        UINT32 innerLen = 0;
        TRY(MP4ParseBaseDescriptor(&inner, &innerLen));
        used += innerLen + inner.u32Size;
        if (inner.u8Tag == 5) {
          // Information past the record's 128 bytes is not kept.
          dc.DecSpecificInfo.base = inner;
          const UINT32 kept = std::min(inner.u32Size, kMp4DecoderInfo);
          if (kept < inner.u32Size) {
            MOVLOG(KMPEG, "<<LOC_MP4_WARN>> decoder information of %u bytes: the first %u are kept\n", inner.u32Size, kept);
          }
          TRY(readData(kept, dc.DecSpecificInfo.u8Data));
          TRY(readDataDummy(inner.u32Size - kept));
        } else {
          TRY(SkipDescriptor(inner.u32Size));
        }
      }
      es->u8NumOfDecoderConfigDesc += 1;
    } else if (sub.u8Tag == 6) {
      es->SLConfigDesc.base = sub;
      TRY(read8(&es->SLConfigDesc.u8Predefined));
      if (sub.u32Size > 1) TRY(readDataDummy(sub.u32Size - 1));
      es->u8NumOfSLConfigDesc += 1;
    } else {
      TRY(SkipDescriptor(sub.u32Size));
    }
    done += sub.u32Size;
  }
  if (done > es->base.u32Size) TRY(rollbackData(done - es->base.u32Size));
  return MP4NoErr;
}

MP4Err MP4ParseInitialObjectDescriptor(tInitialObjectDescriptor* od) {
  UINT32 head = 0;
  TRY(MP4ParseBaseDescriptor(&od->base, &head));
  UINT16 word = 0;
  TRY(read16(&word));
  od->u10ObjectDescriptorID = word >> 6;
  od->u1URLFlag = word >> 5 & 1;
  od->u1IncludeInlineProfileLevelFlag = word >> 4 & 1;
  od->u4Reserved = word & 0xF;
  od->u8NumOfESIDIncDesc = 0;
  UINT32 done = 2;
  if (od->u1URLFlag != 0) {
    TRY(read8(&od->u8URLlength));
    TRY(readData(od->u8URLlength, od->strURL));
    done += 1 + od->u8URLlength;
  } else {
    for (UINT8* p : {&od->u8ODProfileLevelIndication, &od->u8SceneProfileLevelIndication,
                     &od->u8AudioProfileLevelIndication, &od->u8VisualProfileLevelIndication,
                     &od->u8GraphicsProfileLevelIndication}) {
      TRY(read8(p));
    }
    done += 5;
  }
  while (done < od->base.u32Size) {
    tBaseDescriptor sub{};
    UINT32 len = 0;
    TRY(MP4ParseBaseDescriptor(&sub, &len));
    if (sub.u8Tag == 14 && od->u8NumOfESIDIncDesc < kMp4EsIdIncs && sub.u32Size >= 4) {
      tES_ID_IncDescriptor& inc = od->ESIDIncDesc[od->u8NumOfESIDIncDesc++];
      inc.base = sub;
      TRY(read32(&inc.u32TrackID));
      TRY(readDataDummy(sub.u32Size - 4));
    } else {
      TRY(SkipDescriptor(sub.u32Size));
    }
    done += len + sub.u32Size;
  }
  return MP4NoErr;
}

// ---- The walk ----

int parseMovie() {
  UINT32 mdat = 0;
  int track = -1;  // the last track opened; -1 before any, or for one past the record's four
  auto cur = [&]() -> tTrackAtom& { return track >= 0 ? g_Moov->trak[track] : gSpareTrack; };
  for (;;) {
    const UINT32 start = Pos();
    tAtom a{};
    const MP4Err got = MP4ParseAtom(&a);
    if (got != MP4NoErr) {  // the end, or a box that does not fit: what was read stays
      if (got != MP4EOF) MOVLOG(KMPEG, "<<LOC_MP4_WARN>> the box at %u does not fit (%d): the walk ends there\n", start, got);
      return 0;
    }
    const UINT32 end = EndOf(start, a.u32Size);
    gBoxEnd = end;
    const UINT32 type = a.u32Type;
    if (type == Mp4Type("uuid")) continue;
    if (type == Mp4Type("moov")) {
      std::memset(&gMovie, 0, sizeof gMovie);
      g_Moov = &gMovie;
      g_Moov->base = a;
      track = -1;
      mdat = 0;
      continue;
    }
    if (g_Moov == nullptr) {  // nothing is kept before the movie box
      if (!SeekTo(end)) return MP4IOErr;
      continue;
    }
    bool leaf = true;
    MP4Err err = MP4NoErr;
    tTrackAtom& t = cur();
    if (type == Mp4Type("mvhd")) {
      g_Moov->mvhd.full.base = a;
      err = MP4ParseMVHD();
    } else if (type == Mp4Type("iods")) {
      g_Moov->iods.full.base = a;
      err = MP4ParseFullAtom(&g_Moov->iods.full);
      if (err == MP4NoErr && a.u32Size != 12) err = MP4ParseInitialObjectDescriptor(&g_Moov->iods.od);
    } else if (type == Mp4Type("trak")) {
      leaf = false;
      if (g_Moov->u8NumOfTrack < kMp4Tracks) {
        track = g_Moov->u8NumOfTrack++;
        std::memset(&g_Moov->trak[track], 0, sizeof(tTrackAtom));
      } else {
        track = -1;  // a fifth kept track is read past
        MOVLOG(KMPEG, "<<LOC_MP4_WARN>> a track past the first %u is skipped\n", kMp4Tracks);
        std::memset(&gSpareTrack, 0, sizeof gSpareTrack);
      }
      cur().base = a;
    } else if (type == Mp4Type("tkhd")) {
      t.tkhd.full.base = a;
      err = MP4ParseTKHD(&t.tkhd);
    } else if (type == Mp4Type("tref")) {
      t.tref.base = a;
      if (a.u32Size == 20) err = MP4ParseTREF(&t.tref);
    } else if (type == Mp4Type("edts")) {
      leaf = false;
      t.edts.base = a;
    } else if (type == Mp4Type("mdia")) {
      leaf = false;
      t.mdia.base = a;
    } else if (type == Mp4Type("minf")) {
      leaf = false;
      t.mdia.minf.base = a;
    } else if (type == Mp4Type("dinf")) {
      leaf = false;
      t.mdia.minf.dinf.base = a;
    } else if (type == Mp4Type("stbl")) {
      leaf = false;
      t.mdia.minf.stbl.base = a;
      t.mdia.minf.stbl.u32CurChunkIndex = 0;
    } else if (type == Mp4Type("mdhd")) {
      t.mdia.mdhd.full.base = a;
      err = MP4ParseMDHD(&t.mdia.mdhd);
    } else if (type == Mp4Type("hdlr")) {
      HandlerSize = a.u32Size;
      t.mdia.hdlr.full.base = a;
      err = MP4ParseHDLR(&t.mdia.hdlr);
      const UINT32 h = HandlerType;
      const bool kept = h == Mp4Type("soun") || h == Mp4Type("vide") || h == Mp4Type("texu") || h == Mp4Type("text");
      // Hint and object-descriptor tracks give their slot to the next track.
      if (err == MP4NoErr && !kept && track >= 0 && track == g_Moov->u8NumOfTrack - 1) g_Moov->u8NumOfTrack -= 1;
    } else if (type == Mp4Type("elst")) {
      t.edts.elst.full.base = a;
      err = MP4ParseELST(&t.edts.elst);
      if (err == MP4NoErr && t.edts.elst.u32EntryCount > 0) {
        if (t.edts.elst.s32MediaTime[0] == -1) t.u32CurEditOffset = t.edts.elst.u32SegmentDuration[0];
        First_ehnancelayer_dts = t.edts.elst.u32SegmentDuration[0];
      }
    } else if (type == Mp4Type("vmhd")) {
      t.mdia.minf.vmhd.full.base = a;
      err = MP4ParseVMHD(&t.mdia.minf.vmhd);
    } else if (type == Mp4Type("smhd")) {
      t.mdia.minf.smhd.full.base = a;
      err = MP4ParseSMHD(&t.mdia.minf.smhd);
    } else if (type == Mp4Type("dref")) {
      t.mdia.minf.dinf.dref.full.base = a;
      err = MP4ParseDREF(&t.mdia.minf.dinf.dref);
    } else if (type == Mp4Type("stts")) {
      t.mdia.minf.stbl.stts.full.base = a;
      err = MP4ParseSTTS(&t.mdia.minf.stbl.stts);
    } else if (type == Mp4Type("ctts")) {
      t.mdia.minf.stbl.ctts.full.base = a;
      err = MP4ParseCTTS(&t.mdia.minf.stbl.ctts);
    } else if (type == Mp4Type("stsd")) {
      t.mdia.minf.stbl.stsd.full.base = a;
      err = MP4ParseSTSD(&t.mdia.minf.stbl.stsd);
    } else if (type == Mp4Type("stsz")) {
      t.mdia.minf.stbl.stsz.full.base = a;
      err = MP4ParseSTSZ(&t.mdia.minf.stbl.stsz);
    } else if (type == Mp4Type("stsc")) {
      t.mdia.minf.stbl.stsc.full.base = a;
      err = MP4ParseSTSC(&t.mdia.minf.stbl.stsc);
    } else if (type == Mp4Type("stco")) {
      t.mdia.minf.stbl.stco.full.base = a;
      err = MP4ParseSTCO(&t.mdia.minf.stbl.stco);
    } else if (type == Mp4Type("stss")) {
      t.mdia.minf.stbl.stss.full.base = a;
      err = MP4ParseSTSS(&t.mdia.minf.stbl.stss);
      g_Moov->seekable = err == MP4NoErr;
    } else if (type == Mp4Type("udta")) {
      g_Udta.base = a;
    } else if (type == Mp4Type("mdat")) {
      if (mdat < kMp4MediaData) {
        g_Mdat[mdat].base = a;
        g_Mdat[mdat].data = g_theFile.ptr;
      } else {
        MOVLOG(KMPEG, "<<LOC_MP4_WARN>> a media data box past the first %u is not kept\n", kMp4MediaData);
      }
      ++mdat;
    }
    if (err != MP4NoErr) return err;
    // Leaves (and boxes not read at all) continue at their declared end.
    if (leaf && !SeekTo(end)) return MP4IOErr;
  }
}
