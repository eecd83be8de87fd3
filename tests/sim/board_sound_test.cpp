// The booting board's sound output: --audio wav:FILE records what the board plays, one frame
// for every 1/48000 s of simulated time, as SoX reads it back; nothing plays while the phone
// only boots, so it is silence.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/shell_output.h"
#include "sim/board.h"
#include "sim/data_folder.h"
#include "factory_data.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

using testsupport::TempDir;

std::string run(const std::string& command) { return testsupport::ShellPrinted(command); }

TEST(BoardSound, TheWavFileFollowsSimulatedTime) {
  TempDir tmp;
  DataFolder data;
  ASSERT_NO_FATAL_FAILURE(testing::PrepareFactoryData(tmp / "data", &data));
  Options options = testing::QuietBoardOptions(tmp.path().string());
  options.audio = "wav:" + (tmp / "sound.wav");
  {
    const auto board = make_board(options, data);
    ASSERT_EQ(board->run_for(700 * sim::kMilli).stop, RunResult::Stop::kDeadline);
  }
  const std::string seconds = run("soxi -D " + (tmp / "sound.wav"));
  EXPECT_NEAR(std::strtod(seconds.c_str(), nullptr), 0.7, 0.011) << seconds;
  const std::string stat = run("sox " + (tmp / "sound.wav") + " -n stat");
  EXPECT_NE(stat.find("Maximum amplitude:     0.000000"), std::string::npos) << stat;
}

}  // namespace
}  // namespace phonesim
