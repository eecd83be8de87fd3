// The documents viewer's kit host and platform layer, without a document: document types by
// extension, the kit's seek origins, the arena handed out once, the LCD frame buffers taken in
// turn, and the page position the window is told.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/EBook/inc/EbookPicselAgent.h"
#include "Apps/Picsel/picsel_platform.h"
#include "platform/port/addr.h"

namespace {

struct FakeWindow : MEbookHostWindow {
  UINT16 state = 0;
  std::vector<UINT8> page_types;
  std::vector<INT32> errors;
  void SetEbookState(UINT16 s) override { state = s; }
  UINT16 GetEbookState() override { return state; }
  void SetCurrentPageType(UINT8 t) override { page_types.push_back(t); }
  void SetRotateIndex(BOOL) override {}
  void SetFileTypeforReflow(BOOL) override {}
  void DocumentInformationPopup(INT32 c) override { errors.push_back(c); }
  void DeleteEbookWnd() override {}
  void ShowWelcome(BOOL) override {}
};

struct Indicators : MIndicatorObserver {
  std::vector<std::vector<UINT32>> events;
  void HandleIndicatorEvent(UINT8 t, UINT32 a, UINT32 b) override { events.push_back({t, a, b}); }
};

TEST(EbookHost, DocumentTypeComesFromTheCaseFoldedExtension) {
  const struct {
    const char16_t* path;
    UINT8 type;
  } kCases[] = {
      {u"/a/x.PDF", 4},  {u"/a/x.txt.bak", 0}, {u"/a/x.HTML", 6}, {u"/a/x.htm", 5},   {u"/a/noext", 0},
      {u"/a/d.ir/noext", 0}, {u"/a/x.txt", 1}, {u"/a/x.mhtml", 9}, {u"/a/x.Xls", 7}, {u"/a/x.", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    EXPECT_EQ(EbookFileType(c.path), c.type);
  }
  for (UINT8 t : {1, 3, 5, 6, 8, 9}) EXPECT_TRUE(EbookTypeCanReflow(t)) << int(t);
  for (UINT8 t : {0, 2, 4, 7}) EXPECT_FALSE(EbookTypeCanReflow(t)) << int(t);
}

TEST(EbookHost, KitSeekOriginsMapToTheFileSystemsAndOthersAreRefused) {
  const struct {
    int origin;
    INT32 whence;
  } kCases[] = {{65539, 0}, {65540, 1}, {65541, 2}, {0, -1}, {1, -1}, {65538, -1}, {65542, -1}};
  for (const auto& c : kCases) EXPECT_EQ(PicselSeekWhence(c.origin), c.whence) << c.origin;
}

TEST(EbookHost, ArenaFramesAndPagePositions) {
  FakeWindow window;
  Indicators indicators;
  CEbookSettings settings{};
  CEbookPicselAgent host(&window, &settings, &indicators);

  // The arena goes out once, cleared and whole; a second request while it is out gets nothing
  // (its release, which switches the power mode, is the documents scenario's).
  auto* arena = U32_TO_PTR(UINT8*, PICSEL_HEAP_START_POSITION);
  arena[100] = 0x5A;
  size_t size = 0;
  EXPECT_EQ(host.PicselMemory_malloc(&size), arena);
  EXPECT_EQ(size, PICSEL_HEAP_SIZE_BYTES);
  EXPECT_EQ(arena[100], 0);
  size_t again = 0;
  EXPECT_EQ(host.PicselMemory_malloc(&again), nullptr);

  // LCD frames go into buffers 0, 1, 2, 0...
  std::vector<UINT32> buffers;
  for (int i = 0; i < 4; ++i) {
    buffers.push_back(host.NextLcdBuffer());
    host.PicselScreen_update(host.NextLcdBuffer(), 320, 240, 0, 0);
  }
  EXPECT_EQ(buffers, (std::vector<UINT32>{PICSEL_SCREEN_UPDATE_0, PICSEL_SCREEN_UPDATE_1, PICSEL_SCREEN_UPDATE_2,
                                          PICSEL_SCREEN_UPDATE_0}));
  EXPECT_EQ(PICSEL_SCREEN_UPDATE_1, 0x98B100u);
  EXPECT_EQ(PICSEL_SCREEN_UPDATE_FOR_TV, 0x9D9300u);

  // The page position: a one-page document is on its first page, never its last.
  const struct {
    int page, pages;
    UINT8 type;
  } kPages[] = {{1, 1, FIRSTPAGE}, {1, 3, FIRSTPAGE}, {2, 3, MIDDLEPAGE}, {3, 3, LASTPAGE}};
  for (const auto& p : kPages) {
    host.UpdatePageNumber(p.page, p.pages);
    EXPECT_EQ(window.page_types.back(), p.type) << p.page << "/" << p.pages;
    EXPECT_EQ(indicators.events.back(),
              (std::vector<UINT32>{EBOOKINDICATOR_PAGENUMUPDATE, UINT32(p.page), UINT32(p.pages)}));
  }

  // Without a kit nothing reaches it: keys answer 0 and the view does not turn.
  EXPECT_EQ(host.PicselKeyEvent(PICSEL_KEY_PRESS, PicselKeyNextPage), 0);
  EXPECT_EQ(host.SetPicselRotation(EPicselRotationClockwise), 0);
  EXPECT_EQ(host.GetRotation(), EPicselRotation0);
  // The locale of a language the table does not know (none sent yet) is English's.
  EXPECT_STREQ(host.GetCharacterSet(), "en-gb");
}

}  // namespace
