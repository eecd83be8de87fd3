// A platform layer for the document-viewer kit that records every callback: the kit is driven
// the way the firmware drives it (start, timer expiries, keys, shut-down) and its frames, pages,
// events and errors are kept for the tests. Documents are served from memory by name; the
// arena lies between two inaccessible pages, so a write outside it stops the test at once.

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dockit/picsel.h"

namespace dockit_test {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;  // RGB565
  uint16_t at(int x, int y) const { return pixels[y * width + x]; }
};

struct FakePlatform {
  FakePlatform();
  ~FakePlatform();

  // What the platform answers.
  int screen_width = 320, screen_height = 240;
  bool agents = true;            // AlienConfig_initialiseAgents' answer
  std::string locale = "en-gb";
  bool single_page_load = true;  // as the host asks for PDF
  bool clear_arena = true;       // as the host does on every request
  std::map<std::string, std::string> files;

  // What the kit did.
  std::vector<std::string> calls;  // one line a callback, with its significant values
  Picsel_Context* context = nullptr;
  int mallocs = 0, frees = 0, reallocs = 0;
  int timer_requests = 0;
  bool timer_set = false;
  unsigned long timer_ref = 0;
  std::vector<Frame> frames;
  int page = 0, pages = 0;
  std::vector<int> errors;
  std::vector<int> events;
  int open_files = 0, most_open_files = 0;
  std::vector<int> open_flags;

  // Driving the kit.
  int Start(const std::string& name);        // PicselApp_start, then every slice it asks for
  int Settle(int max_slices = 100000);       // runs the timer until the kit stops asking; slices
  int Key(PicselKeyCode key, int repeats = 0);  // press, release, settle; the press's answer
  int ShutDown();
  void ForgetRecords();  // between documents run on one platform
  const Frame& LastFrame() const { return frames.back(); }

  // Calls whose line starts with one of these names, in order.
  std::vector<std::string> CallsOf(const std::vector<std::string>& names) const;

  // The arena, guarded.
  uint8_t* arena = nullptr;
  bool arena_out = false;
  size_t page_bytes = 0;
  uint8_t* mapping = nullptr;
  size_t mapping_bytes = 0;

  struct Open {
    std::string name;
    size_t pos = 0;
  };
  std::map<int, Open> descriptors;
  int next_fd = 3;
  std::string stat_record;
};

extern FakePlatform* gFake;

// A frame as a binary PPM (for ImageMagick).
std::string FrameToPpm(const Frame& f);

}  // namespace dockit_test
