// The booting board's storage: the embedded flash on the data folder's image comes up in the
// firmware's start-up, and the memory-card slot takes and gives back card images between runs.

#include <string>

#include <gtest/gtest.h>

#include "platform/board/card_image.h"
#include "sim/board.h"
#include "sim/data_folder.h"
#include "factory_data.h"
#include "temp_dir.h"

namespace phonesim {
namespace {

using testing::TempDir;

TEST(BoardStorage, FlashComesUpAndTheSlotTakesAndGivesCards) {
  TempDir tmp;
  DataFolder data;
  std::string error;
  ASSERT_NO_FATAL_FAILURE(testing::PrepareFactoryData(tmp / "data", &data));
  ASSERT_TRUE(board::CardImage::create_blank(tmp / "card.img", 4 << 20, &error)) << error;
  Options options = testing::QuietBoardOptions(tmp.path().string());
  options.card = tmp / "card.img";

  const auto board = make_board(options, data);
  const RunResult r = board->run_until(2 * sim::kSecond, [](const LogLine& line) {
    return line.text.find("MMC card is initialized ... ") == 0;
  });
  ASSERT_EQ(r.stop, RunResult::Stop::kMatched) << r.detail;

  ASSERT_TRUE(board->has_card_slot());
  std::string why;
  EXPECT_TRUE(board->remove_card(&why)) << why;
  EXPECT_FALSE(board->remove_card(&why));
  EXPECT_NE(why.find("already empty"), std::string::npos) << why;
  EXPECT_FALSE(board->insert_card(tmp / "missing.img", &why));
  EXPECT_NE(why.find("missing.img"), std::string::npos) << why;
  EXPECT_TRUE(board->insert_card(tmp / "card.img", &why)) << why;
  EXPECT_EQ(board->run_for(500 * sim::kMilli).stop, RunResult::Stop::kDeadline);
}

}  // namespace
}  // namespace phonesim
