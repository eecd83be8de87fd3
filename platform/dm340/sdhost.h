// The SD/MMC host controller (SDIF) and the bus it drives.
//
// The firmware writes an argument and a command word; the controller sends the command to
// every card on the bus, and when the response phase ends (answered or timed out) it shows
// the answer in RSP0..7 and raises RSP_END. A command that carries data then moves 512-byte
// blocks through a one-block buffer behind the 16-bit data port BUF0: BRE says a received
// block waits to be read, BWE that the buffer may be filled with the next block to send.
// With the sector count enabled (STOP bit 8) the data phase ends after SECCNT blocks (0 means
// 65536) with RW_ACCS_END; the cards stay in their data state until the firmware's stop
// command. Every phase takes simulated time at the card clock (controller clock / divisor).
//
// Register map (16-bit, from 0x00030E00):
//   0x00 CMD        bits 5..0 index, 7..6 = 01 application command, 10..8 response kind
//                   (0: by index), 11 data, 12 read, 13 multi-block, 14 the sector count ends it
//   0x02 PORTSEL    kept, no effect
//   0x04 ARG0  0x06 ARG1     argument bits 15..0, 31..16
//   0x08 STOP       bit 8 sector count enable; bit 0 written 1 ends an open data phase
//   0x0A SECCNT     blocks of the next data phase
//   0x0C..0x1A RSP0..7       bit k of RSPn is bit 8 + 16n + k of the response
//   0x1C INFO1  0x1E INFO2   events latch and are cleared by writing 0 to them; CARD_DETECT,
//                            WP, DAT0 and CBSY show the present level
//   0x20 INFO1_MASK 0x22 INFO2_MASK   a set bit keeps that event off the interrupt line
//   0x24 CLK_CTRL   bits 7..0 divider code, bit 8 SCKEN (a write of the code clears it)
//   0x26 SIZE       block length in bytes (at most 512)
//   0x28 OPTION     bits 7..4 data time-out 2^(13 + n) card clocks, bit 15 one-bit bus
//   0x2C ERR_STS1   read-only: bits 14..12 the last write's CRC status token (010 when fine),
//                   bit 0 response index, bit 2 response end bit, bit 8 response CRC,
//                   bit 10 read data CRC, bit 11 write CRC status not positive
//   0x2E ERR_STS2   read-only: bit 0 response time-out, bit 4 read data time-out,
//                   bit 5 write CRC status time-out
//   0x30 BUF0       the data port
//   0xE0 SOFT_RST   bit 0 written 0 holds the controller in reset, 1 releases it
// Error registers are cleared when a command starts.
//
// The interrupt request (source 18 of the interrupt controller) is a level: any event bit of
// INFO1 or INFO2 that is set and not masked.

#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "platform/dm340/bus.h"
#include "platform/dm340/bus_run.h"
#include "platform/port/simtime.h"

namespace dm340 {

// A card on the SD bus as the controller sees it. Cards decide for themselves whether a
// command is meant for them (by state and address); the controller only carries bits.
class SdBusCard {
 public:
  struct Response {
    enum class Kind { kNone, kShort, kLong };
    Kind kind = Kind::kNone;
    uint32_t value = 0;                 // the 32 content bits of a 48-bit response
    std::array<uint32_t, 4> reg{};      // a 136-bit response: register bits 127..0,
                                        // reg[0] = bits 31..0
  };
  // kSilent: nothing comes back (no start bit, no CRC status); kCrcError: garbled data or a
  // write the card rejects for its CRC; kWriteError: a write the card could not program.
  enum class Data { kOk, kSilent, kCrcError, kWriteError };

  virtual ~SdBusCard() = default;
  virtual const char* name() const = 0;

  // A command as it reaches the card (index without the application prefix bits; the card
  // knows from the previous CMD55 whether it is an application command).
  virtual Response command(uint8_t index, uint32_t arg) = 0;

  // The data phase of a command the card answered: read_block fills one block, write_block
  // takes one. end_data is the controller giving up on a failed phase: the card goes back to
  // where a stop command would have put it.
  virtual Data read_block(std::span<uint8_t> out) = 0;
  virtual Data write_block(std::span<const uint8_t> in) = 0;
  virtual void end_data() = 0;
  // The blocks the card has taken so far are programmed for good: the controller calls it as
  // the last block of a data phase is taken and as a phase ends. False: they could not be.
  virtual bool settle() { return true; }

  // Signalling limits: the fastest card clock it follows and the data bus width it drives
  // (1 or 4). A faster clock or another width garbles what it sends and receives.
  virtual uint64_t max_clock_hz() const = 0;
  virtual unsigned bus_width() const = 0;

  // Time from the read command to the first block, and programming time after each block.
  virtual sim::Nanos access_time() const = 0;
  virtual sim::Nanos program_time() const = 0;
};

class SdHost : public BusDevice, public BusFifo {
 public:
  static constexpr uint32_t kBase = 0x00030E00;
  static constexpr uint32_t kSize = 0x100;
  static constexpr unsigned kIrq = 18;                        // INT_SDIF, irq::kSdif
  static constexpr uint64_t kControllerHz = 54'000'000;       // PLL A / 4 at boot
  static constexpr unsigned kBlockMax = 512;

  // INFO1
  static constexpr uint16_t kRspEnd = 0x0001;
  static constexpr uint16_t kAccessEnd = 0x0004;
  static constexpr uint16_t kCardRemoved = 0x0008;
  static constexpr uint16_t kCardInserted = 0x0010;
  static constexpr uint16_t kCardDetect = 0x0020;
  static constexpr uint16_t kWriteEnabled = 0x0080;
  // INFO2
  static constexpr uint16_t kCmdErr = 0x0001;
  static constexpr uint16_t kCrcErr = 0x0002;
  static constexpr uint16_t kEndErr = 0x0004;
  static constexpr uint16_t kDataTimeout = 0x0008;
  static constexpr uint16_t kIllegalWrite = 0x0010;
  static constexpr uint16_t kIllegalRead = 0x0020;
  static constexpr uint16_t kRspTimeout = 0x0040;
  static constexpr uint16_t kDat0 = 0x0080;
  static constexpr uint16_t kBre = 0x0100;
  static constexpr uint16_t kBwe = 0x0200;
  static constexpr uint16_t kCmdBusy = 0x4000;
  static constexpr uint16_t kIllegalAccess = 0x8000;
  // ERR_STS1 / ERR_STS2
  static constexpr uint16_t kCrcStatusGood = 0x2000;          // token 010 in bits 14..12
  static constexpr uint16_t kCrcStatusBad = 0x5000;           // token 101: CRC error
  static constexpr uint16_t kCrcStatusWriteError = 0x6000;    // token 110: not programmed

  // Events of the trace, newest last.
  struct Command {
    sim::Nanos at;
    uint16_t word;
    uint32_t arg;
    bool answered;
  };
  static constexpr size_t kTraceDepth = 512;

  SdHost(sim::EventQueue& events, std::function<void(bool)> irq_line);
  ~SdHost() override;
  SdHost(const SdHost&) = delete;
  SdHost& operator=(const SdHost&) = delete;

  void attach();
  void detach();

  // The board's wiring: cards on the bus, and the card-detect input (this board leaves it
  // showing a card: the soldered flash).
  void connect(SdBusCard* card);
  void disconnect(SdBusCard* card);
  void set_card_detect(bool present);

  const char* name() const override { return "sdif"; }
  uint16_t read16(uint32_t addr) override;
  void write16(uint32_t addr, uint16_t value) override;
  // BUF0 takes a run that stays within the block in flight at once.
  bool can_run16(uint32_t addr, uint32_t count, bool write) const override;
  void read16_run(uint32_t addr, uint16_t* out, uint32_t count) override;
  void write16_run(uint32_t addr, const uint16_t* in, uint32_t count) override;

  uint64_t card_divisor() const;
  uint64_t card_clock_hz() const;
  bool clock_enabled() const { return (clk_ctrl_ & kSckEn) != 0; }
  bool irq_requested() const { return irq_level_; }
  const std::deque<Command>& trace() const { return trace_; }
  uint64_t blocks_read() const { return blocks_read_; }
  uint64_t blocks_written() const { return blocks_written_; }

 private:
  static constexpr uint16_t kSckEn = 0x0100;

  enum class Phase { kIdle, kCommand, kReading, kWriting };
  struct Decoded {
    SdBusCard::Response::Kind kind;
    bool data;
    bool read;
    bool multi;
  };

  Decoded decode(uint16_t word) const;
  void reset();
  void start_command();
  void finish_command(SdBusCard::Response r, int answers, bool garbled);
  void start_data();
  void fetch_block();
  void send_block();
  void block_done();
  void fail_data(uint16_t info2, uint16_t err1, uint16_t err2, sim::Nanos after);
  void end_data_phase();
  void cancel_events();
  sim::Nanos clocks(uint64_t n) const;
  sim::Nanos data_timeout() const;
  sim::Nanos block_time() const;
  bool signal_ok(const SdBusCard& card, bool data) const;
  void update_irq();

  sim::EventQueue& events_;
  std::function<void(bool)> irq_line_;
  std::vector<SdBusCard*> cards_;
  bool card_detect_ = true;

  // Registers.
  uint16_t cmd_ = 0;
  uint16_t portsel_ = 0;
  uint16_t arg0_ = 0, arg1_ = 0;
  uint16_t stop_ = 0;
  uint16_t seccnt_ = 0;
  std::array<uint16_t, 8> rsp_{};
  uint16_t info1_ = 0, info2_ = 0;
  uint16_t mask1_ = 0, mask2_ = 0;
  uint16_t clk_ctrl_ = 0;
  uint16_t size_ = 0;
  uint16_t option_ = 0;
  uint16_t err1_ = 0, err2_ = 0;
  bool in_reset_ = false;
  bool irq_level_ = false;

  // The command and data phases in flight.
  Phase phase_ = Phase::kIdle;
  bool command_waits_for_clock_ = false;
  sim::EventId event_ = 0;
  SdBusCard* data_card_ = nullptr;
  uint32_t blocks_left_ = 0;     // UINT32_MAX: until STOP bit 0
  bool buffer_full_ = false;
  unsigned port_pos_ = 0;        // halfwords moved through BUF0 in this block
  unsigned block_words_ = 256;
  alignas(8) std::array<uint16_t, kBlockMax / 2> buffer_{};

  std::deque<Command> trace_;
  uint64_t blocks_read_ = 0;
  uint64_t blocks_written_ = 0;
};

}  // namespace dm340
