// A machine for the list box: the window system's core, this build's resource image in the
// paged window (pictures and fonts), the toolkit started as the phone starts it, and one
// full-screen application window with a plain background control under the list. Observer
// events are recorded in order.

#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps/Common/Controls/inc/ListBox.h"
#include "GLib/bmp_holder.h"
#include "base/DBGUTL/debug.h"
#include "base/memory_pool.h"
#include "Startup/startup.h"
#include "base/system_label.h"
#include "platform/dm340/picture.h"
#include "support/firmware_fixture.h"
#include "support/paged_memory.h"
#include "tests/Apps/Common/Grafix/toolkit_start.h"
#include "tests/support/window_system.h"

namespace list_test {

struct Event {
  ListBoxEvent event;
  INT32 parent, child;
  std::u16string text, additional;
  bool textNull, additionalNull;
  INT32 cmd;
  UINT32 id;
};

class Recorder : public MListBoxObserver {
 public:
  void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParent, INT32 aChild, UNICHAR* aText,
                         UNICHAR* aAdditional, INT32 aCmd, UINT32 aId) override {
    events.push_back({aEvent, aParent, aChild, aText ? aText : u"", aAdditional ? aAdditional : u"",
                      aText == nullptr, aAdditional == nullptr, aCmd, aId});
  }
  std::vector<Event> events;
};

class TestWnd : public CControlGrafixWnd {
 public:
  TestWnd() : CControlGrafixWnd(FALSE) {}
};

// The list panels' blue (#16306B) as RGB565.
inline constexpr INT32 kPanelBlue = 0x118D;

class ListBoard : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    testsupport::PagedMemoryUp();
    // The image first: it takes the paged pool's first block, which shows the flash's image.
    testsupport::PutResourceImage(RESOURCE_IMAGE_PATH);
    LoadVirtualImage();
    SystemMemory_Init();
    TheSystemLabel.m_mSLC.clear();
    TheSystemLabel.Init();
    testsupport::ForgetWindowSystem();
    InitUILock();
    CGrafixInitT::InitializeEventGrp();
    grafix_test::StartToolkit();
    container = CAsyncTimerContainer::CreateContainer("ListCont");
    wnd = new TestWnd();
    wnd->CreateWindow(nullptr, APPLICATION, nullptr, 0, 0, 320, 240, 0, 0);
    CTRL* bg = TK_Create_Control(wnd->mWindow, LTEXT, nullptr, 0, 0, 320, 240, nullptr,
                                 inContent, 9999);
    bg->data = const_cast<UNICHAR*>(u"");
    bg->cBack = kPanelBlue;
    wnd->SaveScrPort();
    CTRL_Paint_Controls(wnd->mWindow);
    wnd->RestoreScrPort();
  }
  void TearDown() override {
    grafix_test::StopToolkit();
    testsupport::FirmwareTest::TearDown();
  }

  static CListBoxInfo Info(ListBoxDrawingType type, UINT32 perPage, CRect rect,
                           ListBoxFlushType flush = EDelayedFlush,
                           SettingStyle style = ESettingStyleNone,
                           ListScrollBarType bar = EScrollBarRight) {
    CListBoxInfo info;
    info.mNumberOfItemsPerPage = perPage;
    info.mListBoxRect = rect;
    info.mDrawingType = type;
    info.mScrollBarType = bar;
    info.mFlushType = flush;
    info.mSettingStyle = style;
    return info;
  }

  // A list of `texts` rows (EListText) on the test window.
  CListBox* MakeList(const CListBoxInfo& info, const std::vector<std::u16string>& texts,
                     UINT32 type = EListText) {
    auto* list = new CListBox(wnd, &recorder, container);
    CListBoxInfo copy = info;
    copy.mWnd = wnd->mWindow;
    list->InitListBox(copy, -1);
    for (size_t i = 0; i < texts.size(); ++i) {
      list->AddItem(texts[i].c_str(), type, nullptr, static_cast<INT32>(100 + i),
                    static_cast<UINT32>(1000 + i));
    }
    return list;
  }

  static std::vector<std::u16string> Names(int n, const char16_t* stem = u"Row ") {
    std::vector<std::u16string> v;
    for (int i = 0; i < n; ++i) {
      std::u16string s = stem;
      for (char c : std::to_string(i)) s += static_cast<char16_t>(c);
      v.push_back(s);
    }
    return v;
  }

  static std::u16string Text(const UNICHAR* t) { return t ? std::u16string(t) : u"<null>"; }

  // The screen is exactly what a fresh repaint of every window draws.
  static void ExpectFreshRepaint(const std::string& where) {
    const GrafixRepaintDiff d = GRAFIX_CompareWithRepaint();
    EXPECT_EQ(d.pixels, 0) << where << ": the first at (" << d.firstX << ", " << d.firstY
                           << "), 0x" << std::hex << d.shown << " shown, 0x" << d.fresh
                           << " fresh";
  }

  // The rows' texts in model order.
  static std::u16string Order(CListBox* list) {
    std::u16string s;
    for (CListBoxItem* item : *list->GetListBoxItems()) s += item->mListBoxItemText;
    return s;
  }

  static rsEvent Click(INT16 key) {
    rsEvent e{};
    e.eventType = tkeyClick;
    e.eventButtons = key;
    return e;
  }
  static rsEvent Sweep(INT16 strip, INT16 direction) {
    rsEvent e{};
    e.eventType = tkeySweep;
    e.eventButtons = strip;
    e.eventUser[1] = direction;
    return e;
  }

  // The window's port in `r`, as a picture.
  dm340::Picture Grab(const rect& r) const {
    const grafMap* map = wnd->mWindow->wPort->portMap;
    dm340::Picture p(r.Xmax - r.Xmin, r.Ymax - r.Ymin);
    for (int y = r.Ymin; y < r.Ymax; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(map->pixBase + y * map->pixBytes);
      for (int x = r.Xmin; x < r.Xmax; ++x) p.at(x - r.Xmin, y - r.Ymin) = dm340::rgb_from_565(row[x]);
    }
    return p;
  }
  uint16_t PixelAt(int x, int y) const {
    const grafMap* map = wnd->mWindow->wPort->portMap;
    return reinterpret_cast<const uint16_t*>(map->pixBase + y * map->pixBytes)[x];
  }

  TestWnd* wnd = nullptr;
  CAsyncTimerContainer* container = nullptr;
  Recorder recorder;
};

}  // namespace list_test
