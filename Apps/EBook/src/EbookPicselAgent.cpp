// The document-viewer kit's host (see EbookPicselAgent.h).

#include "Apps/EBook/inc/EbookPicselAgent.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/ControlFiles.h"
#include "base/base/memory_areas.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Factory/lcd_color_test.h"
#include "FSDB/MediaDB/AlbumDBMgr.h"
#include "Apps/Picsel/picsel_platform.h"
#include "VOZarod/DspAlgs/ig_codec.h"
#include "VOZarod/DspAlgs/ti_codec.h"
#include "VOZarod/src/movf.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/Settings/sys_time.h"
#include "base/base/smart_memory.h"
#include "base/base/superpage.h"
#include "drivers/lcd/backlight_manager.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "platform/port/addr.h"

CEbookPicselAgent* PicselAgent = nullptr;
Picsel_Context* picselContext = nullptr;
Alien_Context* alienContext = nullptr;

namespace {
constexpr UNSIGNED kKitTimerTicks = 20;
constexpr UNSIGNED kShutdownRetryTicks = 10;
constexpr const char* kBacklightException = "UI_Documents";

// The kit's locale tag of each UI language, in the language numbers' order.
constexpr const char* kLocales[] = {
    "en-gb", "de-de", "it-it", "fr-fr", "es-es", "nl-nl", "sv-se", "da-dk", "pt-pt", "fi-fi", "no-no",
    "el-gr", "tr-tr", "hu-hu", "pl-pl", "cs-cz", "sk-sk", "hr-hr", "ru-ru", "uk-ua", "lv-lv", "lt-lt",
    "et-ee", "zh-cn", "zh-tw", "zh-tw", "en-us", "en-us", "th-th", "vi-vn", "tr-tr", "ar-ar",
};

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    UINT32 c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool On(UINT8 setting) { return setting == 0; }
}  // namespace

UINT8 EbookFileType(const std::u16string& aPath) {
  const size_t dot = aPath.rfind(u'.');
  const size_t slash = aPath.rfind(u'/');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return 0;
  std::string ext;
  for (size_t i = dot + 1; i < aPath.size(); ++i) {
    const char16_t c = aPath[i];
    if (c > 0x7F) return 0;
    ext += static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  }
  const char* const kTypes[] = {"txt", "ppt", "doc", "pdf", "htm", "html", "xls", "mht", "mhtml"};
  for (UINT8 i = 0; i < 9; ++i) {
    if (ext == kTypes[i]) return static_cast<UINT8>(i + 1);
  }
  return 0;
}

bool EbookTypeCanReflow(UINT8 aType) {
  return aType == 1 || aType == 3 || aType == 5 || aType == 6 || aType == 8 || aType == 9;
}

CEbookPicselAgent::CEbookPicselAgent(MEbookHostWindow* aEbookWnd, CEbookSettings* aEBookSettings,
                                     MIndicatorObserver* aEbookIndicator, CAsyncTimerContainer* aTContainer)
    : CAsyncTimer(aTContainer), mEbookWnd(aEbookWnd), mEbookSettings(aEBookSettings),
      mIndicatorObserver(aEbookIndicator) {
  CreateTimer("EbookPicselTimer", kKitTimerTicks, kKitTimerTicks, NU_DISABLE_TIMER);
}

CEbookPicselAgent::~CEbookPicselAgent() {
  if (IsPicselActive()) ShutdownPicsel();
  DeleteTimer();
}

BOOL CEbookPicselAgent::IsPicselActive() const { return picselContext != nullptr; }

void CEbookPicselAgent::LaunchPicsel(const std::u16string& aLastPath, UINT8 aLastType) {
  if (IsPicselActive()) return;
  t_stat st{};
  const bool exists = !aLastPath.empty() && qnv5_stat(aLastPath.c_str(), &st) == 0;
  if (!exists) {
    if (mEbookWnd != nullptr) mEbookWnd->ShowWelcome(TRUE);
    return;
  }
  OpenDocuments(aLastPath, aLastType != 0 ? aLastType : EbookFileType(aLastPath));
  if (mIndicatorObserver != nullptr) mIndicatorObserver->HandleIndicatorEvent(EBOOKINDICATOR_PARSERFILENAME, 0, 0);
}

void CEbookPicselAgent::OpenDocuments(const std::u16string& aFullpath, UINT8 aType) {
  if (IsPicselActive()) ShutdownPicsel();
  // The kit clears its arena first thing; a factory test recording writes its record there.
  LCD_Color_Test_EndRecording();
  mAgentType = aType;
  mFilePathAgent = aFullpath;
  alienContext = nullptr;
  const std::string path = Utf8(aFullpath);
  CPowerManager::getInstance()->setPowerModeState(POWER_PicSelView, true);
  // The tables are written in supervisor mode only: user code may not touch them.
  NU_SUPERVISOR_MODE();
  TheSmartMemory.ChangeCBFlag(PICSEL_HEAP_START_POSITION, PICSEL_HEAP_SIZE_BYTES, true, true);
  NU_USER_MODE();
  mScreenUpdateIndex = 0;
  const PicselFileCommand command = {path.c_str(), 0, ""};
  const int r = PicselApp_start(alienContext, &command, Picsel_EntryPoint_FileViewer(), 0);
  DBG_LINE(KGRAFIX, "[Picsel] PicselApp_start %d", r);
  CBacklightManager::getInstance()->setExceptionState(kBacklightException, true);
  if (mEbookWnd != nullptr) mEbookWnd->SetRotateIndex(FALSE);
  mCurrentAngle = EPicselRotation0;
  CAppInterface app;
  app.SetOpenedFilePath(reinterpret_cast<const UNICHAR*>(aFullpath.c_str()));
  if (TheSuperPage.TVout == 1) {
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 640, 240);
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, 640);
  } else {
    H_OSD_SetWinPosition(OSD_VID_WIN0, 0, 0, 960, 320);
    H_OSD_SetWinLineOffset(OSD_VID_WIN0, 240);
  }
  if (mEbookWnd != nullptr) {
    mEbookWnd->SetFileTypeforReflow(EbookTypeCanReflow(aType) ? TRUE : FALSE);
    mEbookWnd->SetCurrentPageType(FIRSTPAGE);
    mEbookWnd->SetEbookState(EEbookPicselLaunched);
  }
}

// A kit that never accepts the shut-down would hold the caller, and with it the UI lock, for
// good: after about a second it is given up, its arena and context released as the kit's own
// release would have done.
void CEbookPicselAgent::ShutdownPicsel() {
  StopTimer();
  if (picselContext != nullptr) PicselApp_timerExpiry(picselContext, mPicseltimerId);
  if (picselContext != nullptr) {
    int tries = 0;
    while (picselContext != nullptr && PicselApp_shutDown(picselContext) != 1) {
      if (++tries >= kShutdownTries) {
        sprintln("[Picsel] PicselApp_shutDown not accepted after %d tries; the kit is given up", tries);
        PicselMemory_free(U32_TO_PTR(void*, PICSEL_HEAP_START_POSITION));
        break;
      }
      NU_Sleep(kShutdownRetryTicks);
    }
    StopTimer();
    if (PicselOpenFiles() != 0) DBG_LINE(KERROR, "[Picsel] %d kit files left open", PicselOpenFiles());
    CBacklightManager::getInstance()->setExceptionState(kBacklightException, false);
    TI_Codec_Exit();
    IG_Exchange(TRUE);
    CAppInterface app;
    app.SetOpenedFilePath(u"NULL");
  }
  if (picselContext == nullptr && mEbookWnd != nullptr &&
      (mEbookWnd->GetEbookState() == EEbookDelete || mEbookWnd->GetEbookState() == EEbookDeletebyRemotePlay)) {
    mEbookWnd->DeleteEbookWnd();
    return;
  }
  if (mEbookSettings != nullptr && On(mEbookSettings->Controller) && mIndicatorObserver != nullptr) {
    mIndicatorObserver->HandleIndicatorEvent(EBOOKINDICATOR_SHUTDOWN, 0, 0);
  }
}

UINT8 CEbookPicselAgent::PicselKeyEvent(int aType, PicselKeyCode aKey) {
  if (picselContext == nullptr || mPicselSuspended) return 0;
  if (aType == PICSEL_KEY_PRESS) return static_cast<UINT8>(PicselApp_keyPress(picselContext, aKey, 0));
  if (aType == PICSEL_KEY_RELEASE) return static_cast<UINT8>(PicselApp_keyRelease(picselContext, aKey));
  return 0;
}

void CEbookPicselAgent::PicselSuspend() {
  if (mPicselSuspended || picselContext == nullptr) return;
  if (PicselApp_hidden(picselContext) == 1) {
    mPicselSuspended = TRUE;
    DBG_LINE(KGRAFIX, "[Picsel] PicselApp_suspend");
  } else {
    DBG_LINE(KGRAFIX, "[Picsel] PicselApp_suspend was rejected");
  }
}

void CEbookPicselAgent::PicselResume() {
  if (!mPicselSuspended || picselContext == nullptr) return;
  if (PicselApp_exposed(picselContext) == 1) {
    mPicselSuspended = FALSE;
    DBG_LINE(KGRAFIX, "[Picsel] PicselApp_resume");
  } else {
    DBG_LINE(KGRAFIX, "[Picsel] PicselApp_resume was rejected");
  }
}

BOOL CEbookPicselAgent::ToggleZoomMode() {
  if (picselContext != nullptr) mPicselZoomMode = mPicselZoomMode ? FALSE : TRUE;
  return mPicselZoomMode;
}

INT32 CEbookPicselAgent::SetPicselRotation(UINT32 aDirection) {
  if (picselContext == nullptr) return 0;
  PicselAgentRotation next = EPicselRotation0;
  const bool cw = aDirection == EPicselRotationClockwise, acw = aDirection == EPicselRotationAntiClockwise;
  switch (mCurrentAngle) {
    case EPicselRotation0: next = cw ? EPicselRotation90 : acw ? EPicselRotation270 : EPicselRotation0; break;
    case EPicselRotation90: next = cw ? EPicselRotation180 : EPicselRotation0; break;
    case EPicselRotation180: next = cw ? EPicselRotation270 : acw ? EPicselRotation90 : EPicselRotation0; break;
    case EPicselRotation270: next = cw ? EPicselRotation0 : acw ? EPicselRotation180 : EPicselRotation0; break;
    default: break;
  }
  const INT32 r = PicselScreen_rotate(picselContext, static_cast<PicselRotation>(next));
  if (r != 0) {
    mCurrentAngle = next;
  } else {
    DBG_LINE(KGRAFIX, "[Picsel] PicselScreen_rotate Rejected ---");
  }
  return r;
}

void CEbookPicselAgent::SetPicselReflow() {
  if (picselContext == nullptr || mEbookSettings == nullptr) return;
  const bool fit = EbookTypeCanReflow(mAgentType) && On(mEbookSettings->Reflow);
  PicselFlowMode_set(picselContext, fit ? FlowMode_FitScreenWidth : FlowMode_Normal);
}

void CEbookPicselAgent::SetPicselPanning() {
  if (picselContext == nullptr) return;
  const int kAmounts[] = {30, 50, 70, 90};
  const UINT8 panning = mEbookSettings != nullptr ? mEbookSettings->Panning : 0;
  const int amount = panning < 4 ? kAmounts[panning] : 30;
  PicselConfig_setInt(picselContext, "FV_panUpAmount", -amount);
  PicselConfig_setInt(picselContext, "FV_panDownAmount", amount);
  PicselConfig_setInt(picselContext, "FV_panLeftAmount", amount);
  PicselConfig_setInt(picselContext, "FV_panRightAmount", -amount);
}

void CEbookPicselAgent::SetPicselMapOn() {
  if (picselContext == nullptr || mEbookSettings == nullptr) return;
  PicselThumbnail_mode(picselContext, Thumbnail_DocumentMap, 0);
  if (On(mEbookSettings->MapOn)) {
    PicselThumbnail_show(picselContext);
  } else {
    PicselThumbnail_hide(picselContext);
  }
}

void CEbookPicselAgent::SetController() {
  if (mIndicatorObserver == nullptr || mEbookSettings == nullptr) return;
  mIndicatorObserver->HandleIndicatorEvent(On(mEbookSettings->Controller) ? EBOOKINDICATOR_ON : EBOOKINDICATOR_OFF,
                                           0, 0);
}

void CEbookPicselAgent::CreatePicselTimer(unsigned long aReference, unsigned long aMs) {
  mPicseltimerId = aReference;
  // A request of 0 ms means "as soon as you can": the kernel takes no zero time.
  const UNSIGNED ticks = aMs == 0 ? 1 : static_cast<UNSIGNED>(aMs);
  ResetTimer(ticks, ticks, NU_ENABLE_TIMER);
}

int CEbookPicselAgent::CancelPicselTimer() { return StopTimer() == NU_SUCCESS ? 1 : 0; }

void CEbookPicselAgent::TimerExpirationRoutineA(UNSIGNED) {
  StopTimer();
  if (picselContext != nullptr) {
    PicselApp_timerExpiry(picselContext, mPicseltimerId);
    return;
  }
}

// The arena is handed out once: a second request while the kit holds it would alias the
// first, so it gets nothing.
void* CEbookPicselAgent::PicselMemory_malloc(size_t* aSize) {
  if (mArenaOut) {
    DBG_LINE(KERROR, "[Picsel] PicselMemory_malloc: the arena is already out");
    return nullptr;
  }
  if (const UINT32 blocking = ClaimSdramAreas(kHeldByDocuments)) {
    DBG_LINE(KERROR, "[Picsel] PicselMemory_malloc: the %s holds the memory", SdramHolderName(blocking));
    return nullptr;
  }
  mArenaOut = TRUE;
  void* arena = U32_TO_PTR(void*, PICSEL_HEAP_START_POSITION);
  std::memset(arena, 0, PICSEL_HEAP_SIZE_BYTES);
  *aSize = PICSEL_HEAP_SIZE_BYTES;
  return arena;
}

void CEbookPicselAgent::PicselMemory_free(void* aMem) {
  CPowerManager::getInstance()->setPowerModeState(POWER_PicSelView, false);
  picselContext = nullptr;
  if (aMem == U32_TO_PTR(void*, PICSEL_HEAP_START_POSITION)) {
    std::memset(aMem, 0, PICSEL_HEAP_SIZE_BYTES);
    mArenaOut = FALSE;
    ReleaseSdramAreas(kHeldByDocuments);
  }
  NU_SUPERVISOR_MODE();
  TheSmartMemory.ChangeCBFlag(PICSEL_HEAP_START_POSITION, PICSEL_HEAP_SIZE_BYTES, false, false);
  NU_USER_MODE();
}

void CEbookPicselAgent::PicselScreen_update(UINT32 aAddr, int, int, int, int) {
  if (TheSuperPage.TVout == 1) {
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, aAddr);
  } else {
    H_OSD_SetWinBuffAddr(OSD_VID_WIN0, mScreenUpdateBuf[mScreenUpdateIndex]);
    mScreenUpdateIndex = static_cast<UINT8>((mScreenUpdateIndex + 1) % 3);
  }
  // A last frame of a kit that is being shut down for the application's end must not bring
  // the page back over the screen the phone returns to.
  const UINT16 state = mEbookWnd != nullptr ? mEbookWnd->GetEbookState() : EEbookPicselLaunched;
  const bool ending = state == 0 || state == EEbookDelete || state == EEbookDeletebyRemotePlay;
  if (!ending && !H_OSD_GetWinActiveDeactive(OSD_VID_WIN0)) {
    // The window system's layer lies over the page: its black (the documents window's
    // background) lets the page through.
    H_OSD_Set_Bitmap_Transparency(OSD_BMP_WIN0, TRANSPARENT_ENABLE);
    H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
  }
}

void CEbookPicselAgent::UpdatePageNumber(int aCurrentPage, int aTotalPage) {
  UINT8 type = MIDDLEPAGE;
  if (aCurrentPage == 1) {
    type = FIRSTPAGE;
  } else if (aCurrentPage == aTotalPage) {
    type = LASTPAGE;
  }
  if (mEbookWnd != nullptr) mEbookWnd->SetCurrentPageType(type);
  if (mIndicatorObserver != nullptr) {
    mIndicatorObserver->HandleIndicatorEvent(EBOOKINDICATOR_PAGENUMUPDATE, static_cast<UINT32>(aCurrentPage),
                                             static_cast<UINT32>(aTotalPage));
  }
}

void CEbookPicselAgent::CompleteDocumentLoad() {
  // The viewer settings reach the kit once the document is in: reflow and the page map.
  if (picselContext != nullptr) {
    if (EbookTypeCanReflow(mAgentType)) SetPicselReflow();
    if (mEbookSettings != nullptr && On(mEbookSettings->MapOn)) {
      PicselThumbnail_mode(picselContext, Thumbnail_DocumentMap, 0);
      PicselThumbnail_show(picselContext);
    }
  }
  CBacklightManager::getInstance()->setExceptionState(kBacklightException, false);
}

void CEbookPicselAgent::ActiveIndicator(ActiveIndicatorType aActiveType) {
  if (mIndicatorObserver == nullptr) return;
  if (mEbookSettings != nullptr && !On(mEbookSettings->Controller)) {
    mIndicatorObserver->HandleIndicatorEvent(EBOOKINDICATOR_OFF, 0, 0);
  } else {
    mIndicatorObserver->HandleIndicatorEvent(EBOOKINDICATOR_START, aActiveType, 0);
  }
}

void CEbookPicselAgent::PicselErrorInformation(INT32 aErrorCause) {
  if (mEbookWnd != nullptr) mEbookWnd->DocumentInformationPopup(aErrorCause);
}

// A language outside the table (or none yet from the modem side) reads English, as the
// texts do.
const char* CEbookPicselAgent::GetCharacterSet() {
  const UINT16 language = TheSetting.GetData(DATA_LANGUAGE);
  const char* tag = language < sizeof kLocales / sizeof kLocales[0] ? kLocales[language] : "en-gb";
  std::strncpy(mCurrentCharacterSet, tag, sizeof mCurrentCharacterSet - 1);
  return mCurrentCharacterSet;
}

void CEbookPicselAgent::PicselTimer_getPlatformTime(int* sec, int* min, int* hour, int* mday, int* mon, int* year,
                                                    int* wday, int* yday) {
  const time_t now = TheSystemTime.getCurrentTime();
  struct tm t{};
  if (localtime_r(&now, &t) == nullptr) return;
  *sec = t.tm_sec, *min = t.tm_min, *hour = t.tm_hour, *mday = t.tm_mday;
  *mon = t.tm_mon + 1, *year = t.tm_year + 1900, *wday = t.tm_wday, *yday = t.tm_yday;
}

int CEbookPicselAgent::PicselFile_fstat(int aFd, void** aStatObj) {
  *aStatObj = &mPstStat;
  return qnv5_fstat(aFd, &mPstStat);
}

int CEbookPicselAgent::PicselFile_fstatFileSize(int, void* aStatObj, PicselFileSize* aSize) {
  const t_stat* st = static_cast<const t_stat*>(aStatObj);
  aSize->high = 0;
  aSize->low = st != nullptr ? st->st_size : 0;
  return 0;
}

void CEbookPicselAgent::DeleteEbookTitle() {
  if (mEbookWnd != nullptr) mEbookWnd->ShowWelcome(FALSE);
}

UINT8 CEbookPicselAgent::ShotScreenCapture() {
  constexpr UINT32 kBytes = 320 * 240 * 2;
  if (GetFreeMemSize() < kCaptureMinFreeBytes) {
    DBG_LINE(KGRAFIX, "[File Viewer] Available Memory Size smaller than 70KB");
    return CAPTURE_MEMORY_FULL;
  }
  std::vector<UINT8> buffer(kBytes, 0);
  if (picselContext == nullptr ||
      PicselApp_screenCapture(picselContext, buffer.data(), kBytes, PicselScreenFormat_uyvy) == 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture Reject");
    return CAPTURE_REJECT;
  }
  // The encoder reads the screen from SDRAM, outside the kit's arena. An encoder that gave
  // nothing, or too much, would leave a broken picture under a new name.
  std::memcpy(U32_TO_PTR(UINT8*, PICSEL_CAPTURE_YUV), buffer.data(), kBytes);
  // The page's quarter turn leaves the imaging program in the DSP, holding the DSP for this
  // task; the encoder would wait for it forever. The next screen update loads it again.
  TI_Codec_Exit();
  const UINT32 size =
      CI_EncodeJPEG(U32_TO_PTR(UINT8*, PICSEL_CAPTURE_YUV), U32_TO_PTR(UINT8*, PICSEL_CAPTURE_JPEG), 320, 240);
  if (size == 0 || size >= CI_MAX_JPEG_SIZE) {
    DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture - JPEG Encoding Fail");
    return CAPTURE_JPEG_FAIL;
  }
  const char16_t* folder = u"/a/Images/Document Images";
  t_stat st{};
  if (qnv5_stat(folder, &st) != 0) qnv5_mkdir(folder, 0);
  unsigned short name[260] = {};
  if (Generate_File_Name(name, CAPTURE_DOCUMENT, nullptr, 0) != 1) {
    DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture - Generate File Name Fail");
    return CAPTURE_GENERATE_FILENAME_FAIL;
  }
  std::u16string path = std::u16string(folder) + u"/";
  for (size_t i = 0; i < 255 && name[i] != 0; ++i) path += static_cast<char16_t>(name[i]);
  bool written = false;
  {
    const t_int32 fd = qnv5_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd >= 0) {
      written = qnv5_write(fd, U32_TO_PTR(const void*, PICSEL_CAPTURE_JPEG), size) == static_cast<t_int32>(size);
      written = qnv5_close(fd) == 0 && written;
      if (!written) qnv5_unlink(path.c_str());
    }
  }
  if (!written) {
    DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture - JPEG Image Save Fail");
    return CAPTURE_SAVE_FAIL;
  }
  DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture - JPEG Image Save Success");
  AddImageFiletoDB(path);
  RequestSaveCPFile(4, reinterpret_cast<const UNICHAR*>(path.c_str()));
  return CAPTURE_OK;
}

void CEbookPicselAgent::AddImageFiletoDB(const std::u16string& aImagePath) {
  const size_t cut = aImagePath.find_last_of(u'/');
  _Image_t row;
  row.FileName = aImagePath.substr(cut + 1);
  row.Location = aImagePath.substr(0, cut + 1);
  UNICHAR* none = UTF8toUCS2_String(get_text(LNONE, TheSetting.GetData(DATA_LANGUAGE)));
  for (size_t i = 0; none != nullptr && none[i] != 0 && i + 1 < 30; ++i) row.Title[i] = none[i];
  delete[] none;
  t_stat st{};
  if (qnv5_stat(aImagePath.c_str(), &st) == 0) {
    row.FileSize = static_cast<int>(st.st_size);
    row.CreatedDate = row.ModifiedDate = st.st_mtime;
  }
  const char16_t format[] = u"JPG";
  for (size_t i = 0; format[i] != 0; ++i) row.Format[i] = format[i];
  row.Xres = 320;
  row.Yres = 240;
  AlbumDB album;
  if (album.AddImageFile(&row, 0) == 0) {
    DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture - JPEG Image Add to DB Success");
  } else {
    DBG_LINE(KGRAFIX, "[File Viewer] Screen Capture - JPEG Image Add to DB Fail");
  }
}
