// The modem side's end of the link, at the level of the wire: the shared window's pipes, their
// header bursts, the 32-byte cells and the message records, written from the formats alone.
// Everything in the window is little-endian and read byte by byte, so nothing here depends on
// how the application processor's code lays out its structures.
//
// Pipe (n bursts of 32 bytes): burst 0 the writer's header, burst 1 the reader's, then
// N = n - 2 data bursts. Header: u16 magic (791 ready, 792 connected, 793 closed), u16 In
// (writer), u16 Out (reader), u16 IntIn (bursts ever written), u16 IntOut (bursts ever read).
// One data burst always stays free. Cell: marker 127 (30 bytes, more follow) or 126 (the last,
// 0 to 30 bytes), count, payload. Record: u32 main, u8 sub, payload.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modem {

inline constexpr uint32_t kBurst = 32;
inline constexpr uint16_t kReady = 791;
inline constexpr uint16_t kConnect = 792;
inline constexpr uint16_t kClose = 793;
inline constexpr uint8_t kCellMore = 127;
inline constexpr uint8_t kCellLast = 126;
inline constexpr uint32_t kCellBytes = 30;

struct Message {
  uint32_t main = 0;
  uint8_t sub = 0;
  std::vector<uint8_t> payload;
  bool operator==(const Message&) const = default;
};

// "MAIN SUB payload-hex": one decoded line of the log.
std::string describe(const Message& m);
std::vector<uint8_t> record_of(const Message& m);
// False for a record shorter than its five header bytes.
bool message_of(const std::vector<uint8_t>& record, Message* out);
// The cells of one message, as they go into a pipe.
std::vector<uint8_t> cells_of(const std::vector<uint8_t>& bytes);

// One pipe seen from the modem side, over `base` (host memory of the shared window).
class Pipe {
 public:
  Pipe() = default;
  Pipe(uint8_t* base, uint32_t bursts) : base_(base), bursts_(bursts) {}

  uint32_t data_bursts() const { return bursts_ - 2; }
  uint16_t magic(int header) const;
  // Writes both headers with `magic` and the rest zero (the listening side's open).
  void open();
  void set_magic(uint16_t magic);
  bool connected() const { return magic(0) == kConnect && magic(1) == kConnect; }
  bool ready() const { return magic(0) == kReady && magic(1) == kReady; }

  // Writer's side: whole bursts, all or nothing.
  uint32_t room() const;
  bool write(const uint8_t* bursts, uint32_t count);
  // Reader's side.
  uint32_t waiting() const;
  bool read(uint8_t* bursts, uint32_t count);

  uint16_t in() const;
  uint16_t out() const;
  uint16_t int_in() const;
  uint16_t int_out() const;
  // For tests that start the counters elsewhere (their 16-bit wrap).
  void set_counts(uint16_t in, uint16_t out, uint16_t int_in, uint16_t int_out);

 private:
  uint8_t* burst(uint32_t data_index) const { return base_ + kBurst * (2 + data_index); }
  uint8_t* base_ = nullptr;
  uint32_t bursts_ = 0;
};

// Both pipes of the framed link: the modem side listens, reads the pipe at `window` and writes
// the one after it.
class LinkPeer {
 public:
  static constexpr uint32_t kPipeBursts = 0x4000;

  explicit LinkPeer(uint8_t* window, uint32_t read_bursts = kPipeBursts,
                    uint32_t write_bursts = kPipeBursts);

  void listen();
  bool connected() const { return read_.connected() && write_.connected(); }
  // Both pipes still show what this side or the connecting side left (not wiped).
  bool listening() const;

  // One message's cells into the write pipe; false (nothing written) when they do not fit.
  bool send(const std::vector<uint8_t>& bytes);
  bool send_cells(const std::vector<uint8_t>& cells);
  // Every whole message waiting in the read pipe, oldest first. Cells that fit no message
  // (an unknown marker, a count over 30) are counted in `bad_cells` and skipped.
  std::vector<std::vector<uint8_t>> receive();

  Pipe& read_pipe() { return read_; }
  Pipe& write_pipe() { return write_; }
  uint64_t bad_cells = 0;

 private:
  Pipe read_;
  Pipe write_;
  std::vector<uint8_t> partial_;
};

}  // namespace modem
