// The decoders behind the music decoder program's AAC and Ogg Vorbis images: ADTS frames one
// by one, an ADIF stream and an Ogg Vorbis stream as the bytes come, all to interleaved 16-bit
// stereo. Damaged data plays as silence.

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace dsp {

class MusicStreamDecoder {
 public:
  enum Kind { kAdts, kAdif, kVorbis };
  virtual ~MusicStreamDecoder() = default;
  // What the first bytes of a play say: false when they say nothing (the stream's start is
  // not there).
  virtual bool probe(const uint8_t* b, size_t n) = 0;
  // Decodes `n` bytes: one ADTS frame, or the next bytes of a stream.
  virtual void feed(const uint8_t* b, size_t n, std::deque<int16_t>* pcm) = 0;
  // The stream goes on elsewhere (a jump): forget the position, keep what the headers set up.
  virtual void restart() = 0;

  uint32_t rate = 0;
  uint16_t channels = 0, kbps = 0;
  // Samples per channel a frame of silence stands for.
  unsigned frame_samples = 1024;
};

std::unique_ptr<MusicStreamDecoder> make_music_stream_decoder(MusicStreamDecoder::Kind kind);

}  // namespace dsp
