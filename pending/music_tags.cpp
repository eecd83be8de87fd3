// STAND-IN, replaced by the music and video players work (music engine). Delete this file with
// music.h and music.cpp when it merges.
//
// The engine's file information over TagLib: the header (format, playing time, bit rate) and
// the tags of MP3 (ID3v1 and ID3v2), AAC, M4A, WMA and Ogg Vorbis files with their attached
// pictures. Files are read through the phone's file system, never from the host.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tiostream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include "QNV5/API/qnv5.h"
#include "pending/movie.h"
#include "pending/music.h"

namespace {

// A read-only TagLib stream over a file of the phone's drives.
class PhoneFileStream : public TagLib::IOStream {
 public:
  explicit PhoneFileStream(const t_char* path) : fd_(qnv5_open(path, O_RDONLY)) {
    t_stat st{};
    if (fd_ >= 0 && qnv5_fstat(fd_, &st) == 0) size_ = static_cast<long>(st.st_size);
  }
  ~PhoneFileStream() override {
    if (fd_ >= 0) qnv5_close(fd_);
  }
  TagLib::FileName name() const override { return ""; }
  TagLib::ByteVector readBlock(unsigned long length) override {
    // A damaged size field may ask for far more than the file holds.
    const long left = std::max(0L, size_ - tell());
    length = std::min<unsigned long>(length, static_cast<unsigned long>(left));
    TagLib::ByteVector v(static_cast<unsigned int>(length), 0);
    const t_int32 n = length == 0 ? 0 : qnv5_read(fd_, v.data(), static_cast<t_uint32>(length));
    v.resize(n > 0 ? static_cast<unsigned int>(n) : 0);
    return v;
  }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return fd_ >= 0; }
  void seek(long offset, Position p) override {
    const int whence = p == Beginning ? SEEK_SET : p == Current ? SEEK_CUR : SEEK_END;
    qnv5_lseek(fd_, offset, whence);
  }
  long tell() const override { return static_cast<long>(qnv5_lseek(fd_, 0, SEEK_CUR)); }
  long length() override { return size_; }
  void truncate(long) override {}

 private:
  t_int32 fd_;
  long size_ = 0;
};

void SetText(TAG_ELEMENT* e, const std::string& bytes, UINT8 enc) {
  auto* copy = new UINT8[bytes.size() + 2]();
  std::memcpy(copy, bytes.data(), bytes.size());
  e->Info = copy;
  e->Size = static_cast<UINT32>(bytes.size());
  e->TextEnc = enc;
  e->Bom = 0;
}

// A tag text as UTF-16 little-endian with its byte-order mark (encoding 1); nothing when empty.
void SetWide(TAG_ELEMENT* e, const TagLib::String& s) {
  if (s.isEmpty()) return;
  const TagLib::ByteVector v = s.data(TagLib::String::UTF16LE);
  SetText(e, std::string("\xFF\xFE", 2) + std::string(v.data(), v.size()), 1);
  e->Bom = 1;
}

struct Picture {
  std::string mime;
  TagLib::ByteVector data;
  bool found = false;
};

Picture FromId3v2(TagLib::ID3v2::Tag* tag) {
  Picture p;
  if (tag == nullptr) return p;
  for (TagLib::ID3v2::Frame* f : tag->frameList("APIC")) {
    auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
    if (apic == nullptr) continue;
    // The front cover if there is one, else the first picture.
    if (!p.found || apic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
      p = {apic->mimeType().to8Bit(), apic->picture(), true};
      if (apic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) break;
    }
  }
  return p;
}

Picture FromMp4(TagLib::MP4::Tag* tag) {
  Picture p;
  if (tag == nullptr || !tag->contains("covr")) return p;
  const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
  if (covers.isEmpty()) return p;
  const TagLib::MP4::CoverArt& c = covers.front();
  const char* mime = c.format() == TagLib::MP4::CoverArt::PNG    ? "image/png"
                     : c.format() == TagLib::MP4::CoverArt::GIF  ? "image/gif"
                     : c.format() == TagLib::MP4::CoverArt::BMP  ? "image/bmp"
                                                                 : "image/jpeg";
  return {mime, c.data(), true};
}

Picture FromAsf(TagLib::ASF::Tag* tag) {
  Picture p;
  if (tag == nullptr || !tag->contains("WM/Picture")) return p;
  const TagLib::ASF::AttributeList& list = tag->attribute("WM/Picture");
  if (list.isEmpty()) return p;
  const TagLib::ASF::Picture pic = list.front().toPicture();
  if (!pic.isValid()) return p;
  return {pic.mimeType().to8Bit(), pic.picture(), true};
}

Picture FromXiph(TagLib::Ogg::XiphComment* tag) {
  Picture p;
  if (tag == nullptr) return p;
  const TagLib::List<TagLib::FLAC::Picture*> list = tag->pictureList();
  if (list.isEmpty()) return p;
  return {list.front()->mimeType().to8Bit(), list.front()->data(), true};
}

// What the engine knows of one file: its header and its tags, with the picture kept aside.
struct Reading {
  MHINFO info{};
  Picture picture;
};

void FromTag(TagLib::Tag* tag, const char* id, MHINFO* info) {
  ID3_TAG& t = info->ID3Info;
  SetText(&t.TAGID, id, 0);
  SetWide(&t.Title, tag->title());
  SetWide(&t.Artist, tag->artist());
  SetWide(&t.Album, tag->album());
  SetWide(&t.Genre, tag->genre());
}

// ID3 version 2: the genre stays as the frame says it, a numeric reference included.
void FromId3v2Tag(TagLib::ID3v2::Tag* tag, MHINFO* info) {
  FromTag(tag, "ID3V2", info);
  const TagLib::ID3v2::FrameList genres = tag->frameList("TCON");
  if (!genres.isEmpty()) {
    delete[] info->ID3Info.Genre.Info;
    info->ID3Info.Genre = {};
    SetWide(&info->ID3Info.Genre, genres.front()->toString());
  }
}

// ID3 version 1: Latin-1 texts, the genre as its one-byte number.
void FromId3v1Tag(TagLib::ID3v1::Tag* tag, MHINFO* info) {
  ID3_TAG& t = info->ID3Info;
  SetText(&t.TAGID, "ID3V1", 0);
  auto latin = [](const TagLib::String& s) { return s.to8Bit(false); };
  if (!tag->title().isEmpty()) SetText(&t.Title, latin(tag->title()), 0);
  if (!tag->artist().isEmpty()) SetText(&t.Artist, latin(tag->artist()), 0);
  if (!tag->album().isEmpty()) SetText(&t.Album, latin(tag->album()), 0);
  SetText(&t.Genre, std::string(1, static_cast<char>(tag->genreNumber())), 0);
}

void FromProperties(const TagLib::AudioProperties* p, MHINFO* info) {
  if (p == nullptr) return;
  info->TotalPlayTime = static_cast<UINT32>(std::max(0, p->lengthInMilliseconds()));
  info->Bitrate = static_cast<UINT32>(std::max(0, p->bitrate()));
}

// AAC without a container: ADTS frames (sync word, layer 0) or the ADIF header, after an
// ID3v2 tag if there is one.
MFFORMAT RawAac(TagLib::IOStream* s) {
  s->seek(0, TagLib::IOStream::Beginning);
  TagLib::ByteVector head = s->readBlock(10);
  long at = 0;
  if (head.size() == 10 && head.startsWith("ID3")) {
    at = 10 + ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F));
  }
  s->seek(at, TagLib::IOStream::Beginning);
  head = s->readBlock(4);
  s->seek(0, TagLib::IOStream::Beginning);
  if (head.size() < 4) return UNKOWN_FORMAT;
  if (head.startsWith("ADIF")) return MF_AAC_ADIF;
  const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]);
  return b0 == 0xFF && (b1 & 0xF6) == 0xF0 ? MF_AAC_ADTS : UNKOWN_FORMAT;
}

// The header and tags of the file behind `stream`; `path` (or null for bytes in memory) gives
// raw AAC its playing time.
Reading Read(TagLib::IOStream& stream, const t_char* path) {
  Reading r;
  if (!stream.isOpen()) return r;
  MHINFO* info = &r.info;
  if (TagLib::MP4::File::isSupported(&stream)) {
    TagLib::MP4::File f(&stream);
    if (!f.isValid()) return r;
    info->FileFormat = MF_M4A;
    FromProperties(f.audioProperties(), info);
    if (f.hasMP4Tag()) FromTag(f.tag(), "MP4", info);
    r.picture = FromMp4(f.tag());
  } else if (TagLib::ASF::File::isSupported(&stream)) {
    TagLib::ASF::File f(&stream);
    if (!f.isValid()) return r;
    info->FileFormat = MF_WMA;
    FromProperties(f.audioProperties(), info);
    FromTag(f.tag(), "ASF", info);
    r.picture = FromAsf(f.tag());
  } else if (TagLib::Ogg::Vorbis::File::isSupported(&stream)) {
    TagLib::Ogg::Vorbis::File f(&stream);
    if (!f.isValid()) return r;
    info->FileFormat = MF_OGG;
    FromProperties(f.audioProperties(), info);
    FromTag(f.tag(), "VORBIS", info);
    r.picture = FromXiph(f.tag());
  } else {
    const MFFORMAT aac = RawAac(&stream);
    TagLib::MPEG::File f(&stream, TagLib::ID3v2::FrameFactory::instance(), aac == UNKOWN_FORMAT);
    if (aac != UNKOWN_FORMAT) {
      info->FileFormat = aac;
      if (path != nullptr) pending::ContainerTiming(path, &info->TotalPlayTime, &info->Bitrate);
    } else if (f.isValid() && f.firstFrameOffset() >= 0 && f.audioProperties() != nullptr &&
               f.audioProperties()->lengthInMilliseconds() > 0) {
      const TagLib::MPEG::Header::Version v = f.audioProperties()->version();
      info->FileFormat = v == TagLib::MPEG::Header::Version1   ? MF_MPEG1_LAYER3
                         : v == TagLib::MPEG::Header::Version2 ? MF_MPEG2_LAYER3
                                                               : MF_MPEG25_LAYER3;
      FromProperties(f.audioProperties(), info);
    } else {
      return r;
    }
    if (f.hasID3v2Tag()) {
      FromId3v2Tag(f.ID3v2Tag(), info);
      r.picture = FromId3v2(f.ID3v2Tag());
    } else if (f.hasID3v1Tag()) {
      FromId3v1Tag(f.ID3v1Tag(), info);
    }
  }
  info->PRes = 1;
  if (r.picture.found && r.picture.data.size() > 0) {
    SetText(&info->ID3Info.Apic, r.picture.mime, 0);
    info->ID3Info.Apic.Size = r.picture.data.size();
  }
  return r;
}

Reading Read(const t_char* path) {
  PhoneFileStream stream(path);
  return Read(stream, path);
}

}  // namespace

MHINFO MEI_GetFileInfo(const t_char* path, UINT32, UINT8, FILE_TYPE) { return Read(path).info; }

MHINFO pending::MusicInfoFromBytes(const UINT8* bytes, UINT32 size) {
  TagLib::ByteVector data(reinterpret_cast<const char*>(bytes), size);
  TagLib::ByteVectorStream stream(data);
  return Read(stream, nullptr).info;
}

void MEI_ReleaseID3Buffer(ID3_TAG* tag) {
  for (TAG_ELEMENT* e : {&tag->TAGID, &tag->Genre, &tag->Title, &tag->Artist, &tag->Album, &tag->Apic}) {
    delete[] e->Info;
    *e = {};
  }
}

UINT32 MEI_ReadAPICData(const t_char* path, UINT32, UINT8, FILE_TYPE, UINT32 apic_size) {
  // The size is checked before a byte goes into the buffer.
  if (apic_size == 0 || apic_size > MPE_ATTACHED_PICTURE_MAX) return 0;
  Reading r = Read(path);
  MEI_ReleaseID3Buffer(&r.info.ID3Info);
  const UINT32 n = r.picture.data.size();
  if (!r.picture.found || n == 0 || n > MPE_ATTACHED_PICTURE_MAX) return 0;
  std::memcpy(MPEAttachedPictureBuffer, r.picture.data.data(), n);
  return n;
}
