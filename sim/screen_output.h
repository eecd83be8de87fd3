// Where phonesim shows the phone's screen (--display): an SDL window for a person, PNG files in
// a folder for a run without a display, or nowhere.
//
// The board calls frame() at every frame of the video encoder, on the simulated clock, with a
// function that composes the screens from the models; an output composes only as often as it
// needs a picture, so a `fast` run does not pay for every frame.

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dm340/picture.h"
#include "platform/port/simtime.h"
#include "sim/keypad_panel.h"

namespace phonesim {

// What a person sees at a frame: the phone's screen, and the picture of a TV set on the
// phone's TV output (empty while the phone sends it none).
struct Screens {
  dm340::Picture panel;
  dm340::Picture tv;
  bool operator==(const Screens&) const = default;
};

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  virtual void frame(sim::Nanos now, const std::function<Screens()>& compose) = 0;

  // The keypad beside the screen: a window shows it and takes a person's touches there. The
  // board says, at its frames, what the keypad shows, and once, where the touches go.
  virtual void keypad(const KeypadView& view) { (void)view; }
  virtual void set_keypad_input(KeypadInput input) { (void)input; }
};

// `option` is the validated --display value: "sdl", "png:DIR" or "none". Answers nullptr for
// "none", and for "sdl" when no display can be opened (with the reason in `note`).
std::unique_ptr<ScreenOutput> make_screen_output(const std::string& option, std::string* note);

// The window's scale: each screen pixel is shown as kWindowScale x kWindowScale. The TV
// picture, while there is one, takes the screen's place, drawn 4:3 as a TV set shows it.
inline constexpr int kWindowScale = 2;

// How often the folder output looks at the screen, in simulated time.
inline constexpr sim::Nanos kPngInterval = 100 * sim::kMilli;

}  // namespace phonesim
