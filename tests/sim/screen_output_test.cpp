// phonesim's screen outputs: the folder of PNG files records each change of the screen and
// nothing else, and the window opens and takes pictures without a real display.

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "sim/png_file.h"
#include "sim/screen_output.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

std::set<std::string> files_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST(ScreenOutput, PngFolderWritesEachChangeOnce) {
  testsupport::TempDir dir;
  std::string note;
  auto out = make_screen_output("png:" + (dir / "shots"), &note);
  ASSERT_NE(out, nullptr) << note;
  dm340::Picture screen(320, 240);
  int composed = 0;
  auto compose = [&] {
    ++composed;
    return Screens{screen, {}};
  };
  const sim::Nanos ms = sim::kMilli;
  out->frame(15 * ms, compose);                // first look: written
  out->frame(30 * ms, compose);                // too soon to look again
  out->frame(120 * ms, compose);               // unchanged: nothing written
  screen.at(3, 4) = dm340::rgb(9, 9, 9);
  out->frame(150 * ms, compose);               // too soon
  out->frame(225 * ms, compose);               // the change
  EXPECT_EQ(composed, 3);
  EXPECT_EQ(files_in(dir.path() / "shots"),
            (std::set<std::string>{"screen-0000000015.png", "screen-0000000225.png",
                                   "screen.png"}));
  dm340::Picture latest;
  std::string error;
  ASSERT_TRUE(read_png(dir / "shots/screen.png", &latest, &error)) << error;
  EXPECT_EQ(latest, screen);
}

// The TV picture has files of its own while there is one; the panel's stay as they were.
TEST(ScreenOutput, PngFolderWritesTheTvPictureWhileThereIsOne) {
  testsupport::TempDir dir;
  std::string note;
  auto out = make_screen_output("png:" + (dir / "shots"), &note);
  ASSERT_NE(out, nullptr) << note;
  Screens now{dm340::Picture(320, 240), {}};
  auto compose = [&] { return now; };
  const sim::Nanos ms = sim::kMilli;
  out->frame(0, compose);
  now.tv = dm340::Picture(720, 576, dm340::rgb(0, 0, 200));
  out->frame(100 * ms, compose);  // the TV comes on
  dm340::Picture tv;
  std::string error;
  ASSERT_TRUE(read_png(dir / "shots/tv.png", &tv, &error)) << error;
  EXPECT_EQ(tv, now.tv);
  out->frame(200 * ms, compose);  // unchanged
  now.tv = {};
  out->frame(300 * ms, compose);  // the TV gets no picture any more
  EXPECT_EQ(files_in(dir.path() / "shots"),
            (std::set<std::string>{"screen-0000000000.png", "screen.png", "tv-0000000100.png"}));
}

TEST(ScreenOutput, NoneShowsNothing) {
  std::string note;
  EXPECT_EQ(make_screen_output("none", &note), nullptr);
  EXPECT_TRUE(note.empty());
}

TEST(ScreenOutput, WindowTakesPicturesOnAnOffscreenDisplay) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string note;
  auto out = make_screen_output("sdl", &note);
  ::unsetenv("SDL_VIDEODRIVER");
  if (!out) GTEST_SKIP() << note;
  int composed = 0;
  out->frame(0, [&] {
    ++composed;
    return Screens{dm340::Picture(320, 240, dm340::rgb(0, 128, 0)),
                   dm340::Picture(720, 480, dm340::rgb(0, 0, 128))};
  });
  // The window's frame-rate limit depends on the wall clock, so it is not asserted here.
  EXPECT_EQ(composed, 1);
  out.reset();  // closes the window and joins its thread
}

}  // namespace
}  // namespace phonesim
