// A hostile PC in an MTP session: operations with damaged parameters and datasets, the seeds
// being the valid forms of the operations that send data, and containers broken on purpose
// (lengths, types, cut short, run long). Whenever the transport stops the PC does what a real
// one does: the class's device reset, both bulk halts cleared, a new session. The device must
// keep answering through all of it; the script that runs this judges what it wrote.
//
// With `reads` the PC only asks (every operation that reads, with hostile parameters) and sends
// containers no device can take for a command (too short, or of another type): then nothing at
// all may change on the phone's drives.

#include <memory>
#include <random>

#include "platform/pchost/mtp_client.h"
#include "platform/pchost/mtp_datasets.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

constexpr uint32_t kStore = 0x00010001;

// Operations that take no data from the PC: any parameters may reach them.
constexpr uint16_t kBare[] = {0x1001, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A,
                              0x100B, 0x1012, 0x1014, 0x1015, 0x1017, 0x1019, 0x101A, 0x101B,
                              0x9801, 0x9802, 0x9803, 0x9805, 0x9807, 0x9810};

// Operations that only read, and the containers that cannot be commands.
constexpr uint16_t kReads[] = {0x1001, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A,
                               0x1014, 0x1015, 0x101B, 0x9801, 0x9802, 0x9803, 0x9805, 0x9807,
                               0x9810};

void append(std::vector<uint8_t>* b, const std::vector<uint8_t>& more) {
  b->insert(b->end(), more.begin(), more.end());
}

struct Seed {
  uint16_t code;
  std::vector<uint8_t> data;
};

std::vector<Seed> Seeds() {
  auto info = [](uint16_t format, uint32_t size, const std::u16string& name) {
    mtp::ObjectInfo o;
    o.storage_id = kStore;
    o.format = format;
    o.compressed_size = size;
    o.parent = 0xFFFFFFFF;
    o.association_type = format == 0x3001 ? 1 : 0;
    o.file_name = name;
    return mtp::encode_object_info(o);
  };
  std::vector<uint8_t> refs, list, name = mtp::encode_string(u"n.mp3");
  byteio::push_le32(&refs, 2);
  byteio::push_le32(&refs, 1);
  byteio::push_le32(&refs, 2);
  byteio::push_le32(&list, 2);
  for (auto [code, text] : {std::pair{uint16_t{0xDC07}, u"l.mp3"}, std::pair{uint16_t{0xDC44}, u"Title"}}) {
    byteio::push_le32(&list, 0);
    byteio::push_le16(&list, code);
    byteio::push_le16(&list, 0xFFFF);
    append(&list, mtp::encode_string(text));
  }
  return {{0x100C, info(0x3009, 20, u"u.mp3")}, {0x100C, info(0x3001, 0, u"dir")},
          {0x100C, info(0x3801, 20, u"p.jpg")}, {0x100D, std::vector<uint8_t>(20, 'x')},
          {0x9811, refs},                       {0x9806, list},
          {0x9804, name},                       {0x1016, name},
          {0x1016, {7}},                        {0x9808, list}};
}

struct Fuzz {
  std::mt19937 rng;
  std::vector<Seed> seeds = Seeds();
  uint32_t count = 0, sent = 0, resets = 0, ok = 0;
  bool reads = false;

  uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0; }
  uint8_t byte() { return static_cast<uint8_t>(rng()); }

  uint32_t param() {
    switch (below(7)) {
      case 0: return 0;
      case 1: return 0xFFFFFFFF;
      case 2: return below(12);  // handles that exist, or did
      case 3: return kStore + (below(4) == 0 ? 0x10000 : 0);
      case 4: return 0xDC00 + below(0x100);
      case 5: return below(2) ? 0xD400 + below(4) : 0x5001;
      default: return static_cast<uint32_t>(rng());
    }
  }

  std::vector<uint32_t> params() {
    std::vector<uint32_t> p(below(6));
    for (auto& v : p) v = param();
    return p;
  }

  // Bytes changed, counts made large, cut short or run long.
  std::vector<uint8_t> mutate(std::vector<uint8_t> b) {
    for (uint32_t i = below(5); i > 0 && !b.empty(); --i) {
      const uint32_t at = below(static_cast<uint32_t>(b.size()));
      switch (below(3)) {
        case 0: b[at] = byte(); break;
        case 1: b[at] = 0xFF; break;
        default: b[at] ^= static_cast<uint8_t>(1u << below(8)); break;
      }
    }
    if (below(4) == 0) b.resize(below(static_cast<uint32_t>(b.size()) + 1));
    if (below(6) == 0) {
      for (uint32_t i = 1 + below(600); i > 0; --i) b.push_back(byte());
    }
    return b;
  }
};

}  // namespace

void MtpConsole::fuzz(uint32_t count, uint32_t seed, bool reads) {
  auto f = std::make_shared<Fuzz>();
  f->rng.seed(seed);
  f->count = count;
  f->reads = reads;
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weak = step;
  auto clear_halt = [this](uint8_t endpoint, std::function<void()> next) {
    pc_.control({0x02, 1, 0, endpoint, 0}, {}, [next](int, std::vector<uint8_t>) { next(); });
  };
  // The class's recovery: reset, both halts cleared, and the session the PC works in again.
  auto recover_then = [this, f, clear_halt](std::function<void()> next) {
    ++f->resets;
    client_.device_reset([this, clear_halt, next](int) {
      clear_halt(0x82, [this, clear_halt, next] {
        clear_halt(0x01, [this, next] { client_.open_session(1, [next](MtpReply) { next(); }); });
      });
    });
  };
  *step = [this, f, weak, recover_then] {
    auto self = weak.lock();
    if (!self) return;
    if (f->sent == f->count) {
      // Alive: the device information still comes, and a session still opens.
      return client_.transaction(0x1001, {}, {}, false, [this, f, self](MtpReply r) {
        const bool info = r.transport == 0 && r.code == 0x2001 && r.had_data;
        client_.open_session(1, [this, f, self, info](MtpReply s) {
          const bool alive = info && s.transport == 0 && (s.code == 0x2001 || s.code == 0x201E);
          say_("mtp fuzz: " + std::to_string(f->sent) + " operations, " + std::to_string(f->ok) +
               " answered OK, " + std::to_string(f->resets) + " resets; " +
               (alive ? "the device still answers" : "the device no longer answers"));
        });
      });
    }
    ++f->sent;
    const auto judge = [f, recover_then, self](MtpReply r) {
      if (r.transport != 0) return recover_then(*self);
      if (r.code == 0x2001) ++f->ok;
      (*self)();
    };
    const uint32_t kind = f->below(16);
    if (f->reads) {
      if (kind == 0) {
        // Cut short of a header, or a data, response or event container where a command goes.
        std::vector<uint8_t> c = MtpClient::container(static_cast<uint16_t>(2 + f->below(3)),
                                                      kReads[f->below(sizeof kReads / 2)],
                                                      client_.next_transaction(), f->params());
        if (f->below(2)) c.resize(f->below(12));
        return client_.raw(std::move(c), false, [recover_then, self](MtpReply) { recover_then(*self); });
      }
      return client_.transaction(kReads[f->below(sizeof kReads / 2)], f->params(), {}, false, judge);
    }
    if (kind == 0) {
      // A broken command container; what the device makes of it, the reset ends.
      std::vector<uint8_t> c = MtpClient::container(1, f->below(2) ? kBare[f->below(sizeof kBare / 2)]
                                                                    : static_cast<uint16_t>(f->rng()),
                                                    client_.next_transaction(), f->params());
      client_.set_next_transaction(client_.next_transaction() + 1);
      return client_.raw(f->mutate(std::move(c)), false,
                         [recover_then, self](MtpReply) { recover_then(*self); });
    }
    if (kind == 1) {
      // A data phase whose container lies about itself: its length, type, code or transaction.
      const Seed& s = f->seeds[f->below(static_cast<uint32_t>(f->seeds.size()))];
      const uint32_t tid = client_.next_transaction();
      client_.set_next_transaction(tid + 1);
      std::vector<uint8_t> data = MtpClient::data_container(s.code, tid, f->mutate(s.data));
      for (uint32_t i = 1 + f->below(2); i > 0; --i) data[f->below(12)] = f->byte();
      auto then = [this, recover_then, judge, self](MtpReply r) {
        if (r.transport != 0) return recover_then(*self);
        client_.read_reply(judge);
      };
      return client_.raw(MtpClient::container(1, s.code, tid, f->params()), false,
                         [this, data = std::move(data), then](MtpReply r) mutable {
                           if (r.transport != 0) return then(r);
                           client_.raw(std::move(data), false, then);
                         });
    }
    if (kind < 8) {
      const Seed& s = f->seeds[f->below(static_cast<uint32_t>(f->seeds.size()))];
      std::vector<uint8_t> data = f->below(4) == 0 ? s.data : f->mutate(s.data);
      return client_.transaction(s.code, f->params(), std::move(data), true, judge);
    }
    client_.transaction(kBare[f->below(sizeof kBare / 2)], f->params(), {}, false, judge);
  };
  fuzz_run_ = step;
  client_.open_session(1, [step](MtpReply) { (*step)(); });
}

}  // namespace pchost
