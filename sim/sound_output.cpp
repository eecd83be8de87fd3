#include "sim/sound_output.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "sim/quiet_stderr.h"
#include "sim/wav_file.h"

namespace phonesim {
namespace {

// The host's speakers. SDL's queue is filled from the board's clock and drained by SDL's own
// audio thread; the queue never holds firmware memory.
class SdlSpeakers : public board::AudioSink {
 public:
  bool open(std::string* note) {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *note = std::string("no sound: ") + SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(board::kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
      *note = std::string("no sound: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  ~SdlSpeakers() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void play(const int16_t* stereo, size_t frames) override {
    constexpr Uint32 kLimit = board::kOutputRate * 4 * kSpeakerBacklogMs / 1000;
    if (SDL_GetQueuedAudioSize(device_) > kLimit) return;
    SDL_QueueAudio(device_, stereo, static_cast<Uint32>(frames * 4));
  }

 private:
  SDL_AudioDeviceID device_ = 0;
};

class WavOutput : public board::AudioSink {
 public:
  bool open(const std::string& path, std::string* note) {
    path_ = path;
    return wav_.open(path, board::kOutputRate, 2, note);
  }

  void play(const int16_t* stereo, size_t frames) override {
    if (!wav_.write(stereo, frames) && !reported_) {
      reported_ = true;
      std::fprintf(stderr, "phonesim: cannot write %s; the sound is no longer recorded\n",
                   path_.c_str());
    }
  }

 private:
  WavWriter wav_;
  std::string path_;
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<board::AudioSink> make_sound_output(const std::string& option,
                                                    std::string* note) {
  if (option == "sdl") {
    auto s = std::make_unique<SdlSpeakers>();
    if (s->open(note)) return s;
    return nullptr;
  }
  if (option.rfind("wav:", 0) == 0) {
    auto w = std::make_unique<WavOutput>();
    if (w->open(option.substr(4), note)) return w;
    return nullptr;
  }
  return nullptr;
}

}  // namespace phonesim
