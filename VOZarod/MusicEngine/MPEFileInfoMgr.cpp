// The music engine's file access, format detection and file description.

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "VOZarod/MusicEngine/MPEMp3Format.h"
#include "MsgRouter/src/DataCache/ipc_file_manager.h"
#include "VOZarod/src/vei.h"
#include "VOZarod/src/movie_engine.h"
#include "VOZarod/MusicEngine/MPEAacFormat.h"
#include "VOZarod/MusicEngine/MPEOggFormat.h"
#include "SysUtil/byte_stream.h"
#include "SysUtil/mpeg_audio.h"
#include "platform/nucleus/nucleus.h"

UINT8 MPEHeaderInfoBuff[SDRAM_MPE_HEADER_CACHE_SZ];
UINT8 MPEAttachedPictureBuffer[MPEAttachedPictureSize];

namespace {

// The ASF Header Object GUID as it is stored in a file.
const UINT8 ASFHeaderObjGUID[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// The in-memory file of the engine's tests.
const UINT8* gMemoryBytes = nullptr;
UINT32 gMemorySize = 0;
constexpr INT32 kMemoryFid = 0x4D454D;

// The Layer III frame length of a header, 0 when its fields are no usable frame.
UINT32 Mp3FrameLength(const UINT8* b, int which) {
  const MpegAudioHeader h = ReadMpegAudioHeader(b);
  const UINT32 br = h.bitrate_index, fr = h.rate_index, pad = h.padding, version = h.version_id;
  if (br < 1 || br > 14 || fr > 2) {
    MPE_TRACE(0x4, "Err IsCorrectMP3Frame br_index %d %u, fr_index %u, padding %u, version %u", which, br, fr, pad,
              version);
    return 0;
  }
  const UINT32 kbps = MpegLayer3Kbps(version, br), hz = MpegSampleRate(version, fr);
  if (kbps == 0 || hz == 0) return 0;
  if (version == 3) return 144 * kbps * 1000 / hz + pad;
  if (version == 2 || version == 0) return 72 * kbps * 1000 / hz + pad;
  return 0;
}

bool Mp3Sync(const UINT8* b) { return b[0] == 0xFF && (b[1] & 0xE6) == 0xE2; }
bool AdtsSync(const UINT8* b) { return b[0] == 0xFF && (b[1] & 0xF6) == 0xF0; }
UINT32 AdtsLength(const UINT8* b) { return (b[3] & 3u) << 11 | UINT32{b[4]} << 3 | b[5] >> 5; }

}  // namespace

// ---- File access ----

void CMPEBFileTool::SetMemoryFile(const UINT8* bytes, UINT32 size) {
  gMemoryBytes = bytes;
  gMemorySize = size;
}

BOOL CMPEBFileTool::FOpen(const BFDES* info) {
  return FOpen(info->Bfilename, static_cast<INT32>(info->Bfilesize), info->IsAPfileFlag, info->BfileType);
}

BOOL CMPEBFileTool::FOpen(const t_char* name, INT32 filesize, BOOL is_ap, FILE_TYPE type) {
  UINT32 n = 0;
  for (; n + 1 < FileFullpassSize && name[n] != 0; ++n) filename[n] = name[n];
  filename[n] = 0;
  IsAPflag = is_ap;
  memPos = 0;
  if (gMemoryBytes != nullptr) {
    fid = kMemoryFid;
    return TRUE;
  }
  if (is_ap) {
    fid = APfileMgr.openFile(filename, O_RDONLY, type);
  } else {
    fid = IPCFileManager::Instance()->openFile(filename, static_cast<UINT32>(filesize), SEQUENCE_READ);
  }
  if (fid < 0) {
    MPE_TRACE(0x1, "CMPEBFileTool::FOpen Error, err %d", fid);
    fid = -1;
    return FALSE;
  }
  return TRUE;
}

void CMPEBFileTool::CloseAfterError() {
  if (gMemoryBytes == nullptr) {
    if (IsAPflag) {
      APfileMgr.closeFile();
    } else {
      IPCFileManager::Instance()->closeFile(fid);
    }
  }
  fid = -1;
}

INT32 CMPEBFileTool::FSRead(INT32 offset, UINT8 origin, UINT8* dest, INT32 size) {
  if (fid < 0 || size < 0) return -1;
  if (gMemoryBytes != nullptr) {
    const INT64 at = origin == START ? offset : origin == CURRENT ? INT64{memPos} + offset : INT64{gMemorySize} + offset;
    if (at < 0 || at > gMemorySize) {
      CloseAfterError();
      return -1;
    }
    const UINT32 n = std::min<UINT32>(static_cast<UINT32>(size), gMemorySize - static_cast<UINT32>(at));
    std::memcpy(dest, gMemoryBytes + at, n);
    memPos = static_cast<UINT32>(at) + n;
    return static_cast<INT32>(n);
  }
  INT32 at, n;
  if (IsAPflag) {
    at = static_cast<INT32>(APfileMgr.seekFile(offset, static_cast<Seek_Origin>(origin)));
    n = at < 0 ? at : APfileMgr.readFile(dest, static_cast<UINT32>(size));
  } else {
    at = IPCFileManager::Instance()->seekFile(fid, offset, origin);
    n = at < 0 ? at : IPCFileManager::Instance()->readFile(fid, dest, static_cast<UINT32>(size));
  }
  if (at < 0) {
    MPE_TRACE(0x1, "CMPEBFileTool::FSRead Seek Error fid %d, SeekOffset %d, SeekOrigin %u, err %d", fid, offset, origin,
              qnv5_get_errno());
  } else if (n < 0) {
    MPE_TRACE(0x1, "CMPEBFileTool::FSRead Read Error fid %d, ReadPtr 0x%x, ReadSize %d, err %d", fid, PTR_TO_U32(dest),
              size, qnv5_get_errno());
  } else {
    return n;
  }
  CloseAfterError();
  return at < 0 ? at : n;
}

INT32 CMPEBFileTool::DFSRead(INT32 offset, UINT8 origin, UINT8* dest, INT32 size, FILE_TYPE) {
  // The modem side's cache would be filled with the file's end only to read 160 bytes; the
  // direct requests bypass it. On this side both are the same read.
  return FSRead(offset, origin, dest, size);
}

BOOL CMPEBFileTool::FClose() {
  if (fid < 0) return FALSE;
  INT32 rc = 0;
  if (gMemoryBytes == nullptr) rc = IsAPflag ? APfileMgr.closeFile() : IPCFileManager::Instance()->closeFile(fid);
  if (rc < 0) {
    MPE_TRACE(0x1, "CMPEBFileTool::FClose Error fid %d, err %d", fid, rc);
    return FALSE;
  }
  filename[0] = 0;
  fid = -1;
  return TRUE;
}

UINT32 CMPEBFileTool::FSize(const t_char* name) {
  if (gMemoryBytes != nullptr) return gMemorySize;
  const UINT32 size = APfileMgr.getFileSize(name);
  if (size == 0) MPE_TRACE(0x1, "CMPEBFileTool::FSize stat error 0x%x", size);
  return size;
}

// ---- The information manager ----

BFDES CMPEFileInfoMgr::GettingFile;
BFDES CMPEFileInfoMgr::PlayingFile;
DSP_CODEC_TYPE CMPEFileInfoMgr::CodecType = CODECTYPE_NONE;
std::map<std::string, CMPEFormatPot*> CMPEFileInfoMgr::FormatPot;
CMPEFrameParser CMPEFileInfoMgr::TagParser;

void CMPEFileInfoMgr::Init() {
  ValidFileSize = VaildFileEndOffset = InfoErrLimitOffset = DummySeekPtr = SearchOffset = 0;
}

void CMPEFileInfoMgr::AddFormatPot(const char* potname) {
  const std::string name = potname;
  if (FormatPot.count(name) != 0) return;  // handlers live until the system stops
  CMPEFormatPot* pot = nullptr;
  if (name == "MP3") pot = new CMPEMp3FormatPot;
  else if (name == "OGG") pot = new CMPEOggFormatPot;
  else if (name == "AAC") pot = new CMPEAacFormatPot;
  else if (name == "M4A") pot = new CMPEM4AFormatPot;
  else if (name == "WMA") pot = new CMPEWMAFormatPot;
  if (pot == nullptr) {
    MPE_TRACE(0x1, "Err CMPEFileInfoMgr::AddFormatPot Add pot fail '%s'", potname);
    return;
  }
  FormatPot[name] = pot;
  MPE_TRACE(0x1, "CMPEFileInfoMgr::AddFormatPot Add '%s' pot", potname);
}

MHINFO CMPEFileInfoMgr::GetFileInfo(const t_char* name, INT32 filesize, BOOL is_ap, FILE_TYPE type) {
  MPE_TRACE(0x1, "CMPEFileInfoMgr::GetFileInfo filesize %d, IsAPstorage %u, filetype 0x%x", filesize, is_ap, type);
  Init();
  GettingFile = {};
  if (name == nullptr) return GettingFile.Bfileinfo;
  UINT32 n = 0;
  for (; n + 1 < FileFullpassSize && name[n] != 0; ++n) GettingFile.Bfilename[n] = name[n];
  GettingFile.IsAPfileFlag = is_ap;
  GettingFile.BfileType = type;
  GettingFile.Bfilesize = is_ap ? GetFileSize() : static_cast<UINT32>(filesize);
  if (GettingFile.Bfilesize == 0) return GettingFile.Bfileinfo;
  const MFFORMAT format = GetFileFormat();
  GettingFile.Bfileinfo.FileFormat = format;
  const char* pot = nullptr;
  switch (format) {
    case MF_MPEG1_LAYER3: case MF_MPEG2_LAYER3: case MF_MPEG25_LAYER3: pot = "MP3"; break;
    case MF_AAC_ADTS: case MF_AAC_ADIF: pot = "AAC"; break;
    case MF_M4A: pot = "M4A"; break;
    case MF_WMA: pot = "WMA"; break;
    case MF_OGG: pot = "OGG"; break;
    default: break;
  }
  const auto it = pot == nullptr ? FormatPot.end() : FormatPot.find(pot);
  if (it == FormatPot.end()) {
    MPE_TRACE(0x1, "Err CMPEFileInfoMgr::GetFileInfo not found fileformat 0x%x", format);
  } else {
    it->second->GetFormatInfo(&GettingFile);
  }
  return GettingFile.Bfileinfo;
}

UINT32 CMPEFileInfoMgr::GetFileSize() { return FSize(GettingFile.Bfilename); }

BOOL CMPEFileInfoMgr::ReadLeadingTag(const UINT8* head, const char* where) {
  BFDES& f = GettingFile;
  const UINT32 h = TagParser.ID3HeaderParse(head);
  f.ID3Size = 0;
  if (h != 0 && h < f.Bfilesize) {
    f.ID3Size = static_cast<INT32>(h);
    if (TagParser.ID3BodyParse(this)) f.Bfileinfo.ID3Info = TagParser.GetTagInfo();
    if (fid < 0) return FALSE;  // the tag's read failed and closed the file
  }
  ValidFileSize = static_cast<INT32>(f.Bfilesize) - f.ID3Size - f.TagSize;
  f.BfileEndOffset = f.Bfilesize - std::min<UINT32>(f.Bfilesize, static_cast<UINT32>(f.TagSize) + MPEAllowFileEndDummySize);
  // At most 1 MiB of the audio is scanned. The bound counts from the tag's end: counted from
  // the file's start, a tag larger than 1 MiB (a big cover picture) would leave no audio to scan.
  INT64 span = INT64{std::max(ValidFileSize, 0)} * InfoErrLimitRate / 100;
  if (span > InfoErrLimitMaxOffset) {
    MPE_TRACE(0x1, "GetFileFormat InfoErrLimitOffset is too large %lld%s. it change to %d", static_cast<long long>(span),
              where, InfoErrLimitMaxOffset);
    span = InfoErrLimitMaxOffset;
  }
  InfoErrLimitOffset = static_cast<INT32>(span + f.ID3Size);
  return TRUE;
}

MFFORMAT CMPEFileInfoMgr::GetFileFormat() {
  BFDES& f = GettingFile;
  UINT8* buf = MPEHeaderInfoBuff;
  // The parser's record may still share buffers with a description a caller owns.
  TagParser.InitData();
  if (!FOpen(&f)) return UNKOWN_FORMAT;
  if (f.Bfilesize < 160 || DFSRead(static_cast<INT32>(f.Bfilesize - 160), START, buf, 160, f.BfileType) != 160) {
    FClose();
    return UNKOWN_FORMAT;
  }
  if (TagParser.TagParse(buf, f.Bfilesize)) {
    f.TagSize = static_cast<INT32>(TagParser.GetTagSize());
    f.Bfileinfo.ID3Info = TagParser.GetTagInfo();
  }
  std::memset(buf, 0, 10);
  if (FSRead(0, START, buf, 10) < 0) return UNKOWN_FORMAT;
  UINT8 head[10];
  std::memcpy(head, buf, 10);
  if (!ReadLeadingTag(head, "")) return UNKOWN_FORMAT;

  MFFORMAT format = UNKOWN_FORMAT;
  std::memset(buf, 0, 30);
  if (FSRead(f.ID3Size, START, buf, 30) < 0) return UNKOWN_FORMAT;
  if (std::memcmp(buf, "ADIF", 4) == 0) {
    format = MF_AAC_ADIF;
    CodecType = MPEG4_AAC_ADIF_DEC;
  } else if (std::memcmp(buf + 4, "ftyp", 4) == 0) {
    format = MF_M4A;
    CodecType = MPEG4_AAC_DEC;
  } else if (std::memcmp(buf, "OggS", 4) == 0) {
    format = MF_OGG;
    CodecType = OGG_VORBIS_DEC;
  } else if (std::memcmp(buf, ASFHeaderObjGUID, 16) == 0 && bytes::Le16(buf + 24) <= 256) {
    format = MF_WMA;
  }

  DummySeekPtr = f.ID3Size;
  while (format == UNKOWN_FORMAT && DummySeekPtr < InfoErrLimitOffset) {
    const INT32 got = FSRead(DummySeekPtr, START, buf, MPEHeaderSeekSize);
    if (got < 0) return UNKOWN_FORMAT;
    // Only the bytes this read brought are scanned: what lies past a short read is left over
    // from an earlier file.
    const UINT32 n = static_cast<UINT32>(got);
    SearchOffset = n < 4 ? 0 : static_cast<INT32>(FindKnownFrameInDummy(buf, n));
    if (n >= 4 && static_cast<UINT32>(SearchOffset) < n - 2) {
      f.FirstFramePtr = static_cast<UINT32>(DummySeekPtr + SearchOffset);
      const UINT8* at = buf + SearchOffset;
      if ((at[1] & 0xF6) == 0xF0) {
        MPE_TRACE(0x1, "CMPEFileInfoMgr::GetFileFormat set AAC format, firstFrame %u, ValidFileSize %d, ID3Size %d",
                  f.FirstFramePtr, ValidFileSize, f.ID3Size);
        format = MF_AAC_ADTS;
        CodecType = MPEG4_AAC_DEC;
        const INT32 len = IsCorrectAACFrame(at, n - static_cast<UINT32>(SearchOffset));
        if (len > 0) {
          std::memset(buf, 0, 10);
          if (FSRead(static_cast<INT32>(f.FirstFramePtr) + len, START, buf, 10) < 0) return UNKOWN_FORMAT;
          std::memcpy(head, buf, 10);
          if (!ReadLeadingTag(head, " in AAC ")) return UNKOWN_FORMAT;
        }
      } else if ((at[1] & 0xE6) == 0xE2) {
        MPE_TRACE(0x1, "CMPEFileInfoMgr::GetFileFormat set MP3 format, firstFrame %u, ValidFileSize %d, ID3Size %d",
                  f.FirstFramePtr, ValidFileSize, f.ID3Size);
        format = MF_MPEG1_LAYER3;
        CodecType = MPEG4_MP3_DEC;
        static const char16_t kArmFile[] = u"/a/Sounds/Music/1027PlayViaArmCodec.mp3";
        if (gUseARMCodec != 0 || std::u16string_view(f.Bfilename) == kArmFile) {
          f.PlayCodecType = MPE_ARMCODEC;
          CodecType = ARM_MP3_DEC;
          MPE_TRACE(0x1, "Warn Set Arm Codec gUseARMCodec %u", gUseARMCodec);
        }
      }
    }
    if (format == UNKOWN_FORMAT) {
      MPE_TRACE(0x4, "Warn CMPEFileInfoMgr::GetFileFormat seekPtr %d, InfoLimit %d", DummySeekPtr, InfoErrLimitOffset);
      DummySeekPtr += static_cast<INT32>(MPEHeaderSeekSize);
      if (DummySeekPtr < InfoErrLimitOffset) NU_Sleep(1);
    }
  }
  FClose();
  return format;
}

BOOL CMPEFileInfoMgr::IsGettedFile(const t_char* name, UINT32 filesize) {
  if (filesize == 0) filesize = FSize(name);
  if (std::u16string_view(name) != std::u16string_view(GettingFile.Bfilename)) {
    MPE_TRACE(0x1, "CMPEFileInfoMgr::IsGettedFile diffrent file");
    return FALSE;
  }
  if (filesize != GettingFile.Bfilesize) {
    MPE_TRACE(0x1, "CMPEFileInfoMgr::IsGettedFile different size %u, %u", filesize, GettingFile.Bfilesize);
    return FALSE;
  }
  return TRUE;
}

void CMPEFileInfoMgr::GetPlayFileDescription(const t_char* name, UINT32 filesize, BFDES* out) {
  PlayingFile = {};
  if (IsGettedFile(name, filesize)) PlayingFile = GettingFile;
  *out = PlayingFile;
}

UINT32 CMPEFileInfoMgr::GetAPICData(const t_char* name, INT32 filesize, BOOL is_ap, FILE_TYPE type, UINT32 apic_offset) {
  MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData ApicOffset %u", apic_offset);
  // A picture frame lies after the 10-byte tag header; an offset before it is no description's.
  if (apic_offset < 10) return 0;
  if (!FOpen(name, filesize, is_ap, type)) {
    MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData fileopen error %d", fid);
    return 0;
  }
  // A version 4 tag gives its frame sizes synchsafe, the picture frame's too.
  UINT8 tag[10] = {};
  if (FSRead(0, START, tag, 10) < 0) return 0;
  const bool synchsafe = std::memcmp(tag, "ID3", 3) == 0 && tag[3] >= 4;
  UINT8 head[MAX_APIC_HEADER_SIZE] = {};
  const INT32 got = FSRead(static_cast<INT32>(apic_offset), START, head, MAX_APIC_HEADER_SIZE);
  if (got < 0) {
    MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData APIC Header fread error offset %u, %d", apic_offset + 10,
              qnv5_get_errno());
    return 0;
  }
  // An M4A cover: the "data" box of the "covr" item, its picture after 16 bytes of header.
  if (got >= 16 && std::memcmp(head + 4, "data", 4) == 0) {
    const UINT32 box = bytes::Be32(head);
    const UINT32 size = box < 16 ? 0 : std::min<UINT32>(box - 16, MPEAttachedPictureSize);
    const INT32 n = size == 0 ? -1 : FSRead(static_cast<INT32>(apic_offset + 16), START, MPEAttachedPictureBuffer, static_cast<INT32>(size));
    FClose();
    return n > 0 && static_cast<UINT32>(n) == size ? size : 0;
  }
  if (synchsafe) {
    const UINT32 size = CMPEFrameParser::Get7bitSizeforMSB(head + 4, 4);
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<UINT8>(size >> (24 - 8 * i));
  }
  ID3_FRAME frame;
  const UINT32 data = std::memcmp(head, "APIC", 4) == 0 ? TagParser.ID3APICFrameParse(head, static_cast<UINT32>(got), &frame) : 0;
  if (data == 0) {
    MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData APIC Parser error");
    FClose();
    return 0;
  }
  const UINT32 size = frame.Size + 10 - data;
  MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData FrameSize %u, APICDataOffset %u, DataSize %u", frame.Size, data, size);
  // Only the picture's own bytes count (the length returned): the megabyte behind them is not
  // cleared for every picture.
  const INT32 n = FSRead(static_cast<INT32>(apic_offset + data), START, MPEAttachedPictureBuffer, static_cast<INT32>(size));
  if (n < 0) {
    MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData ReadData fread error offset %u, %d", apic_offset + data, n);
    return 0;
  }
  if (!FClose()) MPE_TRACE(0x2, "CMPEFileInfoMgr::GetAPICData file close error 0x%x", fid);
  // A frame that claims more than the file holds gives no picture rather than a cut one.
  return static_cast<UINT32>(n) == size ? size : 0;
}

void CMPEFileInfoMgr::ReleaseGettingFileTagBuffer(ID3_TAG* tag) {
  MPE_TRACE(0x1, "ReleaseGettingFileTagBuffer file size %u", GettingFile.Bfilesize);
  TagParser.ReleaseEntireID3TagBuffer(tag);
  GettingFile.Bfileinfo.ID3Info = {};
}

// ---- Frame recognition ----

INT32 CMPEFileInfoMgr::IsCorrectAACFrame(const UINT8* d, UINT32 size) {
  if (size < 6) return 0;
  const UINT32 l = AdtsLength(d);
  if (UINT64{l} + 6 > size) {
    MPE_TRACE(0x4, "Err IsCorrectAACFrame 1 st searching length over %u, %u", l, size);
    return 0;
  }
  if (!AdtsSync(d + l)) {
    MPE_TRACE(0x4, "Err IsCorrectAACFrame searching fail 0x%x, 0x%x", d[l], d[l + 1]);
    return 0;
  }
  const UINT32 m = AdtsLength(d + l);
  if (UINT64{l} + m + 6 > size) {
    MPE_TRACE(0x4, "Err IsCorrectAACFrame 2nd searching length over %u, %u", l + m, size);
    return 0;
  }
  if (!AdtsSync(d + l + m)) {
    MPE_TRACE(0x4, "Err IsCorrectAACFrame Find next frame error 0x%x, 0x%x, size %u, nextframesize %u", d[l + m],
              d[l + m + 1], l, m);
    return 0;
  }
  return static_cast<INT32>(l);
}

BOOL CMPEFileInfoMgr::IsCorrectMP3Frame(const UINT8* d, INT32 size) {
  if (size < 4) return FALSE;
  const UINT32 first = Mp3FrameLength(d, 1);
  if (first == 0 || first + 4 > static_cast<UINT32>(size)) {
    MPE_TRACE(0x4, "Err IsCorrectMP3Frame 1 st searching length over or invalid %u, %d", first, size);
    return FALSE;
  }
  if (!Mp3Sync(d + first)) {
    MPE_TRACE(0x4, "Err IsCorrectMP3Frame first frame's next frame size is %u not correct.", first);
    return FALSE;
  }
  const UINT32 second = Mp3FrameLength(d + first, 2);
  if (second == 0 || first + second + 2 > static_cast<UINT32>(size)) {
    MPE_TRACE(0x4, "Err IsCorrectMP3Frame 2 nd  searching length over or invalid %u, %d", second, size);
    return FALSE;
  }
  if (!Mp3Sync(d + first + second)) {
    MPE_TRACE(0x4, "Err IsCorrectMP3Frame second frame's next frame size is %u not correct.", second);
    return FALSE;
  }
  return TRUE;
}

UINT32 CMPEFileInfoMgr::FindKnownFrameInDummy(const UINT8* d, UINT32 size) {
  if (size < 3) return 0;
  for (UINT32 i = 0; i < size - 2; ++i) {
    if (d[i] != 0xFF || (d[i + 1] & 0xE0) != 0xE0) continue;
    if ((d[i + 1] & 0xF6) == 0xF0 && IsCorrectAACFrame(d + i, size - i) > 0) return i;
    if ((d[i + 1] & 0xE6) == 0xE2 && IsCorrectMP3Frame(d + i, static_cast<INT32>(size - i))) return i;
  }
  MPE_TRACE(0x4, "Err FindMp3FrameInDummy frame not found size FindSize %u", size);
  return size - 2;
}

// ---- M4A and WMA through the movie engine ----

namespace {
void FromMovieEngine(BFDES* d, const char* kind) {
  MOV_File_INFO_t info{};
  const int rc = VEI_GetFileInfo(d->Bfilename, d->Bfilesize, d->IsAPfileFlag, d->BfileType, &info);
  if (rc != 0) {
    MPE_TRACE(0x1, "Err CMPE%sFormatPot::GetFormatInfo file parsing error %d", kind, rc);
    return;
  }
  d->Bfileinfo.Bitrate = info.Bitrate;
  d->Bfileinfo.SampleRate = info.Width;
  d->Bfileinfo.TotalPlayTime = info.TimeDuration;
  d->Bfileinfo.PRes = 1;
  MPE_TRACE(0x1, "CMPE%sFormatPot::GetFormatInfo bitrate %u, duration %u", kind, info.Bitrate, info.TimeDuration);
}
}  // namespace

// ---- M4A and WMA tags ----
//
// An M4A file names its song in iTunes items (moov/udta/meta/ilst: "\xA9nam", "\xA9ART",
// "\xA9alb", "covr", each holding a "data" box), a WMA file in its Content Description object
// (title, author) and its Extended Content Description (WM/AlbumTitle). The texts become the
// description's tag elements, as an ID3 tag's would; an M4A cover is found by the offset of
// its "data" box, which MEI_ReadAPICData reads.

namespace {

constexpr UINT32 kTagTextLimit = 1024;

using bytes::Be32;
using bytes::Le16;
using bytes::Le64;

void SetText(TAG_ELEMENT* e, const UINT8* bytes, UINT32 size, UINT8 enc) {
  if (e->Info != nullptr || size == 0) return;  // a leading ID3 tag's text stays
  size = std::min(size, kTagTextLimit);
  auto* copy = new UINT8[size];
  std::memcpy(copy, bytes, size);
  *e = {size, enc, enc == UTF_16 ? static_cast<UINT8>(BOM_LE) : static_cast<UINT8>(BOM_NONE), copy};
}

// The box of type `type` among the boxes from `from` to `to`: its body's offset and its end.
bool FindBox(CMPEBFileTool* t, UINT32 from, UINT32 to, const char* type, UINT32* body, UINT32* end) {
  for (UINT32 at = from; at + 8 <= to;) {
    UINT8 h[16] = {};
    if (t->FSRead(static_cast<INT32>(at), START, h, 16) < 8) return false;
    UINT64 size = Be32(h);
    UINT32 head = 8;
    if (size == 1) {
      size = UINT64{Be32(h + 8)} << 32 | Be32(h + 12);
      head = 16;
    } else if (size == 0) {
      size = to - at;
    }
    if (size < head || at + size > to) {
      MPE_TRACE(0x1, "Warn M4A tags: box at %u of size %u runs past its parent's end %u", at, static_cast<UINT32>(size), to);
      return false;
    }
    if (std::memcmp(h + 4, type, 4) == 0) {
      *body = at + head;
      *end = static_cast<UINT32>(at + size);
      return true;
    }
    at += static_cast<UINT32>(size);
  }
  return false;
}

void ReadM4ATags(CMPEBFileTool* t, BFDES* d) {
  if (!t->FOpen(d)) return;
  ID3_TAG& tag = d->Bfileinfo.ID3Info;
  UINT32 b = 0, e = d->Bfilesize;
  const bool found = FindBox(t, 0, e, "moov", &b, &e) && FindBox(t, b, e, "udta", &b, &e) &&
                     FindBox(t, b, e, "meta", &b, &e) && FindBox(t, b + 4, e, "ilst", &b, &e);
  for (UINT32 at = b; found && at + 8 <= e;) {
    UINT8 h[8] = {};
    if (t->FSRead(static_cast<INT32>(at), START, h, 8) < 8) break;
    const UINT32 size = Be32(h);
    if (size < 8 || at + size > e) {
      MPE_TRACE(0x1, "Warn M4A tags: item at %u of size %u runs past the list's end %u", at, size, e);
      break;
    }
    UINT32 db = 0, de = 0;
    UINT8 dh[8] = {};
    if (FindBox(t, at + 8, at + size, "data", &db, &de) && de - db >= 8 &&
        t->FSRead(static_cast<INT32>(db), START, dh, 8) == 8) {
      const UINT32 kind = Be32(dh) & 0xFFFFFF, length = de - db - 8;
      TAG_ELEMENT* text = std::memcmp(h + 4, "\xA9nam", 4) == 0   ? &tag.Title
                          : std::memcmp(h + 4, "\xA9" "ART", 4) == 0 ? &tag.Artist
                          : std::memcmp(h + 4, "\xA9" "alb", 4) == 0 ? &tag.Album
                          : std::memcmp(h + 4, "\xA9gen", 4) == 0 ? &tag.Genre
                                                                  : nullptr;
      if (text != nullptr && kind == 1 && length > 0) {
        UINT8 buf[kTagTextLimit];
        const INT32 got = t->FSRead(static_cast<INT32>(db + 8), START, buf, static_cast<INT32>(std::min(length, kTagTextLimit)));
        if (got > 0) SetText(text, buf, static_cast<UINT32>(got), UTF_8);
      } else if (std::memcmp(h + 4, "trkn", 4) == 0 && kind == 0 && length >= 4 && tag.Track.Info == nullptr) {
        // The track number: two bytes of padding, then the number, big-endian (the count of
        // tracks follows); kept as the text an ID3 tag would give.
        UINT8 n[4] = {};
        const UINT32 number = t->FSRead(static_cast<INT32>(db + 8), START, n, 4) == 4 ? (UINT32{n[2]} << 8) | n[3] : 0;
        if (number != 0) {
          char text[8];
          const int len = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(number));
          SetText(&tag.Track, reinterpret_cast<const UINT8*>(text), static_cast<UINT32>(len), TEXT_STRING);
        }
      } else if (std::memcmp(h + 4, "covr", 4) == 0 && (kind == 13 || kind == 14) && length > 0 &&
                 tag.Apic.Size == 0) {
        const char* mime = kind == 13 ? "image/jpeg" : "image/png";
        const UINT32 n = static_cast<UINT32>(std::strlen(mime)) + 1;
        auto* copy = new UINT8[n];
        std::memcpy(copy, mime, n);
        delete[] tag.Apic.Info;
        tag.Apic = {db - 8, TEXT_STRING, BOM_NONE, copy};
      }
    }
    at += size;
  }
  t->FClose();
}

// The ASF objects of the header, from the 30-byte Header Object's end.
const UINT8 kAsfContentDescription[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const UINT8 kAsfExtendedContentDescription[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                                  0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// A UTF-16LE text without its terminating NUL.
UINT32 Utf16Length(const UINT8* p, UINT32 bytes) {
  UINT32 n = bytes & ~1u;
  while (n >= 2 && p[n - 2] == 0 && p[n - 1] == 0) n -= 2;
  return n;
}

void ReadWMATags(CMPEBFileTool* t, BFDES* d) {
  if (!t->FOpen(d)) return;
  ID3_TAG& tag = d->Bfileinfo.ID3Info;
  UINT8 h[30] = {};
  if (t->FSRead(0, START, h, 30) == 30) {
    const UINT64 header_end = std::min<UINT64>(Le64(h + 16), d->Bfilesize);
    std::vector<UINT8> body;
    for (UINT64 at = 30; at + 24 <= header_end;) {
      UINT8 oh[24] = {};
      if (t->FSRead(static_cast<INT32>(at), START, oh, 24) != 24) break;
      const UINT64 size = Le64(oh + 16);
      if (size < 24 || at + size > header_end) {
        MPE_TRACE(0x1, "Warn WMA tags: object at %u of size %u runs past the header's end", static_cast<UINT32>(at),
                  static_cast<UINT32>(size));
        break;
      }
      const bool plain = std::memcmp(oh, kAsfContentDescription, 16) == 0;
      const bool extended = std::memcmp(oh, kAsfExtendedContentDescription, 16) == 0;
      if ((plain || extended) && size - 24 <= 0x10000) {
        body.assign(static_cast<size_t>(size - 24), 0);
        if (t->FSRead(static_cast<INT32>(at + 24), START, body.data(), static_cast<INT32>(body.size())) !=
            static_cast<INT32>(body.size())) {
          break;
        }
      }
      if (plain && body.size() >= 10) {
        // Title, author, copyright, description and rating, their byte lengths first.
        UINT32 pos = 10;
        TAG_ELEMENT* into[2] = {&tag.Title, &tag.Artist};
        for (int i = 0; i < 2; ++i) {
          const UINT32 n = Le16(body.data() + 2 * i);
          if (pos + n > body.size()) break;
          SetText(into[i], body.data() + pos, Utf16Length(body.data() + pos, n), UTF_16);
          pos += n;
        }
      } else if (extended && body.size() >= 2) {
        const UINT32 count = Le16(body.data());
        UINT32 pos = 2;
        for (UINT32 i = 0; i < count && pos + 2 <= body.size(); ++i) {
          const UINT32 name = Le16(body.data() + pos);
          if (pos + 2 + name + 4 > body.size()) break;
          const UINT8* n = body.data() + pos + 2;
          const UINT32 type = Le16(n + name), length = Le16(n + name + 2);
          const UINT8* value = n + name + 4;
          if (value + length > body.data() + body.size()) break;
          const auto is = [&](const char* key) {
            const UINT32 k = static_cast<UINT32>(std::strlen(key));
            if (Utf16Length(n, name) != 2 * k) return false;
            for (UINT32 j = 0; j < k; ++j) {
              if (n[2 * j] != static_cast<UINT8>(key[j]) || n[2 * j + 1] != 0) return false;
            }
            return true;
          };
          if (type == 0 && is("WM/AlbumTitle")) SetText(&tag.Album, value, Utf16Length(value, length), UTF_16);
          if (type == 0 && is("WM/Genre")) SetText(&tag.Genre, value, Utf16Length(value, length), UTF_16);
          pos += 2 + name + 4 + length;
        }
      }
      at += size;
    }
  }
  t->FClose();
}

}  // namespace

void CMPEM4AFormatPot::GetFormatInfo(BFDES* d) {
  FromMovieEngine(d, "M4A");
  if (d->Bfileinfo.PRes != 0) ReadM4ATags(this, d);
}

void CMPEWMAFormatPot::GetFormatInfo(BFDES* d) {
  FromMovieEngine(d, "WMA");
  if (d->Bfileinfo.PRes != 0) ReadWMATags(this, d);
}
