// The music engine's entry layer and its descriptions of files. Every description runs under
// the engine's lock "MPEFileInfo": the description of the last file asked about, the tag
// parser and the header buffer are shared by all callers.

#include "VOZarod/MusicEngine/MusicEngineInterface.h"

#include <cstring>
#include <memory>

#include "VOZarod/MusicEngine/MPEFileInfoMgr.h"
#include "VOZarod/MusicEngine/MPEFrameBufferingMgr.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/Policy/engine_policy.h"
#include "QNV5/BASE/UNICODE/qnv5_unicode.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "base/SysUtil/textconv.h"
#include "base/base/critical_section.h"
#include "base/base/state.h"
#include "base/base/ui_state.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "drivers/audio/audio_manager.h"

UINT8 gLevelDbgFlag = 0x01;
UINT8 gUseARMCodec = 0;
UINT8 gEnableDummyFrameDecoder = 1;

UINT32 CMusicPlayerEngine::CurrentMPEngineState = MPE_STATE_IDLE;
UINT32 CMusicPlayerEngine::PrevStateForFastMove = MPE_STATE_IDLE;
MUInterface* CMusicPlayerEngine::MusicUICBPtr = nullptr;
BOOL CMusicPlayerEngine::NeedEqSet = FALSE;
UINT8 CMusicPlayerEngine::CurEQMode = EQ_NORMAL;
INT16 CMusicPlayerEngine::EQvalues[8][5] = {
    {0, 0, 0, 0, 0},      {-1, -1, -10, 0, 0},  {-12, -2, -4, -7, -8}, {-14, -5, -4, -2, -3},
    {0, -2, -5, -7, -7},  {-19, -8, 3, -5, -6}, {-6, -6, -2, -8, -7},  {-5, -5, -6, -3, -3},
};
BFDES CMusicPlayerEngine::MPEFileDes = [] {
  BFDES d{};
  d.Bfileinfo.Channel = 2;
  d.Bfileinfo.SampleRate = 44100;
  return d;
}();

BOOL MTP_ReadSongTags(const UNICHAR* path, UNICHAR* title, UNICHAR* artist, UNICHAR* album, UINT32* playTime,
                      UINT16* track) {
  MHINFO info = MEI_GetFileInfo(path, 0, 1, GENERAL);
  const bool described = info.PRes != 0;
  if (track) *track = 0;
  if (described && track && info.ID3Info.Track.Size != 0 && info.ID3Info.Track.Info != nullptr) {
    // "7" or "7/12": the number before any slash.
    UNICHAR text[16] = {};
    MEI_GetTextFromID3Tag(text, info.ID3Info.Track, 15);
    UINT32 n = 0;
    const UNICHAR* c = text;
    while (*c == u' ') ++c;
    for (; *c >= u'0' && *c <= u'9' && n < 10000; ++c) n = n * 10 + static_cast<UINT32>(*c - u'0');
    *track = static_cast<UINT16>(n < 10000 ? n : 0);
  }
  if (described) {
    const ID3_TAG& tag = info.ID3Info;
    const struct {
      const TAG_ELEMENT* element;
      UNICHAR* field;
    } kTexts[] = {{&tag.Title, title}, {&tag.Artist, artist}, {&tag.Album, album}};
    for (const auto& t : kTexts) {
      if (t.field[0] || t.element->Size == 0 || t.element->Info == nullptr) continue;
      MEI_GetTextFromID3Tag(t.field, *t.element, 30);
    }
    *playTime = info.TotalPlayTime;
  }
  MEI_ReleaseID3Buffer(&info.ID3Info);
  return described ? TRUE : FALSE;
}

void FileDetailsOfMusic(const t_char* path, FileDetails* d) {
  MHINFO info = MEI_GetFileInfo(path, 0, 1, GENERAL);
  if (info.PRes != 0) {
    switch (info.FileFormat) {
      case MF_MPEG1_LAYER3: case MF_MPEG2_LAYER3: case MF_MPEG25_LAYER3: d->setFileType(u"mp3 "); break;
      case MF_AAC_ADTS: case MF_AAC_ADIF: d->setFileType(u"aac "); break;
      case MF_M4A: d->setFileType(u"m4a "); break;
      case MF_WMA: d->setFileType(u"wma "); break;
      case MF_OGG: d->setFileType(u"ogg "); break;
      default: d->setFileType(u" "); break;
    }
    FileDetailsSetPlayingTime(d, info.TotalPlayTime);
    d->setBitrate(static_cast<INT32>(info.Bitrate));
  }
  MEI_ReleaseID3Buffer(&info.ID3Info);
}

void MusicPlayingFileFormat(int* channels, int* rate) {
  const BasicFileDes* des = CMusicPlayerEngine::GetFileDes();
  *channels = static_cast<int>(des->Bfileinfo.Channel);
  *rate = static_cast<int>(des->Bfileinfo.SampleRate);
}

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
  for (const char* pot : {"MP3", "OGG", "AAC"}) CMPEFrameBufferingMgr::AddFramePot(pot);
  // Each start makes the lock in its own kernel (a lock an earlier start made is let go).
  gFileInfoLock = new CCriticalSection("MPEFileInfo", 0);
}

void DropMusicEngineLock() { gFileInfoLock = nullptr; }

void MPEGetPlayFileDescription(const t_char* filename, UINT32 filesize, BFDES* out) {
  DescriptionLock lock;
  gFileMgr.GetPlayFileDescription(filename, filesize, out);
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

// ---- The engine's state and its listener ----

CMusicPlayerEngine* CMusicPlayerEngine::GetMPEngine() {
  static CMusicPlayerEngine aKernel;
  return &aKernel;
}

void CMusicPlayerEngine::SetMusicUICallbackPointer(MUInterface* UIPtr) {
  if (MusicUICBPtr != UIPtr) {
    MPE_TRACE(0x1, "SetMusicUICallbackPointer UI callback pointer change 0x%x to 0x%x",
              MusicUICBPtr == nullptr ? 0u : PTR_TO_U32(MusicUICBPtr), UIPtr == nullptr ? 0u : PTR_TO_U32(UIPtr));
  }
  MusicUICBPtr = UIPtr;
}

BOOL CMusicPlayerEngine::SetMPEngineState(UINT32 n) {
  const UINT32 c = CurrentMPEngineState;
  constexpr UINT32 kMoving = MPE_STATE_PLAYING | MPE_STATE_PAUSE | MPE_STATE_FASTFORWARDING | MPE_STATE_FASTREWINDING;
  bool ok = false;
  switch (n) {
    case MPE_STATE_IDLE:
      if (c != MPE_STATE_IDLE && c != MPE_STATE_STOP) {
        MPE_TRACE(0x1, "Warn SetMPEngineState Engine get Error. Engine state had to change to IDLE");
      }
      ok = true;
      break;
    case MPE_STATE_PLAYING:
      if (c != MPE_STATE_STOP) TheState = ENGINE_MUSIC;
      ok = c == MPE_STATE_IDLE || c == MPE_STATE_RESUME;
      break;
    case MPE_STATE_RESUME:
      ok = c == MPE_STATE_PAUSE || c == MPE_STATE_FASTFORWARDING || c == MPE_STATE_FASTREWINDING;
      break;
    case MPE_STATE_PAUSE:
    case MPE_STATE_FASTFORWARDING:
    case MPE_STATE_FASTREWINDING:
      ok = (c & kMoving) != 0;
      break;
    case MPE_STATE_STOP:
      if (TheEngineState.GetCurrentEngine() == ENGINE_MUSIC) {
        TheState = ENGINE_IDLE;
      } else {
        MPE_TRACE(0x1, "SetMPEngineState TheState is already changed %d", static_cast<int>(TheEngineState.GetCurrentEngine()));
      }
      ok = (c & kMoving) != 0;
      break;
    default:
      break;
  }
  if (!ok) {
    if (c != MPE_STATE_STOP || n == MPE_STATE_STOP || n == MPE_STATE_IDLE) {
      MPE_TRACE(0x1, "Err SetMPEngineState get 0x%x, current 0x%x, command ignored!!", n, c);
    }
    // Every refusal is reported; a control call without a listener is the caller's error.
    ASSERT(MusicUICBPtr != nullptr);
    if (MusicUICBPtr != nullptr) MusicUICBPtr->MUI_SetError(MERROR_IGNORE_COMMAND);
    return FALSE;
  }
  PrevStateForFastMove = c;
  CurrentMPEngineState = n;
  return TRUE;
}

void CMusicPlayerEngine::SetEqualizerMode(UINT8 EqMode, const UINT16*) {
  if (EqMode > EQ_SOFT) return;  // no such preset: the table has eight rows
  if (CurrentMPEngineState == MPE_STATE_PAUSE) {
    CurEQMode = EqMode;
    NeedEqSet = TRUE;
    MPE_TRACE(0x1, "Warn CMusicPlayerEngine::SetEqualizerMode setting ignored with PAUSE state %u", EqMode);
    return;
  }
  UINT16 word = 0;
  HDI_writeData(&word, 1, EQEnableAddr);
  UINT16 pending = 0;
  HDI_readData(&pending, 1, newParamEnableAddr);
  MPE_TRACE(0x4, "Warn SetEqualizerMode Eq Enable value 0x%x, newParamEnableAddr 0x%x", word, pending);
  // Values the DSP has not taken yet stay: it is between two reads of them.
  if (pending == 0) {
    UINT16 bands[5];
    for (int i = 0; i < 5; ++i) bands[i] = static_cast<UINT16>(EQvalues[EqMode][i]);
    HDI_writeData(bands, 5, EQ_60HzBand1Addr);
  }
  word = 1;
  HDI_writeData(&word, 1, newParamEnableAddr);
  HDI_writeData(&word, 1, EQEnableAddr);
  if (CAudioManager::pSelf != nullptr) CAudioManager::pSelf->SetGainForEQ(EqMode == EQ_NORMAL ? 0 : 7);
  MPE_TRACE(0x1, "CMusicPlayerEngine::SetEqualizerMode old mode = %u, new mode %u", CurEQMode, EqMode);
  CurEQMode = EqMode;
}

// ---- The control layer ----

int SendMp3StateToCp(UINT8 mp3Status) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD SendMp3StateToCp : %u \xA1\xDD", mp3Status);
  const UINT8 msg[6] = {static_cast<UINT8>(IPC_SEND_CMD_MP3), static_cast<UINT8>(IPC_SEND_CMD_MP3 >> 8),
                        static_cast<UINT8>(IPC_SEND_CMD_MP3 >> 16), static_cast<UINT8>(IPC_SEND_CMD_MP3 >> 24),
                        IPC_SEND_SUB_CMD_MP3_STATUS, mp3Status};
  return SendMessage(msg, sizeof msg) >= 0 ? 0 : -1;
}

void MEI_SetEQ(UINT8 EqValue, const UINT16* UserEQtbl) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_SetEQ \xA1\xDD Set EQ 0x%x", EqValue);
  CMusicPlayerEngine::GetMPEngine()->SetEqualizerMode(EqValue, UserEQtbl);
}

void MEI_SetVolume(UINT8 volValue) {
  MPE_TRACE(0x1, "[MusicEngine] \xA1\xDD MEI_SetVolume \xA1\xDD Set Volume 0x%x", volValue);
  if (CAudioManager::pSelf != nullptr) CAudioManager::pSelf->SetVolume(volValue, AUDIO_CONTENT_NONE);
}

void MEI_OpenPlayerUI() {}
void MEI_ClosePlayerUI() {}
