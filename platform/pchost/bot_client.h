// The PC's mass-storage client: SCSI commands over the bulk-only transport (a command block
// wrapper out, the data phase, a status wrapper in), with the halts the transport uses cleared
// as the transport lays down, the class's Get Max LUN, and its reset recovery.

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pchost/pc_host.h"

namespace pchost {

struct ScsiReply {
  int transport = 0;        // 0, or the transfer status that broke the exchange
  uint8_t status = 0xFF;    // the status wrapper's: 0 passed, 1 failed, 2 phase error
  uint32_t residue = 0;
  std::vector<uint8_t> data;
};

class BotClient {
 public:
  using Done = std::function<void(ScsiReply)>;
  BotClient(Pc& pc, uint8_t out_endpoint = 0x01, uint8_t in_endpoint = 0x82)
      : pc_(pc), out_(out_endpoint), in_(in_endpoint) {}

  // One command: `in_length` bytes expected from the device, or `out` sent to it.
  void command(uint8_t lun, const std::vector<uint8_t>& cdb, uint32_t in_length,
               std::vector<uint8_t> out, Done done);
  void get_max_lun(std::function<void(int status, uint8_t max_lun)> done);
  // Bulk-only mass storage reset, then both halts cleared.
  void reset_recovery(std::function<void(int status)> done);
  // The raw wrapper, for tests of what the device makes of a broken one.
  static std::vector<uint8_t> wrapper(uint32_t tag, uint32_t length, bool in, uint8_t lun,
                                      const std::vector<uint8_t>& cdb);
  void send_raw_wrapper(std::vector<uint8_t> bytes, std::function<void(int status)> done);
  // Commands and wrappers sent so far that may have changed the unit's blocks: every one but a
  // READ(10). Read from any thread.
  uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  void clear_halt(uint8_t endpoint, std::function<void(int)> done);
  void read_status(std::shared_ptr<ScsiReply> reply, uint32_t tag, bool retried, Done done);

  Pc& pc_;
  uint8_t out_, in_;
  uint32_t tag_ = 0x1000;
  std::atomic<uint64_t> changes_{0};
};

}  // namespace pchost
