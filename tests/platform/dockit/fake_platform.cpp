#include "fake_platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

using dockit_test::FakePlatform;
using dockit_test::gFake;

namespace dockit_test {

FakePlatform* gFake = nullptr;

namespace {
constexpr size_t kArena = 8u << 20;
}

FakePlatform::FakePlatform() {
  page_bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  mapping_bytes = kArena + 2 * page_bytes;
  void* m = mmap(nullptr, mapping_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::runtime_error("mmap");
  mapping = static_cast<uint8_t*>(m);
  arena = mapping + page_bytes;
  if (mprotect(arena, kArena, PROT_READ | PROT_WRITE) != 0) throw std::runtime_error("mprotect");
  gFake = this;
}

FakePlatform::~FakePlatform() {
  if (context) PicselApp_shutDown(context);
  munmap(mapping, mapping_bytes);
  gFake = nullptr;
}

int FakePlatform::Start(const std::string& name) {
  PicselFileCommand command = {name.c_str(), 0, ""};
  int r = PicselApp_start(nullptr, &command, Picsel_EntryPoint_FileViewer(), 0);
  Settle();
  return r;
}

int FakePlatform::Settle(int max_slices) {
  int n = 0;
  while (timer_set && context && n < max_slices) {
    timer_set = false;
    PicselApp_timerExpiry(context, timer_ref);
    ++n;
  }
  return n;
}

int FakePlatform::Key(PicselKeyCode key, int repeats) {
  int r = PicselApp_keyPress(context, key, repeats);
  PicselApp_keyRelease(context, key);
  Settle();
  return r;
}

int FakePlatform::ShutDown() {
  int r = PicselApp_shutDown(context);
  return r;
}

void FakePlatform::ForgetRecords() {
  calls.clear();
  mallocs = frees = reallocs = timer_requests = 0;
  frames.clear();
  errors.clear();
  events.clear();
  open_flags.clear();
  page = pages = 0;
  most_open_files = open_files;
}

std::vector<std::string> FakePlatform::CallsOf(const std::vector<std::string>& names) const {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    for (const std::string& n : names)
      if (c.compare(0, n.size(), n) == 0 && (c.size() == n.size() || c[n.size()] == ' ')) {
        out.push_back(c);
        break;
      }
  return out;
}

std::string FrameToPpm(const Frame& f) {
  std::string out = "P6\n" + std::to_string(f.width) + " " + std::to_string(f.height) + "\n255\n";
  for (uint16_t p : f.pixels) {
    int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    out += static_cast<char>((r << 3) | (r >> 2));
    out += static_cast<char>((g << 2) | (g >> 4));
    out += static_cast<char>((b << 3) | (b >> 2));
  }
  return out;
}

}  // namespace dockit_test

namespace {
constexpr size_t kArenaBytesForTests = 8u << 20;
void Record(const std::string& line) {
  if (gFake) gFake->calls.push_back(line);
}
}  // namespace

extern "C" {

void AlienEvent_setPicselContext(Alien_Context*, Picsel_Context* pc) {
  Record("AlienEvent_setPicselContext");
  gFake->context = pc;
}
Picsel_Context* AlienMemory_getPicselContext(void) { return gFake->context; }
unsigned long AlienTimer_getUptime(Alien_Context*) { return 0; }
void AlienTimer_getPlatformTime(Alien_Context*, int*, int*, int*, int*, int*, int*, int*, int*) {}

void AlienTimer_request(Alien_Context*, unsigned long reference, unsigned long ms) {
  Record("AlienTimer_request " + std::to_string(ms));
  gFake->timer_requests++;
  gFake->timer_set = true;  // one timer: a new request replaces the pending one
  gFake->timer_ref = reference;
}

int AlienTimer_cancel(Alien_Context*, unsigned long) {
  Record("AlienTimer_cancel");
  bool was = gFake->timer_set;
  gFake->timer_set = false;
  return was ? 1 : 0;
}

void* AlienMemory_malloc(size_t* size) {
  Record("AlienMemory_malloc");
  gFake->mallocs++;
  if (gFake->arena_out) return nullptr;
  gFake->arena_out = true;
  if (gFake->clear_arena) memset(gFake->arena, 0, kArenaBytesForTests);
  *size = kArenaBytesForTests;
  return gFake->arena;
}

void AlienMemory_free(void* mem) {
  Record("AlienMemory_free");
  gFake->frees++;
  if (mem == gFake->arena) gFake->arena_out = false;
  gFake->context = nullptr;
  gFake->timer_set = false;
}

void* AlienMemory_realloc(void*, size_t) {
  Record("AlienMemory_realloc");
  gFake->reallocs++;
  return nullptr;
}

void AlienScreen_getConfiguration(Alien_Context*, int* landscape, int* x, int* y, int* width, int* height,
                                  int* physicalWidth, int* physicalHeight, int* maxWidth, int* maxHeight,
                                  PicselScreenFormat* format, BufferAlignment* alignment) {
  Record("AlienScreen_getConfiguration");
  *landscape = 0, *x = 0, *y = 0;
  *width = *physicalWidth = gFake->screen_width;
  *height = *physicalHeight = gFake->screen_height;
  *maxWidth = 800, *maxHeight = 600;
  *format = PicselScreenFormat_b5g6r5;
  *alignment = ByteAlignment32;
}

void AlienScreen_update(Alien_Context*, const void* frame, int width, int height, int x, int y) {
  Record("AlienScreen_update " + std::to_string(width) + "x" + std::to_string(height) + " " +
         std::to_string(x) + "," + std::to_string(y) +
         (reinterpret_cast<uintptr_t>(frame) % 32 ? " unaligned" : ""));
  dockit_test::Frame f;
  f.width = width, f.height = height;
  const auto* p = static_cast<const uint16_t*>(frame);
  f.pixels.assign(p, p + static_cast<size_t>(width) * height);
  gFake->frames.push_back(std::move(f));
}

void AlienScreen_pagesChanged(Alien_Context*, int currentPage, int numPages) {
  Record("AlienScreen_pagesChanged " + std::to_string(currentPage) + "/" + std::to_string(numPages));
  gFake->page = currentPage, gFake->pages = numPages;
}

void AlienEvent_information(Alien_Context*, AlienInformation_event event, void*) {
  Record("AlienEvent_information " + std::to_string(event));
  gFake->events.push_back(event);
}

void AlienDocument_error(Alien_Context*, PicselDocumentError error) {
  Record("AlienDocument_error " + std::to_string(error));
  gFake->errors.push_back(error);
}

void AlienError_fatal(Alien_Context*) { Record("AlienError_fatal"); }
void AlienDebug_output(const char*) {}

void AlienConfig_ready(Alien_Context*) {
  Record("AlienConfig_ready");
  // What the documents application configures, in its order.
  Picsel_Context* pc = gFake->context;
  Picsel_Font_Register_zhcn(pc);
  Picsel_Font_Register_zhtw(pc);
  Picsel_Font_Register_thth(pc);
  Picsel_Font_Register_vivn(pc);
  Picsel_PdfLanguage_Register_zhcn(pc);
  Picsel_PdfLanguage_Register_zhtw(pc);
  Picsel_Encoding_Register_zhcn(pc);
  Picsel_Encoding_Register_zhtw(pc);
  PicselLocale_set(pc, gFake->locale.c_str());
  const std::pair<const char*, int> settings[] = {
      {"FV_rotatedScreens", 7},    {"FV_bgColour", 0},          {"FV_RendererCostLimit", 32768},
      {"FV_panToPageEnable", 1},   {"FV_panBorderWidth", 0},    {"FV_ZoomLimitMin", 10},
      {"FV_ZoomLimitMax", 1000},   {"FV_zoomInAmount", 120},    {"FV_zoomOutAmount", 80},
      {"FV_zoomInRepeatAmount", 120}, {"FV_zoomOutRepeatAmount", 80},
  };
  for (const auto& s : settings) PicselConfig_setInt(pc, s.first, s.second);
  if (gFake->single_page_load) PicselConfig_setInt(pc, "FV_singlePageLoad", 1);
  PicselConfig_setInt(pc, "FV_panUpAmount", -30);
  PicselConfig_setInt(pc, "FV_panDownAmount", 30);
  PicselConfig_setInt(pc, "FV_panLeftAmount", 30);
  PicselConfig_setInt(pc, "FV_panRightAmount", -30);
}

int AlienConfig_initialiseAgents(Picsel_Context* pc, Alien_Context*) {
  Record("AlienConfig_initialiseAgents");
  return gFake->agents ? Picsel_Agent_RegisterAll(pc) : 0;
}

void AlienFile_initialise(Alien_Context*) {}
void AlienFile_finalise(Alien_Context*) {}

int AlienFile_open(Alien_Context*, const char* name, int flags) {
  Record(std::string("AlienFile_open ") + name);
  gFake->open_flags.push_back(flags);
  if (!gFake->files.count(name)) return -1;
  int fd = gFake->next_fd++;
  gFake->descriptors[fd] = {name, 0};
  gFake->open_files++;
  if (gFake->open_files > gFake->most_open_files) gFake->most_open_files = gFake->open_files;
  return fd;
}

int AlienFile_close(Alien_Context*, int fd) {
  Record("AlienFile_close");
  if (!gFake->descriptors.erase(fd)) return -1;
  gFake->open_files--;
  return 0;
}

int AlienFile_read(Alien_Context*, int fd, void* buffer, unsigned int count) {
  Record("AlienFile_read");
  auto it = gFake->descriptors.find(fd);
  if (it == gFake->descriptors.end()) return 0;
  const std::string& data = gFake->files[it->second.name];
  size_t pos = it->second.pos;
  size_t n = pos >= data.size() ? 0 : std::min<size_t>(count, data.size() - pos);
  memcpy(buffer, data.data() + pos, n);
  it->second.pos += n;
  return static_cast<int>(n);
}

int AlienFile_write(Alien_Context*, int, const void*, unsigned int) {
  Record("AlienFile_write");
  return -1;
}

int AlienFile_seek(Alien_Context*, int fd, PicselFileOffset offset, PicselFileSeekOrigin origin) {
  Record("AlienFile_seek");
  auto it = gFake->descriptors.find(fd);
  if (it == gFake->descriptors.end()) return -1;
  long long base = origin == PicselFileSeekSet ? 0
                   : origin == PicselFileSeekCur ? static_cast<long long>(it->second.pos)
                   : origin == PicselFileSeekEnd ? static_cast<long long>(gFake->files[it->second.name].size())
                                                 : -1;
  if (base < 0) return -1;
  long long to = base + offset.low;
  if (to < 0) return -1;
  it->second.pos = static_cast<size_t>(to);
  return static_cast<int>(to);
}

int AlienFile_fstat(Alien_Context*, int fd, void** statObj) {
  Record("AlienFile_fstat");
  auto it = gFake->descriptors.find(fd);
  if (it == gFake->descriptors.end()) return -1;
  gFake->stat_record = it->second.name;
  *statObj = &gFake->stat_record;
  return 0;
}

int AlienFile_fstatFileSize(Alien_Context*, int, void* statObj, PicselFileSize* size) {
  Record("AlienFile_fstatFileSize");
  auto* name = static_cast<std::string*>(statObj);
  size->high = 0;
  size->low = static_cast<unsigned>(gFake->files[*name].size());
  return 0;
}

void AlienFile_fstatDone(Alien_Context*, int, void*) { Record("AlienFile_fstatDone"); }
int AlienFile_fstatIsADirectory(Alien_Context*, int, void*) { Record("AlienFile_fstatIsADirectory"); return 0; }
int AlienFile_fstatIsAPlainFile(Alien_Context*, int, void*) { Record("AlienFile_fstatIsAPlainFile"); return 0; }
int AlienFile_flush(Alien_Context*, int) { Record("AlienFile_flush"); return 0; }
int AlienFile_errno(Alien_Context*) { return 0; }
int AlienFile_mkdir(Alien_Context*, const char*) { Record("AlienFile_mkdir"); return 0; }
int AlienFile_setCwd(Alien_Context*, const char*) { Record("AlienFile_setCwd"); return 0; }
int AlienFile_getCwd(Alien_Context*, char**) { Record("AlienFile_getCwd"); return 0; }
void AlienFile_getCwdDone(Alien_Context*, char*) {}
int AlienFile_copyFilesToDevice(Alien_Context*) { Record("AlienFile_copyFilesToDevice"); return 0; }
int AlienFile_rename(Alien_Context*, const char*, const char*) { Record("AlienFile_rename"); return 0; }
int AlienFile_delete(Alien_Context*, const char*) { Record("AlienFile_delete"); return 0; }
PicselFile_findResult AlienFile_findFirst(Alien_Context*, const char*, void**, const char**) {
  Record("AlienFile_findFirst");
  return PicselFile_findImpossible;
}
PicselFile_findResult AlienFile_findNext(Alien_Context*, const char*, void**, const char**) {
  Record("AlienFile_findNext");
  return PicselFile_findImpossible;
}
PicselFile_findResult AlienFile_findAgain(Alien_Context*, const char*, void**, const char**) {
  Record("AlienFile_findAgain");
  return PicselFile_findImpossible;
}
const char* AlienFile_findExtraPattern(Alien_Context*, const char*) { return nullptr; }
int AlienFile_findIsADirectory(Alien_Context*, void*, const char*) { return 0; }
int AlienFile_findIsAPlainFile(Alien_Context*, void*, const char*) { return 0; }
void AlienFile_findDone(Alien_Context*, void*) {}
void AlienFile_findAllDone(Alien_Context*, void*, const char*) {}

}  // extern "C"
