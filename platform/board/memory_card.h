// What the embedded flash and the micro-SD card have in common on the SD bus: the card states,
// the status word, addressed commands, selection, and byte-addressed 512-byte block reads and
// writes over an image file. The two protocols differ in identification and in their own
// commands, which the subclasses answer.
//
// A card takes part in every command on the bus and answers only those meant for it: a
// broadcast command in a state where it applies, or an addressed one carrying its address. A
// command that is not legal in its state gets no answer and sets ILLEGAL_COMMAND for the next
// status. Error bits are reported once and cleared.
//
// Faults for tests: refuse writes after a number of sectors (a write error for every block
// after them), fail reads of one sector (a data CRC error), stall the data lines (commands are
// still answered, no block moves), and disappear from the bus: now, after a number of further
// data blocks, or on receiving a given command.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/board/card_image.h"
#include "platform/dm340/sd_commands.h"
#include "platform/dm340/sdhost.h"
#include "platform/port/simtime.h"

namespace board {

namespace sd_cmd = dm340::sd_cmd;

class MemoryCard : public dm340::SdBusCard {
 public:
  enum class State : uint8_t {
    kIdle = 0, kReady = 1, kIdent = 2, kStby = 3, kTran = 4, kData = 5, kRcv = 6, kPrg = 7,
    kDis = 8,
    kIna = 15,  // inactive: silent until power is cycled
  };

  // Card status bits.
  static constexpr uint32_t kOutOfRange = 1u << 31;
  static constexpr uint32_t kAddressError = 1u << 30;
  static constexpr uint32_t kBlockLenError = 1u << 29;
  static constexpr uint32_t kWpViolation = 1u << 26;
  static constexpr uint32_t kIllegalCommand = 1u << 22;
  static constexpr uint32_t kCardEccFailed = 1u << 21;
  static constexpr uint32_t kError = 1u << 19;
  static constexpr uint32_t kReadyForData = 1u << 8;
  static constexpr uint32_t kSwitchError = 1u << 7;
  static constexpr uint32_t kAppCmd = 1u << 5;

  static constexpr uint32_t kSector = 512;

  struct Timing {
    sim::Nanos power_up;  // from the first operating-conditions command to ready
    sim::Nanos access;    // read command to first block
    sim::Nanos program;   // programming of each written block
  };

  MemoryCard(sim::EventQueue& events, Timing timing);

  // SdBusCard.
  Response command(uint8_t index, uint32_t arg) override;
  Data read_block(std::span<uint8_t> out) override;
  Data write_block(std::span<const uint8_t> in) override;
  void end_data() override;
  bool settle() override;
  unsigned bus_width() const override { return width_; }
  sim::Nanos access_time() const override { return timing_.access; }
  sim::Nanos program_time() const override { return timing_.program; }

  bool present() const { return present_ && image_ != nullptr; }
  State state() const { return state_; }
  uint16_t rca() const { return rca_; }
  uint64_t capacity() const { return capacity_; }  // bytes the card addresses
  CardImage* image() { return image_.get(); }
  uint64_t sectors_read() const { return sectors_read_; }
  uint64_t sectors_written() const { return sectors_written_; }

  // Faults.
  void refuse_writes_after(uint64_t sectors) { write_budget_ = sectors; }
  void fail_reads_of(uint32_t sector, unsigned times = 1) {
    bad_sector_ = sector;
    bad_reads_left_ = times;
  }
  void pull_after_blocks(uint64_t blocks) { pull_countdown_ = blocks; }
  // Vanishes when the `occurrence`-th command of this index (1 = the next) reaches it.
  void pull_on_command(uint8_t index, unsigned occurrence = 1) {
    pull_index_ = index;
    pull_occurrence_ = occurrence;
  }
  void stall_data(bool stalled) { stalled_ = stalled; }
  void pull() { present_ = false; }
  void clear_faults();

 protected:
  // Identification and protocol commands. `handled` false: the card core decides.
  virtual Response protocol_command(uint8_t index, uint32_t arg, bool app, bool* handled) = 0;
  // The protocol's own state goes back to its power-up values (insertion, go-idle command).
  virtual void on_reset() {}
  virtual std::array<uint32_t, 4> cid() const = 0;
  virtual std::array<uint32_t, 4> csd() const = 0;

  // Puts an image in (or takes it out with nullptr) and powers the card up from idle.
  void load(std::unique_ptr<CardImage> image, uint64_t capacity);
  std::unique_ptr<CardImage> take_image();  // the card leaves the bus with its image
  void set_state(State s) { state_ = s; }
  void set_rca(uint16_t rca) { rca_ = rca; }
  void set_width(unsigned w) { width_ = w; }
  void set_app_cmd() { app_cmd_ = true; }
  void add_error(uint32_t bits) { errors_ |= bits; }
  bool addressed(uint32_t arg) const { return (arg >> 16) == rca_; }
  sim::Nanos now() const { return events_.now(); }
  // Operating conditions: busy until power_up has passed since the first request.
  bool powered_up();

  Response none() const { return {}; }
  Response illegal();
  Response r1(uint32_t errors = 0);  // status before the command changes the state
  uint32_t take_status(uint32_t errors = 0);  // the status word; its errors are now reported
  Response short_reply(uint32_t value) const;
  Response long_reply(const std::array<uint32_t, 4>& reg) const;
  uint32_t status_word(uint32_t errors) const;

 private:
  Response read_command(uint8_t index, uint32_t arg);
  bool read_sector(std::span<uint8_t> out);
  Response write_command(uint8_t index, uint32_t arg);
  bool pull_due();

  sim::EventQueue& events_;
  Timing timing_;
  std::unique_ptr<CardImage> image_;
  uint64_t capacity_ = 0;
  bool present_ = true;

  State state_ = State::kIdle;
  uint16_t rca_ = 0;
  unsigned width_ = 1;
  uint32_t block_len_ = kSector;
  uint32_t errors_ = 0;
  bool app_cmd_ = false;
  sim::Nanos ready_at_ = 0;
  bool power_up_started_ = false;

  uint64_t cursor_ = 0;  // byte address of the next block
  bool multi_ = false;
  // A multiple-block read takes the image a piece at a time: what it read ahead serves its
  // next blocks, and goes at the next command or data phase. A piece is as long as the last
  // multiple-block read was, and twice what this one has read so far when it runs on, up to
  // kReadAhead: a reader of short runs does not read 64 KB of the image for each.
  static constexpr size_t kReadAhead = 64 * 1024;
  static constexpr size_t kMinPiece = 16 * 1024;
  std::vector<uint8_t> ahead_;
  uint64_t ahead_at_ = 0;
  size_t run_bytes_ = 0;       // what this multiple-block read has served
  size_t last_run_bytes_ = 0;  // what the last one served

  uint64_t write_budget_ = UINT64_MAX;
  uint32_t bad_sector_ = 0;
  unsigned bad_reads_left_ = 0;
  uint64_t pull_countdown_ = UINT64_MAX;
  int pull_index_ = -1;
  unsigned pull_occurrence_ = 0;
  bool stalled_ = false;

  uint64_t sectors_read_ = 0;
  uint64_t sectors_written_ = 0;
};

// The CSD's size fields for a capacity: 2^read_bl_len x (c_size + 1) x 2^(c_size_mult + 2)
// bytes, the largest such size not above `bytes`, in the finest steps the fields allow.
struct CsdSize {
  unsigned read_bl_len = 9;
  unsigned c_size_mult = 0;
  unsigned c_size = 0;
  uint64_t bytes = 0;
};
CsdSize csd_size(uint64_t bytes, unsigned max_read_bl_len);

// CRC7 of a register's bits 127..8, placed in bits 7..1 with the end bit 0 set.
void seal_register(std::array<uint32_t, 4>& reg);
// Stores `value` into bits [lsb, lsb + width) of a 128-bit register.
void put_bits(std::array<uint32_t, 4>& reg, unsigned lsb, unsigned width, uint32_t value);

}  // namespace board
