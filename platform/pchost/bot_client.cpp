// Bulk-only transport from the host's side.

#include "platform/pchost/bot_client.h"

#include <memory>

#include "platform/port/byte_io.h"

namespace pchost {

namespace {

constexpr uint32_t kCbwSignature = 0x43425355;
constexpr uint32_t kCswSignature = 0x53425355;


}  // namespace

std::vector<uint8_t> BotClient::wrapper(uint32_t tag, uint32_t length, bool in, uint8_t lun,
                                        const std::vector<uint8_t>& cdb) {
  std::vector<uint8_t> w;
  byteio::push_le32(&w, kCbwSignature);
  byteio::push_le32(&w, tag);
  byteio::push_le32(&w, length);
  w.push_back(in ? 0x80 : 0x00);
  w.push_back(lun);
  w.push_back(static_cast<uint8_t>(cdb.size()));
  w.insert(w.end(), cdb.begin(), cdb.end());
  w.resize(31, 0);
  return w;
}

void BotClient::clear_halt(uint8_t endpoint, std::function<void(int)> done) {
  pc_.control({0x02, 1, 0, endpoint, 0}, {},
              [done = std::move(done)](int st, std::vector<uint8_t>) { done(st); });
}

void BotClient::command(uint8_t lun, const std::vector<uint8_t>& cdb, uint32_t in_length,
                        std::vector<uint8_t> out, Done done) {
  const uint32_t tag = ++tag_;
  if (cdb.empty() || cdb[0] != 0x28) changes_.fetch_add(1, std::memory_order_release);
  const bool in = out.empty();
  const uint32_t length = in ? in_length : static_cast<uint32_t>(out.size());
  auto reply = std::make_shared<ScsiReply>();
  pc_.bulk_out(out_, wrapper(tag, length, in, lun, cdb),
               [this, reply, tag, in, length, out = std::move(out), done](int st, std::vector<uint8_t>) mutable {
    if (st != 0) {
      reply->transport = st;
      return done(*reply);
    }
    auto then_status = [this, reply, tag, done](int) { read_status(reply, tag, false, done); };
    if (length == 0) return read_status(reply, tag, false, done);
    if (in) {
      pc_.bulk_in(in_ & 0x0F, length, [this, reply, then_status](int st2, std::vector<uint8_t> d) {
        reply->data = std::move(d);
        if (st2 == kStalled) return clear_halt(in_, then_status);
        then_status(0);
      });
    } else {
      pc_.bulk_out(out_, std::move(out), [this, then_status](int st2, std::vector<uint8_t>) {
        if (st2 == kStalled) return clear_halt(out_, then_status);
        then_status(0);
      });
    }
  });
}

// A status wrapper that meets a halt is asked for once more after clearing it.
void BotClient::read_status(std::shared_ptr<ScsiReply> reply, uint32_t tag, bool retried, Done done) {
  pc_.bulk_in(in_ & 0x0F, 13, [this, reply, tag, retried, done](int st, std::vector<uint8_t> csw) {
    if (st == kStalled && !retried) {
      return clear_halt(in_, [this, reply, tag, done](int) { read_status(reply, tag, true, done); });
    }
    if (st != 0 || csw.size() != 13 || byteio::le32(csw.data()) != kCswSignature ||
        byteio::le32(csw.data() + 4) != tag) {
      reply->transport = st != 0 ? st : kNoAnswer;
      return done(*reply);
    }
    reply->residue = byteio::le32(csw.data() + 8);
    reply->status = csw[12];
    done(*reply);
  });
}

void BotClient::get_max_lun(std::function<void(int, uint8_t)> done) {
  pc_.control({0xA1, 0xFE, 0, 0, 1}, {}, [done = std::move(done)](int st, std::vector<uint8_t> d) {
    done(st, d.empty() ? 0 : d[0]);
  });
}

void BotClient::reset_recovery(std::function<void(int)> done) {
  pc_.control({0x21, 0xFF, 0, 0, 0}, {}, [this, done](int st, std::vector<uint8_t>) {
    if (st != 0) return done(st);
    clear_halt(in_, [this, done](int) { clear_halt(out_, done); });
  });
}

void BotClient::send_raw_wrapper(std::vector<uint8_t> bytes, std::function<void(int)> done) {
  changes_.fetch_add(1, std::memory_order_release);
  pc_.bulk_out(out_, std::move(bytes), [done = std::move(done)](int st, std::vector<uint8_t>) { done(st); });
}

}  // namespace pchost
