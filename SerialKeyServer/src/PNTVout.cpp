// The TV-out node. Word counts must match exactly.

#include "SerialKeyServer/inc/PNTVout.h"

#include <cstring>

#include "VOZarod/ImageService/image_transfer.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "drivers/lcd/lcdc_task.h"
#include "drivers/video/tvout.h"
#include "platform/dm340/bus.h"

namespace {

// "DATA_AP_ACTIVE": 1 while this processor's interface has the display; absent reads as 0.
UINT16 ApActive() {
  UINT32 value = 0;
  TheKey.QueryValue("DATA_AP_ACTIVE", &value, sizeof value);
  return static_cast<UINT16>(value);
}

void ToTv(TVOUT_VID_WIN_STATE window, TVOUT_UI_TYPE ui) {
  const UINT16 active = ApActive();
  TheSuperPage.TVout = 1;
  if (active == 1) TVoutStart(window, ui);
}

void ToLcd(TVOUT_VID_WIN_STATE window, TVOUT_UI_TYPE ui) {
  const UINT16 active = ApActive();
  TheSuperPage.TVout = 0;
  if (active == 1) TVoutStop(window, ui);
}

// A thumbnail of the fixed test picture for the modem side. The request keeps the two bytes
// that lead it in the modem side's message, so the decoder reads them as the path's first
// character: it finds no such file and the modem side hears the failure.
void ThumbnailTest() {
  static const char16_t kPath[] = u"/Images/My photos/star12.jpg";
  char16_t request[1 + sizeof kPath / sizeof kPath[0]] = {};
  const UINT8 lead[2] = {0, 1};
  std::memcpy(request, lead, sizeof lead);
  std::memcpy(request + 1, kPath, sizeof kPath);  // with its 16-bit zero
  imageThumbnailDecode(request);
}

}  // namespace

void CPNTVout::Parser(wstrvector w) {
  if (IsCommand(w, 1, u"tv")) {
    ToTv(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
  } else if (IsCommand(w, 2, u"tv") && w[1] == u"1") {
    ToTv(TVOUT_VID_WIN_ON, TVOUT_UI_TAT);
  } else if (IsCommand(w, 1, u"lcd")) {
    ToLcd(TVOUT_VID_WIN_OFF, TVOUT_UI_TAT);
  } else if (IsCommand(w, 2, u"lcd") && w[1] == u"1") {
    ToLcd(TVOUT_VID_WIN_ON, TVOUT_UI_BMP);
  } else if (IsCommand(w, 2, u"lcd") && w[1] == u"set") {
    UINT32 message[5] = {1, 0, 0, 0, 0};
    if (NU_Send_To_Queue(LCDC_GetQueue(), message, 5, NU_SUSPEND) != NU_SUCCESS) {
      AssertCStub("SerialKeyServer\\src\\PNTVout", 131);
    }
  } else if (IsCommand(w, 1, u"tvwin")) {
    TVoutVidWinCtrl(1);
  } else if (IsCommand(w, 1, u"pal")) {
    TVoutModeChange(PAL);
  } else if (IsCommand(w, 1, u"ntsc")) {
    TVoutModeChange(NTSC);
  } else if (IsCommand(w, 1, u"ps")) {
    TheSuperPage.TVoutPortrait = 1;
    SHELL_PRINT("<<<TVOut>>> Portrait mode start!! TheSuperPage.TVoutPortrait = %d\r\n",
                TheSuperPage.TVoutPortrait);
  } else if (IsCommand(w, 1, u"pe")) {
    TheSuperPage.TVoutPortrait = 0;
    SHELL_PRINT("<<<TVOut>>> Portrait mode End!! TheSuperPage.TVoutPortrait = %d\r\n",
                TheSuperPage.TVoutPortrait);
  } else if (IsCommand(w, 1, u"thumb")) {
    ThumbnailTest();
  } else if (IsCommand(w, 2, u"rget2")) {
    GetRegister(w[1]);
  }
  // "edge" does nothing.
}

void CPNTVout::GetRegister(const std::u16string& word) {
  if (!DBG_ON(KSERIAL)) return;
  const UINT32 address = ReadNumber(word, 16);
  sprintln("Get  Register  0x%x value ===>  0x%x", address, static_cast<UINT32>(REG16(address)));
}

void CPNTVout::PrintCmd() { SHELL_PRINT("\t[========== TVOut Node ==========]\r\n"); }
