// The main menu's engine as the engine task runs it, on the resource image this build made:
// the archive and the fonts where the index says, the frame in memory of the test's own.

#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Apps/MainMenu/inc/k_integration.h"
#include "Apps/MainMenu/inc/kkmenu.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "base/semaphore.h"
#include "image_index.h"
#include "platform/dm340/picture.h"
#include "platform/port/addr.h"
#include "sim/png_file.h"
#include "tests/support/firmware_fixture.h"

namespace menu_test {

// The whole resource image in memory (low, as the address model keeps the heap), with the
// bitmap holder and the two fonts the host layer draws with pointing into it.
inline std::vector<char>& ResourceImage() {
  static std::vector<char> image = [] {
    std::ifstream in(RESOURCE_IMAGE_PATH, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }();
  return image;
}

// Inside a test's machine.
inline void UseResourceImage() {
  std::vector<char>& image = ResourceImage();
  ASSERT_GT(image.size(), static_cast<size_t>(BIN_TAT_KAVELMENU + SZ_TAT_KAVELMENU) - 1);
  TheBmpHolder.Create(PTR_TO_U32(image.data()));
  SS_18b = reinterpret_cast<fontRcd*>(image.data() + BIN_FNT_SS_C16_12);
  SS_20b = reinterpret_cast<fontRcd*>(image.data() + BIN_FNT_SS_C20_15);
  gpResource = nullptr;
  giOffset = 0;
}

// A core drawing into `frame` with the menu applet on it.
struct Menu {
  std::vector<uint16_t> frame = std::vector<uint16_t>(320 * 240, 0);
  KCore* core = nullptr;
  KKMenu* menu = nullptr;
  KKMenuStatic start{};

  bool Create(int focus, UINT16 language, int style = 0) {
    TheSetting.SetData(DATA_LANGUAGE, language);
    start = {focus, language, style};
    core = KCore_Create(nullptr, 0, 0);
    if (KCore_SetRenderMethod(core, 0, 320, 240, frame.data(), 1) != KSUCCESS) return false;
    menu = KKMenu_Create(core, &start, "data/mediamenu/");
    return menu != nullptr;
  }
  ~Menu() {
    KKMenu_Destroy(menu);
    KCore_Release(core);
  }
  void Run(int ms) { KKMenu_Run(menu, ms); }

  dm340::Picture Picture() const {
    dm340::Picture p(320, 240);
    for (size_t i = 0; i < frame.size(); ++i) p.pixels[i] = dm340::rgb_from_565(frame[i]);
    return p;
  }
};

// Compares with a golden picture of tests/fixtures/mainmenu; with MAINMENU_UPDATE_GOLDEN set in
// the environment it writes the golden instead.
inline void ExpectGolden(const dm340::Picture& picture, const std::string& name) {
  const std::string path = std::string(FIXTURE_DIR) + "/mainmenu/" + name;
  std::string error;
  if (std::getenv("MAINMENU_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(phonesim::write_png(path, picture, &error)) << error;
    return;
  }
  dm340::Picture golden;
  ASSERT_TRUE(phonesim::read_png(path, &golden, &error)) << error;
  const phonesim::PictureDiff diff = phonesim::compare_pictures(golden, picture);
  if (!diff.same_size || diff.pixels != 0) {
    phonesim::write_png(name, picture, &error);
  }
  EXPECT_TRUE(diff.same_size);
  EXPECT_EQ(diff.pixels, 0u) << name << " first differs at " << diff.first_x << ","
                             << diff.first_y << "; this run's picture is " << name
                             << " in the test's folder";
}

// A machine per test whose task has the resource image in place.
class MenuTest : public testsupport::FirmwareTest {
 protected:
  void StartInTask() override {
    bSemaInited = FALSE;  // a new machine: the old one's semaphores are gone
    Semaphore_Init();
    UseResourceImage();
    TheSetting.SetData(DATA_LANGUAGE, 0);
  }
};

}  // namespace menu_test
