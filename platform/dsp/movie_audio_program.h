// The audio half of the movie images: the DSP plays a clip's sound from the ARM's two transfer
// buffers, decoding MP3, AAC and AMR-NB frames itself or playing 16-bit stereo the ARM decoded.
//
//   0x0913 load {codec (7 MP3, 10 AAC, 11 AMR, 6 PCM), 0, buffer 0 32, buffer 1 32, size 32,
//          scratch 32, scratch size 32, samples per second 32, bytes per second 32, channels,
//          block align, options} -> {length 12, buffer 0, buffer 1, size, 3 version words,
//          return code 0, channels, samples per second 32}
//   0x0914 start {serial port}    0x0915 stop (what is decoded stays for the next start)
//
// Buffers, `size` bytes each. MP3 and AAC: up to four records {LE 16-bit word count, the
// words}, an MP3 frame or a raw AAC access unit (LC, of the load's rate and channels) each;
// a count of 0 ends the buffer. AMR: four 64-byte slots, one storage-format frame each,
// spread over 16-bit words (slot byte 0 = frame byte 0, slot bytes 2i - 1 and 2i = frame byte
// i). PCM: interleaved 16-bit stereo at the load's rate.
//
// Flow. A started program plays buffer 0, then 1, 0 ... at its rate on the simulated clock into
// the codec's DAC input, and each time it has finished one it posts 0x0950 {length 4, sequence
// 32} with a rising sequence number; the ARM refills the finished buffer meanwhile. A buffer the
// ARM did not refill (it clears the first 8 bytes of the one it is to fill) plays as four frames
// of silence; a PCM buffer, whose sound may itself start with zeros, is marked when taken
// (kTakenPcmMark) and plays as a buffer of silence while its mark's second half is still
// there. Damaged frames play as a frame of silence. Mono is doubled.
//
// The video programs of the same images take the other commands: a movie image's program
// derives from MovieAudioProgram, or hands the audio commands to a MovieAudio.

#pragma once

#include <memory>

#include "platform/dsp/dsp.h"

namespace dsp {

class MovieAudio {
 public:
  MovieAudio();
  ~MovieAudio();
  MovieAudio(const MovieAudio&) = delete;
  MovieAudio& operator=(const MovieAudio&) = delete;
  // True when `m` is an audio command; its answer is then in `*answer`.
  bool handle(Dsp& dsp, const Message& m, Program::Answer* answer);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

class MovieAudioProgram : public Program {
 public:
  using Program::Program;
  Answer handle(Dsp& dsp, const Message& m) override;

 private:
  MovieAudio audio_;
};

void register_movie_audio_programs();

}  // namespace dsp
