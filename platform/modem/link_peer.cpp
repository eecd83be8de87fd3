#include "platform/modem/link_peer.h"

#include <cstdio>
#include <cstring>

#include "platform/port/byte_io.h"

namespace modem {
namespace {
// Header fields by byte offset.
constexpr int kMagic = 0, kIn = 2, kOut = 4, kIntIn = 6, kIntOut = 8;
}  // namespace

std::string describe(const Message& m) {
  std::string s = std::to_string(m.main) + " " + std::to_string(m.sub);
  if (!m.payload.empty()) s += " ";
  for (uint8_t b : m.payload) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    s += hex;
  }
  return s;
}

std::vector<uint8_t> record_of(const Message& m) {
  std::vector<uint8_t> r;
  byteio::push_le32(&r, m.main);
  r.push_back(m.sub);
  r.insert(r.end(), m.payload.begin(), m.payload.end());
  return r;
}

bool message_of(const std::vector<uint8_t>& record, Message* out) {
  if (record.size() < 5) return false;
  out->main = byteio::le32(record.data());
  out->sub = record[4];
  out->payload.assign(record.begin() + 5, record.end());
  return true;
}

std::vector<uint8_t> cells_of(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> cells;
  size_t at = 0;
  while (bytes.size() - at > kCellBytes) {
    cells.push_back(kCellMore);
    cells.push_back(kCellBytes);
    cells.insert(cells.end(), bytes.begin() + at, bytes.begin() + at + kCellBytes);
    at += kCellBytes;
  }
  const size_t left = bytes.size() - at;
  cells.push_back(kCellLast);
  cells.push_back(static_cast<uint8_t>(left));
  cells.insert(cells.end(), bytes.begin() + at, bytes.end());
  cells.resize((cells.size() + kBurst - 1) / kBurst * kBurst, 0);
  return cells;
}

// ---- Pipe ----

uint16_t Pipe::magic(int header) const { return byteio::le16(base_ + kBurst * header + kMagic); }
uint16_t Pipe::in() const { return byteio::le16(base_ + kIn); }
uint16_t Pipe::int_in() const { return byteio::le16(base_ + kIntIn); }
uint16_t Pipe::out() const { return byteio::le16(base_ + kBurst + kOut); }
uint16_t Pipe::int_out() const { return byteio::le16(base_ + kBurst + kIntOut); }

void Pipe::open() {
  std::memset(base_, 0, 2 * kBurst);
  byteio::put_le16(base_ + kMagic, kReady);
  byteio::put_le16(base_ + kBurst + kMagic, kReady);
}

void Pipe::set_magic(uint16_t magic) {
  byteio::put_le16(base_ + kMagic, magic);
  byteio::put_le16(base_ + kBurst + kMagic, magic);
}

void Pipe::set_counts(uint16_t in, uint16_t out, uint16_t int_in, uint16_t int_out) {
  byteio::put_le16(base_ + kIn, in);
  byteio::put_le16(base_ + kIntIn, int_in);
  byteio::put_le16(base_ + kBurst + kOut, out);
  byteio::put_le16(base_ + kBurst + kIntOut, int_out);
}

// The other side's position is checked before it is used: the modem side must not write
// outside its pipe whatever the window says.
uint32_t Pipe::room() const {
  const uint32_t n = data_bursts(), i = in(), o = out();
  if (i > n || o > n) return 0;
  const uint32_t empty = o < i ? n + o - i : (i < o ? o - i : n);
  return empty - 1;
}

uint32_t Pipe::waiting() const {
  const uint32_t n = data_bursts(), i = in(), o = out();
  if (i > n || o > n) return 0;
  const uint32_t empty = o < i ? n + o - i : (i < o ? o - i : n);
  return n - empty;
}

bool Pipe::write(const uint8_t* bursts, uint32_t count) {
  if (count == 0 || room() < count) return false;
  const uint32_t n = data_bursts();
  uint32_t i = in();
  for (uint32_t k = 0; k < count; ++k) {
    if (i == n) i = 0;
    std::memcpy(burst(i++), bursts + kBurst * k, kBurst);
  }
  byteio::put_le16(base_ + kIn, static_cast<uint16_t>(i));
  byteio::put_le16(base_ + kIntIn, static_cast<uint16_t>(int_in() + count));
  return true;
}

bool Pipe::read(uint8_t* bursts, uint32_t count) {
  if (count == 0 || waiting() < count) return false;
  const uint32_t n = data_bursts();
  uint32_t o = out();
  for (uint32_t k = 0; k < count; ++k) {
    if (o == n) o = 0;
    std::memcpy(bursts + kBurst * k, burst(o++), kBurst);
  }
  byteio::put_le16(base_ + kBurst + kOut, static_cast<uint16_t>(o));
  byteio::put_le16(base_ + kBurst + kIntOut, static_cast<uint16_t>(int_out() + count));
  return true;
}

// ---- LinkPeer ----

LinkPeer::LinkPeer(uint8_t* window, uint32_t read_bursts, uint32_t write_bursts)
    : read_(window, read_bursts), write_(window + kBurst * read_bursts, write_bursts) {}

void LinkPeer::listen() {
  read_.open();
  write_.open();
  partial_.clear();
}

bool LinkPeer::listening() const {
  auto fine = [](const Pipe& p) {
    return (p.ready() || p.connected());
  };
  return fine(read_) && fine(write_);
}

bool LinkPeer::send(const std::vector<uint8_t>& bytes) { return send_cells(cells_of(bytes)); }

bool LinkPeer::send_cells(const std::vector<uint8_t>& cells) {
  return write_.write(cells.data(), static_cast<uint32_t>(cells.size() / kBurst));
}

std::vector<std::vector<uint8_t>> LinkPeer::receive() {
  std::vector<std::vector<uint8_t>> messages;
  uint8_t cell[kBurst];
  while (read_.read(cell, 1)) {
    const uint8_t count = cell[1];
    if (cell[0] == kCellMore && count == kCellBytes) {
      partial_.insert(partial_.end(), cell + 2, cell + 2 + kCellBytes);
    } else if (cell[0] == kCellLast && count <= kCellBytes) {
      partial_.insert(partial_.end(), cell + 2, cell + 2 + count);
      messages.push_back(std::move(partial_));
      partial_.clear();
    } else {
      ++bad_cells;
      partial_.clear();
    }
  }
  return messages;
}

}  // namespace modem
