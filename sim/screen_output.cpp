#include "sim/screen_output.h"

#include <SDL2/SDL.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "sim/png_file.h"
#include "sim/quiet_stderr.h"

namespace phonesim {
namespace {

// Whether SDL's driver draws where a person can see it. With no display SDL falls back by
// itself to drawing into memory; a driver asked for by name (SDL_VIDEODRIVER) is taken as it
// is.
bool shows_a_window(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') return true;
  const std::string name = driver != nullptr ? driver : "";
  return !name.empty() && name != "offscreen" && name != "dummy";
}

// A person's window: the screen, and the keypad to its right. SDL lives on its own host thread
// (it never touches firmware memory); frames hand it a finished picture at most about 60 times
// a wall-clock second. Clicks, drags and keys on the keypad go to the board through the
// keypad input, which hands them to the models at a definite simulated time. Closing the window
// ends phonesim as Ctrl-C in its terminal would.
class SdlWindow : public ScreenOutput {
 public:
  bool open(std::string* note) {
    std::promise<std::string> ready;
    auto result = ready.get_future();
    thread_ = std::thread([this, &ready] { loop(ready); });
    const std::string error = result.get();
    if (error.empty()) return true;
    thread_.join();
    *note = error;
    return false;
  }

  ~SdlWindow() override {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake();
    thread_.join();
  }

  void keypad(const KeypadView& view) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (view == keypad_view_) return;
      keypad_view_ = view;
      keypad_fresh_ = true;
    }
    wake();
  }

  void set_keypad_input(KeypadInput input) override {
    std::lock_guard<std::mutex> lock(mutex_);
    gesture_ = KeypadGesture(std::move(input));
  }

  void frame(sim::Nanos, const std::function<Screens()>& compose) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(16)) return;
    last_ = now;
    Screens screens = compose();
    // While the phone drives a TV the panel is in its standby: the TV is what there is to see.
    dm340::Picture p = screens.tv.empty() ? std::move(screens.panel) : std::move(screens.tv);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      latest_ = std::move(p);
      fresh_ = true;
    }
    wake();
  }

 private:
  void wake() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  }

  void loop(std::promise<std::string>& ready) {
    // Ctrl-C and a kill keep their usual meaning: SDL would otherwise turn them into a quit
    // event, which this window answers with SIGINT, and phonesim could not be stopped.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    {
      const QuietStderr quiet;
      if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        ready.set_value(std::string("no display for the phone's screen: ") + SDL_GetError());
        return;
      }
      if (!shows_a_window(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        ready.set_value("no display for the phone's screen");
        return;
      }
      window = SDL_CreateWindow("phonesim", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                kScreenW + kKeypadWidth,
                                kScreenH > kKeypadHeight ? kScreenH : kKeypadHeight, 0);
      renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    }
    if (!renderer) {
      ready.set_value(std::string("cannot open the phone's window: ") + SDL_GetError());
      if (window) SDL_DestroyWindow(window);
      SDL_Quit();
      return;
    }
    ready.set_value({});
    SDL_Texture* texture = nullptr;
    SDL_Texture* pad_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, kKeypadWidth,
                                                 kKeypadHeight);
    int tw = 0, th = 0;
    dm340::Picture screen;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    for (bool redraw = true;; redraw = false) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) {
        if (e.type == SDL_QUIT) ::kill(::getpid(), SIGINT);
        input(e);
      }
      KeypadView view;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        if (fresh_) {
          fresh_ = false;
          if (!latest_.empty()) screen = std::move(latest_);
          redraw = true;
        }
        if (keypad_fresh_) {
          keypad_fresh_ = false;
          redraw = true;
        }
        view = keypad_view_;
      }
      if (!redraw) continue;
      if (!screen.empty() && (!texture || tw != screen.width || th != screen.height)) {
        // The TV picture has its own size.
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, screen.width, screen.height);
        tw = screen.width;
        th = screen.height;
      }
      SDL_RenderClear(renderer);
      if (texture) {
        SDL_UpdateTexture(texture, nullptr, screen.pixels.data(), screen.width * 4);
        const SDL_Rect where{0, 0, kScreenW, kScreenH};
        SDL_RenderCopy(renderer, texture, nullptr, &where);
      }
      if (pad_texture) {
        const dm340::Picture pad = draw_keypad(view);
        SDL_UpdateTexture(pad_texture, nullptr, pad.pixels.data(), pad.width * 4);
        const SDL_Rect where{kScreenW, 0, kKeypadWidth, kKeypadHeight};
        SDL_RenderCopy(renderer, pad_texture, nullptr, &where);
      }
      SDL_RenderPresent(renderer);
    }
    if (pad_texture) SDL_DestroyTexture(pad_texture);
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Mouse and keyboard on the keypad. A drag that started on a pad slides the finger; keys held
  // together are one finger that slides to the last one pressed.
  void input(const SDL_Event& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          gesture_.press(keypad_hit(e.button.x - kScreenW, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (gesture_.pressed() && !keys_held_) {
          gesture_.move(keypad_hit(e.motion.x - kScreenW, e.motion.y));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && !keys_held_) gesture_.release();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const SDL_Keycode sym = e.key.keysym.sym;
        const char key = sym == SDLK_RETURN ? '\r' : (sym >= 'a' && sym <= 'z' ? char(sym) : 0);
        const KeypadHit hit = keypad_key(key);
        if (hit.target == KeypadTarget::kNone) break;
        if (e.type == SDL_KEYDOWN) {
          if (keys_held_++ == 0) gesture_.press(hit);
          else gesture_.move(hit);
        } else if (keys_held_ > 0 && --keys_held_ == 0) {
          gesture_.release();
        }
        break;
      }
      default:
        break;
    }
  }

  static constexpr int kScreenW = 320 * kWindowScale;
  static constexpr int kScreenH = 240 * kWindowScale;

  std::thread thread_;
  std::mutex mutex_;
  dm340::Picture latest_;
  bool fresh_ = false;
  bool stop_ = false;
  KeypadView keypad_view_;
  bool keypad_fresh_ = true;
  KeypadGesture gesture_{KeypadInput{}};
  int keys_held_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// Each time the screen changes (looked at every kPngInterval of simulated time), a file
// DIR/screen-MILLISECONDS.png, and DIR/screen.png always the latest. The TV picture likewise
// as DIR/tv-MILLISECONDS.png and DIR/tv.png; tv.png is taken away when the TV gets no picture
// any more.
class PngFolder : public ScreenOutput {
 public:
  explicit PngFolder(std::string dir) : dir_(std::move(dir)) {}

  bool open(std::string* note) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) *note = "cannot make " + dir_ + ": " + ec.message();
    return !ec;
  }

  void frame(sim::Nanos now, const std::function<Screens()>& compose) override {
    if (written_ && now - checked_ < kPngInterval) return;
    checked_ = now;
    Screens s = compose();
    if (!written_ || !(s.panel == last_.panel)) write(now, "screen", s.panel);
    if (!(s.tv == last_.tv)) {
      if (!s.tv.empty()) {
        write(now, "tv", s.tv);
      } else {
        std::error_code ec;
        std::filesystem::remove(dir_ + "/tv.png", ec);
      }
    }
    last_ = std::move(s);
    written_ = true;
  }

 private:
  void write(sim::Nanos now, const char* what, const dm340::Picture& p) const {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%010llu.png", what,
                  static_cast<unsigned long long>(now / sim::kMilli));
    std::string error;
    if (!write_png(dir_ + "/" + name, p, &error) ||
        !write_png(dir_ + "/" + what + ".png", p, &error)) {
      std::fprintf(stderr, "phonesim: %s\n", error.c_str());
    }
  }

  std::string dir_;
  sim::Nanos checked_ = 0;
  bool written_ = false;
  Screens last_;
};

}  // namespace

std::unique_ptr<ScreenOutput> make_screen_output(const std::string& option, std::string* note) {
  if (option == "sdl") {
    auto w = std::make_unique<SdlWindow>();
    if (w->open(note)) return w;
    return nullptr;
  }
  if (option.rfind("png:", 0) == 0) {
    auto f = std::make_unique<PngFolder>(option.substr(4));
    if (f->open(note)) return f;
    return nullptr;
  }
  return nullptr;
}

}  // namespace phonesim
