// The video node. Only the first word chooses a command (no word count); each command prints
// its trace line and makes its one call, whose result is not reported.

#include "SerialKeyServer/inc/PNVideo.h"

#include "VOZarod/src/vei.h"
#include "base/state.h"
#include "drivers/video/osd.h"
#include "BRISVEL/camera/Cam_Interface.h"

namespace {

void StartRecording() {
  // A recording without a camcorder window: no policy check, no observer.
  TheState.m_bCheckPolicy = false;
  serial_start = TRUE;
  Cam_Start(u"/a/a.mp4", 0, 1, nullptr);
}

struct Command {
  const char16_t* word;
  const char* trace;
  void (*call)();
};

// clang-format off
const Command kCommands[] = {
    {u"csta", "Start Cam\r\n", [] { StartRecording(); }},
    {u"csto", "Stop Cam\r\n", [] { Cam_Stop(); }},
    {u"cpa", "Pause Cam\r\n", [] { Cam_Pause(); }},
    {u"cre", "Resume Cam\r\n", [] { Cam_Resume(); }},
    {u"sto", "wcscmp Stop\r\n", [] { VEI_playStop(1); }},
    {u"pa", "wcscmp Pause\r\n", [] { VEI_playPause(); }},
    {u"re", "wcscmp Resume\r\n", [] { VEI_playResume(); }},
    {u"fir", "wcscmp First\r\n", [] { VEI_dispDecodedFirstFrame(); }},
    {u"on", "wcscmp BMP_Win0 On\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1); }},
    {u"off", "wcscmp BMP_Win0 Off\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 0); }},
    {u"on1", "wcscmp BMP_Win1 On\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 1); }},
    {u"off1", "wcscmp BMP_Win1 Off\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_BMP_WIN1, 0); }},
    {u"von", "wcscmp VID_Win0 On\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1); }},
    {u"voff", "wcscmp VID_Win0 Off\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 0); }},
    {u"von1", "wcscmp VID_Win1 On\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_VID_WIN1, 1); }},
    {u"voff1", "wcscmp VID_Win1 Off\r\n", [] { H_OSD_SetWinActiveDeactive(OSD_VID_WIN1, 0); }},
    {u"ff", "wcscmp FF\r\n", [] { VEI_playFF(1); }},
    {u"ffx", "wcscmp stop FF \r\n", [] { VEI_playFF(0); }},
    {u"rew", "wcscmp REW\r\n", [] { VEI_playREW(1); }},
    {u"rewx", "wcscmp stop REW\r\n", [] { VEI_playREW(0); }},
};
// clang-format on

void ChangeScreenMode(const wstrvector& w) {
  // Without its number the line does nothing.
  if (w.size() < 2) return;
  const INT32 mode = static_cast<INT32>(ReadNumber(w[1], 10));
  if (mode < 0 || mode > static_cast<INT32>(VEI_SCREEN_MODENUM)) {
    SHELL_PRINT(" Err Unsupported Screen Mode  \r\n");
    return;
  }
  SHELL_PRINT(" Display ratio is changed to mode %d \r\n", mode);
  VEI_ChangeScreenMode(static_cast<UINT32>(mode));
}

}  // namespace

void CPNVideo::Parser(wstrvector w) {
  if (w.empty()) return;
  for (const Command& c : kCommands) {
    if (w[0] == c.word) {
      SHELL_PRINT("%s", c.trace);
      c.call();
      return;
    }
  }
  if (w[0] == u"sdm") ChangeScreenMode(w);
}

void CPNVideo::PrintCmd() { SHELL_PRINT("\t[========== Video Node ==========]\r\n"); }
