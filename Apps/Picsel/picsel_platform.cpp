// The kit's platform layer (see picsel_platform.h).

#include "Apps/Picsel/picsel_platform.h"

#include <map>
#include <memory>
#include <string>

#include "Apps/EBook/inc/EbookPicselAgent.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "platform/nucleus/nucleus.h"
#include "platform/port/addr.h"

namespace {
constexpr int DISPLAY_WIDTH = 320;
constexpr int DISPLAY_HEIGHT = 240;
constexpr int TV_WIDTH = 640;
constexpr int TV_HEIGHT = 480;

// One file object (descriptor and fast-seek buffer) per open kit file: the kit may open a
// second file before it closes the first, and each close must act on its own file.
std::map<int, std::unique_ptr<FileManager>> gKitFiles;

std::u16string Ucs2(const char* utf8) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s != 0) {
    UINT32 c = *s++;
    int more = 0;
    if (c >= 0xF0) c &= 0x07, more = 3;
    else if (c >= 0xE0) c &= 0x0F, more = 2;
    else if (c >= 0xC0) c &= 0x1F, more = 1;
    for (; more > 0 && (*s & 0xC0) == 0x80; --more) c = (c << 6) | (*s++ & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}
}  // namespace

INT32 PicselSeekWhence(int aOrigin) {
  switch (aOrigin) {
    case PicselFileSeekSet: return SEEK_SET;
    case PicselFileSeekCur: return SEEK_CUR;
    case PicselFileSeekEnd: return SEEK_END;
    default: return -1;
  }
}

int PicselOpenFiles() { return static_cast<int>(gKitFiles.size()); }

extern "C" {

void AlienEvent_setPicselContext(Alien_Context*, Picsel_Context* pc) { picselContext = pc; }
Picsel_Context* AlienMemory_getPicselContext(void) { return picselContext; }

// The kernel's tick is a millisecond.
unsigned long AlienTimer_getUptime(Alien_Context*) { return NU_Retrieve_Clock(); }

void AlienTimer_getPlatformTime(Alien_Context*, int* sec, int* min, int* hour, int* mday, int* mon, int* year,
                                int* wday, int* yday) {
  if (PicselAgent != nullptr) PicselAgent->PicselTimer_getPlatformTime(sec, min, hour, mday, mon, year, wday, yday);
}

void AlienTimer_request(Alien_Context*, unsigned long reference, unsigned long ms) {
  if (PicselAgent != nullptr) PicselAgent->CreatePicselTimer(reference, ms);
}

int AlienTimer_cancel(Alien_Context*, unsigned long) {
  return PicselAgent != nullptr ? PicselAgent->CancelPicselTimer() : 0;
}

void* AlienMemory_malloc(size_t* size) { return PicselAgent != nullptr ? PicselAgent->PicselMemory_malloc(size) : nullptr; }
void AlienMemory_free(void* mem) {
  if (PicselAgent != nullptr) PicselAgent->PicselMemory_free(mem);
}
void* AlienMemory_realloc(void*, size_t) { return nullptr; }

void AlienScreen_getConfiguration(Alien_Context*, int* landscape, int* x, int* y, int* width, int* height,
                                  int* physicalWidth, int* physicalHeight, int* maxWidth, int* maxHeight,
                                  PicselScreenFormat* format, BufferAlignment* alignment) {
  const bool tv = TheSuperPage.TVout == 1;
  *landscape = 0, *x = 0, *y = 0;
  *width = *physicalWidth = tv ? TV_WIDTH : DISPLAY_WIDTH;
  *height = *physicalHeight = tv ? TV_HEIGHT : DISPLAY_HEIGHT;
  if (PicselAgent != nullptr) PicselAgent->SetSizeForTv(tv ? TRUE : FALSE);
  *maxWidth = 800, *maxHeight = 600;
  *format = PicselScreenFormat_b5g6r5;
  *alignment = ByteAlignment32;
}

// The whole frame is converted, whatever part the kit names: on the LCD it is turned a quarter
// so that the landscape page fills the portrait video window.
void AlienScreen_update(Alien_Context*, const void* frame, int width, int height, int x, int y) {
  if (PicselAgent == nullptr || frame == nullptr) return;
  if (TheSuperPage.TVout == 1) {
    RGB565toYUV422(U32_TO_PTR(UINT16*, PicselAgent->TvBuffer()), static_cast<const UINT16*>(frame),
                   TV_WIDTH, TV_HEIGHT);
    PicselAgent->PicselScreen_update(PicselAgent->TvBuffer(), width, height, x, y);
    return;
  }
  RGB565toYUV422(U32_TO_PTR(UINT16*, PICSEL_SCRATCH_POSITION), static_cast<const UINT16*>(frame),
                 DISPLAY_WIDTH, DISPLAY_HEIGHT);
  const UINT32 buffer = PicselAgent->NextLcdBuffer();
  TI_ImageRotate2(PICSEL_SCRATCH_POSITION, buffer, DISPLAY_WIDTH, DISPLAY_HEIGHT, DISPLAY_HEIGHT, 90);
  PicselAgent->PicselScreen_update(buffer, width, height, x, y);
}

void AlienScreen_pagesChanged(Alien_Context*, int currentPage, int numPages) {
  DBG_LINE(KGRAFIX, "AlienScreen_pagesChanged: %d/%d", currentPage, numPages);
  if (PicselAgent != nullptr) PicselAgent->UpdatePageNumber(currentPage, numPages);
}

void AlienEvent_information(Alien_Context*, AlienInformation_event event, void*) {
  switch (event) {
    case AlienInformation_imageSubSampled: DBG_LINE(KGRAFIX, "AlienInformation_imageSubSampled"); break;
    case AlienInformation_documentLoaded:
      DBG_LINE(KGRAFIX, "AlienInformation_documentLoaded");
      if (PicselAgent != nullptr) PicselAgent->CompleteDocumentLoad();
      break;
    case AlienInformation_screenResized: DBG_LINE(KGRAFIX, "AlienInformation_screenResized"); break;
    case AlienInformation_initComplete: DBG_LINE(KGRAFIX, "AlienInformation_initComplete"); break;
    case AlienInformation_splashScreenDone:
      if (PicselAgent != nullptr) PicselAgent->ActiveIndicator(ActiveText);
      break;
    case AlienInformation_requestShutdown: DBG_LINE(KGRAFIX, "AlienInformation_requestShutdown"); break;
    case AlienInformation_initFailed: DBG_LINE(KGRAFIX, "AlienInformation_initFailed"); break;
    case AlienInformation_DynamicDocumentLoaded: DBG_LINE(KGRAFIX, "AlienInformation_DynamicDocumentLoaded"); break;
    case AlienInformation_FileProgressResult: DBG_LINE(KGRAFIX, "AlienInformation_FileProgressResult"); break;
    case AlienInformation_ScreenCaptureComplete: DBG_LINE(KGRAFIX, "AlienInformation_ScreenCaptureComplete"); break;
    default: break;
  }
}

void AlienDocument_error(Alien_Context*, PicselDocumentError error) {
  DBG_LINE(KGRAFIX, "AlienDocument_error : %d", static_cast<int>(error));
  if (PicselAgent != nullptr) PicselAgent->PicselErrorInformation(error);
}

void AlienError_fatal(Alien_Context*) {
  DBG_LINE(KGRAFIX, "AlienError_fatal ");
  if (PicselAgent != nullptr) PicselAgent->PicselErrorInformation(0);
}

void AlienDebug_output(const char* text) { DBG_LINE(KGRAFIX, "AlienDebug_output: %s", text != nullptr ? text : ""); }

void AlienConfig_ready(Alien_Context*) {
  Picsel_Context* pc = picselContext;
  Picsel_Font_Register_zhcn(pc);
  Picsel_Font_Register_zhtw(pc);
  Picsel_Font_Register_thth(pc);
  Picsel_Font_Register_vivn(pc);
  Picsel_PdfLanguage_Register_zhcn(pc);
  Picsel_PdfLanguage_Register_zhtw(pc);
  Picsel_Encoding_Register_zhcn(pc);
  Picsel_Encoding_Register_zhtw(pc);
  PicselLocale_set(pc, PicselAgent != nullptr ? PicselAgent->GetCharacterSet() : "en-gb");
  static const struct {
    const char* key;
    int value;
  } kSettings[] = {
      {"FV_rotatedScreens", 7},      {"FV_bgColour", 0},          {"FV_RendererCostLimit", 0x8000},
      {"FV_panToPageEnable", 1},     {"FV_panBorderWidth", 0},    {"FV_ZoomLimitMin", 10},
      {"FV_ZoomLimitMax", 1000},     {"FV_zoomInAmount", 120},    {"FV_zoomOutAmount", 80},
      {"FV_zoomInRepeatAmount", 120}, {"FV_zoomOutRepeatAmount", 80},
  };
  for (const auto& s : kSettings) PicselConfig_setInt(pc, s.key, s.value);
  const UINT8 type = PicselAgent != nullptr ? PicselAgent->GetAgentType() : 0;
  if (type == 2 || type == 4) PicselConfig_setInt(pc, "FV_singlePageLoad", 1);
  if (PicselAgent != nullptr) {
    PicselAgent->SetPicselPanning();
    PicselAgent->DeleteEbookTitle();
    PicselAgent->ActiveIndicator(ActiveGUI);
  }
}

int AlienConfig_initialiseAgents(Picsel_Context*, Alien_Context*) {
  const UINT8 type = PicselAgent != nullptr ? PicselAgent->GetAgentType() : 0;
  if (type >= 1 && type <= 9) return Picsel_Agent_RegisterAll(picselContext);
  return 0;
}

void AlienFile_initialise(Alien_Context*) { DBG_LINE(KGRAFIX, "[AlienFile_initialise]"); }
void AlienFile_finalise(Alien_Context*) { DBG_LINE(KGRAFIX, "[AlienFile_finalise]"); }

// Every kit file is opened for reading, whatever flags the kit gives.
int AlienFile_open(Alien_Context*, const char* name, int) {
  if (name == nullptr) return PicselInvalidFile;
  const std::u16string path = Ucs2(name);
  auto file = std::make_unique<FileManager>();
  const INT32 fd = file->openFile(path.c_str(), 0, GENERAL);
  DBG_LINE(KGRAFIX, "[AlienFile_open]:fid = %d ", static_cast<int>(fd));
  if (fd < 0) return fd;
  gKitFiles[fd] = std::move(file);
  return fd;
}

int AlienFile_close(Alien_Context*, int fd) {
  auto it = gKitFiles.find(fd);
  if (it == gKitFiles.end()) {
    DBG_LINE(KGRAFIX, "[AlienFile_close]: unknown fid %d", fd);
    return -1;
  }
  const INT32 r = it->second->closeFile();
  gKitFiles.erase(it);
  return r;
}

int AlienFile_read(Alien_Context*, int fd, void* buffer, unsigned int count) {
  const t_int32 r = qnv5_read(fd, buffer, count);
  if (r == -1) {
    DBG_LINE(KGRAFIX, "[AlienFile_read]: r=QNV5_EERROR");
    return 0;
  }
  return r;
}

int AlienFile_write(Alien_Context*, int fd, const void* buffer, unsigned int count) {
  return qnv5_write(fd, buffer, count);
}

int AlienFile_seek(Alien_Context*, int fd, PicselFileOffset offset, PicselFileSeekOrigin origin) {
  const INT32 whence = PicselSeekWhence(origin);
  if (whence < 0) {
    DBG_LINE(KGRAFIX, "[AlienFile_seek]: origin is error.");
    return -1;
  }
  const off_t to = qnv5_lseek(fd, static_cast<off_t>(offset.low), whence);
  return to < 0 ? -1 : static_cast<int>(static_cast<UINT32>(to));
}

int AlienFile_fstat(Alien_Context*, int fd, void** statObj) {
  return PicselAgent != nullptr ? PicselAgent->PicselFile_fstat(fd, statObj) : -1;
}

int AlienFile_fstatFileSize(Alien_Context*, int fd, void* statObj, PicselFileSize* size) {
  return PicselAgent != nullptr ? PicselAgent->PicselFile_fstatFileSize(fd, statObj, size) : -1;
}

void AlienFile_fstatDone(Alien_Context*, int, void*) {}
int AlienFile_fstatIsADirectory(Alien_Context*, int, void*) { return 0; }
int AlienFile_fstatIsAPlainFile(Alien_Context*, int, void*) { return 0; }
int AlienFile_flush(Alien_Context*, int) { return 0; }
int AlienFile_errno(Alien_Context*) { return 0; }
int AlienFile_mkdir(Alien_Context*, const char*) { return 0; }
int AlienFile_setCwd(Alien_Context*, const char*) { return 0; }
int AlienFile_getCwd(Alien_Context*, char**) { return 0; }
void AlienFile_getCwdDone(Alien_Context*, char*) {}
int AlienFile_copyFilesToDevice(Alien_Context*) { return 0; }
int AlienFile_rename(Alien_Context*, const char*, const char*) { return 0; }
int AlienFile_delete(Alien_Context*, const char*) { return 0; }
PicselFile_findResult AlienFile_findFirst(Alien_Context*, const char*, void**, const char**) {
  return PicselFile_findImpossible;
}
PicselFile_findResult AlienFile_findNext(Alien_Context*, const char*, void**, const char**) {
  return PicselFile_findImpossible;
}
PicselFile_findResult AlienFile_findAgain(Alien_Context*, const char*, void**, const char**) {
  return PicselFile_findImpossible;
}
const char* AlienFile_findExtraPattern(Alien_Context*, const char*) { return nullptr; }
int AlienFile_findIsADirectory(Alien_Context*, void*, const char*) { return 0; }
int AlienFile_findIsAPlainFile(Alien_Context*, void*, const char*) { return 0; }
void AlienFile_findDone(Alien_Context*, void*) {}
void AlienFile_findAllDone(Alien_Context*, void*, const char*) {}

}  // extern "C"
