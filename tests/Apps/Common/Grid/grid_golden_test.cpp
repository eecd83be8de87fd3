// The grid as a person sees it: a 4 x 3 album page of small photos (JPEG, PNG, GIF and BMP,
// scaled to fit their cells by ImageMagick) with sand timers where thumbnails are still
// missing and the framed focus on item 5, and a film strip round its middle focus. Compared
// with golden pictures; UPDATE_GOLDEN=1 writes them anew (look at them before committing).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/grafix/grafix.h"
#include "sim/png_file.h"
#include "tests/Apps/Common/Grid/grid_board.h"

namespace {

using grid_test::AsynchGrid;
using grid_test::Info;
using grid_test::Record;
using grid_test::Wnd;

const char* const kPhotos[] = {"photo-rose.jpg", "photo-wizard.png", "photo-sun.gif",
                               "photo-checker.bmp", "photo-logo.jpg"};

// Photo i fitted into w x h keeping its aspect, never enlarged (a GIF's first frame, transparent
// parts white), as a picture record on the heap, as the thumbnail generator leaves one.
image* Thumbnail(int i, UINT32 w, UINT32 h) {
  const std::string photo = std::string(FIXTURE_DIR) + "/grid/" + kPhotos[i % 5];
  const std::string command = "convert '" + photo + "[0]' -background white -flatten -filter box -resize " +
                              std::to_string(w) + "x" + std::to_string(h) + "'>' -depth 8 ppm:-";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return nullptr;
  std::string ppm;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) ppm.append(chunk, n);
  pclose(pipe);
  int pw = 0, ph = 0, max = 0, header = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &pw, &ph, &max, &header) != 3 || max != 255) return nullptr;
  const size_t start = static_cast<size_t>(header) + 1;
  if (pw <= 0 || ph <= 0 || ppm.size() < start + size_t(pw) * ph * 3) return nullptr;
  auto* record = reinterpret_cast<image*>(new UINT8[sizeof(image) + size_t(pw) * ph * 2]());  // the grid frees it
  record->imWidth = pw, record->imHeight = ph, record->imBytes = pw * 2;
  record->imBits = 16, record->imPlanes = 1, record->imAlign = 1;
  auto* px = reinterpret_cast<UINT16*>(record + 1);
  const auto* rgb = reinterpret_cast<const UINT8*>(ppm.data() + start);
  for (int p = 0; p < pw * ph; ++p, rgb += 3) {
    px[p] = static_cast<UINT16>((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3);
  }
  return record;
}

// The item's pictures as the thumbnail generator makes them: the cell's and the focus's size.
void GivePhoto(CGridItem* item, int i, const CGridInfo& info) {
  item->mThumbnail = Thumbnail(i, info.mItemWidth, info.mItemHeight);
  item->mFocusThumbnail = Thumbnail(i, info.mItemFocusedWidth, info.mItemFocusedHeight);
  ASSERT_NE(item->mThumbnail, nullptr) << kPhotos[i % 5];
  ASSERT_NE(item->mFocusThumbnail, nullptr) << kPhotos[i % 5];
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
