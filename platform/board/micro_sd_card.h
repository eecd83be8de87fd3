// The micro-SD card in the slot: an SD memory card of the SD 1.x and 2.0 versions as far as
// the phone uses it.
//
// It powers up with ACMD41, publishes its own address with CMD3, carries a version-0 CSD (up to
// 2 GB, byte addressed) and takes its bus width from ACMD6. An image above 2 GB makes it a
// high-capacity card with a version-1 CSD, which stays busy for a host that does not offer
// high capacity in ACMD41, as such cards do. The slot may be empty; a card put in starts from
// power-up.

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/board/memory_card.h"

namespace board {

class MicroSdCard : public MemoryCard {
 public:
  static constexpr Timing kTiming{50 * sim::kMilli, 40 * sim::kMicro, 40 * sim::kMicro};
  static constexpr uint32_t kOcr = 0x00FF8000;  // 2.7-3.6 V
  static constexpr uint32_t kPowerUpDone = 0x80000000;
  static constexpr uint32_t kHighCapacity = 0x40000000;  // HCS in ACMD41, CCS in the answer
  static constexpr uint64_t kStandardCapacityMax = 2ull << 30;

  explicit MicroSdCard(sim::EventQueue& events, Timing timing = kTiming);

  void insert(std::unique_ptr<CardImage> image);
  std::unique_ptr<CardImage> remove();
  bool high_capacity() const { return high_capacity_; }
  // The addresses CMD3 publishes, in turn (the last one repeats). Tests use it for the
  // addresses the host must refuse.
  void set_published_addresses(std::vector<uint16_t> rcas);

  const char* name() const override { return "micro-sd"; }
  uint64_t max_clock_hz() const override { return 25'000'000; }

 protected:
  Response protocol_command(uint8_t index, uint32_t arg, bool app, bool* handled) override;
  std::array<uint32_t, 4> cid() const override;
  std::array<uint32_t, 4> csd() const override;

 private:
  Response app_command(uint8_t index, uint32_t arg, bool* handled);
  uint16_t next_address();

  bool high_capacity_ = false;
  CsdSize size_;
  std::vector<uint16_t> addresses_{0xB368};
  size_t next_address_ = 0;
};

}  // namespace board
