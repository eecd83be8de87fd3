// The PC's MTP initiator, written from the MTP 1.0 document and the USB still-image class:
// command containers on bulk OUT, data phases both ways (a transfer that fills whole packets
// ends with a zero-length packet), the response on bulk IN, events on the interrupt endpoint,
// and the class requests Cancel, Get Extended Event Data, Device Reset and Get Device Status.
// It keeps the session and numbers the transactions; `raw` sends whatever it is given.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pchost/pc_host.h"

namespace pchost {

struct MtpReply {
  int transport = 0;            // 0, or the transfer status that broke the transaction
  uint16_t code = 0;            // the response code
  uint32_t transaction = 0;     // the response's transaction ID
  std::vector<uint32_t> params;
  bool had_data = false;        // a data phase came from the device
  std::vector<uint8_t> data;    // its payload (empty when a sink took it)
  uint64_t data_received = 0;   // the payload's bytes, kept or sunk
  uint32_t data_length_field = 0;
};

struct MtpEvent {
  int transport = 0;
  uint16_t code = 0;
  uint32_t transaction = 0;
  std::vector<uint32_t> params;
};

class MtpClient {
 public:
  using Done = std::function<void(MtpReply)>;
  // A data phase's payload in pieces as the bus moves it, so that an object of any size is
  // neither held whole nor copied into or out of its container: a source fills the next `n`
  // bytes going out, a sink takes the bytes that came in; either answers false when its file
  // fails.
  using Source = std::function<bool(uint8_t* into, std::size_t n)>;
  using Sink = std::function<bool(const uint8_t* bytes, std::size_t n)>;
  explicit MtpClient(Pc& pc, uint8_t out_endpoint = 0x01, uint8_t in_endpoint = 0x82,
                     uint8_t event_endpoint = 0x83)
      : pc_(pc), out_(out_endpoint), in_(in_endpoint), event_(event_endpoint) {}

  // One transaction with the next ID (OpenSession restarts the count); `out` non-empty (or
  // `send_data`) sends a data phase after the command.
  void transaction(uint16_t code, std::vector<uint32_t> params, std::vector<uint8_t> out,
                   bool send_data, Done done);
  // The same with a data phase of `length` bytes drawn from `source`. A source that fails ends
  // the transaction with kUnlinked, the data phase unfinished.
  void transaction_out(uint16_t code, std::vector<uint32_t> params, uint64_t length,
                       Source source, Done done);
  // The same without a data phase out, the device's data phase going to `sink`. A sink that
  // fails keeps nothing more, and the phase is still read to its end.
  void transaction_in(uint16_t code, std::vector<uint32_t> params, Sink sink, Done done);
  void open_session(uint32_t id, Done done);
  void close_session(Done done);
  // Raw bytes out on bulk OUT as they are, then whatever comes back is read as a response
  // (when `read_reply`); for hostile tests.
  void raw(std::vector<uint8_t> bytes, bool read_reply, Done done);
  // Reads one container from bulk IN: a data phase followed by the response, or a response.
  void read_reply(Done done);
  void read_reply(Sink sink, Done done);
  void read_event(std::function<void(MtpEvent)> done);

  void cancel(uint32_t transaction, std::function<void(int)> done);
  void device_reset(std::function<void(int)> done);
  // The device status code (0x2001 OK, 0x2019 busy) or 0 when the request failed.
  void device_status(std::function<void(int, uint16_t)> done);
  void extended_event(std::function<void(int, std::vector<uint8_t>)> done);

  uint32_t next_transaction() const { return next_tid_; }
  void set_next_transaction(uint32_t t) { next_tid_ = t; }
  bool session_open() const { return session_ != 0; }

  static std::vector<uint8_t> container(uint16_t type, uint16_t code, uint32_t transaction,
                                        const std::vector<uint32_t>& params);
  static std::vector<uint8_t> data_container(uint16_t code, uint32_t transaction,
                                             const std::vector<uint8_t>& payload);

 private:
  struct Incoming;
  struct Outgoing;
  void send_piece(std::shared_ptr<Outgoing> out);
  void read_more(std::shared_ptr<Incoming> in);
  void read_response(std::shared_ptr<Incoming> in);

  Pc& pc_;
  uint8_t out_, in_, event_;
  uint32_t next_tid_ = 0;
  uint32_t session_ = 0;
};

// The console's `mtp` words: open, close, info, storages, ls [STORAGE [PARENT]], count, get,
// part, rm, mv, cp, protect, thumb, refs, setrefs, props, rename, name,
// raw OPCODE [PARAM...] [<FILE], status, reset, events, fuzz COUNT SEED [reads]; one "[PC] mtp ..."
// line per answer (`mtp help` lists their arguments).
class MtpConsole {
 public:
  explicit MtpConsole(Pc& pc, std::function<void(const std::string&)> say)
      : pc_(pc), client_(pc), say_(std::move(say)) {}
  void command(const std::string& rest);
  MtpClient& client() { return client_; }

 private:
  void list(uint32_t storage, uint32_t parent);
  // A hostile PC: COUNT operations from SEED with damaged parameters, datasets and containers,
  // recovering with the class's device reset whenever the transport stops; then whether the
  // device still answers (mtp_fuzz.cpp). With `reads`, only operations that read and
  // containers that cannot be commands.
  void fuzz(uint32_t count, uint32_t seed, bool reads);
  Pc& pc_;
  MtpClient client_;
  std::function<void(const std::string&)> say_;
  std::shared_ptr<std::function<void()>> fuzz_run_;  // keeps a fuzz run's chain alive
};

}  // namespace pchost
