// The music-player node. A line that lacks the file word its command needs does nothing: the
// engine is never handed a missing name. The picture tests decode into the image service's
// areas and show the result in bitmap window 0, over whatever the window system drew.

#include "SerialKeyServer/inc/PNMusicPlayer.h"

#include <cstring>
#include <string>

#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/src/movie_engine.h"
#include "base/base/panic.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"

CMPE_DummyInterface theMPEDummyInterface;

namespace {
// The decoded frame the panel's bitmap window shows after its quarter turn.
constexpr UINT32 kScreenWidth = 320;
constexpr UINT32 kScreenHeight = 240;

bool MusicTraceOn() { return (gLevelDbgFlag & 0x1) != 0 && DBG_ON(KMUSIC); }

// A word's number in base 10; 0 when the line has no such word.
long WordNumber(const wstrvector& w, size_t i) { return i < w.size() ? static_cast<INT32>(ReadNumber(w[i], 10)) : 0; }

// The decoder's areas beside the two file areas (the header names those).
constexpr UINT32 kImgWorkArea = 0x02400000;
constexpr UINT32 kImgWorkArea2 = 0x029C0000;
constexpr UINT32 kImgOutArea = 0x029E7100;
constexpr UINT32 kImgTurnedArea = 0x02A93100;

// The name a hardware debugger saves the dump under; its address goes into the save line.
const t_char kDumpName[] = u"mp3Dump.pcm";

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

// A name as 8-bit text for the messages, cut to `room` - 1 characters.
std::string Narrow(const t_char* name, size_t room) {
  std::string out;
  for (; name != nullptr && *name != 0 && out.size() + 1 < room; ++name) {
    out.push_back(*name < 0x100 ? static_cast<char>(*name) : '^');
  }
  return out;
}

const char* const kEqLines[8] = {
    "CPNMusicPlayer::OnEQCmd EQ NORMAL",   "CPNMusicPlayer::OnEQCmd EQ ROCK EQ %d, value %d",
    "CPNMusicPlayer::OnEQCmd EQ JAZZ",     "CPNMusicPlayer::OnEQCmd EQ CLASSIC",
    "CPNMusicPlayer::OnEQCmd EQ FULLBASS", "CPNMusicPlayer::OnEQCmd EQ LIVE",
    "CPNMusicPlayer::OnEQCmd EQ DANCE",    "CPNMusicPlayer::OnEQCmd EQ POP"};

}  // namespace

void CMPE_DummyInterface::MUI_SendCurrentTime(UINT32 t) { MPE_TRACE(0x1, "MUI_SendCurrentTime %d", static_cast<int>(t)); }
void CMPE_DummyInterface::MUI_SendPlayStart() { MPE_TRACE(0x1, "MUI_SendPlayStart"); }
void CMPE_DummyInterface::MUI_SendDecodeDone() { MPE_TRACE(0x1, "MUI_SendDecodeDone"); }
void CMPE_DummyInterface::MUI_SendPauseAck() { MPE_TRACE(0x1, "MUI_SendPauseAck"); }
void CMPE_DummyInterface::MUI_SendResumeAck() { MPE_TRACE(0x1, "MUI_SendResumeAck"); }
void CMPE_DummyInterface::MUI_SendFastMoveAck() { MPE_TRACE(0x1, "MUI_SendFastMoveAck"); }
void CMPE_DummyInterface::MUI_SendFastResumeAck() { MPE_TRACE(0x1, "MUI_SendFastResumeAck"); }
void CMPE_DummyInterface::MUI_SetError(UINT8 code) { MPE_TRACE(0x1, "MUI_SetError %d", code); }
void CMPE_DummyInterface::MUI_SendReturn(UINT8 code) { MPE_TRACE(0x1, "MUI_SendReturn %d", code); }

void CPNMusicPlayer::Parser(wstrvector w) {
  if (w.empty()) return;
  // The name lives for this line only.
  const std::u16string name = w.size() > 2 ? w[2] : std::u16string();
  filename = w.size() > 2 ? name.c_str() : nullptr;
  if (w[0] == u"mp") {
    OnMusicCmd(w);
  } else if (w[0] == u"ct") {
    OnCodecTestCmd(w);
  } else if (w[0] == u"eq") {
    OnEQCmd(w);
  } else if (w[0] == u"img") {
    OnImgCmd(w);
  } else if (w[0] == u"ldb") {
    OnLevelDebug(w);
  } else {
    OnFuncCmd(w);
  }
  filename = nullptr;
}

void CPNMusicPlayer::OnMusicCmd(const wstrvector& w) {
  num = static_cast<int>(WordNumber(w, 1));
  const bool named = filename != nullptr;
  MHINFO info{};
  bool filled = false;
  switch (num) {
    case 1:
    case 9:
      if (num == 9) MPE_TRACE(0x1, "CPNMusicPlayer::Parser File Info");
      // Without a file word there is no file to read: the answer of a file that cannot be read.
      if (!named) {
        MPE_TRACE(0x1, "MEI_GetFileInfo Error");
        return;
      }
      info = MEI_GetFileInfo(filename, 0, TRUE, GENERAL);
      filled = true;
      if (info.PRes == 0) {
        MPE_TRACE(0x1, "MEI_GetFileInfo Error");
      } else if (num == 1 && !MEI_StartPlay(filename, &theMPEDummyInterface, 0)) {
        MPE_TRACE(0x1, "MEI_StartPlay Error");
      }
      break;
    case 2: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicStop"); MEI_StopPlay(); break;
    case 3: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicPause"); MEI_PausePlay(); break;
    case 4: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicResume"); MEI_ResumePlay(); break;
    case 5: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicFastForward"); MEI_FFPlay(); break;
    case 6: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicResumeFF"); MEI_ResumeFFPlay(); break;
    case 7: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicFastRewind"); MEI_REWPlay(); break;
    case 8: MPE_TRACE(0x1, "CPNMusicPlayer::Parser MusicResumeREW"); MEI_ResumeREWPlay(); break;
    case 10:
      MPE_TRACE(0x1, "CPNMusicPlayer::Parser PlayStart");
      if (!named || !MEI_StartPlay(filename, &theMPEDummyInterface, 0)) MPE_TRACE(0x1, "MEI_StartPlay Error");
      break;
    case 11:
      MPE_TRACE(0x1, "CPNMusicPlayer::Parser Read APIC Data");
      if (!named) {
        MPE_TRACE(0x1, "MEI_GetFileInfo Error");
        return;
      }
      info = MEI_GetFileInfo(filename, 0, TRUE, GENERAL);
      filled = true;
      ShowAttachedPicture(info);
      break;
    case 99:
      MPE_TRACE(0x1, "CPNMusicPlayer::Parser Music Engine Test Routine");
      if (named) MPE_FILE_DUMP(filename, w.size() == 4 && w[3] == u"1" ? 1 : 0);
      break;
    default: MPE_TRACE(0x1, "CPNMusicPlayer::OnMusicCmd Unknwon Command %d", num); break;
  }
  if (filled) MEI_ReleaseID3Buffer(&info.ID3Info);
}

void CPNMusicPlayer::ShowAttachedPicture(const MHINFO& info) {
  if (info.PRes == 0) MPE_TRACE(0x1, "MEI_GetFileInfo Error");
  const TAG_ELEMENT& apic = info.ID3Info.Apic;
  if (apic.Size == 0) {
    MPE_TRACE(0x1, "Warn CPNMusicPlayer::Parser Read APIC not exist!!");
    return;
  }
  const UINT32 n = MEI_ReadAPICData(filename, 0, TRUE, GENERAL, apic.Size);
  const PIC_DATA_FORMAT real = CI_ImageRealtype(MPEAttachedPictureBuffer, n);
  if (n == 0) MPE_TRACE(0x1, "MEI_ReadAPICData Error");
  // The engine keeps the MIME text without the tag's encoding byte; it is read only up to its
  // terminator or the engine's bound on tag texts, whichever comes first.
  const char* mime = reinterpret_cast<const char*>(apic.Info);
  const int mime_len = mime != nullptr ? static_cast<int>(strnlen(mime, MAX_ID3TAGINFO_SIZE)) : 0;
  MPE_TRACE(0x1, "CPNMusicPlayer::Parser APIC file's mime '%.*s'", mime_len, mime != nullptr ? mime : "");
  UINT8 type = 0;
  if (mime_len >= 10 && std::strncmp(mime, "image/wbmp", 10) == 0) {
    type = WBMP_FILE;
  } else if (real <= PNG_DATA) {
    type = static_cast<UINT8>(static_cast<int>(JPG_FILE) + static_cast<int>(real));
  } else {
    return;
  }
  ImgDecodeTestFromBuffer(type, MPEAttachedPictureBuffer, n);
}

void CPNMusicPlayer::OnCodecTestCmd(const wstrvector& w) {
  const long eq = WordNumber(w, 3);
  MPE_TRACE(0x1, "CPNMusicPlayer::OnCodecTestCmd codecTest, EQnum %d", static_cast<int>(eq));
  // Only the clock set is exercised: no decoding runs.
  CPowerManager* pm = CPowerManager::getInstance();
  pm->setPowerModeState(POWER_MP3Dec_ARMDSP_MORE, true);
  pm->setPowerModeState(POWER_MP3Dec_ARMDSP_MORE, false);
}

void CPNMusicPlayer::OnImgCmd(const wstrvector& w) {
  static const struct {
    const char16_t* word;
    UINT8 type;
  } kTypes[] = {{u"jpg", JPG_FILE}, {u"jpeg", JPG_FILE}, {u"bmp", BMP_FILE}, {u"gif", GIF_FILE},
                {u"tif", TIF_FILE}, {u"png", PNG_FILE},  {u"wbmp", WBMP_FILE}};
  if (filename == nullptr) return;
  for (const auto& t : kTypes) {
    if (w[1] == t.word) {
      ImgDecodeTestFromFile(t.type, filename);
      return;
    }
  }
}

void CPNMusicPlayer::OnEQCmd(const wstrvector& w) {
  num = static_cast<int>(WordNumber(w, 1));
  const long band = WordNumber(w, 2), value = WordNumber(w, 3);
  if (num < 0 || num > 7) {
    MPE_TRACE(0x1, "CPNMusicPlayer::OnEQCmd Unknwon Command %d", num);
    return;
  }
  // A preset has five bands: a band outside them is not stored anywhere.
  if (band >= 0 && band <= 4) CMusicPlayerEngine::EQvalues[num][band] = static_cast<INT16>(value);
  if (num == 1) {
    MPE_TRACE(0x1, kEqLines[1], static_cast<int>(band), static_cast<int>(value));
  } else {
    MPE_TRACE(0x1, "%s", kEqLines[num]);
  }
  MEI_SetEQ(static_cast<UINT8>(num), nullptr);
}

void CPNMusicPlayer::OnLevelDebug(const wstrvector& w) {
  MPE_TRACE(0x1, "CPNMusicPlayer::OnLevelDebug current debug level 0x%x", gLevelDbgFlag);
  const std::u16string word = w.size() > 1 ? w[1] : std::u16string();
  if (word == u"+") {
    gLevelDbgFlag = static_cast<UINT8>(gLevelDbgFlag * 2 + 1);
  } else if (word == u"-") {
    gLevelDbgFlag = static_cast<UINT8>(gLevelDbgFlag >> 1);
  } else if (word == u"0") {
    MPE_TRACE(0x1, "Be Level Debug Flag Initailized!");
    gLevelDbgFlag = 1;
    gForcePrint = FALSE;
  } else if (word.size() == 1 && word[0] >= u'1' && word[0] <= u'8') {
    const int n = word[0] - u'0';
    const UINT8 bit = static_cast<UINT8>(1u << (n - 1));
    const bool was = (gLevelDbgFlag & bit) != 0;
    if (n <= 3) MPE_TRACE(0x1, "LEVEL%d flag %s", n, was ? "disable!" : "enable!");
    gLevelDbgFlag = static_cast<UINT8>(gLevelDbgFlag ^ bit);
    if (n >= 4) MPE_TRACE(0x1, "LEVEL%d flag %s", n, was ? "disable!" : "enable!");
    if (n >= 6) gForcePrint = was ? FALSE : TRUE;
  } else if (word == u"full") {
    gLevelDbgFlag = 0xFF;
    MPE_TRACE(0x1, "Level debug full enable!");
  } else if (word == u"ff") {
    gForcePrint = gForcePrint ? FALSE : TRUE;
    MPE_TRACE(0x1, "%s", gForcePrint ? "UART force print enable!" : "UART force print disable!");
  }
  MPE_TRACE(0x1, "CPNMusicPlayer::OnLevelDebug modified debug level 0x%x", gLevelDbgFlag);
}

void CPNMusicPlayer::OnFuncCmd(const wstrvector& w) {
  if (w[0] == u"dfd") {
    gEnableDummyFrameDecoder = gEnableDummyFrameDecoder ? 0 : 1;
    MPE_TRACE(0x1, "CPNMusicPlayer::OnFuncCmd Dummy Frame Decoder => 0x%x", gEnableDummyFrameDecoder);
  } else if (w[0] == u"armcd") {
    if (gUseARMCodec != 0) {
      gUseARMCodec = 0;
      MPE_TRACE(0x1, "CPNMusicPlayer::OnFuncCmd Disable ARM codec %d", gUseARMCodec);
    } else {
      gUseARMCodec = 1;
      MPE_TRACE(0x1, "CPNMusicPlayer::OnFuncCmd Enable ARM codec %d", gUseARMCodec);
    }
  }
}

// ---- The stand-alone tests ----

void MPE_FILE_DUMP(const t_char* name, UINT8 print) {
  const std::string narrow = Narrow(name, 1024);
  const char* n = narrow.c_str();
  t_stat st{};
  if (qnv5_stat(name, &st) != 0) {
    MPE_TRACE(0x1, "Err codecTestDumpRes '%s' fstat error 0x%x", n, static_cast<unsigned>(qnv5_get_errno()));
    return;
  }
  const UINT32 size = st.st_size;
  MPE_TRACE(0x1, "codecTestDumpRes file '%s', size %d, prt %d +", n, static_cast<int>(size), print);
  // The dump area ends where the decoder's areas begin.
  if (size > kShellFileAreaSize) {
    MPE_TRACE(0x1, "Err codecTestDumpRes '%s' file larger than the dump area (0x%x > 0x%x)", n,
              static_cast<unsigned>(size), static_cast<unsigned>(kShellFileAreaSize));
    return;
  }
  const t_int32 fd = qnv5_open(name, O_RDONLY);
  if (fd < 0) {
    MPE_TRACE(0x1, "Err codecTestDumpRes '%s' file open error 0x%x", n, static_cast<unsigned>(qnv5_get_errno()));
    return;
  }
  bool ok = true;
  if (qnv5_lseek(fd, 0, SEEK_SET) < 0) {
    MPE_TRACE(0x1, "Err codecTestDumpRes '%s' seek error 0x%x", n, static_cast<unsigned>(qnv5_get_errno()));
    ok = false;
  } else if (qnv5_read(fd, At(kShellDumpArea), size) < 0) {
    MPE_TRACE(0x1, "Err fileBufferTest '%s' read error 0x%x", n, static_cast<unsigned>(qnv5_get_errno()));
    ok = false;
  }
  qnv5_close(fd);
  if (!ok) return;
  MPE_TRACE(0x1, "codecTestDumpRes complete!");
  MPE_TRACE(0x1, "d.save.b G:\\MusicClips\\0x%x 0x%x++0x%x", PTR_TO_U32(kDumpName), kShellDumpArea,
            static_cast<unsigned>(size));
  if (print != 0 && MusicTraceOn()) {
    const UINT8* b = At(kShellDumpArea);
    for (UINT32 line = 0; line < size / 16; ++line) {
      const UINT8* row = b + line * 16;
      sprint("[0x%x] : ", static_cast<unsigned>(line * 16));
      for (int i = 0; i < 16; ++i) sprint("%x ", row[i]);
      sprint(": ");
      for (int i = 0; i < 16; ++i) sprint("%c", row[i]);
      sprintln("%s", "");
    }
  }
  MPE_TRACE(0x1, "fileBufferTest file '%s', size %d, prt %d -", n, static_cast<int>(size), print);
}

namespace {

// Decodes `length` bytes at `source` into the output area and shows them turned; the result.
UINT8 DecodeAndShow(UINT8 type, UINT8* source, UINT32 length) {
  // The decoders work on SDRAM, where the DSP reads: a picture held elsewhere (the engine's
  // attached-picture buffer) is copied into the file area first.
  const UINT32 at = PTR_TO_U32(source);
  if (at < kSdramBase || at >= kSdramEnd) {
    if (length > kShellFileAreaSize) return UIIMG_FILE_ERR;
    std::memmove(At(kShellImageFileArea), source, length);
    source = At(kShellImageFileArea);
  }
  UINT16 w = 0, h = 0, rw = 0, rh = 0;
  PIC_IMG_ERR rc;
  // The codec interface decodes JPEG through its own entry; the others share one.
  if (type == JPG_FILE) {
    rc = CI_DecodeJPEG(source, At(kImgWorkArea), At(IMG_DEC_TMP_ADDR), At(kImgWorkArea2), At(kImgOutArea),
                       length, &w, &h, kScreenWidth, kScreenHeight, &rw, &rh, 0, false);
  } else {
    rc = CI_DecodeImg(type, source, At(kImgWorkArea), At(kImgWorkArea2), At(kImgOutArea), length, &w, &h,
                      kScreenWidth, kScreenHeight, &rw, &rh, 0);
  }
  if (rc == UIIMG_OK && (rw == 0 || rh == 0 || rw > kScreenWidth || rh > kScreenHeight)) rc = UIIMG_UNKNOWN_ERR;
  if (rc == UIIMG_OK) {
    // The turn takes a whole screen: a smaller picture is centred on a cleared one. Rows are
    // spread from the last up, so that none is overwritten before it is moved.
    if (rw < kScreenWidth || rh < kScreenHeight) {
      static UINT16 line[kScreenWidth];
      auto* out = reinterpret_cast<UINT16*>(At(kImgOutArea));
      const int x0 = (kScreenWidth - rw) / 2, y0 = (kScreenHeight - rh) / 2;
      for (int y = kScreenHeight - 1; y >= 0; --y) {
        std::memset(line, 0, sizeof line);
        if (y >= y0 && y < y0 + rh) std::memcpy(line + x0, out + (y - y0) * rw, size_t{rw} * 2);
        std::memcpy(out + y * kScreenWidth, line, sizeof line);
      }
    }
    fn_RGBRotate90_320X240(reinterpret_cast<const UINT16*>(At(kImgOutArea)),
                           reinterpret_cast<UINT16*>(At(kImgTurnedArea)));
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, kImgTurnedArea);
    H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
  }
  return static_cast<UINT8>(rc);
}

}  // namespace

void ImgDecodeTestFromFile(UINT8 type, const t_char* name) {
  const std::string narrow = Narrow(name, 1024);
  MPE_TRACE(0x1, "ImgDecodeTestFromFile type %d, filename '%s' +", type, narrow.c_str());
  UINT32 length = 0;
  const t_int32 fd = qnv5_open(name, O_RDONLY);
  if (fd < 0) {
    DBG_LINE(KCOMMON, "[JPEG] file open error!!! ");
  } else {
    DBG_LINE(KCOMMON, "[JPEG] file open ok!!! [%s]", narrow.c_str());
    const off_t end = qnv5_lseek(fd, 0, SEEK_END);
    qnv5_lseek(fd, 0, SEEK_SET);
    // The file area ends where the dump area begins: a larger picture is not read at all.
    if (end < 0 || static_cast<UINT32>(end) > kShellFileAreaSize) {
      MPE_TRACE(0x1, "Err ImgDecodeTestFromFile file larger than the file area (%ld > %u)", static_cast<long>(end),
                static_cast<unsigned>(kShellFileAreaSize));
    } else {
      length = static_cast<UINT32>(end);
      const t_int32 got = qnv5_read(fd, At(kShellImageFileArea), length);
      DBG_LINE(KCOMMON, "[JPEG] file read => [%d, %d]", static_cast<int>(got), static_cast<int>(length));
      if (got < 0 || static_cast<UINT32>(got) != length) length = got > 0 ? static_cast<UINT32>(got) : 0;
    }
    qnv5_close(fd);
  }
  const UINT8 rc = DecodeAndShow(type, At(kShellImageFileArea), length);
  if (rc != 0) MPE_TRACE(0x1, "Err ImgDecodeTestFromFile CI_DecodeImg fail %d", rc);
  MPE_TRACE(0x1, "ImgDecodeTestFromFile type -");
}

void ImgDecodeTestFromBuffer(UINT8 type, UINT8* buffer, UINT32 length) {
  MPE_TRACE(0x1, "ImgDecodeTestFromBuffer type %d, addr 0x%x +", type, PTR_TO_U32(buffer));
  const UINT8 rc = DecodeAndShow(type, buffer, length);
  if (rc != 0) MPE_TRACE(0x1, "Err ImgDecodeTestFromBuffer CI_DecodeImg fail %d", rc);
  MPE_TRACE(0x1, "ImgDecodeTestFromBuffer type -");
}

void CPNMusicPlayer::PrintCmd() {
  if (!MusicTraceOn()) return;
  static const char* const kHelp[] = {
      "\t[========== Music Player Node ==========]\r\n",
      "\t mp 1 \"filename\" : Music Start \"filename\"\r\n",
      "\t mp 2 \t: Music Stop\r\n",
      "\t mp 3 \t: Music Pause\r\n",
      "\t mp 4 \t: Music Resume\r\n",
      "\t mp 5 \t: Music FastForward\r\n",
      "\t mp 6 \t: Music ResumeFF\r\n",
      "\t mp 7 \t: Music FastRewind\r\n",
      "\t mp 8 \t: Music ResumeREW\r\n",
      "\t mp 9 \t: File Info\r\n",
      "\t mp 10\t: PlayStart\r\n",
      "\t mp 99 \"filename\" 1? : file dump\r\n",
      "\t ct [mp3|ogg] \"filename\"   \t: codec Test\r\n",
      "\t eq [0|1|2|3|5|6|7|8] : eq mode setting - 0 : normal, 1 : classic, 2 : jazz, 3 : rock\r\n"};
  for (const char* line : kHelp) uprint("%s", line);
}
