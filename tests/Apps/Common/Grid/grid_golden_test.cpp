// The grid as a person sees it: a 4 x 3 album page of small photos (JPEG, PNG, GIF and BMP,
// decoded and scaled by the thumbnail source) with sand timers where thumbnails are still
// missing and the framed focus on item 5, and a film strip round its middle focus. Compared
// with golden pictures; UPDATE_GOLDEN=1 writes them anew (look at them before committing).

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pending/album_art_source.h"
#include "sim/png_file.h"
#include "tests/Apps/Common/Grid/grid_board.h"

namespace {

using grid_test::AsynchGrid;
using grid_test::Info;
using grid_test::Record;
using grid_test::Wnd;

const char* const kPhotos[] = {"photo-rose.jpg", "photo-wizard.png", "photo-sun.gif",
                               "photo-checker.bmp", "photo-logo.jpg"};

std::vector<UINT8> Photo(int i) {
  std::ifstream in(std::string(FIXTURE_DIR) + "/grid/" + kPhotos[i % 5], std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The item's pictures as the thumbnail generator makes them: the cell's and the focus's size.
void GivePhoto(CGridItem* item, int i, const CGridInfo& info) {
  const std::vector<UINT8> bytes = Photo(i);
  const auto size = static_cast<UINT32>(bytes.size());
  item->mThumbnail = TS_DecodeThumbnail(bytes.data(), size, info.mItemWidth, info.mItemHeight);
  item->mFocusThumbnail =
      TS_DecodeThumbnail(bytes.data(), size, info.mItemFocusedWidth, info.mItemFocusedHeight);
  ASSERT_NE(item->mThumbnail, nullptr) << kPhotos[i % 5];
  item->mIsHeapImage = item->mIsHeapFocusImage = true;
}

// The grid's area (0, 60, 320, 180) of the painted window.
dm340::Picture GridArea(Wnd& w) {
  w.PaintWindow();
  const grafMap* map = w.mWindow->wPort->portMap;
  dm340::Picture picture(320, 180);
  for (int y = 0; y < 180; ++y) {
    const auto* row = reinterpret_cast<const UINT16*>(map->pixBase + (60 + y) * map->pixBytes);
    for (int x = 0; x < 320; ++x) {
      const UINT16 c = row[x];
      const uint32_t r = (c >> 11) * 255 / 31, g = (c >> 5 & 63) * 255 / 63, b = (c & 31) * 255 / 31;
      picture.at(x, y) = r << 16 | g << 8 | b;
    }
  }
  return picture;
}

void ExpectGolden(const dm340::Picture& shown, const char* name) {
  const std::string path = std::string(FIXTURE_DIR) + "/grid/" + name;
  std::string error;
  if (std::getenv("UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(phonesim::write_png(path, shown, &error)) << error;
  }
  dm340::Picture golden;
  ASSERT_TRUE(phonesim::read_png(path, &golden, &error)) << error;
  const phonesim::PictureDiff diff = phonesim::compare_pictures(golden, shown);
  EXPECT_TRUE(diff.same_size);
  EXPECT_EQ(diff.pixels, 0u) << name << ": first at " << diff.first_x << "," << diff.first_y;
}

class GridGolden : public grid_test::GridBoard {};

TEST_F(GridGolden, AnAlbumPageWithItsFocusAndAFilmStrip) {
  Run([&] {
    Wnd w;
    Open(w);
    w.mWindow->cBack = 0x118D;  // the panel blue (#16306B) the album lays behind the grid
    {
      AsynchGrid grid(&w, nullptr);
      grid.InitGrid(Info(EAlbum4X3), 0);
      for (int i = 0; i < 12; ++i) {
        CGridItem r = Record(i);
        if (i < 7) GivePhoto(&r, i, grid.GetGridInfo());  // the rest are still coming
        grid.AddItem(r);
      }
      grid.DrawGrid();
      grid.SetFocus(5);
      ExpectGolden(GridArea(w), "album-4x3.png");
    }
    {
      AsynchGrid grid(&w, nullptr);
      grid.InitGrid(Info(EAlbumFilmStrip1X3), 0);
      for (int i = 0; i < 5; ++i) {
        CGridItem r = Record(i);
        GivePhoto(&r, i, grid.GetGridInfo());
        grid.AddItem(r);
      }
      grid.DrawGrid();
      grid.ScrollDown();
      ExpectGolden(GridArea(w), "film-strip.png");
    }
    w.CloseWindow(FALSE);
  });
}

}  // namespace
