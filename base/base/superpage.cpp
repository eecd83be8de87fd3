// The device-state record and its reset.

#include "base/superpage.h"

// The load values: the flip reads open until the first reset says otherwise.
SuperPage TheSuperPage = {.Flip = 1};

void ResetSuperPage() {
  TheSuperPage.Flip = 0;
  TheSuperPage.EarJack = false;
  TheSuperPage.TVoutPath = false;
  TheSuperPage.BtAVAudioPath = false;
  TheSuperPage.AudioPath = NORMAL_PATH;
  TheSuperPage.AudioAmpUsed = 0;
  TheSuperPage.TVout = 0;
  TheSuperPage.TVoutMode = 1;
  TheSuperPage.TVoutPortrait = 0;
  TheSuperPage.WaveFileNumber = 0;
}
