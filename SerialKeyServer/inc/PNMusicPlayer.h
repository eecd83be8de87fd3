// The shell's music-player node: plays, pauses, winds and stops a file through the music
// engine's flat interface, selects equaliser presets and edits their bands, and sets the
// music trace levels and the engine's two switches. Everything it prints goes through the
// music trace gate (level 1 and the music bit of the debug mask).

#pragma once

#include "Apps/Common/inc/MUIListener.h"
#include "Apps/MusicPlayer/AppEngine/MusicEngineTypes.h"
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
  void OnEQCmd(const wstrvector& words);
  void OnLevelDebug(const wstrvector& words);
  void OnFuncCmd(const wstrvector& words);

  const t_char* filename = nullptr;  // the line's third word, for that line only
  int num = 0;                       // the number of the last mp or eq line
};
