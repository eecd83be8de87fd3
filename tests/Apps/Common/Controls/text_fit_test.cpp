// Every text of the text table, in each of the six languages, against the control that shows it,
// measured with the fonts of the resource image this build made: a text fits the width its
// control leaves for text, on no more lines than the control has room for. Texts whose control
// is not named below take the general rule: one line of a list row, or a message wrapped over
// a dialog's four lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"
#include "tests/Apps/Common/Controls/control_board.h"

namespace {

using controls_test::ControlBoard;

constexpr UINT16 kLanguages[] = {LANGUAGE_ENGLISH,  LANGUAGE_CHINESE_CHINA, LANGUAGE_INDONESIA,
                                 LANGUAGE_MALAYSIA, LANGUAGE_VIETNAMESE,    LANGUAGE_THAI};

// A place where texts are shown: the font, the pixels a line has for text and the lines the
// control has room for. Lines are the text's own line feeds; `wraps` also breaks them at blanks
// as the toolkit's word wrap does.
struct Place {
  const char* name;
  fontRcd** font;
  INT32 width;
  INT32 lines;
  bool wraps;
};

// The camera's option menu (CameraOption.cpp): rows of 24 pixels in SS_18d, their labels 141
// pixels wide (150 for the viewfinder modes; a long list widens only its background and title),
// the text 23 pixels in past
// the check mark and 3 short of the right edge, 13 before a first-level row's sub-list arrow
// and 10 in the second level; the title in SS_18b, 2 pixels in on either side.
const Place kOptionRowWithSub{"camera option row with its sub-list arrow", &SS_18d, 141 - 23 - 13, 1, false};
const Place kOptionSecondRow{"camera option second-level row", &SS_18d, 141 - 23 - 10, 1, false};
const Place kOptionRow{"camera option row", &SS_18d, 141 - 23 - 3, 1, false};
const Place kOptionWideRow{"camera option row, wide layout", &SS_18d, 150 - 23 - 3, 1, false};
const Place kOptionTitle{"camera option title", &SS_18b, 141 - 4, 1, false};
const Place kOptionWideTitle{"camera option title, wide layout", &SS_18b, 150 - 4, 1, false};
// The main menu's title under the carousel: the scene centres it on the 320-pixel screen
// between the two arrows (at 22 and 298, 8 pixels wide).
const Place kMenuTitle{"main menu title", &SS_20b, 298 - 22 - 16, 1, false};
// The tutorial (Tutorial_*.cpp): titles in SS_24d across the screen; soft keys in SS_20d in
// 90 pixels beside their arrows; instructions in SS_20d from x 136, 183 pixels wide, a line
// every 23 pixels, their line feeds fixed (the key pictures are placed by them); the icon
// captions in 200 pixels; the welcome and completed texts centred across the screen.
const Place kTutorialTitle{"tutorial title", &SS_24d, 320 - 8, 1, false};
const Place kTutorialSoftKey{"tutorial soft key", &SS_20d, 90, 1, false};
const Place kInstruction4{"tutorial instruction, 100 pixels high", &SS_20d, 183, 4, false};
const Place kInstruction5{"tutorial instruction, 125 pixels high", &SS_20d, 183, 5, false};
const Place kInstruction6{"tutorial instruction, 139 pixels high", &SS_20d, 183, 6, false};
const Place kSwitchKeyInstruction{"tutorial switch-key instruction", &SS_20d, 189, 4, false};
const Place kTutorialLine{"tutorial one-line text", &SS_20d, 320 - 8, 1, false};
const Place kTutorialIcon{"tutorial icon caption", &SS_20d, 200, 1, false};
const Place kTutorialPage{"tutorial page text", &SS_20d, 320 - 8, 6, true};
// The settings' sample text (settings_page.cpp): SS_18b wrapped in 310 x 160 pixels; the
// documents' welcome (EbookWnd.cpp): the system font's lines centred across the screen.
const Place kSettingsSample{"settings sample text", &SS_18b, 310, 160 / 20, true};
const Place kDocumentsWelcome{"documents welcome", &SS_16d, 320 - 8, 8, false};
// The general rule: a list row in SS_20b across the screen less its scroll bar, or a dialog's
// text in SS_20d over its 245 pixels and four lines.
const Place kListRow{"list row", &SS_20b, 300, 1, false};
const Place kDialog{"dialog text", &SS_20d, 270 - 25, 4, true};

struct Assignment {
  int slot;
  const Place* place;
};

template <typename Id>
int SlotOf(Id id, int first) { return first + static_cast<int>(id); }

std::vector<Assignment> Assignments() {
  std::vector<Assignment> a;
  auto camera = [&](ENUM_LCamera id, const Place& p) { a.push_back({SlotOf(id, ENUM_LCamera_FIRST_SLOT), &p}); };
  auto common = [&](ENUM_LCommon id, const Place& p) { a.push_back({SlotOf(id, ENUM_LCommon_FIRST_SLOT), &p}); };
  for (ENUM_LCamera id : {LCAMERA_SHOOTING_MODE_SINGLE_SHOT, LCAMERA_SHOOTING_MODE_MULTI_SHOT,
                          LCAMERA_SHOOTING_MODE_MOSAIC_SHOT})
    camera(id, kOptionRowWithSub);
  for (ENUM_LCamera id : {LCAMERA_SHOOTING_MODE_SINGLE_SHOT_TAKE_AND_SAVE, LCAMERA_SHOOTING_MODE_SINGLE_SHOT_AUTOMATIC_SAVE,
                          LCAMERA_SHOOTING_MODE_SELF_SHOT, LCAMERA_SHOOTING_MODE_MULTI_SHOT6,
                          LCAMERA_SHOOTING_MODE_MULTI_SHOT9, LCAMERA_SHOOTING_MODE_MULTI_SHOT15})
    camera(id, kOptionSecondRow);
  for (ENUM_LCamera id : {LCAMERA_TIMER_OFF, LCAMERA_TIMER_3SEC, LCAMERA_TIMER_5SEC, LCAMERA_TIMER_10SEC,
                          LCAMERA_WHITE_BALANCE_AUTOMATIC, LCAMERA_WHITE_BALANCE_CLOUDY, LCAMERA_WHITE_BALANCE_DAYLIGHT,
                          LCAMERA_WHITE_BALANCE_TUNGSTEN, LCAMERA_WHITE_BALANCE_FLUORESCENT, LCAMERA_ISO_100,
                          LCAMERA_ISO_200, LCAMERA_ISO_400, LCAMERA_ISO_AUTOMATIC, LCAMERA_SIZE_128X96,
                          LCAMERA_NOT_RECORD_AUDIO, LCAMERA_RECORD_AUDIO, LCAMERA_LIMIT_FOR_MMS, LCAMERA_10SEC,
                          LCAMERA_30SEC, LCAMERA_FOR_FULL_MEMORY})
    camera(id, kOptionRow);
  for (ENUM_LCamera id : {LCAMERA_SIZE_1600X1200, LCAMERA_SIZE_1280X960, LCAMERA_SIZE_1024X768, LCAMERA_SIZE_800X600,
                          LCAMERA_SIZE_640X480, LCAMERA_SIZE_320X240, LCAMERA_SIZE_176X144,
                          LCAMERA_EFFECTS_NO_EFFECTS, LCAMERA_EFFECTS_BLACK_AND_WHITE, LCAMERA_EFFECTS_SEPIA,
                          LCAMERA_EFFECTS_NEGATIVE, LCAMERA_EFFECTS_GREEN, LCAMERA_EFFECTS_AQUA})
    camera(id, kOptionRow);
  for (ENUM_LCamera id : {LCAMERA_VIEWFINDER_MODE_FULL_SCREEN_VIEW, LCAMERA_VIEWFINDER_MODE_FULL_SCREEN_VIEW_AND_INDICATOR,
                          LCAMERA_VIEWFINDER_MODE_FULL_SCREEN_VIEW_AND_GUIDELINES})
    camera(id, kOptionWideRow);
  for (ENUM_LCamera id : {LCAMERA_SHOOTING_MODE, LCAMERA_TIMER, LCAMERA_WHITE_BALANCE, LCAMERA_ISO,
                          LCAMERA_RECORD_AUDIO, LCAMERA_RECORDING_MODE})
    camera(id, kOptionTitle);
  for (ENUM_LCamera id : {LCAMERA_SIZE, LCAMERA_EFFECTS}) camera(id, kOptionWideTitle);
  camera(LCAMERA_VIEWFINDER_MODE, kOptionWideTitle);

  for (int i = 0; i <= 6; ++i) common(static_cast<ENUM_LCommon>(LMENU_VIDEO + i), kMenuTitle);
  for (ENUM_LCommon id : {LTUTORIAL_WELCOME_TITLE, LTUTORIAL_SOFTKEYS_TITLE, LTUTORIAL_OPEN_OPTIONS_TITLE,
                          LTUTORIAL_JUMPMENU_TITLE, LTUTORIAL_BACK_TITLE, LTUTORIAL_OPENCONTENTS_TITLE,
                          LTUTORIAL_OPENSETTINGS_TITLE, LTUTORIAL_SCROLL_INDEXLIST_TITLE, LTUTORIAL_SCROLL_ITEMLIST_TITLE,
                          LTUTORIAL_SCROLL_LIST_TITLE, LTUTORIAL_SWITCHKEY_TITLE, LTUTORIAL_ICONS_TITLE,
                          LTUTORIAL_COMPLETE_TITLE})
    common(id, kTutorialTitle);
  for (ENUM_LCommon id : {LTUTORIAL_SK_CONTINUE, LTUTORIAL_SK_EXIT, LTUTORIAL_SK_NEXT, LTUTORIAL_SK_OK})
    common(id, kTutorialSoftKey);
  for (ENUM_LCommon id : {LTUTORIAL_OPTIONS_MAINTEXT, LTUTORIAL_BACK_MAINTEXT}) common(id, kInstruction4);
  common(LTUTORIAL_JUMPMENU_MAINTEXT, kInstruction5);
  for (ENUM_LCommon id : {LTUTORIAL_OPENCONTENTS_MAINTEXT, LTUTORIAL_OPENSETTINGS_MAINTEXT,
                          LTUTORIAL_SCROLL_INDEXLIST_MAINTEXT, LTUTORIAL_SCROLL_ITEMLIST_MAINTEXT,
                          LTUTORIAL_SCROLL_LIST_MAINTEXT})
    common(id, kInstruction6);
  common(LTUTORIAL_SWITCHKEY_MAINTEXT, kSwitchKeyInstruction);
  for (ENUM_LCommon id : {LTUTORIAL_COMTEXT_TRYAGAIN, LTUTORIAL_COMTEXT_WELDONE}) common(id, kTutorialLine);
  common(LTUTORIAL_ICONS_SEND, kTutorialIcon);
  for (ENUM_LCommon id : {LTUTORIAL_WELCOME_MAINTEXT, LTUTORIAL_COMPLETE_MAINTEXT}) common(id, kTutorialPage);
  a.push_back({SlotOf(LSETTING_DLG_PMP_RESET_SENTENCE, ENUM_LSetting_FIRST_SLOT), &kSettingsSample});
  common(LTUTORIAL_SETTING_TAP_MAINTEXT, kSettingsSample);
  a.push_back({SlotOf(LDOC_WELCOME_STRING, ENUM_LDocuments_FIRST_SLOT), &kDocumentsWelcome});
  return a;
}

INT32 Width(fontRcd* font, const std::u16string& text) {
  if (text.empty()) return 0;
  grafPort* port = thePort();
  fontRcd* saved = port->txFont;
  const INT32 face = port->txFace;
  SetFont(font);
  port->txFace = cProportional;
  const INT32 w = StringWidth16(text.c_str());
  SetFont(saved);
  port->txFace = face;
  return w;
}

std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines(1);
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The lines the text takes in the place, or -1 when a line (or a word, where it wraps) is wider
// than the place. Blanks that end a line take no room.
INT32 LinesTaken(const Place& p, const std::u16string& text) {
  INT32 count = 0;
  for (std::u16string line : SplitLines(text)) {
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (!p.wraps) {
      if (Width(*p.font, line) > p.width) return -1;
      ++count;
      continue;
    }
    std::u16string current;
    size_t at = 0;
    bool any = false;
    while (at <= line.size()) {
      size_t end = line.find(u' ', at);
      if (end == std::u16string::npos) end = line.size();
      const std::u16string word = line.substr(at, end - at);
      const std::u16string joined = current.empty() ? word : current + u' ' + word;
      if (Width(*p.font, joined) <= p.width) {
        current = joined;
      } else {
        if (Width(*p.font, word) > p.width) return -1;
        ++count;
        current = word;
      }
      any = true;
      at = end + 1;
    }
    if (any || line.empty()) ++count;
  }
  return count;
}

bool Fits(const Place& p, const std::u16string& text, std::string* why) {
  const INT32 lines = LinesTaken(p, text);
  if (lines >= 0 && lines <= p.lines) return true;
  *why = lines < 0 ? "a line is wider than the place" : "it takes " + std::to_string(lines) + " lines";
  return false;
}

std::u16string Utf16(const char* utf8) {
  UNICHAR* text = UTF8toUCS2_String(utf8);
  std::u16string out(reinterpret_cast<const char16_t*>(text));
  delete[] text;
  return out;
}

class TextFitTest : public ControlBoard {};

TEST_F(TextFitTest, EveryTextFitsTheControlThatShowsItInEveryLanguage) {
  Run([&] {
    const std::vector<Assignment> assignments = Assignments();
    int misfits = 0;
    for (int slot = 0; slot < 681; ++slot) {
      // A text shown in several places must fit each of them.
      std::vector<const Place*> places;
      for (const Assignment& a : assignments)
        if (a.slot == slot) places.push_back(a.place);
      for (UINT16 lang : kLanguages) {
        const char* utf8 = language[LanguageColumn(lang) * 681 + slot];
        if (utf8 == nullptr || *utf8 == 0) continue;
        const std::u16string text = Utf16(utf8);
        std::string why, where;
        bool fits = true;
        for (const Place* place : places) {
          if (!Fits(*place, text, &why)) {
            fits = false;
            where = place->name;
          }
        }
        if (places.empty()) {
          std::string ignored;
          fits = Fits(kListRow, text, &ignored) || Fits(kDialog, text, &why);
          where = "list row or dialog";
        }
        if (!fits) {
          ++misfits;
          ADD_FAILURE() << "slot " << slot << ", language " << lang << ": \"" << utf8 << "\" does not fit the "
                        << where << ": " << why;
        }
      }
    }
    EXPECT_EQ(misfits, 0);
  });
}

// The rule itself: a text one pixel wider than its place is refused, line feeds count as lines,
// and a wrapping place breaks at blanks.
TEST_F(TextFitTest, TheMeasureRefusesAPixelTooWideAndCountsLines) {
  Run([&] {
    const std::u16string word = u"Viewfinder";
    const INT32 w = Width(SS_18d, word);
    std::string why;
    EXPECT_TRUE(Fits(Place{"exact", &SS_18d, w, 1, false}, word, &why));
    EXPECT_FALSE(Fits(Place{"one short", &SS_18d, w - 1, 1, false}, word, &why));
    EXPECT_FALSE(Fits(Place{"one line", &SS_18d, w, 1, false}, word + u"\n" + word, &why));
    EXPECT_TRUE(Fits(Place{"two lines", &SS_18d, w, 2, false}, word + u"\n" + word + u"  ", &why));
    EXPECT_EQ(LinesTaken(Place{"wraps", &SS_18d, w, 9, true}, word + u" " + word + u" " + word), 3);
    EXPECT_EQ(LinesTaken(Place{"wraps", &SS_18d, w - 1, 9, true}, word), -1);
  });
}

}  // namespace
