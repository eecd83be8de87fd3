// List rows on the window: where the right-hand icons stand and where the text stops, the
// document icons, album art read from the /c/ drive (and the picture used when a file is
// missing or is no picture record), rows placed once, rows without an item, rows that never
// take the focus, the colour swatch, and golden pictures of three kinds of list.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_fixture.h"
#include "sim/png_file.h"
#include "tests/Apps/Common/ListBox/list_board.h"

namespace list_test {
namespace {

using testsupport::Panics;

class ListRowTest : public ListBoard {
 protected:
  // A FAT card on /c/, the flash with the code pages beside it, as start-up leaves them.
  void MountC() {
    ASSERT_EQ(qnv5_init(), 0);
    ASSERT_GE(qnv5_pdev_reg(&flash_.op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_unicode_init_code_page(u"/dev/mmc"), 0);
    ASSERT_GE(qnv5_pdev_reg(&card_->op(), QNV5_TRUE, QNV5_TRUE), 0);
    ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0) << qnv5_get_errno();
  }
  void MakeCard() {
    const std::string path = tmp_ / "c.img";
    qnv5test::make_image(path, 16384 * 512);
    qnv5test::run("mkfs.fat -F 16 -s 2 '" + path + "' >/dev/null");
    card_ = std::make_unique<qnv5test::ImageDevice>(path, u"/dev/sd", 16384);
  }
  static void WriteFile(const std::u16string& path, const std::string& bytes) {
    const INT32 fd = qnv5_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(qnv5_write(fd, bytes.data(), static_cast<UINT32>(bytes.size())),
              static_cast<INT32>(bytes.size()));
    ASSERT_EQ(qnv5_close(fd), 0);
  }
  // A picture record of w x h pixels of one colour, cut to `keep` bytes when given.
  static std::string Record(INT32 w, INT32 h, UINT16 colour, INT32 bits = 16, size_t keep = 0) {
    image r{};
    r.imWidth = w;
    r.imHeight = h;
    r.imBytes = w * 2;
    r.imBits = static_cast<UINT16>(bits);
    r.imPlanes = 1;
    std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
    for (INT32 i = 0; i < w * h; ++i) bytes.append(reinterpret_cast<const char*>(&colour), 2);
    if (keep != 0) bytes.resize(keep);
    return bytes;
  }
  static std::string Fallback(IMAGE_INDEX picture, size_t bytes) {
    image* p = nullptr;
    palData* pal = nullptr;
    EXPECT_TRUE(GetBmpImage(picture, &p, &pal));
    std::string out(reinterpret_cast<const char*>(p), bytes);
    out.resize(kAlbumArtBufferSize, '\0');
    return out;
  }

  qnv5test::TempDir tmp_;
  qnv5test::ImageDevice flash_{qnv5test::codepage_flash(), u"/dev/mmc", 0x19A00000 / 512, 1};
  std::unique_ptr<qnv5test::ImageDevice> card_;
};

TEST_F(ListRowTest, RightHandIconsStandInwardsFromTheEdgeAndTheTextStopsBeforeThem) {
  Run([&] {
    struct Case {
      const char* name;
      UINT32 bits;
      INT32 markX, lockX, btX, dnpX;  // -1: none
      INT32 textStops;                // pixels from the right edge
    } const kCases[] = {
        {"nothing", 0, -1, -1, -1, -1, 1},
        {"rear mark", EListMarkImage, 303, -1, -1, -1, 22},
        {"rear mark and lock", EListMarkImage | EListLockImage, 303, 320 - 22 - 17, -1, -1, 40},
        {"lock alone", EListLockImage, -1, 320 - 1 - 17, -1, -1, 19},
        {"all four", EListMarkImage | EListLockImage | EListBTVisibility | EListDoNotPlayImage,
         303, 281, 320 - 40 - 15, 320 - 56 - 27, 84},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      CListBox* list = MakeList(Info(ESettingList, 6, CRect(0, 60, 320, 168)), {u"Row"},
                                EListText | c.bits);
      list->DrawListBox(false);
      CListBoxItemDrawer* row = list->GetDrawer()->ItemDrawers()[0];
      auto x = [](CImage* icon) { return icon != nullptr ? icon->mXPos : -1; };
      EXPECT_EQ(x(row->mRearMarkImage), c.markX);
      EXPECT_EQ(x(row->mLockImage), c.lockX);
      EXPECT_EQ(x(row->mBTVImage), c.btX);
      EXPECT_EQ(x(row->mDNPImage), c.dnpX);
      ASSERT_NE(row->FirstLine(), nullptr);
      EXPECT_EQ(row->FirstLine()->TextControl()->textRXOffset, c.textStops);
      EXPECT_EQ(row->FirstLine()->TextControl()->textXOffset, 10) << "a settings row's offset";
      delete list;
    }
  });
}

TEST_F(ListRowTest, DocumentRowsShowTheirKindsPictureAndItsFocusedForm) {
  Run([&] {
    struct Case {
      INT32 kind;
      IMAGE_INDEX plain, focused;
    } const kCases[] = {
        {0, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN_FOCUS},
        {1, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_TXT_FOCUS},
        {2, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PPT,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PPT_FOCUS},
        {3, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_WORD,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_WORD_FOCUS},
        {4, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PDF,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_PDF_FOCUS},
        {5, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML_FOCUS},
        {6, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_HTML_FOCUS},
        {7, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_EXCEL,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_EXCEL_FOCUS},
        {8, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML_FOCUS},
        {9, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_MHTML_FOCUS},
        {12, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN},
        {-3, BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN,
         BMP_IMG_DOCUMENTS_THUMBNAIL_ICON_DOCUMENT_FILE_UNKNOWN},
    };
    for (const Case& c : kCases) {
      CListBox* list = MakeList(Info(EFileViewerLibrary, 3, CRect(0, 60, 320, 150)), {});
      list->AddItem(u"Report", EListText | E2ndLineText, nullptr, c.kind, 0);
      list->AddItem(u"Other", EListText | E2ndLineText, nullptr, 1, 0);
      list->Add2ndLineText(0, u"12 KB");
      list->SetFocus(1);
      list->DrawListBox(false);
      CListBoxItemDrawer* row = list->GetDrawer()->ItemDrawers()[0];
      EXPECT_EQ(row->GetDocumentImageIndex(false), c.plain) << c.kind;
      EXPECT_EQ(row->GetDocumentImageIndex(true), c.focused) << c.kind;
      ASSERT_NE(row->DocumentIcon(), nullptr);
      EXPECT_EQ(row->mDoncument1stIconStruct.mImageIndex, c.plain) << c.kind;
      list->SetFocus(0);
      list->DrawListBox(false);
      EXPECT_EQ(row->mDoncument1stIconStruct.mImageIndex, c.focused) << c.kind;
      EXPECT_EQ(row->mDoncument1stIconStruct.mXPos, 13);
      EXPECT_EQ(row->mDoncument1stIconStruct.mYPos, 66);
      delete list;
    }
    // Outside the documents' style the question is a caller error.
    CListBox* plain = MakeList(Info(ESettingList, 3, CRect(0, 60, 320, 150)), {u"a"});
    EXPECT_TRUE(Panics([&] { plain->GetDrawer()->ItemDrawers()[0]->GetDocumentImageIndex(false); }));
  });
}

TEST_F(ListRowTest, AlbumArtIsTakenOnlyFromAWholePictureRecordThatFitsTheBuffer) {
  MakeCard();
  Run([&] {
    MountC();
    const std::string small = Record(65, 65, 0x07E0);
    const std::string large = Record(88, 88, 0x001F);
    WriteFile(u"/c/SMALL.ART", small);
    WriteFile(u"/c/LARGE.ART", large);
    WriteFile(u"/c/BIG.ART", large + std::string(600, 'x'));  // larger than the buffer
    WriteFile(u"/c/CUT.ART", Record(88, 88, 0x001F, 16, 5000));  // header promises more
    WriteFile(u"/c/BITS.ART", Record(65, 65, 0x07E0, 8));
    WriteFile(u"/c/WIDE.ART", Record(120, 20, 0x07E0));
    WriteFile(u"/c/TINY.ART", std::string(12, 'x'));  // not even a header
    const std::string fallback =
        Fallback(BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_SMALL, 8470);
    struct Case {
      const char16_t* path;
      bool taken;
      const std::string* file;
    } const kCases[] = {
        {u"SMALL.ART", true, &small}, {u"LARGE.ART", true, &large}, {u"NONE.ART", false, nullptr},
        {u"BIG.ART", false, nullptr}, {u"CUT.ART", false, nullptr},  {u"BITS.ART", false, nullptr},
        {u"WIDE.ART", false, nullptr}, {u"TINY.ART", false, nullptr},
    };
    std::vector<UINT8> buffer(kAlbumArtBufferSize);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
      std::memset(buffer.data(), 0xAB, buffer.size());
      EXPECT_EQ(ReadAlbumArt(c.path, buffer.data(), BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_SMALL,
                             8470),
                c.taken);
      std::string expected = c.taken ? *c.file : fallback;
      expected.resize(kAlbumArtBufferSize, '\0');
      EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), kAlbumArtBufferSize), 0);
    }

    // A row shows the small picture in its place and, focused, the large one.
    CListBox* list = MakeList(Info(ENormalLibrary, 2, CRect(0, 72, 320, 150)), {});
    list->AddItem(u"Abbey Road", EListText | EListAlbumArt, u"SMALL.ART", 0, 0);
    list->AddItem(u"Unknown", EListText | EListAlbumArt, u"NONE.ART", 0, 0);
    list->SetFocus(1);
    list->DrawListBox(false);
    CListBoxItemDrawer* first = list->GetDrawer()->ItemDrawers()[0];
    CTRL* art = first->AlbumArtControl();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->cRect.Xmin, 41);
    EXPECT_EQ(art->cRect.Ymin, 75);
    EXPECT_EQ(art->cRect.Xmax - art->cRect.Xmin, 65);
    EXPECT_EQ(art->picture->imWidth, 65);
    EXPECT_EQ(std::memcmp(art->picture, small.data(), small.size()), 0);
    CTRL* big = list->GetDrawer()->ItemDrawers()[1]->AlbumArtControl();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->cRect.Xmin, 30);
    EXPECT_EQ(big->cRect.Ymin, 105);
    EXPECT_EQ(big->cRect.Xmax - big->cRect.Xmin, 88);
    EXPECT_EQ(std::memcmp(big->picture, Fallback(BMP_IMG_ALBUM_MUSICPLAYER_NO_ALBUM_RECENT_BIG,
                                                 kAlbumArtBufferSize).data(),
                          kAlbumArtBufferSize),
              0);
    // A row left without an item takes its picture away with the buffer it drew from.
    first->SetData(nullptr);
    EXPECT_EQ(first->AlbumArtControl(), nullptr);
    EXPECT_EQ(first->mAlbumArtImage, nullptr);
    list->RefreshListBox();
    delete list;
  });
}

TEST_F(ListRowTest, RowsArePlacedOnceAndARowWithoutItemLosesItsLabelAndIcons) {
  Run([&] {
    CListBox* list = MakeList(Info(ESettingList, 3, CRect(0, 60, 320, 90)), {},
                              EListText);
    list->AddItem(u"Locked", EListText | EListCheckBox | EListLockImage, nullptr, 0, 0);
    list->DrawListBox(false);
    CListBoxItemDrawer* row = list->GetDrawer()->ItemDrawers()[0];
    struct Case {
      UINT32 x, y, width;
      bool moves;
    } const kCases[] = {{0, 60, 0, false}, {0, 60, 320, false}, {0, 61, 0, true},
                        {5, 60, 0, true},  {0, 60, 300, true}};
    for (const Case& c : kCases) {
      UINT32 x0, y0;
      row->GetPosition(x0, y0);
      EXPECT_EQ(Panics([&] { row->SetPosition(c.x, c.y, c.width); }), c.moves)
          << c.x << "," << c.y << " width " << c.width;
      row->SetItemRect(x0, y0, 320, 30);  // back where it was set up
      Rearm();
    }
    // Given no item, the row keeps only its check mark.
    row->SetData(nullptr);
    EXPECT_EQ(row->FirstLine(), nullptr);
    EXPECT_EQ(row->mLockImage, nullptr);
    EXPECT_NE(row->mCheckbox, nullptr);
    row->ShowItem();
    row->SetFocus(true);
    EXPECT_FALSE(row->IsScrollable());
    delete list;
  });
}

TEST_F(ListRowTest, ARowThatNeverTakesTheFocusStaysUnfocused) {
  Run([&] {
    CListBox* list = MakeList(Info(EPopupList, 3, CRect(0, 38, 320, 84)), {});
    list->AddItem(u"Title", EListText | EListNoneFocused, nullptr, 0, 0);
    list->AddItem(u"Choice", EListText, nullptr, 0, 0);
    list->DrawListBox(false);
    const auto& rows = list->GetDrawer()->ItemDrawers();
    EXPECT_FALSE(rows[0]->IsFocused());
    EXPECT_FALSE(rows[0]->FirstLine()->HasFocus());
    EXPECT_EQ(rows[0]->FirstLine()->TextControl()->cFore, 0xEF1C) << "the unfocused text colour";
    list->LeftScrollDown();
    EXPECT_TRUE(rows[1]->IsFocused());
    EXPECT_TRUE(rows[1]->FirstLine()->HasFocus());
    EXPECT_EQ(rows[1]->FirstLine()->TextControl()->cFore, 0xEFEB) << "the focused text colour";
    delete list;
  });
}

// Golden pictures of the window's port under the list, kept in tests/fixtures.
void CheckGolden(const dm340::Picture& picture, const char* file) {
  const std::string path = std::string(FIXTURE_DIR) + "/" + file;
  std::string error;
  if (getenv("UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(phonesim::write_png(path, picture, &error)) << error;
  }
  dm340::Picture golden;
  ASSERT_TRUE(phonesim::read_png(path, &golden, &error)) << error;
  const phonesim::PictureDiff diff = phonesim::compare_pictures(golden, picture);
  EXPECT_TRUE(diff.same_size) << file;
  EXPECT_EQ(diff.pixels, 0u) << file << ": first at " << diff.first_x << "," << diff.first_y;
}

TEST_F(ListRowTest, GoldenLibraryListWithFocusMarksAndArrows) {
  Run([&] {
    CListBox* list = MakeList(Info(ENormalLibrary, 6, CRect(0, 72, 320, 168)), {});
    const struct {
      const char16_t* text;
      UINT32 bits;
    } rows[] = {{u"All", EListCheckBox}, {u"Blue Train", EListCheckBox | EListLockImage},
                {u"Giant Steps", EListCheckBox}, {u"So What", EListCheckBox | EListDoNotPlayImage},
                {u"Naima", EListCheckBox}, {u"Round Midnight", EListCheckBox | EListBTVisibility},
                {u"Footprints", EListCheckBox}};
    for (const auto& r : rows) list->AddItem(r.text, EListText | r.bits, nullptr, 0, 0);
    list->SelectItemFront(2, true);
    list->SetFocus(3);
    list->DrawListBox(true);
    CheckGolden(Grab({0, 56, 320, 240}), "list_focus.png");
    delete list;
  });
}

TEST_F(ListRowTest, GoldenLibraryListWithAnOpenSubList) {
  Run([&] {
    CListBox* list = MakeList(Info(ENormalLibrary, 6, CRect(0, 72, 320, 168)), {});
    const char16_t* albums[] = {u"Kind of Blue", u"Lush Life", u"Moanin'"};
    for (UINT32 i = 0; i < 3; ++i) {
      list->AddItem(albums[i], EListText | ESubListBox, nullptr, 0, 0);
      for (const char16_t* t : {u"Side A", u"Side B", u"Bonus"}) {
        list->AddSubListBoxItem(i, t, EListText, nullptr, 0, 0);
      }
    }
    list->SetFocus(1);
    list->DrawListBox(false);
    list->RightScrollDown();
    list->RightScrollDown();
    ASSERT_TRUE(list->IsItemExpanded());
    CheckGolden(Grab({0, 56, 320, 240}), "list_sublist.png");
    delete list;
  });
}

TEST_F(ListRowTest, GoldenSettingsListWithFolderIconsAndValues) {
  Run([&] {
    CListBox* list = MakeList(Info(ESettingList, 4, CRect(0, 60, 320, 176), EDelayedFlush,
                                   ESettingFixed2ndLine),
                              {});
    list->AddItem(u"Pictures", EListText | EListFloderImgImage | E2ndLineSpecialListVal, nullptr,
                  0, 0);
    list->AddItem(u"Music", EListText | EListFloderImgSound | E2ndLineSpecialListVal, nullptr, 0, 0);
    CListBoxSpecialListVal size{ESpecialListValSimpleText, {}};
    size.mSpecialListVal.mTextVal = const_cast<UNICHAR*>(u"12 MB");
    list->AddSubSpecialListVal(0, size);
    CListBoxSpecialListVal colour{ESpecialListValColor, {}};
    colour.mSpecialListVal.mIntVal = 0xF8A0;  // an orange swatch
    list->AddSubSpecialListVal(1, colour);
    list->DrawListBox(true);
    // The swatch fills 94 x 18 inside its 100 x 24 bordered box.
    const INT32 boxY = 60 + 44 + 22 + 3;
    EXPECT_EQ(PixelAt(320 - 101 + 47, boxY + 3 + 9), 0xF8A0);
    CheckGolden(Grab({0, 56, 320, 240}), "list_settings.png");
    delete list;
  });
}


// The settings page's rows: each value stands on its box picture, focused or not, also after
// the whole window has been painted again (the page repaints from its controls in the order
// they were made).
TEST_F(ListRowTest, SettingsValuesStandOnTheirBoxes) {
  Run([&] {
    const INT32 top = 60, rowHeight = 44;
    CListBox* list = MakeList(Info(ESettingList, 4, CRect(0, top, 320, 176), EDelayedFlush,
                                   ESettingFixed2ndLine),
                              {});
    for (const char16_t* t : {u"Repeat", u"Size"}) {
      list->AddItem(t, EListText | E2ndLineText, nullptr, 0, 0);
    }
    list->Add2ndLineText(0, u"Off");
    list->Add2ndLineText(1, u"Full screen");
    list->SetFocus(0);
    // Pixels of the value's text colour where the row's box picture lies (10, Y + 28, 300 x 22),
    // above the next row.
    auto valuePixels = [&](INT32 row, uint16_t colour) {
      int n = 0;
      const INT32 boxY = top + row * rowHeight + 28;
      for (INT32 y = boxY; y < top + (row + 1) * rowHeight; ++y) {
        for (INT32 x = 10; x < 310; ++x) n += PixelAt(x, y) == colour ? 1 : 0;
      }
      return n;
    };
    for (const bool repaint : {false, true}) {
      SCOPED_TRACE(repaint ? "after a repaint of the window" : "as drawn");
      if (repaint) {
        list->RefreshListBox();
      } else {
        list->DrawListBox(true);
      }
      EXPECT_GT(valuePixels(0, 0xEFEB), 20) << "the focused row's value";
      EXPECT_GT(valuePixels(1, 0xEF1C), 20) << "the unfocused row's value";
    }
    delete list;
  });
}

}  // namespace
}  // namespace list_test
