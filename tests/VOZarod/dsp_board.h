// The board the DSP layer's tests run on: the chip's models with the host port and the DSP
// stand-in behind it, the interrupt layer and the tick in place, and the port's own interrupt
// service registered for line 11, as the DSP's users register theirs.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VOZarod/DspAlgs/dsp_code.h"
#include "VOZarod/DspAlgs/hdi.h"
#include "drivers/UTIL/interrupt.h"
#include "VOZarod/DspAlgs/dsplock.h"
#include "platform/dm340/hpi.h"
#include "platform/dsp/dsp.h"
#include "platform/dsp/id_record.h"
#include "tests/base/board_fixture.h"

namespace dsp_test {

// An image of our own: the identity record naming `program`, and `extra` more records.
class TestImage {
 public:
  explicit TestImage(const std::string& program, uint16_t caps = dsp::kCapRegisterCommands,
                     std::vector<std::pair<uint16_t, uint16_t>> extra = {}) {
    dsp::IdRecord id{program, caps, 0, 0};
    const dsp::IdWords w = dsp::make_id_record(id, 7);
    words_.push_back(std::vector<UINT16>(w.begin(), w.end()));
    records_.push_back({dsp::kIdRecordAddress, dsp::kIdRecordWords, nullptr});
    for (auto [address, size] : extra) {
      std::vector<UINT16> words(size);
      for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<UINT16>(address + i);
      words_.push_back(std::move(words));
      records_.push_back({address, size, nullptr});
    }
    for (size_t i = 0; i < records_.size(); ++i) records_[i].code = words_[i].data();
    records_.push_back({0, 0, nullptr});
  }
  const DSPCODESOURCE* get() const { return records_.data(); }

 private:
  std::vector<std::vector<UINT16>> words_;
  std::vector<DSPCODESOURCE> records_;
};

inline void DspLisr(INT) { HDI_isr(); }

class DspBoard : public boot_test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    hpi = std::make_unique<dm340::Hpi>(Chip().intc);
    hpi->attach();
    dsp = std::make_unique<dsp::Dsp>(sim::events(), *hpi);
  }
  void TearDown() override {
    dsp.reset();
    if (hpi) hpi->detach();
    hpi.reset();
    BoardTest::TearDown();
  }

  // Runs `body` as a task on a board whose DSP interrupt goes to the port's service, for at
  // most `limit` of simulated time.
  void RunDsp(std::function<void()> body, sim::Nanos limit = 120 * sim::kSecond) {
    RunBoardTask(
        [] {
          OpenDebugPort();
          LOCK_Semaphore = 0;
          dsplock_init();
          DM320_Interrupt_RegisterLISR(eDM320_Interrupt_IMGBUF, DspLisr);
        },
        [body] {
          HDI_init();
          HDI_initFlags();
          body();
        },
        10, limit);
  }

  // Downloads `image` and checks that the DSP started it.
  void Load(const DSPCODESOURCE* image) {
    ASSERT_EQ(HDI_loadDSPCode(image), 0);
    ASSERT_NE(dsp->program(), nullptr);
  }

  std::unique_ptr<dm340::Hpi> hpi;
  std::unique_ptr<dsp::Dsp> dsp;
};

}  // namespace dsp_test
