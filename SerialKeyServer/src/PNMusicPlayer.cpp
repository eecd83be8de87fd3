// The music-player node. A line that lacks the file word its command needs does nothing: the
// engine is never handed a missing name.

#include "SerialKeyServer/inc/PNMusicPlayer.h"

#include <string>

#include "Apps/MusicPlayer/AppEngine/MusicEngineInterface.h"
#include "base/base/panic.h"

CMPE_DummyInterface theMPEDummyInterface;

namespace {

bool MusicTraceOn() { return (gLevelDbgFlag & 0x1) != 0 && DBG_ON(KMUSIC); }

// A word's number in base 10; 0 when the line has no such word.
long WordNumber(const wstrvector& w, size_t i) { return i < w.size() ? static_cast<INT32>(ReadNumber(w[i], 10)) : 0; }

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
  } else if (w[0] == u"eq") {
    OnEQCmd(w);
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
      if (!named) return;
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
      if (named && !MEI_StartPlay(filename, &theMPEDummyInterface, 0)) MPE_TRACE(0x1, "MEI_StartPlay Error");
      break;
    default: MPE_TRACE(0x1, "CPNMusicPlayer::OnMusicCmd Unknwon Command %d", num); break;
  }
  if (filled) MEI_ReleaseID3Buffer(&info.ID3Info);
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
