// Window objects: events reach the object through the toolkit and are dropped
// once the object is gone; only the front window reaches the screen; closing a
// window hands the focus on; hiding twice changes nothing the first hide did
// not.

#include "UIFramework/inc/grafix_wnd.h"
#include "base/key_events.h"

#include <string>

#include "tests/Apps/Common/Window/window_board.h"

namespace {

using window_test::WindowBoard;

class Wnd : public CGrafixWnd {
 public:
  INT32 GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32) override {
    ++events;
    return pEvent->eventButtons;
  }
  int events = 0;
};

class WindowTest : public WindowBoard {
 protected:
  void StartInTask() override {
    WindowBoard::StartInTask();
    TheScreenManager_SetOwnerTat();
    CGrafixInitT start;
    start.InitializeGrafix();
  }
  static void TheScreenManager_SetOwnerTat();

  static TK_WINDOW Top(Wnd& w, INT32 x = 0) {
    return w.CreateWindow(nullptr, APPLICATION, nullptr, x, 0, 100, 80, 0, 0);
  }
  static TK_WINDOW Child(Wnd& w, Wnd& parent) {
    return w.CreateWindow(&parent, APPLICATION, nullptr, 10, 10, 40, 30, 0, 0);
  }
  static UINT16 ScreenPixel(INT32 x, INT32 y) {
    const grafMap* map = screenPort.portMap;
    return reinterpret_cast<const UINT16*>(map->pixBase + y * map->pixBytes)[x];
  }
  static void Fill(TK_WINDOW w, UINT16 colour) {
    grafMap* map = w->wPort->portMap;
    auto* p = reinterpret_cast<UINT16*>(map->pixBase);
    std::fill_n(p, map->pixBytes / 2 * map->pixHeight, colour);
  }
};

}  // namespace

#include "drivers/video/screen_manager.h"

void WindowTest::TheScreenManager_SetOwnerTat() { TheScreenManager.SetOwner(SCREEN_TAT); }

namespace {

TEST_F(WindowTest, AnEventReachesTheObjectUntilItsWindowIsClosedThenIsDroppedWithItsLine) {
  Run([&] {
    Wnd w;
    TK_WINDOW handle = Top(w);
    rsEvent event{};
    event.eventButtons = 7;
    EXPECT_EQ(TK_Send_Message(handle, &event, 0), 7);
    EXPECT_EQ(w.events, 1);
    EXPECT_FALSE(HistoryHas("[MGrafixProc] Grafix window object already destroyed."));

    // A toolkit window whose object has let it go, as CloseWindow leaves it
    // before deletion.
    TK_WINDOW orphan =
        TK_Create_Window(APPLICATION, nullptr, 0, 0, 10, 10, MGrafixProc::GrafixWndProc, 0);
    EXPECT_EQ(TK_Send_Message(orphan, &event, 0), 0);
    EXPECT_TRUE(HistoryHas("[MGrafixProc] Grafix window object already destroyed."));
    EXPECT_EQ(w.events, 1);
    TK_Delete_Window(orphan);

    w.CloseWindow(FALSE);
    EXPECT_EQ(w.GetWindowHandle(), nullptr);
  });
}

TEST_F(WindowTest, OnlyTheWindowInFrontReachesTheScreen) {
  struct Case {
    const char* name;
    bool showBack;  // the window behind shows itself, else the one in front
    UINT16 seen;
  };
  const Case kCases[] = {
      {"the window behind copies nothing", true, 0x0000},
      {"the front window is copied", false, 0x07E0},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      [&] {
        Wnd back, front;
        Fill(Top(back), 0x001F);
        Fill(Top(front, 150), 0x07E0);
        SCREENT_ClearScreen();
        const rect area{150, 0, 199, 49};
        (c.showBack ? back : front).ShowWindow(&area);
        EXPECT_EQ(ScreenPixel(160, 10), c.seen);
        EXPECT_EQ(thePort(), &screenPort) << "the caller's port is given back";
        front.CloseWindow(FALSE);
        back.CloseWindow(FALSE);
      }();
    }
  });
}

TEST_F(WindowTest, ClosingAWindowHandsTheFocusOn) {
  enum Closed { kChild, kFront, kOnly };
  struct Case {
    const char* name;
    Closed closed;
  };
  const Case kCases[] = {
      {"a child gives it to its parent", kChild},
      {"the front window gives it to the one before it", kFront},
      {"the only window keeps it until it is gone", kOnly},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      [&] {
        Wnd first, second, child;
        Top(first);
        if (c.closed == kOnly) {
          first.CloseWindow(TRUE);
          EXPECT_EQ(TK_Current_Window(), nullptr);
          EXPECT_EQ(DeskTop.wStart, nullptr);
          EXPECT_EQ(thePort(), &screenPort);
          return;
        }
        Top(second, 100);
        if (c.closed == kChild) {
          Child(child, second);
          EXPECT_EQ(TK_Current_Window(), child.GetWindowHandle());
          child.CloseWindow(TRUE);
          EXPECT_EQ(TK_Current_Window(), second.GetWindowHandle());
        } else {
          second.CloseWindow(TRUE);
          EXPECT_EQ(TK_Current_Window(), first.GetWindowHandle());
        }
        EXPECT_EQ(thePort(), &screenPort);
        second.CloseWindow(FALSE);
        first.CloseWindow(FALSE);
      }();
    }
  });
}

TEST_F(WindowTest, ASecondHideChangesNothing) {
  struct Case {
    const char* name;
    bool child;
  };
  const Case kCases[] = {{"a top window", false}, {"a child window", true}};
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      [&] {
        Wnd parent, sibling, hidden;
        Top(parent);
        if (c.child) {
          Child(sibling, parent);
          Child(hidden, parent);
        } else {
          Top(sibling, 100);
          Top(hidden, 200);
        }
        hidden.HideWindow();
        EXPECT_FALSE(hidden.IsNowShowing());
        const TK_WINDOW focus = TK_Current_Window();
        const WIND_LIST* list = c.child ? parent.GetWindowHandle()->cwStart : DeskTop.wStart;
        std::vector<TK_WINDOW> order;
        for (const WIND_LIST* i = list; i != nullptr; i = i->next) order.push_back(i->data);

        hidden.HideWindow();
        EXPECT_EQ(TK_Current_Window(), focus);
        std::vector<TK_WINDOW> again;
        for (const WIND_LIST* i = list; i != nullptr; i = i->next) again.push_back(i->data);
        EXPECT_EQ(again, order);
        if (c.child) {
          EXPECT_EQ(focus, sibling.GetWindowHandle()) << "the visible child is in front";
        }
        hidden.CloseWindow(FALSE);
        sibling.CloseWindow(FALSE);
        parent.CloseWindow(FALSE);
      }();
    }
  });
}

// The keys go where the person looks once a window hides: never to the hidden window, which
// drops them.
TEST_F(WindowTest, HidingAWindowGivesTheKeysToTheVisibleWindowUnderIt) {
  enum Hidden { kOnlyChild, kFrontChild, kBackChild, kFrontTop };
  struct Case {
    const char* name;
    Hidden hidden;
  };
  const Case kCases[] = {
      {"the only child: its parent", kOnlyChild},
      {"the front child: the visible child behind it", kFrontChild},
      {"a child behind another: the front child keeps them", kBackChild},
      {"the front top window: the visible window behind it", kFrontTop},
  };
  Run([&] {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      [&] {
        Wnd back, front, first, second;
        Top(back);
        Top(front, 100);
        Wnd* hidden = nullptr;
        Wnd* expected = nullptr;
        switch (c.hidden) {
          case kOnlyChild:
            Child(first, front);
            hidden = &first;
            expected = &front;
            break;
          case kFrontChild:
            Child(first, front);
            Child(second, front);
            hidden = &second;
            expected = &first;
            break;
          case kBackChild:
            Child(first, front);
            Child(second, front);
            hidden = &first;
            expected = &second;
            break;
          case kFrontTop:
            Child(first, front);
            hidden = &front;
            expected = &back;
            break;
        }
        hidden->HideWindow();
        EXPECT_EQ(TK_Current_Window(), expected->GetWindowHandle());
        rsEvent key{};
        key.eventType = tkeyClick;
        key.eventButtons = EKEYCENTER;
        const int before = expected->events;
        TK_Send_Message(TK_Current_Window(), &key, 0);
        EXPECT_EQ(expected->events, before + 1);
        EXPECT_EQ(hidden->events, 0);
        second.CloseWindow(FALSE);
        first.CloseWindow(FALSE);
        front.CloseWindow(FALSE);
        back.CloseWindow(FALSE);
      }();
    }
  });
}

TEST_F(WindowTest, AWindowWithAVisibleChildIsNotActive) {
  Run([&] {
    Wnd parent, child;
    Top(parent);
    EXPECT_TRUE(parent.IsActiveWnd());
    Child(child, parent);
    EXPECT_FALSE(parent.IsActiveWnd());
    EXPECT_TRUE(child.IsActiveWnd());
    child.HideWindow();
    EXPECT_TRUE(parent.IsActiveWnd());
    EXPECT_FALSE(child.IsActiveWnd());
    child.CloseWindow(FALSE);
    parent.CloseWindow(FALSE);
  });
}

// What a repaint copies to the screen: only an active window's, never a hidden one's.
TEST_F(WindowTest, ARepaintReachesTheScreenOnlyFromAVisibleWindowWithNothingOverIt) {
  Run([&] {
    struct Case {
      const char* name;
      bool hidden;
      bool child;
      bool copied;
    };
    const Case kCases[] = {
        {"an active window", false, false, true},
        {"a hidden window", true, false, false},
        {"a window with a visible child", false, true, false},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      Wnd w, child;
      Top(w);
      if (c.child) Child(child, w);
      if (c.hidden) w.HideWindow();
      SCREENT_ClearScreen();
      w.PaintWindow();
      EXPECT_EQ(ScreenPixel(90, 70) != 0, c.copied);  // outside the child
      child.CloseWindow(FALSE);
      w.CloseWindow(FALSE);
    }
  });
}

// No rectangle means the whole window, as the spin controls ask for it: the window is painted
// and shown to its far corner, and the toolkit is never handed a null rectangle.
TEST_F(WindowTest, AnUpdateWithoutARectangleCoversTheWholeWindow) {
  Run([&] {
    for (bool own : {true, false}) {
      SCOPED_TRACE(own ? "UpdateWindow" : "UpdateWindowRect");
      Wnd w;
      Top(w);
      SCREENT_ClearScreen();
      if (own) w.UpdateWindow(nullptr);
      else w.UpdateWindowRect(nullptr);
      EXPECT_NE(ScreenPixel(99, 79), 0);
      EXPECT_EQ(ScreenPixel(101, 81), 0) << "nothing beyond the window";
      w.CloseWindow(FALSE);
    }
  });
}

// A see-through child (an option menu over its owner) shows what its owner draws now: the
// owner changes under it, and repainting part of the screen brings both up to date, as a fresh
// repaint of every window draws them; before it, the screen still shows the old owner.
TEST_F(WindowTest, RepaintingPartOfTheScreenShowsTheOwnerThroughASeeThroughChild) {
  Run([&] {
    Wnd w, menu;
    Top(w);
    w.mWindow->cBack = 0x07E0;
    w.PaintWindow();
    menu.CreateWindow(&w, APPLICATION, nullptr, 0, 0, 100, 80, 0, 0);
    menu.mWindow->cBack = kTransparent565;
    CTRL* bar = TK_Create_Control(menu.mWindow, LTEXT, u"", 0, 20, 100, 20, nullptr, inContent, 1);
    bar->cBack = 0x698A;
    menu.PaintWindow();
    EXPECT_EQ(ScreenPixel(50, 5), 0x07E0) << "the owner through the menu";
    EXPECT_EQ(ScreenPixel(50, 25), 0x698A) << "the menu's bar";
    EXPECT_EQ(GRAFIX_CompareWithRepaint().pixels, 0);

    w.mWindow->cBack = 0x001F;  // the owner changes behind the menu
    EXPECT_GT(GRAFIX_CompareWithRepaint().pixels, 0);
    CGrafixWnd::RepaintScreenRect(w.mWindow->wRect);
    EXPECT_EQ(ScreenPixel(50, 5), 0x001F);
    EXPECT_EQ(ScreenPixel(50, 25), 0x698A);
    const GrafixRepaintDiff d = GRAFIX_CompareWithRepaint();
    EXPECT_EQ(d.pixels, 0) << "first at " << d.firstX << ", " << d.firstY;
    menu.CloseWindow(FALSE);
    w.CloseWindow(FALSE);
  });
}

}  // namespace
