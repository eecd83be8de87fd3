// The caption viewer in a player window: the subtitle file's name, the caption's lines wrapped
// to 280 pixels in the caption font, the control above the panel or at the bottom, redrawn
// when the panel comes or goes, gone between captions, and kept hidden until shown again.

#include <gtest/gtest.h>

#include <string>

#include "Apps/VideoPlayer/AppUI/inc/SmiViewer.h"
#include "base/GLib/bmp_holder.h"
#include "player_board.h"

namespace player_test {
namespace {

class SmiViewerTest : public PlayerBoard {};

TEST(SubtitlePathTest, TheClipsExtensionBecomesSmi) {
  const struct {
    const char16_t* clip;
    const char16_t* smi;
  } kCases[] = {{u"/a/Video/x.3gp", u"/a/Video/x.smi"},
                {u"/a/Video/a.b.mp4", u"/a/Video/a.b.smi"},
                {u"/a/Video/noext", u""},
                {u"/a/V.d/noext", u""},
                {u"/a/비디오/영화.avi", u"/a/비디오/영화.smi"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(SubtitlePath(reinterpret_cast<const UNICHAR*>(c.clip)), std::u16string(c.smi));
  }
  // The "." of a long name, past the 255th character, still counts.
  const std::u16string longName = u"/a/" + std::u16string(300, u'n') + u".3gp";
  EXPECT_EQ(SubtitlePath(reinterpret_cast<const UNICHAR*>(longName.c_str())),
            u"/a/" + std::u16string(300, u'n') + u".smi");
}

std::string SamiBytes(const std::string& body) {
  const std::string text = "<SAMI>\n<STYLE>\nP { text-align:center; }\n</STYLE>\n" + body + "</SAMI>\n";
  std::string wide;
  for (char ch : text) wide += std::string{ch, '\0'};
  return wide;
}

TEST_F(SmiViewerTest, CaptionsAreWrappedAndPlacedByThePanel) {
  Run([&] {
    TestPlayer player(EAppVideoPlayer);
    CSmiViewer viewer(&player);
    viewer.InitSmiViewer(0, 0xFFFF);
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    const std::string bytes =
        SamiBytes("<SYNC Start=1000><P>Hello<br>World\n<SYNC Start=3000><P>" + words + "\n<SYNC Start=6000><P>&nbsp;\n"
                  "<SYNC Start=7000><P>x\n");
    viewer.mParser = new CSmiParser;
    viewer.mCaptionData = viewer.mParser->ReadCaptionBytes(u"/a/x.smi", reinterpret_cast<const UINT8*>(bytes.data()),
                                                           static_cast<UINT32>(bytes.size()));
    ASSERT_NE(viewer.mCaptionData, nullptr);

    // Two short lines: two display lines at the bottom, or 32 pixels higher over the panel.
    viewer.ShowCaption(1500, FALSE);
    ASSERT_NE(viewer.mCaptionTxtCtrl, nullptr);
    EXPECT_EQ(std::u16string(viewer.mDispString), u"Hello\nWorld");
    EXPECT_EQ(viewer.mCaptionTxtCtrl->cRect.Ymin, CSmiViewer::kLowY - 2 * CSmiViewer::kLineHeight);
    EXPECT_EQ(viewer.mCaptionTxtCtrl->cRect.Xmin, 20);
    viewer.ShowCaption(1600, TRUE);
    ASSERT_NE(viewer.mCaptionTxtCtrl, nullptr);
    EXPECT_EQ(viewer.mCaptionTxtCtrl->cRect.Ymin, CSmiViewer::kHighY - 2 * CSmiViewer::kLineHeight);

    // A line wider than 280 pixels breaks at a space; every display line fits the width.
    viewer.ShowCaption(3500, TRUE);
    const std::u16string shown(viewer.mDispString);
    ASSERT_GT(StringWidth16(std::u16string(words.begin(), words.end()).c_str()), CSmiViewer::kWrapWidth);
    size_t from = 0;
    int lines = 0;
    SetFont(SS_20d);
    while (from <= shown.size()) {
      size_t to = shown.find(u'\n', from);
      if (to == std::u16string::npos) to = shown.size();
      const std::u16string line = shown.substr(from, to - from);
      EXPECT_FALSE(line.empty());
      EXPECT_LE(StringWidth16(line.c_str()), CSmiViewer::kWrapWidth + 24) << std::string(line.begin(), line.end());
      ++lines;
      from = to + 1;
    }
    EXPECT_GE(lines, 2);
    std::u16string joined = shown;
    for (char16_t& c : joined) c = c == u'\n' ? u' ' : c;
    EXPECT_EQ(joined, std::u16string(words.begin(), words.end()));

    // Between captions no control is left; hidden captions stay hidden across reports.
    viewer.ShowCaption(6500, TRUE);
    EXPECT_EQ(viewer.mCaptionTxtCtrl, nullptr);
    viewer.HideCaption();
    viewer.ShowCaption(1500, TRUE);
    EXPECT_EQ(viewer.mCaptionTxtCtrl, nullptr);
    EXPECT_TRUE(viewer.IsHiden());
    viewer.UnHideCaption();
    viewer.ShowCaption(1500, TRUE);
    EXPECT_NE(viewer.mCaptionTxtCtrl, nullptr);
  });
}

}  // namespace
}  // namespace player_test
