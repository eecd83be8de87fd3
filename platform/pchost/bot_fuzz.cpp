// A hostile PC: bulk-only wrappers built at random or broken on purpose, one after the other,
// with the class's reset recovery whenever the device stops the transport. The device must
// keep answering through all of it; the test that runs this judges what it wrote.

#include <memory>
#include <random>

#include "platform/pchost/bot_client.h"
#include "platform/pchost/pc_host.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

// The operation codes worth trying, and room for any other.
constexpr uint8_t kOps[] = {0x00, 0x03, 0x04, 0x12, 0x15, 0x16, 0x17, 0x1A, 0x1B, 0x1D, 0x1E,
                            0x23, 0x25, 0x28, 0x2A, 0x2F, 0x35, 0x55, 0x5A, 0xA8, 0xAA};

struct Fuzz {
  std::mt19937 rng;
  uint32_t count = 0, sent = 0, resets = 0;
  uint32_t last_block[2] = {0, 0};

  uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0; }
  uint8_t byte() { return static_cast<uint8_t>(rng()); }

  // An LBA near what matters: the start, either side of the end, or anywhere.
  uint32_t lba(uint8_t lun) {
    const uint32_t last = last_block[lun & 1];
    switch (below(6)) {
      case 0: return below(4);
      case 1: return last - below(3);
      case 2: return last + below(3);
      case 3: return 0xFFFFFFFF - below(3);
      default: return static_cast<uint32_t>(rng());
    }
  }

  std::vector<uint8_t> cdb(uint8_t lun) {
    const uint8_t op = below(8) == 0 ? byte() : kOps[below(sizeof kOps)];
    std::vector<uint8_t> c(below(4) == 0 ? 1 + below(16) : (op >= 0x20 ? 10 : 6));
    for (auto& b : c) b = below(3) == 0 ? byte() : 0;
    c[0] = op;
    if (c.size() >= 10 && (op == 0x28 || op == 0x2A || op == 0x2F)) {
      const uint32_t at = lba(lun);
      const uint16_t n = static_cast<uint16_t>(below(3) == 0 ? rng() : below(9));
      byteio::put_be32(&c[2], at);
      byteio::put_be16(&c[7], n);
    }
    return c;
  }

  uint32_t length() {
    switch (below(5)) {
      case 0: return 0;
      case 1: return 1 + below(64);
      case 2: return 512 * (1 + below(8));
      default: return below(4097);
    }
  }
};

}  // namespace

void Pc::fuzz(uint32_t count, uint32_t seed) {
  if (!configured_) return say("no device to talk to");
  if (!bot_) bot_ = std::make_unique<BotClient>(*this);
  auto f = std::make_shared<Fuzz>();
  f->rng.seed(seed);
  f->count = count;
  // The units' sizes first, so that LBAs land around their ends.
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weak = step;
  const auto recover_then = [this, f](std::function<void()> next) {
    ++f->resets;
    bot_->reset_recovery([next](int) { next(); });
  };
  *step = [this, f, weak, recover_then] {
    auto self = weak.lock();
    if (!self) return;
    if (f->sent == f->count) {
      // Alive: the first unit still answers a plain command.
      return bot_->command(0, {0x12, 0, 0, 0, 36, 0}, 36, {}, [this, f, self](ScsiReply r) {
        say("fuzz: " + std::to_string(f->sent) + " wrappers, " + std::to_string(f->resets) +
            " resets; " + (r.transport == 0 && r.status == 0 ? "the device still answers"
                                                               : "the device no longer answers"));
      });
    }
    ++f->sent;
    const uint8_t lun = static_cast<uint8_t>(f->below(10) == 0 ? f->below(16) : f->below(2));
    if (f->below(4) == 0) {
      // A broken wrapper: bytes changed, cut short or run long; the transport stops on it.
      std::vector<uint8_t> w = BotClient::wrapper(f->rng(), f->length(), f->below(2) == 0, lun, f->cdb(lun));
      for (uint32_t i = f->below(4); i > 0; --i) w[f->below(31)] = f->byte();
      if (f->below(3) == 0) w.resize(f->below(64));
      return bot_->send_raw_wrapper(std::move(w), [recover_then, self](int) { recover_then(*self); });
    }
    const bool out = f->below(3) == 0;
    std::vector<uint8_t> data;
    if (out) {
      data.resize(f->length());
      for (auto& b : data) b = f->byte();
      if (data.empty()) data.push_back(0);
    }
    const uint32_t in_length = out ? 0 : f->length();
    bot_->command(lun, f->cdb(lun), in_length, std::move(data), [recover_then, self](ScsiReply r) {
      if (r.transport != 0 || r.status > 1) return recover_then(*self);
      (*self)();
    });
  };
  // Each unit's last block, then the run.
  bot_->command(0, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, {}, [this, f, step](ScsiReply a) {
    if (a.data.size() == 8) f->last_block[0] = byteio::be32(a.data.data());
    bot_->command(1, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, {}, [f, step](ScsiReply b) {
      if (b.data.size() == 8) f->last_block[1] = byteio::be32(b.data.data());
      (*step)();
    });
  });
  fuzz_run_ = step;
}

}  // namespace pchost
