// The 3GP writer: the movie box of a recorded clip, built in one pass from the recording record
// into the metadata buffer. Every box is written at its final place and only its size is
// filled in once its children are written; nothing is moved. All numbers are big-endian.

#include <cmath>
#include <cstring>

#include "BRISVEL/camera/CamVClip.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr UINT32 kTimes = 3101193518u;  // creation and modification time of every box
constexpr UINT32 kTimeScale = 8000;
constexpr UINT32 kAudioPerChunk = 12;
constexpr UINT32 kAudioSampleBytes = 192;
constexpr UINT32 kMaxBitrate = 157240;
constexpr UINT32 kMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
// The visual object sequence (simple profile, level 1) and the visual object, ahead of the
// encoder's own headers in the decoder's configuration.
constexpr UINT8 kVisualObject[10] = {0x00, 0x00, 0x01, 0xB0, 0x01, 0x00, 0x00, 0x01, 0xB5, 0x09};

struct Size {
  UINT16 w, h;
};

// The picture of a save size code; an unknown code is 320 x 240.
Size PictureOf(UINT8 code) {
  switch (code) {
    case 6: return {640, 480};
    case 0: return {352, 288};
    case 2: return {176, 144};
    case 5: return {128, 96};
    default: return {320, 240};
  }
}

class Writer {
 public:
  explicit Writer(UINT8* at) : base_(at) {}
  UINT32 pos() const { return pos_; }
  void u8(UINT8 v) { base_[pos_++] = v; }
  void u16(UINT16 v) { bytes::PutBe16(base_ + pos_, v), pos_ += 2; }
  void u24(UINT32 v) { bytes::PutBe24(base_ + pos_, v), pos_ += 3; }
  void u32(UINT32 v) { bytes::PutBe32(base_ + pos_, v), pos_ += 4; }
  void type(const char* t) { std::memcpy(base_ + pos_, t, 4), pos_ += 4; }
  void zeros(UINT32 n) { std::memset(base_ + pos_, 0, n), pos_ += n; }
  void bytes(const UINT8* p, UINT32 n) { std::memcpy(base_ + pos_, p, n), pos_ += n; }
  // A box's head; its size is filled in by `close`.
  UINT32 open(const char* t) {
    const UINT32 at = pos_;
    u32(0);
    type(t);
    return at;
  }
  void close(UINT32 at) { patch(at, pos_ - at); }
  void patch(UINT32 at, UINT32 v) { bytes::PutBe32(base_ + at, v); }
  void full(const char* t, UINT32 flags) {  // the head of a box with version and flags
    u32(0);
    type(t);
    u32(flags);
  }
  void matrix() {
    for (UINT32 v : kMatrix) u32(v);
  }

 private:
  UINT8* base_;
  UINT32 pos_ = 0;
};

UINT32 Chunks(UINT32 samples, UINT32 per) { return (samples + per - 1) / per; }

// Runs of equal durations. A lone sample is a run of its own, so that a one-frame track still
// has its duration for a reader to take.
void get_stts(Writer& w, UINT32 samples, const UINT32* durations) {
  const UINT32 at = w.pos();
  w.full("stts", 0);
  const UINT32 count_at = w.pos();
  w.u32(0);
  UINT32 entries = 0;
  for (UINT32 i = 0; i < samples;) {
    UINT32 j = i + 1;
    while (j < samples && durations[j] == durations[i]) ++j;
    w.u32(j - i);
    w.u32(durations[i]);
    ++entries;
    i = j;
  }
  w.patch(count_at, entries);
  w.close(at);
}

void get_stsz(Writer& w, UINT32 samples, const UINT32* sizes) {
  const UINT32 at = w.pos();
  w.full("stsz", 0);
  w.u32(0);
  w.u32(samples);
  for (UINT32 i = 0; i < samples; ++i) w.u32(sizes[i]);
  w.close(at);
}

// Every AMR sample is six 12.2 kbit/s frames.
void get_audiostsz(Writer& w, UINT32 samples) {
  const UINT32 at = w.pos();
  w.full("stsz", 0);
  w.u32(0);
  w.u32(samples);
  for (UINT32 i = 0; i < samples; ++i) w.u32(kAudioSampleBytes);
  w.close(at);
}

// Full chunks of `per` samples and a last one of the remainder.
void get_stsc(Writer& w, UINT32 chunks, UINT32 rest, UINT32 per) {
  const UINT32 at = w.pos();
  w.full("stsc", 0);
  const UINT32 last = rest != 0 ? rest : per;
  if (chunks <= 1) {
    w.u32(1);
    w.u32(1);
    w.u32(chunks == 0 ? 0 : last);
    w.u32(1);
  } else {
    w.u32(2);
    w.u32(1), w.u32(per), w.u32(1);
    w.u32(chunks), w.u32(last), w.u32(1);
  }
  w.close(at);
}

void get_stco(Writer& w, UINT32 chunks, const UINT32* offsets) {
  const UINT32 at = w.pos();
  w.full("stco", 0);
  w.u32(chunks);
  for (UINT32 i = 0; i < chunks; ++i) w.u32(offsets[i]);
  w.close(at);
}

// A sync sample opens every 15 frames, the last group's too even when it is short.
void get_stss(Writer& w, UINT32 samples) {
  const UINT32 at = w.pos();
  w.full("stss", 0);
  const UINT32 n = Chunks(samples, 15);
  w.u32(n);
  for (UINT32 k = 0; k < n; ++k) w.u32(15 * k + 1);
  w.close(at);
}

void tkhd(Writer& w, UINT32 track, UINT32 duration, bool audio, Size s) {
  const UINT32 at = w.pos();
  w.full("tkhd", 1);
  w.u32(kTimes), w.u32(kTimes);
  w.u32(track);
  w.zeros(4);
  w.u32(duration);
  w.zeros(8);
  w.u16(0), w.u16(0);
  w.u16(audio ? 0x0100 : 0);
  w.zeros(2);
  w.matrix();
  w.u32(audio ? 0 : UINT32{s.w} << 16);
  w.u32(audio ? 0 : UINT32{s.h} << 16);
  w.close(at);
}

void mdhd(Writer& w, UINT32 duration) {
  const UINT32 at = w.pos();
  w.full("mdhd", 0);
  w.u32(kTimes), w.u32(kTimes);
  w.u32(kTimeScale);
  w.u32(duration);
  w.u16(0x55C4);
  w.zeros(2);
  w.close(at);
}

void hdlr(Writer& w, const char* kind) {
  const UINT32 at = w.pos();
  w.full("hdlr", 0);
  w.zeros(4);
  w.type(kind);
  w.zeros(12);
  w.type(kind);
  w.u8(0);
  w.close(at);
}

void dinf(Writer& w) {
  const UINT32 at = w.open("dinf");
  const UINT32 dref = w.pos();
  w.full("dref", 0);
  w.u32(1);
  const UINT32 url = w.pos();
  w.full("url ", 1);
  w.close(url);
  w.close(dref);
  w.close(at);
}

// The 16-byte resolution, frame count, name, depth tail shared by the visual sample entries.
void visual_tail(Writer& w) {
  w.u32(0x00480000), w.u32(0x00480000);
  w.zeros(4);
  w.u16(1);
  w.zeros(32);
  w.u16(0x0018);
  w.u16(0xFFFF);
}

void stsd_mpeg4(Writer& w, const _mp4& rec, Size s, UINT32 avg_bitrate_bytes) {
  const UINT32 at = w.pos();
  w.full("stsd", 0);
  w.u32(1);
  const UINT32 entry = w.open("mp4v");
  w.zeros(6);
  w.u16(1);
  w.zeros(16);
  w.u16(s.w), w.u16(s.h);
  visual_tail(w);
  const UINT32 esds = w.pos();
  w.full("esds", 0);
  const UINT8 es[8] = {0x03, 0x80, 0x80, 0x80, 60, 0, 0, 0};
  w.bytes(es, 8);
  const UINT8 dc[5] = {0x04, 0x80, 0x80, 0x80, 46};
  w.bytes(dc, 5);
  w.u8(0x20);
  w.u8(0x11);
  // The decoder buffer keeps its size of five eighths of a second's bytes; the average rate is
  // given in bits per second, as readers take it.
  const UINT32 buffer = avg_bitrate_bytes * 5 / 8;
  w.u24(buffer);
  w.u32(kMaxBitrate);
  w.u32(avg_bitrate_bytes * 8);
  const UINT8 dsi[5] = {0x05, 0x80, 0x80, 0x80, 28};
  w.bytes(dsi, 5);
  w.bytes(kVisualObject, sizeof kVisualObject);
  w.bytes(rec.VOL, sizeof rec.VOL);
  const UINT8 sl[6] = {0x06, 0x80, 0x80, 0x80, 1, 2};
  w.bytes(sl, 6);
  w.close(esds);
  w.close(entry);
  w.close(at);
}

void stsd_h263(Writer& w) {
  const UINT32 at = w.pos();
  w.full("stsd", 0);
  w.u32(1);
  const UINT32 entry = w.open("s263");
  w.zeros(6);
  w.u16(1);
  w.zeros(16);
  if (save_size == 5) {
    w.u16(128), w.u16(96);
  } else {
    w.u16(176), w.u16(144);
  }
  visual_tail(w);
  const UINT32 d263 = w.open("d263");
  w.zeros(4);
  w.u8(0);
  w.u8(10);
  w.u8(0);
  w.close(d263);
  w.close(entry);
  w.close(at);
}

void stsd_amr(Writer& w) {
  const UINT32 at = w.pos();
  w.full("stsd", 0);
  w.u32(1);
  const UINT32 entry = w.open("samr");
  w.zeros(6);
  w.u16(1);
  w.zeros(8);
  w.u16(2);
  w.u16(16);
  w.zeros(4);
  w.u32(0x1F400000);
  const UINT32 damr = w.open("damr");
  w.zeros(4);
  w.u8(0);
  w.u16(0x0080);
  w.u8(0);
  w.u8(6);
  w.close(damr);
  w.close(entry);
  w.close(at);
}

}  // namespace

UINT8* SwitchNCopy4Byte(UINT8* dest, UINT32 value) {
  bytes::PutBe32(dest, value);
  return dest + 4;
}

UINT8* SwitchNCopy2Byte(UINT8* dest, UINT16 value) {
  bytes::PutBe16(dest, value);
  return dest + 2;
}

UINT8* CamFunc::Copy4Byte(UINT8* dest, UINT32 value) {
  bytes::PutLe32(dest, value);
  return dest + 4;
}

UINT32 CamFunc::Making_MP4Format(_mp4& rec, UINT8* dest) {
  rec.VideoClipTotalTime = rec.Videotime > rec.Audiotime ? rec.Videotime : rec.Audiotime;
  rec.VideoCodec = save_format == 2 ? 0 : 1;
  const bool audio = rec.VideoOnly == 0 && rec.AudioCodec == 4;
  const UINT32 per = frames_per_chunk != 0 ? frames_per_chunk : 15;
  const UINT32 v_chunks = Chunks(rec.V_frameNumber, per), v_rest = rec.V_frameNumber % per;
  const UINT32 a_chunks = Chunks(rec.A_SampleNumber, kAudioPerChunk);
  const UINT32 a_rest = rec.A_SampleNumber % kAudioPerChunk;
  // Bytes per second of video.
  const UINT32 avg = rec.Videotime >= 1000 ? rec.VideoData_size * 8 / (rec.Videotime / 1000)
                                           : rec.VideoData_size * 8;
  const Size picture = PictureOf(save_size);

  Writer w(dest);
  const UINT32 moov = w.open("moov");
  {
    const UINT32 at = w.pos();
    w.full("mvhd", 0);
    w.u32(kTimes), w.u32(kTimes);
    w.u32(kTimeScale);
    w.u32(rec.VideoClipTotalTime);
    w.u32(0x00010000);
    w.u16(0x0100);
    w.zeros(10);
    w.matrix();
    w.zeros(24);
    w.u32(audio ? 3 : 2);
    w.close(at);
  }
  for (int track = 1; track <= (audio ? 2 : 1); ++track) {
    const bool a = track == 2;
    const UINT32 duration = a ? rec.Audiotime : rec.Videotime;
    const UINT32 trak = w.open("trak");
    tkhd(w, static_cast<UINT32>(track), duration, a, picture);
    const UINT32 mdia = w.open("mdia");
    mdhd(w, duration);
    hdlr(w, a ? "soun" : "vide");
    const UINT32 minf = w.open("minf");
    if (a) {
      const UINT32 at = w.pos();
      w.full("smhd", 0);
      w.zeros(4);
      w.close(at);
    } else {
      const UINT32 at = w.pos();
      w.full("vmhd", 1);
      w.zeros(8);
      w.close(at);
    }
    dinf(w);
    const UINT32 stbl = w.open("stbl");
    if (a) {
      get_stts(w, rec.A_SampleNumber, rec.A_Sample_Duration);
      get_audiostsz(w, rec.A_SampleNumber);
      get_stsc(w, a_chunks, a_rest, kAudioPerChunk);
      stsd_amr(w);
      get_stco(w, a_chunks, rec.A_ChunkOffset);
    } else {
      get_stts(w, rec.V_frameNumber, rec.V_Sample_Duration);
      get_stsz(w, rec.V_frameNumber, rec.V_sample_size);
      get_stsc(w, v_chunks, v_rest, per);
      if (rec.VideoCodec == 0) {
        stsd_mpeg4(w, rec, picture, avg);
      } else {
        stsd_h263(w);
      }
      get_stco(w, v_chunks, rec.V_ChunkOffset);
      get_stss(w, rec.V_frameNumber);
    }
    w.close(stbl);
    w.close(minf);
    w.close(mdia);
    w.close(trak);
  }
  w.close(moov);
  return w.pos();
}

UINT32 get_metafile_size(const _mp4& rec) {
  const UINT32 n = rec.V_frameNumber != 0 ? rec.V_frameNumber : Video_Frame_Counter;
  const UINT32 a = rec.A_SampleNumber;
  const UINT32 v_chunks = Chunks(n, 15), a_chunks = Chunks(a, kAudioPerChunk);
  const UINT32 v_stbl = (8 * n + 16) + (4 * n + 20) + 40 + (4 * v_chunks + 16) + 179 + 8;
  const UINT32 a_stbl = 24 + (4 * a + 20) + (a_chunks > 1 ? 40 : 28) + (4 * a_chunks + 16) + 69 + 8;
  auto trak = [](UINT32 stbl, UINT32 media_header) {
    const UINT32 minf = stbl + media_header + 36 + 8;
    const UINT32 mdia = minf + 32 + 37 + 8;
    return mdia + 92 + 8;
  };
  const UINT32 audio = rec.VideoOnly ? 0 : trak(a_stbl, 16);
  return trak(v_stbl, 20) + audio + 108 + 8;
}
