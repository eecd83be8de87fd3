// A window system with the toolkit started, this build's resource image in the paged window
// (the placeholders and icons), and a full-screen window to put grids in; an owner that records
// what the grid tells it, and grids that record what they ask for.

#pragma once

#include <array>
#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/Common/inc/grid.h"
#include "base/GLib/bmp_holder.h"
#include "drivers/video/screen_manager.h"
#include "tests/Apps/Common/Grid/grid_items.h"
#include "support/resource_image.h"
#include "tests/Apps/Common/Window/window_board.h"

namespace grid_test {

class Wnd : public CControlGrafixWnd {
 public:
  Wnd() : CControlGrafixWnd(FALSE) {}
};

struct Owner : MGridItemChangeObserver {
  void ItemChanged(UNICHAR* aPath, UINT8) override { changed.emplace_back(aPath); }
  void SelectCheckBoxForViewByDefault(INT32 aIndex, bool aChecked) override {
    asked.push_back({aIndex, aChecked ? 1 : 0, 0});
  }
  void SelectCheckBoxForViewByList(INT32 aIndex, bool aChecked, CGridDrawer*) override {
    asked.push_back({aIndex, aChecked ? 1 : 0, 1});
  }
  std::vector<std::u16string> changed;
  std::vector<std::array<INT32, 3>> asked;  // index, check, by list
};

using Ask = std::array<UINT32, 3>;

class AsynchGrid : public CGridAsynch {
 public:
  AsynchGrid(CControlGrafixWnd* w, Owner* o) : CGridAsynch(w, o, nullptr, w) {}
  void ScreenUpdate(UINT32 s, UINT32 e, UINT32 c) override {
    asks.push_back({s, e, c});
    CGridAsynch::ScreenUpdate(s, e, c);
  }
  void GridKeyClicked(INT32 i) override { clicks.push_back(i); }
  std::vector<Ask> asks;
  std::vector<INT32> clicks;
};

class SynchGrid : public CGridSynch {
 public:
  SynchGrid(CControlGrafixWnd* w, Owner* o) : CGridSynch(w, o) {}
  void GridKeyClicked(INT32 i) override { clicks.push_back(i); }
  std::vector<INT32> clicks;
};

inline CGridInfo Info(GridDrawingType type, GridFlushType flush = EGridDelayedFlush) {
  CGridInfo info{};
  info.mDrawingType = type;
  info.mFlushType = flush;
  return info;
}

// Item i has the path "/a/N.jpg".
inline CGridItem Record(int i, UINT32 type = EThumbnail, bool pictures = false) {
  CGridItem* made = Item(Path((u"/a/" + std::u16string(1, u'0' + i % 10) + u".jpg").c_str()),
                         type, pictures, pictures);
  CGridItem copy = *made;
  delete made;
  return copy;
}

// A grid of `count` items of the layout, drawn: its first page shown, the focus on item 0.
template <class G>
void Fill(G& grid, GridDrawingType type, int count, UINT32 bits = EThumbnail,
          bool pictures = false) {
  grid.InitGrid(Info(type), 0);
  for (int i = 0; i < count; ++i) grid.AddItem(Record(i, bits, pictures));
  grid.DrawGrid();
}

// A control's rectangle on its window: x, y, width, height; all -1 when there is none.
inline std::array<INT32, 4> Rect(const Wnd& w, UINT32 id) {
  const CTRL* c = TK_Find_Control(w.mWindow, static_cast<int32_t>(id));
  if (c == nullptr) return {-1, -1, -1, -1};
  const rect& client = w.mWindow->clientRect;
  return {c->cRect.Xmin - client.Xmin, c->cRect.Ymin - client.Ymin, c->cRect.Xmax - c->cRect.Xmin,
          c->cRect.Ymax - c->cRect.Ymin};
}
inline bool Shown(const Wnd& w, UINT32 id) {
  const CTRL* c = TK_Find_Control(w.mWindow, static_cast<int32_t>(id));
  return c != nullptr && (c->cAttrib & HIDEATTR) == 0;
}
inline const image* PictureOf(const Wnd& w, UINT32 id) {
  const CTRL* c = TK_Find_Control(w.mWindow, static_cast<int32_t>(id));
  return c != nullptr ? c->picture : nullptr;
}

// A picture of the resource image.
inline image* ResourcePicture(IMAGE_INDEX index) {
  image* p = nullptr;
  palData* pal = nullptr;
  EXPECT_TRUE(GetBmpImage(index, &p, &pal));
  return p;
}

class GridBoard : public window_test::WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    TheScreenManager.SetOwner(SCREEN_TAT);
    CGrafixInitT start;
    start.InitializeGrafix();
    testsupport::LoadBuiltResourceImage();
    gAppCommand = EAppNoCmd;
    gCheckDrawGrid = false;
  }

  // A shown full-screen window.
  static void Open(Wnd& w) {
    w.CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, 320, 240, 0, 0);
    w.OpenWindow();
  }
};

}  // namespace grid_test
