// STAND-IN, replaced by the music player work (the AAC and Ogg Vorbis format kits). Delete
// music_formats.h and music_formats.cpp when it merges.

#include "pending/music_formats.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <taglib/tiostream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include "base/task_entries.h"
#include "pending/movie.h"
#include "pending/pending.h"

namespace {

// A read-only TagLib stream over the handler's open file.
class PotStream : public TagLib::IOStream {
 public:
  PotStream(CMPEBFileTool* tool, UINT32 size) : tool_(tool), size_(size) {}
  TagLib::FileName name() const override { return ""; }
  TagLib::ByteVector readBlock(unsigned long length) override {
    length = std::min<unsigned long>(length, pos_ < size_ ? size_ - pos_ : 0);
    TagLib::ByteVector v(static_cast<unsigned int>(length), 0);
    const INT32 n = length == 0 ? 0 : tool_->FSRead(static_cast<INT32>(pos_), 0, reinterpret_cast<UINT8*>(v.data()),
                                                    static_cast<INT32>(length));
    v.resize(n > 0 ? static_cast<unsigned int>(n) : 0);
    pos_ += v.size();
    return v;
  }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return tool_->GetFileID() >= 0; }
  void seek(long offset, Position p) override {
    const long base = p == Beginning ? 0 : p == Current ? static_cast<long>(pos_) : static_cast<long>(size_);
    pos_ = static_cast<UINT32>(std::clamp(base + offset, 0L, static_cast<long>(size_)));
  }
  long tell() const override { return static_cast<long>(pos_); }
  long length() override { return static_cast<long>(size_); }
  void truncate(long) override {}

 private:
  CMPEBFileTool* tool_;
  UINT32 size_;
  UINT32 pos_ = 0;
};

// A comment as the Ogg kit keeps it: UTF-8 bytes, not terminated.
void SetUtf8(TAG_ELEMENT* e, const TagLib::String& s) {
  if (s.isEmpty()) return;
  const std::string bytes = s.to8Bit(true);
  CMPEFrameParser::ReleaseID3TagBuffer(e);
  auto* copy = new UINT8[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  e->Info = copy;
  e->Size = static_cast<UINT32>(bytes.size());
  e->TextEnc = UTF_8;
}

}  // namespace

void CMPEAacFormatPot::GetFormatInfo(BFDES* d) {
  UINT32 ms = 0, kbps = 0;
  if (!pending::ContainerTiming(d->Bfilename, &ms, &kbps)) return;
  d->Bfileinfo.TotalPlayTime = ms;
  d->Bfileinfo.Bitrate = kbps * 1000;
  d->Bfileinfo.PRes = 1;
}

void CMPEOggFormatPot::GetFormatInfo(BFDES* d) {
  if (!FOpen(d)) return;
  {
    PotStream stream(this, d->Bfilesize);
    TagLib::Ogg::Vorbis::File f(&stream);
    if (f.isValid() && f.audioProperties() != nullptr) {
      const TagLib::AudioProperties* p = f.audioProperties();
      d->Bfileinfo.TotalPlayTime = static_cast<UINT32>(std::max(0, p->lengthInMilliseconds()));
      d->Bfileinfo.Bitrate = static_cast<UINT32>(std::max(0, p->bitrate())) * 1000;
      d->Bfileinfo.SampleRate = static_cast<UINT32>(std::max(0, p->sampleRate()));
      d->Bfileinfo.Channel = static_cast<UINT8>(p->channels());
      if (TagLib::Ogg::XiphComment* tag = f.tag()) {
        ID3_TAG& t = d->Bfileinfo.ID3Info;
        SetUtf8(&t.Title, tag->title());
        SetUtf8(&t.Artist, tag->artist());
        SetUtf8(&t.Album, tag->album());
        SetUtf8(&t.Genre, tag->genre());
      }
      d->BFrameSize = 8192;
      d->Bfileinfo.PRes = 1;
    }
  }
  FClose();
}
