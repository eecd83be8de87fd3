// The shell's LCD node: backlight levels and pump currents, requests to the LCD controller
// task (dim, colour test, backlight times, charger in and out, re-initialisation) and the
// panel's standby and wake-up cycle.

#pragma once

#include "SerialKeyServer/inc/SerialParser.h"

class CPNLCD : public CParserNode {
 public:
  void Parser(wstrvector words) override;
  void PrintCmd() override;

  void OnBrightness(int level, int mA);
  void OnLCDTest(UINT8 number);
  void WakeupTest(const std::u16string& which);
  void setTimeNormal(UINT32 time);
  void setTimeDimmed(UINT32 time);
  void sendTAEvent(UINT8 state);
  void send_LCD_Init_Event();
};
