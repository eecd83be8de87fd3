// The viewer's indicators without a window: the page number's texts, widths and places, the
// file name out of a path, and which indicators each show and hide type stands for.

#include <string>

#include <gtest/gtest.h>

#include "Apps/EBook/inc/EbookIndicator.h"

namespace {

std::u16string Text(const UNICHAR* s) { return std::u16string(s); }

TEST(EbookIndicator, PageNumberTextsWidthsAndPlaces) {
  const struct {
    UINT32 page, pages;
    const char16_t *current, *total;
    UINT8 current_width, total_width;
    INT32 current_x, total_x;
  } kCases[] = {
      {7, 12, u"7", u"/12", 9, 24, 279, 290},
      {123, 456, u"123", u"/456", 27, 32, 253, 282},
      {1, 1, u"1", u"/1", 9, 16, 287, 298},
      {0, 9, u"0", u"/9", 9, 16, 287, 298},
      {10, 99, u"10", u"/99", 18, 24, 270, 290},
      {99, 100, u"99", u"/100", 18, 32, 262, 282},
  };
  CEbookIndicator indicator(nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.pages));
    indicator.UpdatePageNumber(c.page, c.pages);
    EXPECT_EQ(Text(indicator.GetCurrentPageText()), c.current);
    EXPECT_EQ(Text(indicator.GetTotalPageText()), c.total);
    EXPECT_EQ(indicator.GetCurrentPageWidth(), c.current_width);
    EXPECT_EQ(indicator.GetTotalPageWidth(), c.total_width);
    EXPECT_EQ(indicator.CurrentPageRect().mXPos, c.current_x);
    EXPECT_EQ(indicator.CurrentPageRect().mWidth, c.current_width + 2u);
    EXPECT_EQ(indicator.TotalPageRect().mXPos, c.total_x);
    EXPECT_EQ(indicator.TotalPageRect().mWidth, c.total_width + 2u);
    EXPECT_EQ(indicator.TotalPageRect().mHeight, 25u);
  }
  // The shut-down forgets the texts.
  indicator.ShutdownIndicator();
  EXPECT_EQ(Text(indicator.GetCurrentPageText()), u"");
  EXPECT_EQ(Text(indicator.GetTotalPageText()), u"");
}

TEST(EbookIndicator, FileNameIsWhatFollowsTheLastSeparator) {
  const struct {
    const char16_t *path, *name;
  } kCases[] = {
      {u"/a/Other files/report.pdf", u"report.pdf"},
      {u"\\a\\dir\\notes.txt", u"notes.txt"},
      {u"/a/mixed\\sep/x.htm", u"x.htm"},
      {u"plain.doc", u"plain.doc"},
      {u"/a/folder/", u""},
      {u"", u""},
  };
  CEbookIndicator indicator(nullptr);
  for (const auto& c : kCases) {
    indicator.Parser_FileName(reinterpret_cast<const UNICHAR*>(c.path));
    EXPECT_EQ(Text(indicator.GetFileName()), c.name);
  }
  // A name longer than the 255 characters the label keeps is cut with its terminator.
  const std::u16string longName = u"/a/" + std::u16string(300, u'n');
  indicator.Parser_FileName(reinterpret_cast<const UNICHAR*>(longName.c_str()));
  EXPECT_EQ(Text(indicator.GetFileName()), std::u16string(255, u'n'));
}

TEST(EbookIndicator, EachShowAndHideTypeStandsForItsIndicators) {
  using Call = void (CEbookIndicator::*)(UINT8);
  const struct {
    const char* name;
    Call call;
    UINT8 type;
    UINT16 flags;
  } kCases[] = {
      {"normal show all", &CEbookIndicator::ShowIndicator_NormalMode, INDICATOR_ALL, 1602},
      {"normal show all but the page", &CEbookIndicator::ShowIndicator_NormalMode, INDICATOR_EXCEPTPAGENUM, 578},
      {"normal show the renamed file", &CEbookIndicator::ShowIndicator_NormalMode, INDICATOR_RENAMEFILE, 512},
      {"normal show all but name and page", &CEbookIndicator::ShowIndicator_NormalMode,
       INDICATOR_EXCEPT_NAME_AND_PAGE, 66},
      {"normal show the zoom bar", &CEbookIndicator::ShowIndicator_NormalMode, INDICATOR_ZOOM, 0},
      {"normal hide all", &CEbookIndicator::HideIndicator_NormalMode, INDICATOR_ALL, 1602},
      {"normal hide name and page", &CEbookIndicator::HideIndicator_NormalMode, INDICATOR_NAME_AND_PAGE, 1536},
      {"normal hide the renamed file", &CEbookIndicator::HideIndicator_NormalMode, INDICATOR_RENAMEFILE, 0},
      {"zoom show all", &CEbookIndicator::ShowIndicator_ZoomMode, INDICATOR_ALL, 63},
      {"zoom show the bar", &CEbookIndicator::ShowIndicator_ZoomMode, INDICATOR_ZOOM, 32},
      {"zoom show the arrows", &CEbookIndicator::ShowIndicator_ZoomMode, INDICATOR_ARROW, 16},
      {"zoom show all but the bar", &CEbookIndicator::ShowIndicator_ZoomMode, INDICATOR_EXCEPTZOOM, 31},
      {"zoom hide all", &CEbookIndicator::HideIndicator_ZoomMode, INDICATOR_ALL, 63},
      {"zoom hide all but the bar", &CEbookIndicator::HideIndicator_ZoomMode, INDICATOR_EXCEPTZOOM, 0},
      {"capture show all", &CEbookIndicator::ShowIndicator_ScreenCaptureMode, INDICATOR_ALL, 2096},
      {"capture show all but the bar", &CEbookIndicator::ShowIndicator_ScreenCaptureMode, INDICATOR_EXCEPTZOOM, 2064},
      {"capture show after a save", &CEbookIndicator::ShowIndicator_ScreenCaptureMode,
       INDICATOR_SCREENCAPTURE_SAVED, 2064},
      {"capture hide the arrows", &CEbookIndicator::HideIndicator_ScreenCaptureMode, INDICATOR_ARROW, 16},
      {"capture hide after a save", &CEbookIndicator::HideIndicator_ScreenCaptureMode,
       INDICATOR_SCREENCAPTURE_SAVED, 0},
  };
  CEbookIndicator indicator(nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    (indicator.*c.call)(c.type);
    EXPECT_EQ(indicator.GetIndicatorType(), c.flags);
  }
  // Moving a zoom bar that is not there, or pressing arrows never made, does nothing.
  indicator.Indicator_MoveZoomBar(ZOOMIN, 0);
  indicator.Indicator_MoveZoomBar(ZOOMOUT, 0);
  indicator.HideIndicator_KeyEvent(EDownSweepKeyEvent);
  EXPECT_EQ(indicator.GetZoomLevelIndicator(), nullptr);
}

}  // namespace
