// The toolkit started as the phone starts it, with the frames kept in memory for the tests to
// read (the screen manager's owner is the menu engine, so nothing turns or copies them).

#pragma once

#include <gtest/gtest.h>

#include "UIFramework/inc/grafix_system.h"
#include "drivers/video/screen_manager.h"
#include "platform/grafix/grafix.h"

namespace grafix_test {

// font, when given, becomes the system and window font before the screen is set up.
inline void StartToolkit(fontRcd* font = nullptr) {
  GRAFIX_Reset();
  TheScreenManager.SetOwner(SCREEN_TAT);
  TK_Config();
  if (font != nullptr) grafixConfig.systemFont = grafixConfig.windowFont = font;
  ASSERT_EQ(SCREENI_InitGraphics(260), 0);
  TK_NonNMI_Desktop_App_Defaults();
  TK_Desktop_App_Defaults();
  SCREENT_ClearScreen();
}

inline void StopToolkit() {
  GRAFIX_Reset();
  TheScreenManager.SetOwner(SCREEN_GRAFIX);
}

}  // namespace grafix_test
