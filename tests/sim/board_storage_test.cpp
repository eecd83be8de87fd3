// The booting board's storage: the embedded flash on the data folder's image comes up in the
// firmware's start-up, and the memory-card slot takes and gives back card images between runs,
// each change reported to the firmware as the modem side would.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/board/card_image.h"
#include "fresh_program.h"
#include "sim/board.h"
#include "sim/data_folder.h"
#include "factory_data.h"
#include "tests/support/temp_dir.h"

namespace phonesim {
namespace {

using testsupport::TempDir;

// The modem side watches the slot on the phone: the board reports the card in it at power-on
// once the firmware's link is up, and each card taken out or put in.
void FlashComesUpAndTheSlotReportsItsCardsToTheFirmware() {
  TempDir tmp;
  DataFolder data;
  std::string error;
  ASSERT_NO_FATAL_FAILURE(testing::PrepareFactoryData(tmp / "data", &data));
  ASSERT_TRUE(board::CardImage::create_blank(tmp / "card.img", 4 << 20, &error)) << error;
  Options options = testing::QuietBoardOptions(tmp.path().string());
  options.card = tmp / "card.img";

  const auto board = make_board(options, data);
  auto until = [&board](const std::string& start) {
    const RunResult r = board->run_until(board->now() + 3 * sim::kSecond, [&](const LogLine& line) {
      return line.text.rfind(start, 0) == 0;
    });
    EXPECT_EQ(r.stop, RunResult::Stop::kMatched) << start << " " << r.detail;
  };
  until("MMC card is initialized ... ");
  until("SD card need a format.");  // a blank card
  std::vector<Machine::ModemMessage> sent;
  ASSERT_TRUE(board->modem_received(&sent));
  EXPECT_NE(std::find(sent.begin(), sent.end(), Machine::ModemMessage{1, 2, {2}}), sent.end());

  ASSERT_TRUE(board->has_card_slot());
  std::string why;
  EXPECT_TRUE(board->remove_card(&why)) << why;
  until("SD card is removed");
  EXPECT_FALSE(board->remove_card(&why));
  EXPECT_NE(why.find("already empty"), std::string::npos) << why;
  EXPECT_FALSE(board->insert_card(tmp / "missing.img", &why));
  EXPECT_NE(why.find("missing.img"), std::string::npos) << why;
  EXPECT_TRUE(board->insert_card("", &why)) << why;  // the same card back
  until("SD card is inserted");
  until("SD card need a format.");
}

TEST(BoardStorage, FlashComesUpAndTheSlotReportsItsCardsToTheFirmware) {
  testing::InFreshProgram(&FlashComesUpAndTheSlotReportsItsCardsToTheFirmware);
}

}  // namespace
}  // namespace phonesim
