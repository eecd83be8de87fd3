// The embedded flash: an MMC-protocol card soldered to the SD bus (the firmware's QuorNAND).
//
// It speaks the MultiMediaCard 4.x protocol as far as the phone uses
// it: CMD1 reports busy until the card has powered up, the host gives it its address with
// CMD3, the CSD carries system version 4, CMD6 writes the extended CSD's high-speed
// timing and bus-width bytes, and blocks are addressed by byte. Application commands are not
// part of its protocol, so it stays silent while the micro-SD card is identified.
//
// The image is the data folder's flash.img; the card addresses all of it (up to 4 GB).

#pragma once

#include <array>
#include <memory>

#include "platform/board/memory_card.h"

namespace board {

class EmbeddedFlash : public MemoryCard {
 public:
  static constexpr Timing kTiming{5 * sim::kMilli, 20 * sim::kMicro, 20 * sim::kMicro};
  static constexpr uint32_t kOcr = 0x00FF8080;   // 2.7-3.6 V and 1.7-1.95 V, byte addressing
  static constexpr uint32_t kPowerUpDone = 0x80000000;
  static constexpr unsigned kBusWidthByte = 183;
  static constexpr unsigned kHsTimingByte = 185;

  EmbeddedFlash(sim::EventQueue& events, std::unique_ptr<CardImage> image,
                Timing timing = kTiming);

  const char* name() const override { return "embedded-flash"; }
  uint64_t max_clock_hz() const override;
  uint8_t ext_csd(unsigned index) const { return ext_csd_.at(index); }

 protected:
  Response protocol_command(uint8_t index, uint32_t arg, bool app, bool* handled) override;
  void on_reset() override;
  std::array<uint32_t, 4> cid() const override;
  std::array<uint32_t, 4> csd() const override;

 private:
  Response switch_command(uint32_t arg);

  std::array<uint8_t, 512> ext_csd_{};
};

}  // namespace board
