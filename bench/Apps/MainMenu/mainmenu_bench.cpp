// One frame of the main menu's carousel in the middle of a step (the large icons gliding, the
// small icons scaling, the dots rising): the engine's host microseconds per frame, beside
// memcpy of one 320 x 240 RGB565 frame in the same run. Goal: a frame well inside the 30 ms
// render period, at most a few memcpy-frames.
//
// The engine runs here on a host of the benchmark's own: the archive file the build made, and
// glyphs as plain boxes (the phone's bitmap fonts are the firmware's, measured by its tests).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/uiengine/khi.h"

namespace {

std::vector<uint8_t>& Archive() {
  static std::vector<uint8_t> bytes = [] {
    std::ifstream in(MENU_ARCHIVE_PATH, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}
uint32_t position = 0;
KHI_Font font{{0, 20}, {0, -2}, {0, 21}};
uint32 glyphW = 0, glyphH = 0;

}  // namespace

void* KHI_MemAlloc(void*, int32 n) { return n > 0 ? std::malloc(size_t(n)) : nullptr; }
void KHI_MemFree(void*, void* p) { std::free(p); }
void KHI_MemClr(uint8* d, uint32 n) { std::memset(d, 0, n); }
void KHI_MemCpy(uint8* d, const uint8* s, uint32 n) { std::memcpy(d, s, n); }
uint32 KHI_GetTimeMS(void*) { return 0; }
void KHI_DbgPrint(const int8*) {}
KResult KHI_LockFrameBuffer(void*, void**) { return KFAILURE; }
void KHI_UnlockFrameBuffer(void*) {}
KResult KHI_glLockContext(int32*) { return KSUCCESS; }
void KHI_glUnlockContext() {}
KResult KHI_PlaySound(void*, const int8*) { return KFAILURE; }
KHI_Font* KHI_LoadFont(void*, const int8*) { return &font; }
void KHI_ReleaseFont(void*, KHI_Font*) {}
KResult KHI_GetGlyphMetrics(void*, KHI_Font*, uint32*, KPoint* a) {
  *a = {11 << 16, 0};
  return KSUCCESS;
}
KResult KHI_PrepareGlyph(void*, KHI_Font*, uint32*, KPoint, void*, int32* direct, uint32* w,
                         uint32* h) {
  *direct = 0;
  *w = glyphW = 10;
  *h = glyphH = 20;
  return KSUCCESS;
}
KResult KHI_RasterizeGlyph(void*, uint8* mask, KPoint* offset) {
  std::memset(mask, 255, glyphW * glyphH);
  *offset = {1 << 16, -int32(glyphH << 16)};
  return KSUCCESS;
}
void* KHI_FOpen(void*, const int8*, uint32) { return &position; }
void KHI_FClose(void*, void*) {}
int32 KHI_FRead(void*, void*, uint8* mem, int32 n) {
  if (mem == nullptr || n <= 0 || position >= Archive().size()) return 0;
  const uint32_t bytes = std::min<uint32_t>(uint32_t(n), uint32_t(Archive().size()) - position);
  std::memcpy(mem, Archive().data() + position, bytes);
  return int32(bytes);
}
int32 KHI_FWrite(void*, void*, uint8*, int32) { return 0; }
void KHI_FSeek(void*, void*, int32 offset, uint32) { position = uint32_t(offset); }
uint32 KHI_FEOF(void*, void*) { return 0; }
int32 KHI_FTell(void*, void*) { return -1; }
KResult KHI_CollapseCompositeChars(void*, uint32*, uint32*, int32, int32*) { return KFAILURE; }
KResult KHI_DecodeCollapsedComposite(void*, uint32 c, uint32* out) {
  out[0] = c;
  out[1] = out[2] = out[3] = 0;
  return KSUCCESS;
}

namespace {

constexpr size_t kFrameBytes = 320 * 240 * 2;

void Action(KCore* core, KNode* node, const char* name) {
  KEvent e{};
  e.pcName = name;
  e.pTargetNode = node;
  e.fFlags = KEVENT_START_ACTION;
  KCore_PostEvent(core, &e);
}

// One step of the carousel at a time, each frame 15 ms of the 250 ms step: the frames a person
// sees while the menu moves.
void BM_CarouselFrame(benchmark::State& state) {
  std::vector<uint16_t> frame(320 * 240);
  KCore* core = KCore_Create(nullptr, 0, 0);
  KCore_SetRenderMethod(core, 0, 320, 240, frame.data(), 1);
  KCore_RegisterResourceDirectoryEx(core, nullptr, "data/mediamenu/", "TAT.tfs", nullptr);
  KNode* root = KCore_CreateNodesFromResource(core, "style0_root.xml");
  if (root == nullptr) {
    state.SkipWithError("the scene archive is missing");
    return;
  }
  KCore_SetRoot(core, root);
  KNode* large = KNode_GetNodeById(root, "largeIcons");
  KNode* small = KNode_GetNodeById(root, "smallIcons");
  int focus = 0;
  Action(core, KNode_GetChildByIndex(large, 0), "focusStart");
  KCore_ProcessEvents(core);
  KCore_Run(core);
  int32_t now = 0, stepStart = -1000;
  size_t frames = 0;
  for (auto _ : state) {
    now += 15;
    if (now - stepStart >= 300) {
      const int next = (focus + 1) % 6;
      for (KNode* set : {large, small}) {
        Action(core, KNode_GetChildByIndex(set, focus), "unfocusRight");
        Action(core, KNode_GetChildByIndex(set, next), "focusRight");
      }
      Action(core, root, "moveRightDots");
      focus = next;
      stepStart = now;
    }
    KCore_SetCurrentTime(core, now);
    KCore_ProcessEvents(core);
    KCore_Run(core);
    benchmark::DoNotOptimize(frame.data());
    ++frames;
  }
  KCore_Release(core);
  // The anchor: memcpy of one frame, timed here beside the frames.
  std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
  const int rounds = 500;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(b.data(), a.data(), kFrameBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  state.counters["memcpy_frame_us"] = took.count() / rounds;
  state.counters["frames"] = double(frames);
}
BENCHMARK(BM_CarouselFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
