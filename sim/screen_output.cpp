#include "sim/screen_output.h"

#include <SDL2/SDL.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "sim/png_file.h"

namespace phonesim {
namespace {

// A person's window. SDL lives on its own host thread (it never touches firmware memory);
// frames hand it a finished picture at most about 60 times a wall-clock second. Closing the
// window ends phonesim as Ctrl-C in its terminal would.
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

  void frame(sim::Nanos, const std::function<dm340::Picture()>& compose) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(16)) return;
    last_ = now;
    dm340::Picture p = compose();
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      ready.set_value(std::string("no display for the phone's screen: ") + SDL_GetError());
      return;
    }
    SDL_Window* window = SDL_CreateWindow("phonesim", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 320 * kWindowScale,
                                          240 * kWindowScale, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
      ready.set_value(std::string("cannot open the phone's window: ") + SDL_GetError());
      if (window) SDL_DestroyWindow(window);
      SDL_Quit();
      return;
    }
    ready.set_value({});
    SDL_Texture* texture = nullptr;
    int tw = 0, th = 0;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    for (;;) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) ::kill(::getpid(), SIGINT);
      dm340::Picture p;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        if (!fresh_) continue;
        fresh_ = false;
        p = std::move(latest_);
      }
      if (p.empty()) continue;
      if (!texture || tw != p.width || th != p.height) {  // the TV picture has its own size
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
        tw = p.width;
        th = p.height;
      }
      SDL_UpdateTexture(texture, nullptr, p.pixels.data(), p.width * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  std::thread thread_;
  std::mutex mutex_;
  dm340::Picture latest_;
  bool fresh_ = false;
  bool stop_ = false;
  std::chrono::steady_clock::time_point last_{};
};

// Each time the screen changes (looked at every kPngInterval of simulated time), a file
// DIR/screen-MILLISECONDS.png, and DIR/screen.png always the latest.
class PngFolder : public ScreenOutput {
 public:
  explicit PngFolder(std::string dir) : dir_(std::move(dir)) {}

  bool open(std::string* note) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) *note = "cannot make " + dir_ + ": " + ec.message();
    return !ec;
  }

  void frame(sim::Nanos now, const std::function<dm340::Picture()>& compose) override {
    if (written_ && now - checked_ < kPngInterval) return;
    checked_ = now;
    dm340::Picture p = compose();
    if (written_ && p == last_) return;
    char name[64];
    std::snprintf(name, sizeof name, "screen-%010llu.png",
                  static_cast<unsigned long long>(now / sim::kMilli));
    std::string error;
    if (!write_png(dir_ + "/" + name, p, &error) || !write_png(dir_ + "/screen.png", p, &error)) {
      std::fprintf(stderr, "phonesim: %s\n", error.c_str());
    }
    last_ = std::move(p);
    written_ = true;
  }

 private:
  std::string dir_;
  sim::Nanos checked_ = 0;
  bool written_ = false;
  dm340::Picture last_;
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
