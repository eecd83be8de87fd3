// The booting board's resource image: phonesim puts this build's image on the flash, start-up
// maps it into the paged window, and a picture read there through the bitmap holder, page by
// page from the flash, is the picture the generator drew from the manifest.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GLib/bmp_holder.h"
#include "factory_data.h"
#include "platform/nucleus/nucleus.h"
#include "fresh_program.h"
#include "sim/board.h"
#include "tests/support/temp_dir.h"
#include "tools/resimage/manifest.h"
#include "tools/resimage/painter.h"

namespace phonesim {
namespace {

using testsupport::TempDir;

// What a task of the running firmware read through the holder.
struct Reading {
  bool done = false;
  bool found = false;
  image header{};
  std::vector<uint16_t> pixels;
};
Reading g_reading;

VOID ReadPicture(UNSIGNED, VOID*) {
  image* picture = nullptr;
  palData* palette = nullptr;
  g_reading.found = GetBmpImage(BMP_IMG_SETTING_SNOWBOARD, &picture, &palette);
  if (g_reading.found) {
    g_reading.header = *picture;
    const auto* rows = reinterpret_cast<const uint16_t*>(picture + 1);
    g_reading.pixels.assign(rows, rows + picture->imWidth * picture->imHeight);
  }
  g_reading.done = true;
}

void APictureReadThroughTheHolderIsTheOneTheGeneratorDrew() {
  resimage::Manifest manifest;
  std::vector<std::string> errors;
  ASSERT_TRUE(resimage::load_manifest(RESIMAGE_MANIFEST_PATH, &manifest, &errors));
  const resimage::Item* item = nullptr;
  for (const resimage::Item& i : manifest.items) {
    if (i.name == "IMG_SETTING_SNOWBOARD") item = &i;
  }
  ASSERT_NE(item, nullptr);
  const std::vector<uint16_t> drawn = resimage::paint_picture(*item);

  TempDir tmp;
  DataFolder data;
  ASSERT_NO_FATAL_FAILURE(testing::PrepareFactoryData(tmp / "data", &data));
  Options options = testing::QuietBoardOptions(tmp.path().string());
  const auto board = make_board(options, data);
  const RunResult booted = board->run_until(2 * sim::kSecond, [](const LogLine& line) {
    return line.text == "[DB Insert] Application_Initialize_DBInsert";  // the last step
  });
  ASSERT_EQ(booted.stop, RunResult::Stop::kMatched) << booted.detail;

  // A task of the firmware's own, started while the board stands still.
  static NU_TASK task;
  static UINT8 stack[8192];
  std::memset(&task, 0, sizeof task);
  g_reading = Reading{};
  ASSERT_EQ(NU_Create_Task(&task, const_cast<CHAR*>("T_READ"), &ReadPicture, 0, nullptr, stack,
                           sizeof stack, 100, 10, NU_PREEMPT, NU_START),
            NU_SUCCESS);
  ASSERT_EQ(board->run_for(500 * sim::kMilli).stop, RunResult::Stop::kDeadline);
  ASSERT_TRUE(g_reading.done);
  ASSERT_TRUE(g_reading.found);
  EXPECT_EQ(g_reading.header.imWidth, 320);
  EXPECT_EQ(g_reading.header.imHeight, 240);
  EXPECT_EQ(g_reading.header.imBytes, 640);
  EXPECT_EQ(g_reading.header.imBits, 16);
  EXPECT_EQ(g_reading.pixels, drawn);
}

TEST(BoardResources, APictureReadThroughTheHolderIsTheOneTheGeneratorDrew) {
  testing::InFreshProgram(&APictureReadThroughTheHolderIsTheOneTheGeneratorDrew);
}

}  // namespace
}  // namespace phonesim
