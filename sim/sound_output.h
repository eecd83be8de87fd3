// Where phonesim plays the phone's sound (--audio): the host's speakers through SDL audio, a
// WAV file, or nowhere. Either way the board's output stage hands it what a person near the
// phone hears, at board::kOutputRate in stereo, as simulated time passes.

#pragma once

#include <memory>
#include <string>

#include "platform/board/audio_stream.h"

namespace phonesim {

// `option` is the validated --audio value: "sdl", "wav:FILE" or "none". Answers nullptr for
// "none", and when the speakers or the file cannot be opened (with the reason in `note`).
std::unique_ptr<board::AudioSink> make_sound_output(const std::string& option, std::string* note);

// The most sound the speakers are let fall behind by: a `fast` run produces sound much faster
// than it can be played, and what does not fit is dropped rather than heard minutes late.
inline constexpr unsigned kSpeakerBacklogMs = 300;

}  // namespace phonesim
