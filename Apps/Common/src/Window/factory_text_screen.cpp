// The factory display test's counting text screen (Apps/Factory/lcd_color_test.h): a window with one
// text control over the main menu, merged into the menu engine's frames by its overlay.

#include <cstddef>

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/GLib/bmp_holder.h"
#include "drivers/lcd/lcd.h"
#include "Apps/Factory/lcd_color_test.h"
#include "drivers/lcd/lcdc_task.h"
#include "platform/grafix/grafix.h"

namespace {

// The window and its control, the digits so far and their counters.
constexpr int32_t kTextControl = 1;
constexpr int kDigitsPerLine = 24;
constexpr int kLines = 10;
constexpr UINT16 kTextFore = 32, kTextBack = 0xFFFF;
CGrafixWnd* theWindow = nullptr;
CTRL* theCtrl = nullptr;
int Count = 0;
int lineNum = 0;
char16_t textData[256] = {};
size_t textLength = 0;

}  // namespace

void LCD_Color_Test_TextStep() {
  _TatMenuOverayStart();
  if (theWindow == nullptr) {
    theWindow = new CGrafixWnd();
    theWindow->CreateWindow(nullptr, APPLICATION, reinterpret_cast<const UNICHAR*>(u"TextInput"), 0, 0,
                            kScreenWidth, kScreenHeight, 0, 0);
    theCtrl = TK_Create_Control(theWindow->mWindow, LTEXT, nullptr, 0, 0, kScreenWidth, kScreenHeight, nullptr,
                                inContent, kTextControl);
    theCtrl->cFore = kTextFore;
    theCtrl->cBack = kTextBack;
    theCtrl->font = SS_24d;
    theCtrl->data = textData;
    Count = lineNum = 0;
    textLength = 0;
    textData[0] = 0;
  }
  ++Count;
  textData[textLength++] = static_cast<char16_t>(u'0' + Count % 10);
  if (Count % kDigitsPerLine == 0) {
    textData[textLength++] = u'\n';
    if (++lineNum == kLines) Count = lineNum = 0, textLength = 0;
  }
  textData[textLength] = 0;
  theWindow->PaintWindow();
  _TatMenuOverayRefresh();
}

void LCD_Color_Test_TextClose() {
  if (theWindow != nullptr) {
    delete theWindow;  // closes its window
    theWindow = nullptr;
    theCtrl = nullptr;
    textLength = 0;
    textData[0] = 0;
  }
  _TatMenuOverayStop();
}
