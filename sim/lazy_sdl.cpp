// SDL opened on first use instead of at every start.
//
// libSDL2 brings about forty shared libraries with it (X11, Wayland, PulseAudio, D-Bus and
// theirs); loading and relocating them was close to half of every phonesim start, also of the
// scenario runs, tests and benchmarks that never open a window or a sound device. The screen
// and the sound link the stand-ins below instead of the library: the first call opens it, and
// each stand-in finds its real function there. A function used but not listed here fails the
// link, since nothing else links SDL.

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Opening runs the libraries' constructors; the caller may be on a small stack, so it is done
// on a host thread of its own.
void* Library() {
  static void* const sdl = [] {
    void* library = nullptr;
    std::thread([&] { library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL); }).join();
    if (library == nullptr) std::fprintf(stderr, "phonesim: cannot open libSDL2-2.0.so.0\n");
    return library;
  }();
  return sdl;
}

// The real function, looked up in the library itself (never the program, which holds these
// stand-ins under the same names).
void* Real(const char* name) {
  void* library = Library();
  void* f = library != nullptr ? dlsym(library, name) : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "phonesim: cannot load %s from SDL\n", name);
    std::abort();
  }
  return f;
}

}  // namespace

#define LAZY(ret, name, params, args)                                                \
  ret SDLCALL name params {                                                          \
    static auto* const real = reinterpret_cast<decltype(&name)>(Real(#name));        \
    return real args;                                                                \
  }

extern "C" {

LAZY(int, SDL_Init, (Uint32 flags), (flags))
LAZY(int, SDL_InitSubSystem, (Uint32 flags), (flags))
LAZY(void, SDL_Quit, (void), ())
LAZY(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
LAZY(const char*, SDL_GetError, (void), ())
LAZY(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
LAZY(const char*, SDL_GetCurrentVideoDriver, (void), ())

// The window
LAZY(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
     (title, x, y, w, h, flags))
LAZY(void, SDL_DestroyWindow, (SDL_Window * window), (window))
LAZY(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),
     (window, index, flags))
LAZY(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
LAZY(SDL_Texture*, SDL_CreateTexture,
     (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
     (renderer, format, access, w, h))
LAZY(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
LAZY(int, SDL_UpdateTexture,
     (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
     (texture, rect, pixels, pitch))
LAZY(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
     (renderer, r, g, b, a))
LAZY(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
LAZY(int, SDL_RenderCopy,
     (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
      const SDL_Rect* dstrect),
     (renderer, texture, srcrect, dstrect))
LAZY(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
LAZY(int, SDL_PushEvent, (SDL_Event * event), (event))
LAZY(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))

// The sound
LAZY(SDL_AudioDeviceID, SDL_OpenAudioDevice,
     (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
      int allowed_changes),
     (device, iscapture, desired, obtained, allowed_changes))
LAZY(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
LAZY(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
LAZY(int, SDL_QueueAudio, (SDL_AudioDeviceID dev, const void* data, Uint32 len),
     (dev, data, len))
LAZY(Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID dev), (dev))

}  // extern "C"
