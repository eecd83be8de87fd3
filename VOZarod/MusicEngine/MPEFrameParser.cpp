// The music engine's tag reader. Tags come from any file a person copies onto the phone, so
// every size in them is checked against the bytes it claims before it is followed.

#include "VOZarod/MusicEngine/MPEFrameParser.h"

#include <cstring>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "SysUtil/byte_stream.h"
#include "base/panic.h"

namespace {

const char UsedID3Frames[ID3FID_SIZE][5] = {"TALB", "TCON", "TDRC", "TYER", "TIT2",
                                            "TPE1", "TRCK", "COMM", "APIC", "PRIV"};

// One frame header and the text bytes ID3FrameParse can copy.
constexpr UINT32 kFrameReadSize = 4096;
constexpr UINT32 kApicFrameLimit = 0x20000;

}  // namespace

BOOL CMPEFrameParser::InitData() {
  ID3HeaderData = {};
  TagData = {};
  return TRUE;
}

void CMPEFrameParser::SetElement(TAG_ELEMENT* e, const UINT8* bytes, UINT32 size, UINT8 enc, UINT8 bom) {
  ReleaseID3TagBuffer(e);
  if (size != 0) {
    auto* copy = new UINT8[size];
    std::memcpy(copy, bytes, size);
    e->Info = copy;
  }
  e->Size = size;
  e->TextEnc = enc;
  e->Bom = bom;
}

BOOL CMPEFrameParser::TagParse(const UINT8* b, UINT32 file_size) {
  TagSize = 0;
  ID3HeaderData = {};
  BOOL found = FALSE;
  if (std::memcmp(b, "TAG", 3) == 0) {
    ID3V1TagParse(b);
    TagSize = 128;
    found = TRUE;
  } else if (std::memcmp(b, "APETAG", 6) == 0) {
    TagSize = APETagParse(b);
    found = TRUE;
  }
  if (std::memcmp(b + 32, "TAG", 3) == 0) {
    ID3V1TagParse(b + 32);
    TagSize += 128;
    found = TRUE;
  }
  if (std::memcmp(b + 128, "APETAG", 6) == 0) {
    // An APE size is a 32-bit word from the file; one that claims more than the file holds
    // would put the audio's end before its start.
    const UINT32 ape = APETagParse(b + 128);
    if (UINT64{TagSize} + ape <= file_size) {
      TagSize += ape;
    } else {
      MPE_TRACE(0x1, "Warn TagParse APE size %u beyond the file %u, ignored", ape, file_size);
    }
    found = TRUE;
  }
  if (TagSize > file_size) TagSize = 0;
  return found;
}

UINT32 CMPEFrameParser::ID3HeaderParse(const UINT8* b) {
  if (std::memcmp(b, "ID3", 3) != 0) return 0;
  std::memcpy(ID3HeaderData.id3, "ID3", 3);
  ID3HeaderData.version[0] = b[3];
  ID3HeaderData.version[1] = b[4];
  ID3HeaderData.UnSync = (b[5] >> 7) & 1;
  ID3HeaderData.ExtendHeader = (b[5] >> 6) & 1;
  ID3HeaderData.ExpIndicator = (b[5] >> 5) & 1;
  ID3HeaderData.Footer = (b[5] >> 4) & 1;
  ID3HeaderData.size = Get7bitSizeforMSB(b + 6, 4);
  if (ID3HeaderData.size > 0x20000) {
    MPE_TRACE(0x1, "Warn CMPEFrameParser::ID3HeaderParse ID3 Size too large %u", ID3HeaderData.size);
  }
  return ID3HeaderData.size + (ID3HeaderData.Footer ? 20 : 10);
}

BOOL CMPEFrameParser::ID3BodyParse(CMPEBFileTool* reader) {
  SetElement(&TagData.TAGID, reinterpret_cast<const UINT8*>("ID3V2"), 5, TEXT_STRING, BOM_NONE);
  // Version 4 sizes are synchsafe; read as plain big-endian, a frame of 128 bytes or more
  // would be skipped by the wrong length and the walk would land inside its text.
  const bool synchsafe = ID3HeaderData.version[0] >= 4;
  UINT32 offset = 10;
  UINT8* buffer = MPEHeaderInfoBuff;
  while (ID3HeaderData.size >= offset) {
    std::memset(buffer, 0, kFrameReadSize);
    const INT32 n = reader->FSRead(static_cast<INT32>(offset), 0, buffer, kFrameReadSize);
    if (n < 0) return FALSE;
    if (n < 10) break;  // no whole frame header left in the file
    if (synchsafe) {
      const UINT32 size = Get7bitSizeforMSB(buffer + 4, 4);
      bytes::PutBe32(buffer + 4, size);
    }
    ID3_FRAME frame{};
    ID3FrameParse(buffer, &frame);
    SetID3FrameInfo(&frame);
    if (FindUsingFrame(frame.ID) == ID3FID_APIC && frame.Size != 0) {
      if (frame.Size <= kApicFrameLimit) {
        TagData.Apic.Size = offset;
      } else {
        ReleaseID3TagBuffer(&TagData.Apic);
        MPE_TRACE(0x2, "Warn ID3BodyParse APIC is ignored because APIC size is too large %u", frame.Size);
      }
    }
    const UINT64 next = UINT64{offset} + frame.Size + 10;
    if (next > ID3HeaderData.size) {
      MPE_TRACE(0x4, "Warn CMPEFrameParser::ID3BodyParse Frame offset over ID3SeekOffset %llu, id3 size %u",
                static_cast<unsigned long long>(next), ID3HeaderData.size);
      ID3HeaderData.size = 0;
      break;
    }
    offset = static_cast<UINT32>(next);
    if (frame.Size == 0 && std::strlen(frame.ID) != 4) {
      MPE_TRACE(0x4, "Warn CMPEFrameParser::ID3BodyParse Frame error ID '%s', id3 size %u", frame.ID,
                ID3HeaderData.size);
      ID3HeaderData.size = 0;
      break;
    }
  }
  return TRUE;
}

BOOL CMPEFrameParser::ID3FrameParse(const UINT8* b, ID3_FRAME* f) {
  std::memcpy(f->ID, b, 4);
  f->ID[4] = 0;
  f->Flag = bytes::Le16(b + 8);
  f->Size = bytes::Be32(b + 4);
  if (f->Size == 0) MPE_TRACE(0x4, "Warn frame size is %u, frame ID '%s'", f->Size, f->ID);
  const UINT32 copy = f->Size < 255 ? f->Size : 255;
  if (copy == 0) return TRUE;
  f->TextEncDesc = b[10];
  f->TextBOM = BOM_NONE;
  UINT32 start = 11, length = copy - 1;
  if (f->TextEncDesc == UTF_16) {
    if (b[11] == 0xFF && b[12] == 0xFE) {
      f->TextBOM = BOM_LE;
      start = 13;
    } else if (b[11] == 0xFE && b[12] == 0xFF) {
      f->TextBOM = BOM_BE;
      start = 13;
    }
  } else if (f->TextEncDesc >= 4) {
    MPE_TRACE(0x4, "Warn ID3FrameParse ignored ID3 Text Encoding byte 0x%x", f->TextEncDesc);
    start = 10;
    length = copy;
  }
  std::memcpy(f->Info, b + start, length);
  return TRUE;
}

ID3FID CMPEFrameParser::FindUsingFrame(const char* id) {
  for (UINT8 i = 0; i < ID3FID_SIZE; ++i) {
    if (std::strncmp(id, UsedID3Frames[i], 5) == 0) return static_cast<ID3FID>(i);
  }
  return ID3FID_SIZE;
}

BOOL CMPEFrameParser::SetID3FrameInfo(const ID3_FRAME* f) {
  const ID3FID id = FindUsingFrame(f->ID);
  INT32 n = f->Size <= MAX_ID3TAGINFO_SIZE ? static_cast<INT32>(f->Size) - 1 : static_cast<INT32>(MAX_ID3TAGINFO_SIZE);
  if (f->TextBOM != BOM_NONE) n -= 2;
  if (id < ID3FID_APIC && n <= 0) MPE_TRACE(0x4, "Warn SetID3FrameInfo frame data size is null %d", n);
  const UINT32 size = n > 0 ? static_cast<UINT32>(n) : 0;
  TAG_ELEMENT* target = nullptr;
  switch (id) {
    case ID3FID_TALB: target = &TagData.Album; break;
    case ID3FID_TCON: target = &TagData.Genre; break;
    case ID3FID_TDRC: case ID3FID_TYER: target = &TagData.Year; break;
    case ID3FID_TIT2: target = &TagData.Title; break;
    case ID3FID_TPE1: target = &TagData.Artist; break;
    case ID3FID_TRCK: target = &TagData.Track; break;
    case ID3FID_COMM: target = &TagData.Comment; break;
    case ID3FID_APIC: {
      if (f->Size == 0) return TRUE;
      // The MIME type, kept terminated so that readers can take it as a text.
      const UINT32 limit = f->Size - 1 < MAX_ID3TAGINFO_SIZE ? f->Size - 1 : MAX_ID3TAGINFO_SIZE;
      UINT32 len = 0;
      while (len < limit && f->Info[len] != 0) ++len;
      ReleaseID3TagBuffer(&TagData.Apic);
      auto* mime = new UINT8[len + 1];
      std::memcpy(mime, f->Info, len);
      mime[len] = 0;
      TagData.Apic.Info = mime;
      TagData.Apic.TextEnc = f->TextEncDesc;
      TagData.Apic.Bom = f->TextBOM;
      return TRUE;
    }
    case ID3FID_PRIV: {
      if (f->Size < 18 + 16 || std::memcmp(f->Info, "WM/WMCollectionID", 18) != 0) return TRUE;
      UINT8 id16[16];
      std::memcpy(id16, f->Info + 18, 16);
      ChangeEndian(id16, 4);
      ChangeEndian(id16 + 4, 2);
      ChangeEndian(id16 + 6, 2);
      SetElement(&TagData.Wmid, id16, 16, TEXT_STRING, f->TextBOM);
      return TRUE;
    }
    default: return FALSE;
  }
  SetElement(target, f->Info, size, f->TextEncDesc, f->TextBOM);
  return TRUE;
}

void CMPEFrameParser::ID3V1TagParse(const UINT8* b) {
  SetElement(&TagData.TAGID, reinterpret_cast<const UINT8*>("ID3V1"), 5, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Title, b + 3, 30, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Artist, b + 33, 30, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Album, b + 63, 30, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Year, b + 93, 4, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Comment, b + 97, 28, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Track, b + 126, b[125] == 0 ? 1 : 0, TEXT_STRING, BOM_NONE);
  SetElement(&TagData.Genre, b + 127, 1, TEXT_STRING, BOM_NONE);
}

UINT32 CMPEFrameParser::APETagParse(const UINT8* b) {
  const UINT32 version = bytes::Le32(b + 8);
  UINT64 size = bytes::Le32(b + 12);
  if (version == 2000) size += 32;
  MPE_TRACE(0x1, "APETagParse version %u, size %llu", version, static_cast<unsigned long long>(size));
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UINT32>(size);
}

UINT32 CMPEFrameParser::ID3APICFrameParse(const UINT8* b, UINT32 length, ID3_FRAME* f) {
  *f = {};
  if (length < 14) return 0;
  std::memcpy(f->ID, b, 4);
  f->Size = bytes::Be32(b + 4);
  if (f->Size == 0) {
    MPE_TRACE(0x2, "Err ID3APICFrameParse size fail");
    return 0;
  }
  UINT32 mime = 0;
  while (mime < 12 && 11 + mime < length && b[11 + mime] != 0) ++mime;
  const UINT32 desc_start = 13 + mime;
  UINT32 desc = 0;
  while (desc < 255 && desc_start + desc < length && b[desc_start + desc] != 0) ++desc;
  const UINT32 data = desc_start + desc + 1;
  // A frame shorter than its own texts has no picture; its length would wrap.
  if (data > UINT64{f->Size} + 10) {
    MPE_TRACE(0x2, "Err ID3APICFrameParse frame size %u below the picture's offset %u", f->Size, data);
    return 0;
  }
  const UINT32 picture = f->Size + 10 - data;
  if (picture == 0 || picture > MPEAttachedPictureSize) {
    MPE_TRACE(0x2, "Err ID3APICFrameParse APIC picture data size too large %u", picture);
    return 0;
  }
  return data;
}

void CMPEFrameParser::ReleaseID3TagBuffer(TAG_ELEMENT* e) {
  if (e->Info != nullptr) {
    MPE_TRACE(0x4, "ReleaseID3TagBuffer size %u, addr 0x%x", e->Size, PTR_TO_U32(e->Info));
    delete[] e->Info;
  }
  *e = {};
}

void CMPEFrameParser::ReleaseEntireID3TagBuffer(ID3_TAG* tag) {
  for (TAG_ELEMENT* e : {&tag->TAGID, &tag->Genre, &tag->Year, &tag->Title, &tag->Artist, &tag->Album, &tag->Comment,
                         &tag->Track, &tag->Apic, &tag->Wmid}) {
    ReleaseID3TagBuffer(e);
  }
  *tag = {};
  TagData = {};
}

void CMPEFrameParser::InitTagData() {
  ID3_TAG own = TagData;
  ReleaseEntireID3TagBuffer(&own);
}

void CMPEFrameParser::SetDefaultFrameDTSus(UINT32 us) {
  DefaultFrameDTSus = us;
  SumDTSus = 0;
  CurrentDTS = 0;
  MPE_TRACE(0x4, "CMPEFrameParser::SetDefaultFrameDTSus %u", us);
}

UINT32 CMPEFrameParser::Get8bitSizeforMSB(const UINT8* bytes, UINT32 count) {
  ASSERT(bytes != nullptr);
  const UINT32 n = count < 4 ? count : 4;  // the last four bytes
  return static_cast<UINT32>(bytes::BeN(bytes + count - n, n));
}

UINT32 CMPEFrameParser::Get7bitSizeforMSB(const UINT8* bytes, UINT32 count) {
  ASSERT(bytes != nullptr);
  UINT32 v = 0;
  for (UINT32 i = 0; i < count && 7 * i < 32; ++i) v |= UINT32{bytes[count - 1 - i] & 0x7Fu} << (7 * i);
  return v;
}

UINT32 CMPEFrameParser::Get8bitSizeforLSB(const UINT8* bytes, UINT32 count) {
  ASSERT(bytes != nullptr);
  return static_cast<UINT32>(bytes::LeN(bytes, count < 4 ? count : 4));
}

UINT64 CMPEFrameParser::Get8bitSizeforLSBBIG(const UINT8* bytes, UINT32 count) {
  ASSERT(bytes != nullptr);
  return bytes::LeN(bytes, count < 8 ? count : 8);
}

BOOL CMPEFrameParser::ChangeEndian(UINT8* buffer, UINT32 count) {
  if (buffer == nullptr || count == 0) {
    MPE_TRACE(0x1, "Err fsCMPEFrameParser::ChangeEndian parameter fail buffer 0x%x, size %u", PTR_TO_U32(buffer), count);
    return FALSE;
  }
  for (UINT32 i = 0; i < count / 2; ++i) {
    const UINT8 t = buffer[i];
    buffer[i] = buffer[count - 1 - i];
    buffer[count - 1 - i] = t;
  }
  return TRUE;
}
