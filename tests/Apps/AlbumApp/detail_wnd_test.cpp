// The file detail window on the album's machine: the value texts (size, play time, FAT date and
// time in every format, location names), the rows and captions of each style and their
// scrolling, the keys, what opening puts on the screen, the Bluetooth and lock marks, the
// document icons, the thumbnail's fallbacks and reuse, and generated records of any shape
// through SetData.

#include <random>
#include <set>
#include <vector>

#include "Apps/Common/inc/DetailWnd.h"
#include "base/key_events.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "album_board.h"
#include "gtest/gtest.h"
#include "support/mutate.h"

namespace album_test {
namespace {

class DetailWndTest : public AlbumBoard {};

// A FAT date and time.
UINT32 Fat(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<UINT32>(year - 1980) << 25 | static_cast<UINT32>(month) << 21 | static_cast<UINT32>(day) << 16 |
         static_cast<UINT32>(hour) << 11 | static_cast<UINT32>(minute) << 5 | static_cast<UINT32>(second / 2);
}

void Put(UNICHAR* aOut, size_t aUnits, const std::u16string& aText) {
  for (size_t i = 0; i < aUnits; ++i) aOut[i] = i < aText.size() ? aText[i] : 0;
}

TagDetail Record(const std::u16string& aLocation, const std::u16string& aName) {
  TagDetail d;
  d.Location = aLocation;
  d.FileName = aName;
  d.FilePath = aLocation + aName;
  d.FileSize = 2048;
  d.CreatedDate = Fat(2008, 3, 5, 14, 30, 58);
  Put(d.Format, std::size(d.Format), u"JPG");
  Put(d.Title, std::size(d.Title), u"A title");
  return d;
}

std::vector<std::string> Captions(const CDetailWnd& aWnd) {
  std::vector<std::string> out;
  for (const CLabel* label : aWnd.mItemTxt) out.push_back(label != nullptr ? N(S(label->mOriginalText)) : "<none>");
  return out;
}

std::vector<std::string> Rows(CDetailWnd& aWnd) {
  std::vector<std::string> out;
  for (UINT32 i = 0; i < aWnd.mDetailListBox->GetListBoxItemCount(); ++i) {
    out.push_back(N(S(aWnd.mDetailListBox->GetItemText(i))));
  }
  return out;
}

rsEvent Key(UINT8 aType, INT16 aButton, INT16 aSpeed = 0, INT16 aDirection = 0) {
  rsEvent e{};
  e.eventType = aType;
  e.eventButtons = aButton;
  e.eventUser[0] = aSpeed;
  e.eventUser[1] = aDirection;
  return e;
}

// A window made as every owner makes it, over the test album's window.
struct Shown {
  explicit Shown(CControlGrafixWnd* aParent) : wnd(aParent, nullptr) { wnd.SetWindow(0, 0, 320, 240); }
  void Show(TagDetail* aDetail, DetailWndStyle aStyle) {
    wnd.SetData(aDetail, aStyle);
    if (first) {
      wnd.ShowDetailInfo();
    } else {
      wnd.UnHideWindow();
    }
    first = false;
  }
  CDetailWnd wnd;
  bool first = true;
};

TEST_F(DetailWndTest, ValueTexts) {
  RunAlbum([] {
    const struct {
      UINT32 bytes;
      const char* text;
    } kSizes[] = {{0, "0KB"}, {1, "1KB"}, {1024, "1KB"}, {1025, "2KB"}, {0xFFFFFFFF, "4194304KB"}};
    for (const auto& c : kSizes) EXPECT_EQ(N(DetailSizeText(c.bytes)), c.text) << c.bytes;

    const struct {
      const char16_t* ms;
      const char* text;
    } kDurations[] = {{u"3725000", "01:02:05"},
                      {u"999", "00:00:00"},
                      {u"", "00:00:00"},
                      {u"360000000", "100:00:00"},
                      {u"61000x99", "00:01:01"},
                      // Past 64 bits the value stays at its largest.
                      {u"99999999999999999999", "5124095576030:25:51"}};
    for (const auto& c : kDurations) {
      UNICHAR field[20];
      Put(field, std::size(field), c.ms);
      EXPECT_EQ(N(DetailDurationText(field, std::size(field))), c.text) << N(c.ms);
    }

    const UINT32 march5 = Fat(2008, 3, 5, 0, 0, 0);
    const char* kDates[] = {"05/03/2008", "03/05/2008", "2008/05/03", "2008/03/05"};
    for (INT format = 0; format < 4; ++format) EXPECT_EQ(N(DetailDateText(march5, format)), kDates[format]);

    const struct {
      int hour, minute, second;
      INT format;
      const char* text;
    } kTimes[] = {{0, 30, 0, 1, "AM 00:30:00"},  {11, 59, 58, 1, "AM 11:59:58"}, {12, 5, 10, 1, "PM 12:05:10"},
                  {23, 59, 58, 1, "PM 11:59:58"}, {23, 59, 58, 0, "23:59:58"},    {0, 0, 0, 0, "00:00:00"}};
    for (const auto& c : kTimes) {
      EXPECT_EQ(N(DetailTimeText(Fat(2000, 1, 1, c.hour, c.minute, c.second), c.format)), c.text) << c.text;
    }

    const struct {
      const char16_t* location;
      const char16_t* name;
      const char* text;
    } kLocations[] = {{u"/a/Pictures/", u"a.jpg", "PMP/Pictures/a.jpg"},
                      {u"/b/Pictures/", u"a.jpg", "Memory card/Pictures/a.jpg"},
                      {u"brew/mm/Vid/Clips/", u"v.3gp", "Phone/Videos/Clips/v.3gp"},
                      {u"brew/mm/Img/Photo/", u"x.jpg", "Phone/Images/Photo/x.jpg"},
                      {u"brew/mm/Snd/", u"s.mid", "Phone/Snd/s.mid"},
                      {u"/c/", u"y", "/c/y"},
                      {u"", u"z", "z"}};
    for (const auto& c : kLocations) EXPECT_EQ(N(DetailLocationText(c.location, c.name)), c.text);

    const struct {
      const char16_t* format;
      IMAGE_INDEX icon;
    } kIcons[] = {{u"pdf", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_PDF},
                  {u"docx", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN},
                  {u"Doc", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_WORD},
                  {u"htm", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML},
                  {u"MHT", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML},
                  {u"txt", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT},
                  {u"xls", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_EXCEL},
                  {u"ppt", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_PPT},
                  {u"", BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN}};
    for (const auto& c : kIcons) {
      UNICHAR field[16];
      Put(field, std::size(field), c.format);
      EXPECT_EQ(DetailDocumentIcon(field, std::size(field)), c.icon) << N(c.format);
    }
  });
}

TEST_F(DetailWndTest, RowsCaptionsAndKeysOfEachStyle) {
  RunAlbum([] {
    TestAlbum album;
    Shown shown(&album);
    CDetailWnd& w = shown.wnd;
    EXPECT_TRUE(w.IsHidden());

    // A document: eight rows, no title or play time; scrolled three rows, the captions follow.
    TagDetail doc = Record(u"/a/Docs/", u"memo.txt");
    Put(doc.Format, std::size(doc.Format), u"TXT");
    shown.Show(&doc, EDetailWndDocumentStyle);
    EXPECT_FALSE(w.IsHidden());
    EXPECT_EQ(XPOS, kDetailPictureXPos);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"memo.txt", "2KB", "TXT", " ", "05/03/2008", "14:30:58", " ",
                                                 "PMP/Docs/memo.txt"}));
    EXPECT_EQ(Captions(w), (std::vector<std::string>{"Name", "Size", "Format", "Created", "Date"}));
    EXPECT_TRUE(w.mItemTxt[0]->HasFocus());
    // The file cannot be read: the document shows its format's icon.
    ASSERT_NE(w.mNoImagePicBox, nullptr);
    EXPECT_EQ(w.mNoImagePicBox->mPicStruct->mImageIndex, BMP_IMG_DOCUMENTS_DETAILS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT);
    for (int i = 0; i < 8 && w.mDetailListBox->GetTopIndex() < 3; ++i) {
      rsEvent sweep = Key(tkeySweep, ESWEEPONRIGHT, ESWEEPNORMAL, ESWEEPDOWN2UP);
      EXPECT_EQ(w.GrafixWndProc(w.mWindow, &sweep, 0), 0);
    }
    ASSERT_EQ(w.mDetailListBox->GetTopIndex(), 3u);
    EXPECT_EQ(Captions(w), (std::vector<std::string>{"Created", "Date", "Time", "Location", " "}));
    const UINT32 focused = w.mDetailListBox->GetFocusedIndex() - 3;
    ASSERT_LT(focused, 5u);
    EXPECT_TRUE(w.mItemTxt[focused]->HasFocus());

    // Keys: the centre does nothing, down hides.
    rsEvent centre = Key(tkeyClick, EKEYCENTER);
    EXPECT_EQ(w.GrafixWndProc(w.mWindow, &centre, 0), 0);
    EXPECT_FALSE(w.IsHidden());
    rsEvent down = Key(tkeyClick, EKEYDOWN);
    EXPECT_EQ(w.GrafixWndProc(w.mWindow, &down, 0), -1);
    EXPECT_TRUE(w.IsHidden());

    // A clip in the media style: ten rows from the left edge, the play time from milliseconds;
    // on the card its Bluetooth mark follows the card's setting, not the record.
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(1), 0);
    TagDetail clip = Record(u"/b/Clips/", u"v.mp4");
    Put(clip.Duration, std::size(clip.Duration), u"3725000");
    Put(clip.Format, std::size(clip.Format), u"MP4");
    clip.BTVisibility = 0;
    clip.Locked = 1;
    gTimeFormat = 1;
    shown.Show(&clip, EDetailWndVideoStyle);
    gTimeFormat = 0;
    EXPECT_FALSE(w.IsHidden());
    EXPECT_EQ(XPOS, kDetailMediaXPos);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"v.mp4", "A title", "2KB", "MP4", "01:02:05", " ", "05/03/2008",
                                                 "PM 02:30:58", " ", "Memory card/Clips/v.mp4"}));
    EXPECT_EQ(Captions(w), (std::vector<std::string>{"Name", "Title", "Size", "Format", "Duration"}));
    EXPECT_EQ(w.mDetailListBox->GetListBoxItem(0)->mListBoxItemType, EListText | EListBTVisibility | EListLockImage);
    EXPECT_EQ(w.mThumbnailCtrl, nullptr);
    ASSERT_EQ(gSetting.SetBTVisibleForMMC(0), 0);
    clip.BTVisibility = 1;
    w.SetData(&clip, EDetailWndMusicStyle);
    EXPECT_EQ(w.mDetailListBox->GetListBoxItem(0)->mListBoxItemType, EListText | EListLockImage);

    // The album style: the play-time row has its caption and no value.
    TagDetail pic = Record(u"/a/", u"p.jpg");
    Put(pic.Duration, std::size(pic.Duration), u"640 X 480");
    w.SetData(&pic, EDetailWndAlbumStyle);
    EXPECT_EQ(Rows(w)[4], "");
    EXPECT_EQ(Captions(w)[4], "Duration");
    // The camera style shows the resolution the owner put there.
    w.SetData(&pic, EDetailWndCameraStyle);
    EXPECT_EQ(Rows(w)[4], "640 X 480");
    EXPECT_EQ(Captions(w)[4], "Resolution");
    // Empty captions never reach a label: the title label always has its text.
    EXPECT_EQ(N(S(w.mDetailTxt->mOriginalText)), "Details");
  });
}

TEST_F(DetailWndTest, MarksThumbnailAndItsFallbacks) {
  RunAlbum([] {
    TestAlbum album;
    Shown shown(&album);
    CDetailWnd& w = shown.wnd;

    // Locked and visible: both marks side by side under the picture.
    TagDetail a = Record(u"/a/", u"missing.jpg");
    a.Locked = 1;
    a.BTVisibility = 1;
    shown.Show(&a, EDetailWndCameraStyle);
    ASSERT_NE(w.mBTPicBox, nullptr);
    ASSERT_NE(w.mKeyLockPicBox, nullptr);
    EXPECT_EQ(w.mBTPicBox->mPicStruct->mXPos, 14);
    EXPECT_EQ(w.mKeyLockPicBox->mPicStruct->mXPos, 35);
    EXPECT_EQ(w.mBTPicBox->mPicStruct->mYPos, 143);
    EXPECT_EQ(w.mKeyLockPicBox->mPicStruct->mYPos, 143);
    EXPECT_EQ(w.mKeyLockPicBox->mPicStruct->mImageIndex, BMP_IMG_DRM_04_2ND_KEYLOCK);

    // The camera's picture that cannot be decoded shows the broken picture.
    ASSERT_NE(w.mThumbnailCtrl, nullptr);
    ASSERT_NE(w.mThumbnailImage, nullptr);
    EXPECT_EQ(w.mThumbnailImage->imWidth, 65);
    EXPECT_EQ(w.mThumbnailImage->imHeight, 64);
    image* kept = w.mThumbnailImage;
    CTRL* keptCtrl = w.mThumbnailCtrl;
    const UINT32 id = w.mThumbnailCtrlID;

    // The same file again keeps the picture and its control, without a decode.
    a.Locked = 0;
    a.BTVisibility = 0;
    w.SetData(&a, EDetailWndCameraStyle);
    EXPECT_FALSE(w.needImageDecode);
    EXPECT_EQ(w.mThumbnailImage, kept);
    EXPECT_EQ(w.mThumbnailCtrl, keptCtrl);
    EXPECT_EQ(w.mBTPicBox, nullptr);
    EXPECT_EQ(w.mKeyLockPicBox, nullptr);

    // Another file that fails in the album style shows nothing: no control is left on the
    // picture the decode freed.
    TagDetail b = Record(u"/a/", u"other.jpg");
    w.SetData(&b, EDetailWndAlbumStyle);
    EXPECT_EQ(w.mThumbnailCtrl, nullptr);
    EXPECT_EQ(TK_Find_Control(w.mWindow, static_cast<int32_t>(id)), nullptr);
    // And a media style drops the picture altogether.
    w.SetData(&b, EDetailWndMusicStyle);
    EXPECT_EQ(w.mThumbnailImage, nullptr);
  });
}

// What the window puts on the screen when it opens, with nothing in front of it and nothing
// repainting it afterwards (the album's library menu): the whole window as a later repaint
// draws it, not its bare background.
TEST_F(DetailWndTest, OpeningShowsTheWholeWindow) {
  RunAlbum([] {
    auto screen = [] {
      const grafMap* map = screenPort.portMap;
      std::vector<UINT16> out;
      for (INT32 y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const UINT16*>(map->pixBase + y * map->pixBytes);
        out.insert(out.end(), row, row + 320);
      }
      return out;
    };
    TestAlbum album;
    for (const DetailWndStyle style : {EDetailWndCameraStyle, EDetailWndMusicStyle, EDetailWndDocumentStyle}) {
      SCOPED_TRACE(static_cast<int>(style));
      Shown shown(&album);
      ASSERT_TRUE(shown.wnd.IsActiveWnd()) << "the window is in front";
      TagDetail d = Record(u"/a/", u"missing.jpg");
      shown.Show(&d, style);
      const std::vector<UINT16> opened = screen();
      shown.wnd.PaintWindow();
      const std::vector<UINT16> repainted = screen();
      EXPECT_TRUE(opened == repainted) << "the screen is what a repaint draws";
      EXPECT_GT(std::set<UINT16>(opened.begin(), opened.end()).size(), 4u) << "more than a bare background";
    }
  });
}

TEST_F(DetailWndTest, GeneratedRecordsThroughSetData) {
  const int rounds = testsupport::FuzzRounds(150, 30);
  RunAlbum([&] {
    TestAlbum album;
    Shown shown(&album);
    CDetailWnd& w = shown.wnd;
    std::mt19937 rng(66);
    static const char16_t* const kLocations[] = {u"/a/", u"/b/", u"brew/mm/", u"brew/mm/Img/", u"brew/mm/Vid/",
                                                 u"/c/", u"", u"b", u"/b", u"brew/mm/Vi"};
    auto text = [&](size_t aMax) {
      std::u16string s(rng() % (aMax + 1), u'a');
      for (char16_t& c : s) c = static_cast<char16_t>(rng() % 4 == 0 ? rng() % 0x10000 : u'0' + rng() % 75);
      return s;
    };
    auto fill = [&](UNICHAR* aOut, size_t aUnits) {
      // Often full to the last unit, without an end.
      for (size_t i = 0; i < aUnits; ++i) aOut[i] = static_cast<UNICHAR>(rng() % 3 == 0 ? u'0' + rng() % 10 : rng());
      if (rng() % 2 == 0) aOut[rng() % aUnits] = 0;
    };
    std::vector<TagDetail> records(2);
    for (int round = 0; round < rounds; ++round) {
      TagDetail& d = records[static_cast<size_t>(round % 2)];
      d.Clear();
      d.Location = kLocations[rng() % std::size(kLocations)] + text(rng() % 8 == 0 ? 600 : 20);
      d.FileName = text(rng() % 8 == 0 ? 600 : 20);
      d.FilePath = d.Location + d.FileName;
      fill(d.Title, std::size(d.Title));
      fill(d.Format, std::size(d.Format));
      fill(d.Duration, std::size(d.Duration));
      d.FileSize = static_cast<UINT32>(rng());
      d.CreatedDate = static_cast<std::time_t>(rng());
      d.Locked = static_cast<INT8>(rng() % 3);
      d.BTVisibility = static_cast<BOOL>(rng() % 3);
      gDateFormat = static_cast<INT32>(rng() % 6) - 1;
      gTimeFormat = static_cast<INT32>(rng() % 3);
      const auto style = static_cast<DetailWndStyle>(rng() % 5);
      shown.Show(&d, style);
      ASSERT_EQ(w.mDetailListBox->GetListBoxItemCount(), style == EDetailWndDocumentStyle ? 8u : 10u);
      for (const CLabel* label : w.mItemTxt) ASSERT_NE(label, nullptr);
      if (rng() % 4 == 0) {
        rsEvent sweep = Key(tkeySweep, ESWEEPONLEFT, static_cast<INT16>(rng() % 5),
                            rng() % 2 == 0 ? ESWEEPDOWN2UP : ESWEEPUP2DOWN);
        w.GrafixWndProc(w.mWindow, &sweep, 0);
      }
      if (rng() % 8 == 0) {
        rsEvent down = Key(tkeyClick, EKEYDOWN);
        w.GrafixWndProc(w.mWindow, &down, 0);
        ASSERT_TRUE(w.IsHidden());
      }
    }
    gDateFormat = gTimeFormat = 0;
  });
}

}  // namespace
}  // namespace album_test
