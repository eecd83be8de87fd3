// The shell's music-player node: plays, pauses, winds and stops a file through the music
// engine's flat interface, reads a song's header and its attached picture, loads a whole file
// into memory and dumps it, selects equaliser presets and edits their bands, decodes pictures
// onto the display, and sets the music trace levels and the engine's two switches. Everything
// it prints goes through the music trace gate (level 1 and the music bit of the debug mask).

#pragma once

#include "Apps/Common/inc/MUIListener.h"
#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "SerialKeyServer/inc/SerialParser.h"

// The listener the node registers for playback: it prints every engine event.
class CMPE_DummyInterface : public MUInterface {
 public:
  void MUI_DisplayS2V() override {}
  void MUI_SendCurrentTime(UINT32 currentTime) override;
  void MUI_SendPlayStart() override;
  void MUI_SendDecodeDone() override;
  void MUI_SendPauseAck() override;
  void MUI_SendResumeAck() override;
  void MUI_SendFastMoveAck() override;
  void MUI_SendFastResumeAck() override;
  void MUI_SetError(UINT8 errorCode) override;
  void MUI_SendReturn(UINT8 code);
};

extern CMPE_DummyInterface theMPEDummyInterface;

class CPNMusicPlayer : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void OnMusicCmd(const wstrvector& words);
  void OnCodecTestCmd(const wstrvector& words);
  void OnEQCmd(const wstrvector& words);
  void OnImgCmd(const wstrvector& words);
  void OnLevelDebug(const wstrvector& words);
  void OnFuncCmd(const wstrvector& words);
  // mp 11: the song's attached picture through the picture test.
  void ShowAttachedPicture(const MHINFO& info);

  const t_char* filename = nullptr;  // the line's third word, for that line only
  int num = 0;                       // the number of the last mp or eq line
};

// The two file areas of the tests: each holds at most this many bytes, and a larger file is
// refused rather than spilled over the media buffers beside it.
inline constexpr UINT32 kShellImageFileArea = 0x02200000;
inline constexpr UINT32 kShellDumpArea = 0x02300000;
inline constexpr UINT32 kShellFileAreaSize = 0x00100000;

// Loads a whole file into the dump area and, with `print`, dumps it 16 bytes a line.
void MPE_FILE_DUMP(const t_char* name, UINT8 print);
// Decode a picture of image type 12 (JPEG) to 17 (WBMP) fitted into 320 x 240 and show it
// turned in bitmap window 0. The file is read into the file area first.
void ImgDecodeTestFromFile(UINT8 type, const t_char* name);
void ImgDecodeTestFromBuffer(UINT8 type, UINT8* buffer, UINT32 length);
