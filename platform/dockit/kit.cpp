// The document-viewer kit over MuPDF.
//
// One kit lives at a time. Its state and every allocation of the renderer sit in the arena the
// platform hands out at start; documents are read through the platform's file callbacks; the
// work of opening a document and drawing a page is cut into slices run on the platform's one
// timer, each bounded by the renderer's cookie, so a heavy page never holds the caller.
//
// MuPDF reports errors by longjmp: the functions that use fz_try keep no C++ object with a
// destructor alive across it, and state that must survive a throw lives in the Kit.

#include <mupdf/fitz.h>
#include <mupdf/ucdn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/dockit/arena.h"
#include "platform/dockit/formats.h"
#include "platform/dockit/kit_testing.h"
#include "platform/dockit/picsel.h"

extern "C" {
extern fz_document_handler pdf_document_handler;
extern fz_document_handler html_document_handler;
extern fz_document_handler xhtml_document_handler;
int __real_fz_encode_character_with_fallback(fz_context* ctx, fz_font* font, int unicode, int script,
                                             int language, fz_font** out_font);
fz_image* __real_fz_new_image_from_buffer(fz_context* ctx, fz_buffer* buffer);
}

namespace dockit {
namespace {

constexpr size_t kArenaBytes = 8u << 20;
constexpr size_t kStoreBytes = 2u << 20;      // the renderer's cache of fonts and pictures
constexpr size_t kMaxConvertedSource = 4u << 20;  // text and archives are converted whole
constexpr int kBandRows = 48;
constexpr int kMaxScreen = 2048;
constexpr float kNormalWidth = 595, kNormalHeight = 842, kEm = 12;  // unreflowed: A4 pages
constexpr unsigned long kSliceMs = 1;
// A fallback font is loaded only while the arena keeps free this much and what the faces
// already loaded will take once their glyphs are drawn (about 40 KB a face, measured over a
// hundred of them; 64 KB allowed): the largest face (the Chinese, Japanese and Korean font's)
// takes about a megabyte, and the page's drawing needs the rest (its screen buffers alone take
// 0.4 MB).
constexpr size_t kFontReserve = 2u << 20;
constexpr size_t kFontDrawCost = 64u << 10;
constexpr size_t kSymbolFonts = 5;  // the renderer's math, music, two symbol and emoji fonts
// Pictures a web page names beside itself (in its folder or a folder below it) are read through
// the platform, up to this many bytes for the whole document, each of at most this many pixels
// (a camera's 1600 x 1200 photo); a picture past them shows as the renderer's "[image]".
constexpr size_t kPictureBytes = 1536u << 10;
constexpr long long kPicturePixels = 2000000;

enum class Kind { kUnknown, kPdf, kHtml, kXhtml, kText, kArchive, kRefused };
enum class Stage { kIdle, kOpen, kLoadPage, kRender };
enum class Fit { kNone, kWidth, kHeight, kPage };

// What the frame on screen was drawn from: a page that fails to draw gives way to it again.
struct Shown {
  int page;
  fz_display_list* list;
  fz_rect bounds;
  float scale, view_x, view_y;
  Fit fit;
  int rotation;
};

struct FileStream {
  struct Kit* kit;
  int fd;
  unsigned char buf[4096];
};

struct Kit {
  Alien_Context* ac;
  void* memory;
  Arena arena;
  fz_context* ctx;

  char* path;
  Kind kind;
  char locale[16];

  // Configuration.
  int zoom_min, zoom_max, zoom_in, zoom_out, zoom_in_repeat, zoom_out_repeat;
  int pan_up, pan_down, pan_left, pan_right;
  int pan_to_page, single_page, cost_limit;
  unsigned bg_rgb;

  // Screen.
  int width, height;
  int rotation;  // quarter turns clockwise
  bool hidden, map_mode, map_shown, full_screen;
  PicselFlowMode flow;

  // Document and view.
  fz_document* doc;
  int page_count, page;
  int reported_page, reported_count;
  fz_display_list* list;
  fz_rect page_bounds;
  float scale;  // pixels per point
  Fit fit;
  float view_x, view_y;
  bool view_at_bottom;  // the next page load shows the page's foot (panned up into it)

  // Work.
  Stage stage;
  int band;
  unsigned long timer_ref;
  bool timer_pending;
  fz_pixmap* pix;
  uint16_t* frame;
  void* frame_block;
  bool frame_valid;
  bool splash_sent;
  bool alloc_failed;  // the arena refused a request since this was last cleared
  Shown shown;
  // Letters the document's font lacks: scripts whose fallback font is loaded, scripts whose
  // font could not be had (their letters take the replacement glyph at once, without trying
  // the font again for each), and the state of the symbol fonts tried after the script's.
  uint64_t scripts_with_font[UCDN_LAST_SCRIPT / 64 + 1];
  uint64_t scripts_without_font[UCDN_LAST_SCRIPT / 64 + 1];
  bool symbol_fonts_loaded, symbol_fonts_failed;
  int fallback_fonts;  // scripts whose font is loaded
  size_t picture_bytes;  // read from the pictures beside the document
};

Kit* g_kit = nullptr;
std::vector<std::string>* g_config_calls = nullptr;

Kit* KitOf(Picsel_Context* pc) {
  Kit* k = reinterpret_cast<Kit*>(pc);
  return k && k == g_kit ? k : nullptr;
}

// A configuration call that reached the live kit, for whoever follows them.
void NoteConfig(const std::string& call) {
  if (g_config_calls != nullptr) g_config_calls->push_back(call);
}

int Register(Picsel_Context* pc, const char* what) {
  if (!KitOf(pc)) return 0;
  NoteConfig(what);
  return 1;
}

// ---- Memory: the renderer's allocator is the arena ----

void* ArenaMalloc(void* user, size_t n) {
  Kit* k = static_cast<Kit*>(user);
  void* p = k->arena.Alloc(n);
  if (!p) k->alloc_failed = true;
  return p;
}
void* ArenaRealloc(void* user, void* p, size_t n) {
  Kit* k = static_cast<Kit*>(user);
  void* q = k->arena.Resize(p, n);
  if (!q && n) k->alloc_failed = true;
  return q;
}
void ArenaFree(void* user, void* p) { static_cast<Kit*>(user)->arena.Free(p); }

void ReportError(Kit* k, PicselDocumentError e) {
  AlienDocument_error(k->ac, e);
}

PicselDocumentError ErrorOfCaught(Kit* k) {
  return fz_caught(k->ctx) == FZ_ERROR_MEMORY ? PicselError_OutOfMemory
                                              : PicselDocumentError_DocumentTranslationFailed;
}

void OnRendererError(void* user, const char* message) {
  (void)user;
  char line[200];
  snprintf(line, sizeof line, "[dockit] %s", message);
  AlienDebug_output(line);
}

// ---- Files: through the platform only, read-only ----

int NextFromFile(fz_context* ctx, fz_stream* stm, size_t max) {
  (void)ctx;
  auto* fs = static_cast<FileStream*>(stm->state);
  unsigned want = static_cast<unsigned>(max < sizeof fs->buf ? max : sizeof fs->buf);
  int n = AlienFile_read(fs->kit->ac, fs->fd, fs->buf, want);
  if (n <= 0) return EOF;
  if (static_cast<unsigned>(n) > want) n = static_cast<int>(want);
  stm->rp = fs->buf;
  stm->wp = fs->buf + n;
  stm->pos += n;
  return *stm->rp++;
}

void SeekInFile(fz_context* ctx, fz_stream* stm, int64_t offset, int whence) {
  auto* fs = static_cast<FileStream*>(stm->state);
  static const PicselFileSeekOrigin kOrigin[] = {PicselFileSeekSet, PicselFileSeekCur,
                                                 PicselFileSeekEnd};
  if (whence == SEEK_CUR) {
    offset += stm->pos - (stm->wp - stm->rp);
    whence = SEEK_SET;
  }
  if (offset > INT32_MAX || offset < INT32_MIN || whence < 0 || whence > 2)
    fz_throw(ctx, FZ_ERROR_GENERIC, "seek out of range");
  PicselFileOffset o = {static_cast<int>(offset), offset < 0 ? -1 : 0};
  int at = AlienFile_seek(fs->kit->ac, fs->fd, o, kOrigin[whence]);
  if (at < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "seek failed");
  stm->pos = at;
  stm->rp = stm->wp = fs->buf;
}

void DropFile(fz_context* ctx, void* state) {
  auto* fs = static_cast<FileStream*>(state);
  AlienFile_close(fs->kit->ac, fs->fd);
  fz_free(ctx, fs);
}

// A file as a stream, the document's by default; throws when it cannot be opened.
fz_stream* OpenFile(Kit* k, const char* path = nullptr) {
  int fd = AlienFile_open(k->ac, path != nullptr ? path : k->path, PicselFileFlagReadOnly);
  if (fd < 0) fz_throw(k->ctx, FZ_ERROR_GENERIC, "cannot open file");
  FileStream* fs = nullptr;
  fz_try(k->ctx) fs = fz_malloc_struct(k->ctx, FileStream);
  fz_catch(k->ctx) {
    AlienFile_close(k->ac, fd);
    fz_rethrow(k->ctx);
  }
  fs->kit = k;
  fs->fd = fd;
  fz_stream* stm = fz_new_stream(k->ctx, fs, NextFromFile, DropFile);
  stm->seek = SeekInFile;
  return stm;
}

long FileSize(Kit* k, fz_stream* stm) {
  auto* fs = static_cast<FileStream*>(stm->state);
  void* st = nullptr;
  PicselFileSize size = {0, 0};
  if (AlienFile_fstat(k->ac, fs->fd, &st) < 0) return -1;
  int r = AlienFile_fstatFileSize(k->ac, fs->fd, st, &size);
  AlienFile_fstatDone(k->ac, fs->fd, st);
  if (r < 0 || size.high != 0 || size.low > INT32_MAX) return -1;
  return static_cast<long>(size.low);
}

Kind KindOf(const char* path) {
  const char* dot = strrchr(path, '.');
  const char* slash = strrchr(path, '/');
  if (!dot || (slash && slash > dot)) return Kind::kUnknown;
  struct Ext { const char* ext; Kind kind; };
  static const Ext kExt[] = {
      {"pdf", Kind::kPdf},       {"htm", Kind::kHtml},     {"html", Kind::kHtml},
      {"xhtml", Kind::kXhtml},   {"txt", Kind::kText},     {"mht", Kind::kArchive},
      {"mhtml", Kind::kArchive}, {"doc", Kind::kRefused},  {"xls", Kind::kRefused},
      {"ppt", Kind::kRefused},
  };
  for (const Ext& e : kExt)
    if (strcasecmp(dot + 1, e.ext) == 0) return e.kind;
  return Kind::kUnknown;
}

// ---- Pictures beside a web page ----

bool IsPictureName(const char* name) {
  const char* dot = strrchr(name, '.');
  if (dot == nullptr || strchr(dot, '/') != nullptr) return false;
  static const char* const kTypes[] = {"jpg", "jpeg", "png", "gif", "bmp"};
  for (const char* t : kTypes)
    if (strcasecmp(dot + 1, t) == 0) return true;
  return false;
}

// A name the page gives, as the renderer has cleaned it, that stays in the document's folder:
// relative, with no step up, no scheme and no drive.
bool StaysBeside(const char* name) {
  if (name[0] == '\0' || name[0] == '/' || strchr(name, ':') != nullptr || strchr(name, '\\') != nullptr) return false;
  for (const char* part = name; part != nullptr; part = strchr(part, '/')) {
    if (*part == '/') ++part;
    if (part[0] == '.' && part[1] == '.' && (part[2] == '/' || part[2] == '\0')) return false;
  }
  return true;
}

// The renderer asks the folder it was given for each picture the page names; that folder is the
// document's, read through the platform.
fz_buffer* ReadPictureBeside(fz_context* ctx, fz_archive* arch, const char* name) {
  (void)arch;
  Kit* k = g_kit;
  if (k == nullptr || k->ctx != ctx || k->path == nullptr || !StaysBeside(name) || !IsPictureName(name))
    fz_throw(ctx, FZ_ERROR_GENERIC, "not a picture beside the document");
  const char* slash = strrchr(k->path, '/');
  const size_t folder = slash != nullptr ? static_cast<size_t>(slash - k->path) + 1 : 0;
  std::string path(k->path, folder);
  path += name;
  fz_stream* stm = OpenFile(k, path.c_str());
  fz_buffer* volatile buf = nullptr;
  fz_try(ctx) {
    const long size = FileSize(k, stm);
    if (size <= 0 || static_cast<size_t>(size) > kPictureBytes - k->picture_bytes)
      fz_throw(ctx, FZ_ERROR_GENERIC, "no room for the picture");
    buf = fz_read_best(ctx, stm, static_cast<size_t>(size), nullptr, static_cast<size_t>(size));
    k->picture_bytes += static_cast<size_t>(size);
  }
  fz_always(ctx) fz_drop_stream(ctx, stm);
  fz_catch(ctx) fz_rethrow(ctx);
  return buf;
}

int HasPictureBeside(fz_context* ctx, fz_archive* arch, const char* name) {
  (void)ctx, (void)arch;
  return StaysBeside(name) && IsPictureName(name);
}

// ---- Timer ----

void RequestSlice(Kit* k) {
  k->timer_ref++;
  k->timer_pending = true;
  AlienTimer_request(k->ac, k->timer_ref, kSliceMs);
}

// ---- View geometry ----

bool Reflowable(Kit* k) { return k->doc && fz_is_document_reflowable(k->ctx, k->doc); }

fz_matrix BaseMatrix(Kit* k) {
  return fz_concat(fz_scale(k->scale, k->scale), fz_rotate(90.0f * k->rotation));
}

// Size of the page on screen at the current scale and rotation.
void PageExtent(Kit* k, float* w, float* h) {
  fz_rect r = fz_transform_rect(k->page_bounds, BaseMatrix(k));
  *w = r.x1 - r.x0;
  *h = r.y1 - r.y0;
}

void ApplyFit(Kit* k) {
  if (k->fit == Fit::kNone) return;
  fz_rect r = fz_transform_rect(k->page_bounds, fz_rotate(90.0f * k->rotation));
  float pw = r.x1 - r.x0, ph = r.y1 - r.y0;
  if (pw <= 0 || ph <= 0) return;
  float sw = k->width / pw, sh = k->height / ph;
  k->scale = k->fit == Fit::kWidth ? sw : k->fit == Fit::kHeight ? sh : (sw < sh ? sw : sh);
  float zmin = k->zoom_min / 100.0f, zmax = k->zoom_max / 100.0f;
  if (k->scale < zmin) k->scale = zmin;
  if (k->scale > zmax) k->scale = zmax;
}

void ClampView(Kit* k) {
  float w, h;
  PageExtent(k, &w, &h);
  float max_x = w - k->width, max_y = h - k->height;
  // Under half a pixel to spare is a page that fits.
  k->view_x = max_x < 0.5f ? 0 : fminf(fmaxf(k->view_x, 0), max_x);
  k->view_y = max_y < 0.5f ? 0 : fminf(fmaxf(k->view_y, 0), max_y);
}

// Device transform: the page turned and scaled, its top left at the view's offset; a page
// smaller than the screen is centred.
fz_matrix ViewMatrix(Kit* k, fz_irect* page_area) {
  fz_matrix m = BaseMatrix(k);
  fz_rect r = fz_transform_rect(k->page_bounds, m);
  float w = r.x1 - r.x0, h = r.y1 - r.y0;
  float ox = w < k->width ? (k->width - w) / 2 : -k->view_x;
  float oy = h < k->height ? (k->height - h) / 2 : -k->view_y;
  m = fz_concat(m, fz_translate(ox - r.x0, oy - r.y0));
  *page_area = fz_round_rect(fz_transform_rect(k->page_bounds, m));
  return m;
}

// ---- Drawing ----

void FillBackground(Kit* k) {
  unsigned char* s = fz_pixmap_samples(k->ctx, k->pix);
  int stride = static_cast<int>(fz_pixmap_stride(k->ctx, k->pix));
  unsigned char r = k->bg_rgb >> 16, g = k->bg_rgb >> 8, b = k->bg_rgb;
  if (r == g && g == b) {
    fz_clear_pixmap_with_value(k->ctx, k->pix, r);
    return;
  }
  for (int y = 0; y < k->height; ++y)
    for (int x = 0; x < k->width; ++x) {
      unsigned char* p = s + y * stride + x * 3;
      p[0] = r, p[1] = g, p[2] = b;
    }
}

inline uint16_t Rgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The page map: the whole page in miniature in the top right corner, the visible part framed.
// It shows once the view has left the page's top left corner: there (and on a page wholly on
// the screen, such as text laid out to it) the page's first lines are in view, and the map
// would hide their ends.
void DrawMap(Kit* k) {
  float pw, ph;
  PageExtent(k, &pw, &ph);
  if (pw <= 0 || ph <= 0) return;
  if (k->view_x < 0.5f && k->view_y < 0.5f) return;
  int box = k->height / 4;
  float s = fminf(box / pw, box / ph);
  int mw = static_cast<int>(pw * s) + 1, mh = static_cast<int>(ph * s) + 1;
  int x0 = k->width - mw - 4, y0 = 4;
  if (x0 < 0) return;
  auto put = [&](int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < k->width && y < k->height) k->frame[y * k->width + x] = c;
  };
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x)
      put(x0 + x, y0 + y, (x == 0 || y == 0 || x == mw - 1 || y == mh - 1) ? Rgb565(64, 64, 64)
                                                                           : Rgb565(200, 200, 200));
  int vx0 = x0 + static_cast<int>(k->view_x * s), vy0 = y0 + static_cast<int>(k->view_y * s);
  int vx1 = vx0 + static_cast<int>(fminf(k->width, pw) * s);
  int vy1 = vy0 + static_cast<int>(fminf(k->height, ph) * s);
  for (int x = vx0; x <= vx1 && x < x0 + mw; ++x) put(x, vy0, Rgb565(255, 0, 0)), put(x, vy1, Rgb565(255, 0, 0));
  for (int y = vy0; y <= vy1 && y < y0 + mh; ++y) put(vx0, y, Rgb565(255, 0, 0)), put(vx1, y, Rgb565(255, 0, 0));
}

void KeepShown(Kit* k) {
  if (k->shown.list != k->list) {
    fz_drop_display_list(k->ctx, k->shown.list);
    k->shown.list = fz_keep_display_list(k->ctx, k->list);
  }
  k->shown.page = k->page;
  k->shown.bounds = k->page_bounds;
  k->shown.scale = k->scale;
  k->shown.view_x = k->view_x;
  k->shown.view_y = k->view_y;
  k->shown.fit = k->fit;
  k->shown.rotation = k->rotation;
}

// A page that could not be drawn: report it, and go back to what the screen shows.
void FailDrawing(Kit* k, PicselDocumentError e) {
  k->stage = Stage::kIdle;
  if (k->list != k->shown.list) {
    fz_drop_display_list(k->ctx, k->list);
    k->list = fz_keep_display_list(k->ctx, k->shown.list);
  }
  k->page = k->shown.list && k->shown.page < k->page_count ? k->shown.page : 0;
  k->page_bounds = k->shown.bounds;
  k->scale = k->shown.scale;
  k->view_x = k->shown.view_x;
  k->view_y = k->shown.view_y;
  k->fit = k->shown.fit;
  k->rotation = k->shown.rotation;
  ReportError(k, e);
}

// After the interpreter ran: a throw, or a drawing command it skipped for want of room (it
// skips any that fails), loses the page.
bool DrawingWent(Kit* k, bool failed, const fz_cookie& cookie) {
  if (failed) {
    FailDrawing(k, ErrorOfCaught(k));
    return false;
  }
  if (cookie.errors && k->alloc_failed) {
    FailDrawing(k, PicselError_OutOfMemory);
    return false;
  }
  return true;
}

void Present(Kit* k) {
  if (!k->frame_valid) return;
  KeepShown(k);
  if (!k->hidden) AlienScreen_update(k->ac, k->frame, k->width, k->height, 0, 0);
  if (k->page != k->reported_page || k->page_count != k->reported_count) {
    k->reported_page = k->page;
    k->reported_count = k->page_count;
    AlienScreen_pagesChanged(k->ac, k->page + 1, k->page_count);
  }
  if (!k->splash_sent) {
    k->splash_sent = true;
    AlienEvent_information(k->ac, AlienInformation_splashScreenDone, nullptr);
  }
}

void ConvertFrame(Kit* k) {
  const unsigned char* s = fz_pixmap_samples(k->ctx, k->pix);
  int stride = static_cast<int>(fz_pixmap_stride(k->ctx, k->pix));
  for (int y = 0; y < k->height; ++y) {
    const unsigned char* p = s + y * stride;
    uint16_t* o = k->frame + y * k->width;
    for (int x = 0; x < k->width; ++x, p += 3) o[x] = Rgb565(p[0], p[1], p[2]);
  }
  if (k->map_shown) DrawMap(k);
  k->frame_valid = true;
}

// Screen buffers at the current size; false when the arena cannot hold them.
bool EnsureScreen(Kit* k) {
  fz_context* ctx = k->ctx;
  if (k->pix && fz_pixmap_width(ctx, k->pix) == k->width && fz_pixmap_height(ctx, k->pix) == k->height)
    return true;
  fz_drop_pixmap(ctx, k->pix);
  k->pix = nullptr;
  k->arena.Free(k->frame_block);
  k->frame_block = nullptr;
  k->frame = nullptr;
  k->frame_valid = false;
  size_t bytes = static_cast<size_t>(k->width) * k->height * 2;
  k->frame_block = k->arena.Alloc(bytes + ByteAlignment32);
  if (!k->frame_block) return false;
  uintptr_t a = (reinterpret_cast<uintptr_t>(k->frame_block) + ByteAlignment32 - 1) &
                ~static_cast<uintptr_t>(ByteAlignment32 - 1);
  k->frame = reinterpret_cast<uint16_t*>(a);
  memset(k->frame, 0, bytes);
  fz_try(ctx) k->pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), k->width, k->height, nullptr, 0);
  fz_catch(ctx) {
    k->pix = nullptr;
    return false;
  }
  return true;
}

// ---- Work slices ----

void StartRender(Kit* k) {
  if (k->stage == Stage::kOpen || !k->doc) return;
  if (!k->list) k->stage = Stage::kLoadPage;
  else if (k->stage != Stage::kLoadPage) k->stage = Stage::kRender;
  k->band = 0;
  RequestSlice(k);
}

void GoToPage(Kit* k, int page, bool at_bottom) {
  k->page = page;
  k->view_at_bottom = at_bottom;
  k->stage = Stage::kLoadPage;
  k->band = 0;
  RequestSlice(k);
}

// Text fitted to the screen is laid out for the screen as the reader holds it: turned a
// quarter, its lines run along the narrow side.
void Layout(Kit* k) {
  if (!Reflowable(k)) return;
  const bool turned = k->rotation % 2 == 1;
  const float w = static_cast<float>(turned ? k->height : k->width);
  const float h = static_cast<float>(turned ? k->width : k->height);
  if (k->flow == FlowMode_FitScreenWidth)
    fz_layout_document(k->ctx, k->doc, w, h, kEm);
  else
    fz_layout_document(k->ctx, k->doc, kNormalWidth, kNormalHeight, kEm);
  k->page_count = fz_count_pages(k->ctx, k->doc);
}

// The text laid out again (a turn, another flow), fitted to the width from its top: the page at
// about the same place in the text, or -1 when the layout failed (reported).
int Relayout(Kit* k) {
  const int old_count = k->page_count;
  volatile bool failed = false;
  fz_try(k->ctx) Layout(k);
  fz_catch(k->ctx) failed = true;
  if (failed || k->page_count <= 0) {
    ReportError(k, ErrorOfCaught(k));
    return -1;
  }
  int page = old_count > 0 ? static_cast<int>(static_cast<long long>(k->page) * k->page_count / old_count) : 0;
  if (page >= k->page_count) page = k->page_count - 1;
  k->fit = Fit::kWidth;
  k->view_x = k->view_y = 0;
  return page;
}

// Reads a converted format whole (bounded) and gives the renderer its markup.
fz_buffer* ReadWhole(Kit* k, fz_stream* stm) {
  long size = FileSize(k, stm);
  if (size < 0) fz_throw(k->ctx, FZ_ERROR_GENERIC, "no size");
  if (static_cast<size_t>(size) > kMaxConvertedSource) fz_throw(k->ctx, FZ_ERROR_MEMORY, "too large to convert");
  return fz_read_best(k->ctx, stm, static_cast<size_t>(size), nullptr, kMaxConvertedSource);
}

// Conversion runs with no renderer call that could throw past the strings it builds.
bool Convert(Kind kind, const unsigned char* data, size_t size, const char* locale, std::string* out) {
  if (kind == Kind::kText) {
    *out = TextToXhtml(data, size, locale);
    return true;
  }
  return ArchiveToHtml(data, size, out);
}

fz_buffer* CopyToBuffer(Kit* k, const std::string& s) {
  fz_buffer* volatile b = nullptr;
  fz_try(k->ctx) b = fz_new_buffer_from_copied_data(k->ctx, reinterpret_cast<const unsigned char*>(s.data()), s.size());
  fz_catch(k->ctx) b = nullptr;
  return b;
}

fz_buffer* ConvertedMarkup(Kit* k, fz_buffer* raw, bool* ok) {
  unsigned char* data = nullptr;
  size_t size = fz_buffer_storage(k->ctx, raw, &data);
  std::string markup;
  *ok = Convert(k->kind, data, size, k->locale, &markup);
  if (!*ok) return nullptr;
  return CopyToBuffer(k, markup);
}

// Opens the document; reports and returns false on failure.
bool OpenDocument(Kit* k) {
  fz_context* ctx = k->ctx;
  if (k->kind == Kind::kRefused || k->kind == Kind::kUnknown) {
    ReportError(k, PicselDocumentError_AgentMatchFailed);
    return false;
  }
  fz_stream* volatile stm = nullptr;
  fz_buffer* volatile raw = nullptr;
  fz_buffer* volatile markup = nullptr;
  fz_stream* volatile mem = nullptr;
  volatile PicselDocumentError failure = PicselDocumentError_DocumentTranslationFailed;
  volatile bool failed = false;
  fz_try(ctx) {
    stm = OpenFile(k);
    if (k->kind == Kind::kPdf) {
      if (FileSize(k, stm) == 0) fz_throw(ctx, FZ_ERROR_GENERIC, "empty document");
      k->doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    } else {
      const char* magic = k->kind == Kind::kHtml ? "text/html" : "application/xhtml+xml";
      if (k->kind == Kind::kText || k->kind == Kind::kArchive) {
        raw = ReadWhole(k, stm);
        if (k->kind == Kind::kArchive && fz_buffer_storage(ctx, raw, nullptr) == 0)
          fz_throw(ctx, FZ_ERROR_GENERIC, "empty archive");
        bool ok = false;
        markup = ConvertedMarkup(k, raw, &ok);
        if (!ok) fz_throw(ctx, FZ_ERROR_GENERIC, "no page in the archive");
        if (!markup) fz_throw(ctx, FZ_ERROR_MEMORY, "no room for the converted document");
        if (k->kind == Kind::kArchive) magic = "text/html";
        fz_drop_stream(ctx, stm);
        stm = nullptr;
        mem = fz_open_buffer(ctx, markup);
        k->doc = fz_open_document_with_stream(ctx, magic, mem);
      } else {
        k->doc = fz_open_document_with_stream(ctx, magic, stm);
      }
    }
    if (fz_needs_password(ctx, k->doc) && !fz_authenticate_password(ctx, k->doc, "")) {
      failure = PicselDocumentError_DocumentPasswordProtected;
      fz_throw(ctx, FZ_ERROR_GENERIC, "password");
    }
    k->page_count = fz_count_pages(ctx, k->doc);
    Layout(k);
    if (k->page_count <= 0) fz_throw(ctx, FZ_ERROR_GENERIC, "no pages");
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, mem);
    fz_drop_buffer(ctx, markup);
    fz_drop_buffer(ctx, raw);
    // The renderer keeps its own reference to the file while the document needs it.
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) {
    failed = true;
    if (fz_caught(ctx) == FZ_ERROR_MEMORY) failure = PicselError_OutOfMemory;
    fz_drop_document(ctx, k->doc);
    k->doc = nullptr;
  }
  if (failed) {
    ReportError(k, failure);
    return false;
  }
  return true;
}

// Builds the current page's display list; false (reported) on failure.
bool LoadPage(Kit* k, int* cost) {
  fz_context* ctx = k->ctx;
  fz_drop_display_list(ctx, k->list);
  k->list = nullptr;
  k->alloc_failed = false;
  fz_page* volatile page = nullptr;
  fz_device* volatile dev = nullptr;
  fz_cookie cookie = {};
  volatile bool failed = false;
  fz_try(ctx) {
    page = fz_load_page(ctx, k->doc, k->page);
    k->page_bounds = fz_bound_page(ctx, page);
    if (fz_is_empty_rect(k->page_bounds)) k->page_bounds = fz_make_rect(0, 0, 1, 1);
    k->list = fz_new_display_list(ctx, k->page_bounds);
    dev = fz_new_list_device(ctx, k->list);
    fz_run_page(ctx, page, dev, fz_identity, &cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    failed = true;
    fz_drop_display_list(ctx, k->list);
    k->list = nullptr;
  }
  *cost = cookie.progress;
  if (!DrawingWent(k, failed, cookie)) return false;
  ApplyFit(k);
  if (k->view_at_bottom) {
    k->view_x = 0;
    k->view_y = 1e9f;
  }
  ClampView(k);
  return true;
}

// Draws one band of rows into the screen pixmap; the cookie counts the list entries it took.
bool RenderBand(Kit* k, int* cost) {
  fz_context* ctx = k->ctx;
  fz_irect page_area;
  fz_matrix m = ViewMatrix(k, &page_area);
  int y0 = k->band * kBandRows;
  int y1 = y0 + kBandRows < k->height ? y0 + kBandRows : k->height;
  fz_irect band = fz_make_irect(0, y0, k->width, y1);
  fz_device* volatile dev = nullptr;
  fz_cookie cookie = {};
  volatile bool failed = false;
  k->alloc_failed = false;
  fz_try(ctx) {
    if (k->band == 0) FillBackground(k);
    fz_irect white = fz_intersect_irect(page_area, band);
    if (!fz_is_empty_irect(white)) fz_clear_pixmap_rect_with_value(ctx, k->pix, 255, white);
    dev = fz_new_draw_device_with_bbox(ctx, fz_identity, k->pix, &band);
    fz_run_display_list(ctx, k->list, dev, m, fz_rect_from_irect(band), &cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) fz_drop_device(ctx, dev);
  fz_catch(ctx) failed = true;
  *cost = cookie.progress + 1;
  return DrawingWent(k, failed, cookie);
}

void RunSlice(Kit* k) {
  if (k->stage == Stage::kOpen) {
    k->stage = Stage::kIdle;
    if (!OpenDocument(k)) return;
    AlienEvent_information(k->ac, AlienInformation_documentLoaded, nullptr);
    k->stage = Stage::kLoadPage;
    RequestSlice(k);
    return;
  }
  int spent = 0;
  while (k->stage != Stage::kIdle && spent < k->cost_limit) {
    int cost = 0;
    if (k->stage == Stage::kLoadPage) {
      if (!LoadPage(k, &cost)) return;
      k->stage = Stage::kRender;
      k->band = 0;
    } else {
      if (!EnsureScreen(k)) {
        FailDrawing(k, PicselError_OutOfMemory);
        return;
      }
      if (!RenderBand(k, &cost)) return;
      if (++k->band * kBandRows >= k->height) {
        k->stage = Stage::kIdle;
        ConvertFrame(k);
        Present(k);
      }
    }
    spent += cost;
  }
  if (k->stage != Stage::kIdle) RequestSlice(k);
}

// ---- Keys ----

bool Zoom(Kit* k, int percent) {
  float zmin = k->zoom_min / 100.0f, zmax = k->zoom_max / 100.0f;
  float next = k->scale * percent / 100.0f;
  if (next > zmax) next = zmax;
  if (next < zmin) next = zmin;
  if (fabsf(next - k->scale) < 1e-6f) {
    AlienEvent_information(k->ac, AlienInformation_ZoomLimitReached, nullptr);
    return false;
  }
  // The point at the screen's centre stays where it is.
  float cx = k->view_x + k->width / 2.0f, cy = k->view_y + k->height / 2.0f;
  float f = next / k->scale;
  k->scale = next;
  k->fit = Fit::kNone;
  k->view_x = cx * f - k->width / 2.0f;
  k->view_y = cy * f - k->height / 2.0f;
  ClampView(k);
  StartRender(k);
  return true;
}

bool Pan(Kit* k, float dx, float dy) {
  float old_x = k->view_x, old_y = k->view_y;
  k->view_x += dx;
  k->view_y += dy;
  ClampView(k);
  if (fabsf(k->view_x - old_x) >= 0.5f || fabsf(k->view_y - old_y) >= 0.5f) {
    StartRender(k);
    return true;
  }
  if (k->pan_to_page && dy > 0 && k->page + 1 < k->page_count) {
    k->view_y = 0;
    GoToPage(k, k->page + 1, false);
    return true;
  }
  if (k->pan_to_page && dy < 0 && k->page > 0) {
    GoToPage(k, k->page - 1, true);
    return true;
  }
  return false;
}

float Sign(int v) { return v < 0 ? -1.0f : 1.0f; }

bool Key(Kit* k, PicselKeyCode key, int repeats) {
  switch (key) {
    case PicselKeyZoomIn: return Zoom(k, repeats ? k->zoom_in_repeat : k->zoom_in);
    case PicselKeyZoomOut: return Zoom(k, repeats ? k->zoom_out_repeat : k->zoom_out);
    case PicselKeyPanUp: return Pan(k, 0, static_cast<float>(k->pan_up));
    case PicselKeyPanDown: return Pan(k, 0, static_cast<float>(k->pan_down));
    case PicselKeyPanLeft: return Pan(k, static_cast<float>(k->pan_left), 0);
    case PicselKeyPanRight: return Pan(k, static_cast<float>(k->pan_right), 0);
    case PicselKeyPanUpFullScreen: return Pan(k, 0, Sign(k->pan_up) * k->height);
    case PicselKeyPanDownFullScreen: return Pan(k, 0, Sign(k->pan_down) * k->height);
    case PicselKeyPanLeftFullScreen: return Pan(k, Sign(k->pan_left) * k->width, 0);
    case PicselKeyPanRightFullScreen: return Pan(k, Sign(k->pan_right) * k->width, 0);
    case PicselKeyNextPage:
      if (k->page + 1 >= k->page_count) return false;
      k->view_x = k->view_y = 0;
      GoToPage(k, k->page + 1, false);
      return true;
    case PicselKeyPreviousPage:
      if (k->page == 0) return false;
      k->view_x = k->view_y = 0;
      GoToPage(k, k->page - 1, false);
      return true;
    case PicselKeyFirstPage:
    case PicselKeyLastPage:
      k->view_x = k->view_y = 0;
      GoToPage(k, key == PicselKeyFirstPage ? 0 : k->page_count - 1, false);
      return true;
    case PicselKeyFitPage:
    case PicselKeyFitWidth:
    case PicselKeyFitHeight:
      k->fit = key == PicselKeyFitPage ? Fit::kPage : key == PicselKeyFitWidth ? Fit::kWidth : Fit::kHeight;
      k->view_x = k->view_y = 0;
      ApplyFit(k);
      ClampView(k);
      StartRender(k);
      return true;
    case PicselKeyRotate:
      return PicselScreen_rotate(reinterpret_cast<Picsel_Context*>(k),
                                 static_cast<PicselRotation>(PicselRotation0 + (k->rotation + 1) % 4)) != 0;
    case PicselKeyFullScreenToggle:
      // The kit draws no furniture of its own: the page already fills the screen.
      k->full_screen = !k->full_screen;
      return true;
    default:
      return false;
  }
}

// ---- Letters the document's font lacks ----

// The renderer takes them from its fallback fonts, one a script. Chinese, Japanese and Korean
// share one font, each of whose faces carries Han, kana, Hangul and Bopomofo alike and takes
// about a megabyte of the arena: their letters are all looked up as Han, so a page that mixes
// them loads one face, not one for each of the four scripts.
int FallbackScript(int unicode, int script) {
  if (script == UCDN_SCRIPT_COMMON) script = ucdn_get_script(static_cast<uint32_t>(unicode));
  // Ideographic punctuation and the full- and half-width forms belong with them.
  if ((unicode >= 0x3000 && unicode <= 0x303F) || (unicode >= 0xFF00 && unicode <= 0xFFEF)) return UCDN_SCRIPT_HAN;
  switch (script) {
    case UCDN_SCRIPT_HANGUL:
    case UCDN_SCRIPT_HIRAGANA:
    case UCDN_SCRIPT_KATAKANA:
    case UCDN_SCRIPT_BOPOMOFO: return UCDN_SCRIPT_HAN;
    default: return script;
  }
}

bool Marked(const uint64_t* set, int script) {
  return script >= 0 && script <= UCDN_LAST_SCRIPT && (set[script / 64] >> (script % 64)) & 1;
}

void Mark(uint64_t* set, int script) {
  if (script >= 0 && script <= UCDN_LAST_SCRIPT) set[script / 64] |= uint64_t{1} << (script % 64);
}

enum class Lookup { kOwnFont, kScriptFont, kSymbolFonts };

// The glyph of a letter: the document's font, else the fallback font of the letter's script,
// else the renderer's symbol fonts, in the renderer's own order. A font not loaded yet is
// loaded only while the arena keeps its reserve. 0 when none has it; throws when a font cannot
// be loaded, with *stage saying which.
int LookUpGlyph(Kit* k, fz_font* font, int unicode, int fallback, int language, fz_font** out_font,
                volatile Lookup* stage) {
  fz_context* ctx = k->ctx;
  *out_font = font;
  int gid = fz_encode_character(ctx, font, unicode);
  if (gid > 0) return gid;
  const size_t faces = static_cast<size_t>(k->fallback_fonts) + (k->symbol_fonts_loaded ? kSymbolFonts : 0);
  const bool room = k->arena.Bytes() - k->arena.InUse() >= kFontReserve + faces * kFontDrawCost;
  if (!room && !Marked(k->scripts_with_font, fallback) && !Marked(k->scripts_without_font, fallback)) {
    Mark(k->scripts_without_font, fallback);
    char line[96];
    snprintf(line, sizeof line, "[dockit] no room for the font of script %d: its letters take the replacement glyph", fallback);
    AlienDebug_output(line);
  }
  if (!Marked(k->scripts_without_font, fallback)) {
    *stage = Lookup::kScriptFont;
    fz_font* f = fz_load_fallback_font(ctx, fallback, language, fz_font_is_serif(ctx, font), fz_font_is_bold(ctx, font),
                                       fz_font_is_italic(ctx, font));
    if (f != nullptr) {
      if (!Marked(k->scripts_with_font, fallback)) ++k->fallback_fonts;
      Mark(k->scripts_with_font, fallback);
      gid = fz_encode_character(ctx, f, unicode);
      if (gid > 0) {
        *out_font = f;
        return gid;
      }
    }
  }
  if (k->symbol_fonts_failed || !(room || k->symbol_fonts_loaded)) return 0;
  // The renderer's own lookup, told of a script it has no font for, goes straight on to its
  // symbol fonts (and so past the other languages' faces of the Chinese, Japanese and Korean
  // font, each another megabyte).
  *stage = Lookup::kSymbolFonts;
  gid = __real_fz_encode_character_with_fallback(ctx, font, unicode, UCDN_SCRIPT_UNKNOWN, language, out_font);
  if (gid <= 0) k->symbol_fonts_loaded = true;  // it tried, and so loaded, every one of them
  return gid;
}

// A letter no font can give is laid out in a font whose missing-glyph shape is a box: the
// built-in Thai font's (small, and among the fonts the phone registers). The layout shapes the
// letter in the font chosen for it, so the box takes the letter's place in the line. Without
// room even for that font, the document's own font leaves a gap.
int ReplacementGlyph(fz_context* ctx, fz_font* font, fz_font** out_font) {
  *out_font = font;
  fz_font* volatile box = nullptr;
  fz_try(ctx) box = fz_load_fallback_font(ctx, UCDN_SCRIPT_THAI, FZ_LANG_UNSET, 0, 0, 0);
  fz_catch(ctx) box = nullptr;
  if (box != nullptr) *out_font = box;
  return 0;
}

// A fallback font that cannot be loaded, or a letter that no font has, no longer fails the
// whole document: the letter is drawn as the replacement glyph and the rest of the page shows.
int EncodeLetter(Kit* k, fz_font* font, const int unicode, const int fallback, int language, fz_font** out_font) {
  fz_context* ctx = k->ctx;
  volatile int gid = 0;
  volatile Lookup stage = Lookup::kOwnFont;
  fz_try(ctx) gid = LookUpGlyph(k, font, unicode, fallback, language, out_font, &stage);
  fz_catch(ctx) {
    char line[96];
    if (stage == Lookup::kScriptFont) {
      Mark(k->scripts_without_font, fallback);
      snprintf(line, sizeof line, "[dockit] no font for script %d: its letters take the replacement glyph", fallback);
    } else {
      if (stage == Lookup::kSymbolFonts) k->symbol_fonts_failed = true;
      snprintf(line, sizeof line, "[dockit] no glyph for U+%04X: the replacement glyph", unicode);
    }
    AlienDebug_output(line);
    gid = 0;
  }
  return gid > 0 ? gid : ReplacementGlyph(ctx, font, out_font);
}

}  // namespace

void FollowConfigCalls(std::vector<std::string>* calls) { g_config_calls = calls; }

}  // namespace dockit

using namespace dockit;

extern "C" {

static int InitialiseFileViewer(Picsel_Context* pc) { return KitOf(pc) ? 1 : 0; }

Picsel_InitialiseFn Picsel_EntryPoint_FileViewer(void) { return InitialiseFileViewer; }

int PicselApp_start(Alien_Context* ac, const PicselFileCommand* command, Picsel_InitialiseFn initialise,
                    int flags) {
  (void)flags;
  if (g_kit || !command || !command->fileContents) return 0;
  size_t size = kArenaBytes;
  void* memory = AlienMemory_malloc(&size);
  if (!memory) return 0;
  if (size < sizeof(Kit) + (1u << 20)) {
    AlienMemory_free(memory);
    return 0;
  }
  Kit* k = new (memory) Kit();
  k->ac = ac;
  k->memory = memory;
  size_t state = (sizeof(Kit) + 63) & ~size_t{63};
  k->arena.Init(static_cast<uint8_t*>(memory) + state, size - state);
  k->zoom_min = 10, k->zoom_max = 1000;
  k->zoom_in = k->zoom_in_repeat = 120, k->zoom_out = k->zoom_out_repeat = 80;
  k->pan_up = -30, k->pan_down = 30, k->pan_left = 30, k->pan_right = -30;
  k->cost_limit = 32768;
  k->flow = FlowMode_Normal;
  k->fit = Fit::kWidth;
  k->reported_page = k->reported_count = -1;
  snprintf(k->locale, sizeof k->locale, "en-gb");

  fz_alloc_context alloc = {k, ArenaMalloc, ArenaRealloc, ArenaFree};
  k->ctx = fz_new_context(&alloc, nullptr, kStoreBytes);
  if (!k->ctx) {
    AlienMemory_free(memory);
    return 0;
  }
  fz_set_error_callback(k->ctx, OnRendererError, k);
  fz_set_warning_callback(k->ctx, nullptr, nullptr);
  g_kit = k;
  Picsel_Context* pc = reinterpret_cast<Picsel_Context*>(k);
  AlienEvent_setPicselContext(ac, pc);
  if (initialise) initialise(pc);

  int landscape = 0, x = 0, y = 0, w = 320, h = 240, pw = 320, ph = 240, mw = 0, mh = 0;
  PicselScreenFormat format = PicselScreenFormat_b5g6r5;
  BufferAlignment alignment = ByteAlignment32;
  AlienScreen_getConfiguration(ac, &landscape, &x, &y, &w, &h, &pw, &ph, &mw, &mh, &format, &alignment);
  k->width = w > 0 && w <= kMaxScreen ? w : 320;
  k->height = h > 0 && h <= kMaxScreen ? h : 240;

  size_t n = strlen(command->fileContents);
  k->path = static_cast<char*>(k->arena.Alloc(n + 1));
  if (k->path) memcpy(k->path, command->fileContents, n + 1);
  k->kind = k->path ? KindOf(k->path) : Kind::kUnknown;

  AlienConfig_ready(ac);
  if (!AlienConfig_initialiseAgents(pc, ac)) {
    ReportError(k, PicselDocumentError_AgentMatchFailed);
    return 1;
  }
  if (!k->path) {
    ReportError(k, PicselError_OutOfMemory);
    return 1;
  }
  k->stage = Stage::kOpen;
  RequestSlice(k);
  return 1;
}

int PicselApp_shutDown(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (!k) return 0;
  Alien_Context* ac = k->ac;
  void* memory = k->memory;
  if (k->timer_pending) AlienTimer_cancel(ac, k->timer_ref);
  fz_context* ctx = k->ctx;
  fz_drop_display_list(ctx, k->list);
  fz_drop_display_list(ctx, k->shown.list);
  fz_drop_pixmap(ctx, k->pix);
  fz_drop_document(ctx, k->doc);
  fz_drop_context(ctx);
  g_kit = nullptr;
  AlienMemory_free(memory);
  return 1;
}

int PicselApp_timerExpiry(Picsel_Context* pc, unsigned long reference) {
  Kit* k = KitOf(pc);
  if (!k || !k->timer_pending || reference != k->timer_ref) return 0;
  k->timer_pending = false;
  RunSlice(k);
  return 1;
}

int PicselApp_keyPress(Picsel_Context* pc, PicselKeyCode key, int repeats) {
  Kit* k = KitOf(pc);
  if (!k || !k->doc || k->page_count <= 0 || !k->list) return 0;
  return Key(k, key, repeats) ? 1 : 0;
}

int PicselApp_keyRelease(Picsel_Context* pc, PicselKeyCode key) {
  Kit* k = KitOf(pc);
  return k && key >= PicselKeyPanUp && key <= PicselKeyPanRightFullScreen ? 1 : 0;
}

int PicselApp_hidden(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (!k) return 0;
  k->hidden = true;
  return 1;
}

int PicselApp_exposed(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (!k) return 0;
  k->hidden = false;
  if (k->frame_valid && k->stage == Stage::kIdle) Present(k);
  return 1;
}

int PicselApp_screenCapture(Picsel_Context* pc, void* buffer, unsigned long size, PicselScreenFormat format) {
  Kit* k = KitOf(pc);
  if (!k || !buffer || format != PicselScreenFormat_uyvy || !k->frame_valid || (k->width & 1)) return 0;
  if (size < static_cast<unsigned long>(k->width) * k->height * 2) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // BT.601 studio range; the two pixels of a pair share the mean of their chroma.
  for (int i = 0; i < k->width * k->height; i += 2) {
    int y[2], u = 0, v = 0;
    for (int j = 0; j < 2; ++j) {
      uint16_t p = k->frame[i + j];
      int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
      y[j] = (16 * 256 + 66 * r + 129 * g + 25 * b + 128) >> 8;
      u += -38 * r - 74 * g + 112 * b;
      v += 112 * r - 94 * g - 18 * b;
    }
    out[0] = static_cast<uint8_t>(128 + (u / 2 + 128) / 256);
    out[1] = static_cast<uint8_t>(y[0]);
    out[2] = static_cast<uint8_t>(128 + (v / 2 + 128) / 256);
    out[3] = static_cast<uint8_t>(y[1]);
    out += 4;
  }
  AlienEvent_information(k->ac, AlienInformation_ScreenCaptureComplete, nullptr);
  return 1;
}

int PicselScreen_rotate(Picsel_Context* pc, PicselRotation rotation) {
  Kit* k = KitOf(pc);
  if (!k || rotation < PicselRotation0 || rotation > PicselRotation270) return 0;
  const bool turned_before = k->rotation % 2 == 1;
  k->rotation = rotation - PicselRotation0;
  if (k->doc && k->flow == FlowMode_FitScreenWidth && Reflowable(k) && turned_before != (k->rotation % 2 == 1)) {
    // The lines are laid out again for the other side, from the same place in the text.
    const int page = Relayout(k);
    if (page < 0) return 1;
    k->frame_valid = false;
    if (k->stage != Stage::kOpen) {
      GoToPage(k, page, false);
      return 1;
    }
  } else if (k->list) {
    ApplyFit(k);
    k->view_x = k->view_y = 0;
    ClampView(k);
  }
  StartRender(k);
  return 1;
}

int PicselScreen_resize(Picsel_Context* pc, int width, int height, int x, int y) {
  (void)x, (void)y;
  Kit* k = KitOf(pc);
  if (!k || width <= 0 || height <= 0 || width > kMaxScreen || height > kMaxScreen) return 0;
  k->width = width;
  k->height = height;
  k->frame_valid = false;
  if (k->doc && k->flow == FlowMode_FitScreenWidth && Reflowable(k)) {
    fz_try(k->ctx) Layout(k);
    fz_catch(k->ctx) ReportError(k, ErrorOfCaught(k));
    if (k->page >= k->page_count) k->page = k->page_count > 0 ? k->page_count - 1 : 0;
    if (k->stage != Stage::kOpen) k->stage = Stage::kLoadPage;
  } else if (k->list) {
    ApplyFit(k);
    ClampView(k);
  }
  AlienEvent_information(k->ac, AlienInformation_screenResized, nullptr);
  StartRender(k);
  return 1;
}

void PicselScreen_redraw(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (k && k->list) StartRender(k);
}

int PicselFlowMode_set(Picsel_Context* pc, PicselFlowMode mode) {
  Kit* k = KitOf(pc);
  if (!k || (mode != FlowMode_Normal && mode != FlowMode_FitScreenWidth)) return 0;
  if (k->kind == Kind::kPdf) return mode == FlowMode_Normal ? 1 : 0;
  if (mode == k->flow) return 1;
  k->flow = mode;
  if (!k->doc) return 1;  // taken at open
  // Keep roughly the same place in the text.
  const int page = Relayout(k);
  if (page < 0) return 0;
  if (k->stage != Stage::kOpen) GoToPage(k, page, false);
  return 1;
}

void PicselThumbnail_mode(Picsel_Context* pc, PicselThumbnailMode mode, int flags) {
  (void)flags;
  Kit* k = KitOf(pc);
  if (k) k->map_mode = mode == Thumbnail_DocumentMap;
}

int PicselThumbnail_show(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (!k || !k->map_mode) return 0;
  if (!k->map_shown) {
    k->map_shown = true;
    PicselScreen_redraw(pc);
  }
  return 1;
}

int PicselThumbnail_hide(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (!k) return 0;
  if (k->map_shown) {
    k->map_shown = false;
    PicselScreen_redraw(pc);
  }
  return 1;
}

void PicselConfig_setInt(Picsel_Context* pc, const char* key, int value) {
  Kit* k = KitOf(pc);
  if (!k || !key) return;
  NoteConfig(std::string("PicselConfig_setInt ") + key + " " + std::to_string(value));
  struct Setting { const char* key; int Kit::*field; int min, max; };
  static const Setting kSettings[] = {
      {"FV_ZoomLimitMin", &Kit::zoom_min, 1, 100000},
      {"FV_ZoomLimitMax", &Kit::zoom_max, 1, 100000},
      {"FV_zoomInAmount", &Kit::zoom_in, 101, 1000},
      {"FV_zoomOutAmount", &Kit::zoom_out, 1, 99},
      {"FV_zoomInRepeatAmount", &Kit::zoom_in_repeat, 101, 1000},
      {"FV_zoomOutRepeatAmount", &Kit::zoom_out_repeat, 1, 99},
      {"FV_panUpAmount", &Kit::pan_up, -kMaxScreen, kMaxScreen},
      {"FV_panDownAmount", &Kit::pan_down, -kMaxScreen, kMaxScreen},
      {"FV_panLeftAmount", &Kit::pan_left, -kMaxScreen, kMaxScreen},
      {"FV_panRightAmount", &Kit::pan_right, -kMaxScreen, kMaxScreen},
      {"FV_panToPageEnable", &Kit::pan_to_page, 0, 1},
      {"FV_singlePageLoad", &Kit::single_page, 0, 1},
      {"FV_RendererCostLimit", &Kit::cost_limit, 1, 1 << 30},
  };
  for (const Setting& s : kSettings) {
    if (strcmp(key, s.key) != 0) continue;
    if (value >= s.min && value <= s.max) k->*s.field = value;
    if (k->zoom_max < k->zoom_min) k->zoom_max = k->zoom_min;
    return;
  }
  if (strcmp(key, "FV_bgColour") == 0) {
    k->bg_rgb = static_cast<unsigned>(value) & 0xFFFFFF;
    PicselScreen_redraw(pc);
  }
  // Other keys ("FV_rotatedScreens", "FV_panBorderWidth") change nothing in this kit.
}

int PicselLocale_set(Picsel_Context* pc, const char* tag) {
  Kit* k = KitOf(pc);
  if (!k || !tag) return 0;
  NoteConfig(std::string("PicselLocale_set ") + tag);
  snprintf(k->locale, sizeof k->locale, "%s", tag);
  return 1;
}

// The renderer carries its fonts for every script and its encodings itself.
int Picsel_Font_Register_zhcn(Picsel_Context* pc) { return Register(pc, "Picsel_Font_Register_zhcn"); }
int Picsel_Font_Register_zhtw(Picsel_Context* pc) { return Register(pc, "Picsel_Font_Register_zhtw"); }
int Picsel_Font_Register_thth(Picsel_Context* pc) { return Register(pc, "Picsel_Font_Register_thth"); }
int Picsel_Font_Register_vivn(Picsel_Context* pc) { return Register(pc, "Picsel_Font_Register_vivn"); }
int Picsel_PdfLanguage_Register_zhcn(Picsel_Context* pc) { return Register(pc, "Picsel_PdfLanguage_Register_zhcn"); }
int Picsel_PdfLanguage_Register_zhtw(Picsel_Context* pc) { return Register(pc, "Picsel_PdfLanguage_Register_zhtw"); }
int Picsel_Encoding_Register_zhcn(Picsel_Context* pc) { return Register(pc, "Picsel_Encoding_Register_zhcn"); }
int Picsel_Encoding_Register_zhtw(Picsel_Context* pc) { return Register(pc, "Picsel_Encoding_Register_zhtw"); }

int Picsel_Agent_RegisterAll(Picsel_Context* pc) {
  Kit* k = KitOf(pc);
  if (!k) return 0;
  volatile int ok = 1;
  fz_try(k->ctx) {
    fz_register_document_handler(k->ctx, &pdf_document_handler);
    fz_register_document_handler(k->ctx, &html_document_handler);
    fz_register_document_handler(k->ctx, &xhtml_document_handler);
  }
  fz_catch(k->ctx) ok = 0;
  return ok;
}

// The layout asks here for each letter's glyph.
int __wrap_fz_encode_character_with_fallback(fz_context* ctx, fz_font* font, int unicode, int script,
                                             int language, fz_font** out_font) {
  Kit* k = g_kit;
  if (!k || k->ctx != ctx) return __real_fz_encode_character_with_fallback(ctx, font, unicode, script, language, out_font);
  return EncodeLetter(k, font, unicode, FallbackScript(unicode, script), language, out_font);
}

// The renderer would otherwise follow a page's references (style sheets, pictures) into the
// host's folders: every file is read through the platform, the document and the pictures its
// page names beside it, and nothing else at all. The link wraps the renderer's own file and
// folder openers with these.
fz_archive* __wrap_fz_open_directory(fz_context* ctx, const char* path) {
  (void)path;
  if (g_kit == nullptr || g_kit->ctx != ctx) return fz_new_tree_archive(ctx, nullptr);
  fz_archive* arch = fz_new_archive_of_size(ctx, nullptr, sizeof(fz_archive));
  arch->format = "dockit";
  arch->has_entry = HasPictureBeside;
  arch->read_entry = ReadPictureBeside;
  return arch;
}

// A picture of more pixels than the arena could hold decoded is not taken: the page shows
// "[image]" in its place and the rest of it.
fz_image* __wrap_fz_new_image_from_buffer(fz_context* ctx, fz_buffer* buffer) {
  fz_image* image = __real_fz_new_image_from_buffer(ctx, buffer);
  if (g_kit != nullptr && g_kit->ctx == ctx && static_cast<long long>(image->w) * image->h > kPicturePixels) {
    fz_drop_image(ctx, image);
    fz_throw(ctx, FZ_ERROR_GENERIC, "picture too large");
  }
  return image;
}

fz_stream* __wrap_fz_open_file(fz_context* ctx, const char* path) {
  (void)path;
  fz_throw(ctx, FZ_ERROR_GENERIC, "files are read through the platform only");
}

}  // extern "C"
