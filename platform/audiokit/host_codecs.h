// What the platform's audio decoders share (the ARM kit's decoders and the DSP's music and
// movie programs): the MPEG audio frame header, the AAC rate table, libmpg123's feed set-up and
// the Ogg Vorbis stream over libogg and Tremor.

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include <ogg/ogg.h>
#include <tremor/ivorbiscodec.h>

typedef struct mpg123_handle_struct mpg123_handle;

namespace hostcodec {

// Bytes of the Layer III frame whose header starts `b` (n bytes there), 0 when it is none;
// its sampling rate and samples per frame when the pointers are given.
size_t mp3_frame_length(const uint8_t* b, size_t n, unsigned* rate = nullptr, unsigned* spf = nullptr);

// AAC sampling rates by index (0 for the reserved ones), and the index of a rate.
extern const uint32_t kAacRates[16];
unsigned aac_rate_index(uint32_t rate, unsigned otherwise);

// A libmpg123 decoder in feed mode that gives every stream as 16-bit stereo at its own rate;
// nullptr (and libmpg123's error in *err) when it cannot be opened.
mpg123_handle* open_mpg123_feed(int* err = nullptr);

// The first logical Ogg Vorbis stream of the bytes fed: pages and packets found by libogg,
// decoded by Tremor into interleaved 16-bit stereo.
class VorbisStream {
 public:
  struct Policy {
    bool bad_header_ends;             // a header Tremor refuses ends the stream (else it is passed over)
    unsigned damaged_packet_silence;  // frames of silence for a packet Tremor refuses (0: none)
  };
  explicit VorbisStream(Policy policy);
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  void feed(const uint8_t* b, size_t n, std::deque<int16_t>* pcm);
  // Forgets the bytes and packets in flight (a seek); the headers stay.
  void restart();

  bool bad() const { return bad_; }
  bool ready() const { return synth_; }
  const vorbis_info& info() const { return vi_; }

 private:
  void packet(ogg_packet* op, std::deque<int16_t>* pcm);

  Policy policy_;
  ogg_sync_state oy_{};
  ogg_stream_state os_{};
  vorbis_info vi_{};
  vorbis_comment vc_{};
  vorbis_dsp_state vd_{};
  vorbis_block vb_{};
  bool stream_ = false, synth_ = false, bad_ = false;
  int headers_ = 0;
};

}  // namespace hostcodec
