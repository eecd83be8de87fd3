// The music engine's entry layer and its descriptions of files. Every description runs under
// the engine's lock "MPEFileInfo": the description of the last file asked about, the tag
// parser and the header buffer are shared by all callers.

#include "Apps/MusicPlayer/AppEngine/MusicEngineInterface.h"

#include <cstring>
#include <memory>

#include "Apps/MusicPlayer/AppEngine/MPEFileInfoMgr.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "base/SysUtil/textconv.h"
#include "base/base/critical_section.h"

UINT8 gLevelDbgFlag = 0x01;
UINT8 gUseARMCodec = 0;
UINT8 gEnableDummyFrameDecoder = 1;

UINT32 CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_IDLE;
BFDES CMusicPlayerEngine::MPEFileDes = [] {
  BFDES d{};
  d.Bfileinfo.Channel = 2;
  d.Bfileinfo.SampleRate = 44100;
  return d;
}();

namespace {

CMPEFileInfoMgr gFileMgr;
CCriticalSection* gFileInfoLock = nullptr;

// Holds "MPEFileInfo" once start-up made it; tests that describe files without the kernel
// run unlocked.
class DescriptionLock {
 public:
  DescriptionLock() {
    if (gFileInfoLock != nullptr) gFileInfoLock->Lock();
  }
  ~DescriptionLock() {
    if (gFileInfoLock != nullptr) gFileInfoLock->Unlock();
  }
};

UINT32 WideLength(const UNICHAR* t) {
  UINT32 n = 0;
  while (t[n] != 0) ++n;
  return n;
}

}  // namespace

void InitMusicEngine() {
  for (const char* pot : {"MP3", "OGG", "AAC", "M4A", "WMA"}) CMPEFileInfoMgr::AddFormatPot(pot);
  if (gFileInfoLock == nullptr) gFileInfoLock = new CCriticalSection("MPEFileInfo", 0);
}

MHINFO MEI_GetFileInfo(const t_char* filename, INT32 filesize, BOOL IsAPStorage, FILE_TYPE filetype) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_GetFileInfo \xA1\xDD");
  DescriptionLock lock;
  return gFileMgr.GetFileInfo(filename, filesize, IsAPStorage, filetype);
}

UINT32 MEI_ReadAPICData(const t_char* filename, INT32 filesize, BOOL IsAPStorage, FILE_TYPE filetype, UINT32 ApicOffset) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_ReadAPICData \xA1\xDD");
  DescriptionLock lock;
  return gFileMgr.GetAPICData(filename, filesize, IsAPStorage, filetype, ApicOffset);
}

void MEI_ReleaseID3Buffer(ID3_TAG* ID3Tag) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_ReleaseID3Buffer \xA1\xDD");
  DescriptionLock lock;
  gFileMgr.ReleaseGettingFileTagBuffer(ID3Tag);
}

UINT32 MEI_GetTextFromID3Tag(UNICHAR* text, TAG_ELEMENT e, UINT32 size) {
  MPE_TRACE(0x4, "[MusicEngine] \xA1\xDD MEI_GetTextFromID3Tag \xA1\xDD");
  if (text == nullptr || size == 0) return 0;
  switch (e.TextEnc) {
    case TEXT_STRING: {
      // Local code-page text, converted with the page loaded now.
      auto bytes = std::make_unique<char[]>(e.Size + 1);
      if (e.Info != nullptr) std::memcpy(bytes.get(), e.Info, e.Size);
      bytes[e.Size] = 0;
      UNICHAR wide[500] = {};
      qnv5_mbstowcs(wide, bytes.get(), 499);
      UINT32 n = 0;
      for (; n < size && wide[n] != 0; ++n) text[n] = wide[n];
      if (n < size) text[n] = 0;
      text[size - 1] = 0;
      break;
    }
    case UTF_16:
    case UTF_16BE: {
      const UINT32 bytes = e.Info == nullptr ? 0 : (e.Size < (size - 1) * 2 ? e.Size : (size - 1) * 2);
      // Big-endian units: those marked so, and every unit of an encoding-2 text, which has
      // no mark and is big-endian by definition.
      const bool swap = e.Bom == BOM_BE || e.TextEnc == UTF_16BE;
      UINT32 n = 0;
      for (; n < bytes / 2; ++n) {
        const UINT8 a = e.Info[2 * n], b = e.Info[2 * n + 1];
        text[n] = static_cast<UNICHAR>(swap ? (a << 8 | b) : (b << 8 | a));
      }
      text[n] = 0;
      break;
    }
    case UTF_8: {
      auto bytes = std::make_unique<char[]>(e.Size + 1);
      if (e.Info != nullptr) std::memcpy(bytes.get(), e.Info, e.Size);
      bytes[e.Size] = 0;
      const UINT32 units = static_cast<UINT32>(UTF8toUCS2_Strlen(bytes.get()));
      const UINT32 n = units < size - 1 ? units : size - 1;
      UTF8toUCS2(text, static_cast<int>(n + 1), bytes.get());
      break;
    }
    default:
      // An encoding the tag formats do not define carries no readable text.
      text[0] = 0;
      break;
  }
  return WideLength(text);
}

UINT32 MEI_GetEngineState() { return CMusicPlayerEngine::CurrentMPEngineState; }
