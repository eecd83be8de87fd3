// Packing and bounded unpacking of the MTP wire forms.

#include "platform/mtpkit/mtp_dataset.h"

#include <algorithm>

namespace mtpkit {

void DatasetWriter::string(const std::u16string& text) {
  if (text.empty()) return u8(0);
  const std::size_t n = std::min(text.size(), kMaxStringUnits);
  u8(static_cast<uint8_t>(n + 1));
  for (std::size_t i = 0; i < n; ++i) u16(text[i]);
  u16(0);
}

void DatasetWriter::array16(const std::vector<uint16_t>& values) {
  u32(static_cast<uint32_t>(values.size()));
  for (uint16_t v : values) u16(v);
}

void DatasetWriter::array32(const std::vector<uint32_t>& values) {
  u32(static_cast<uint32_t>(values.size()));
  for (uint32_t v : values) u32(v);
}

bool DatasetReader::u8(uint8_t* v) {
  const uint8_t* p = in_.take(1);
  if (p) *v = p[0];
  return p != nullptr;
}
bool DatasetReader::u16(uint16_t* v) {
  const uint8_t* p = in_.take(2);
  if (p) *v = byteio::le16(p);
  return p != nullptr;
}
bool DatasetReader::u32(uint32_t* v) {
  const uint8_t* p = in_.take(4);
  if (p) *v = byteio::le32(p);
  return p != nullptr;
}
bool DatasetReader::u64(uint64_t* v) {
  const uint8_t* p = in_.take(8);
  if (p) *v = byteio::le64(p);
  return p != nullptr;
}
bool DatasetReader::u128(uint64_t* low, uint64_t* high) { return u64(low) && u64(high); }

bool DatasetReader::string(std::u16string* text) {
  uint8_t count = 0;
  if (!u8(&count)) return false;
  text->clear();
  if (count == 0) return true;
  if (left() < std::size_t{count} * 2) {
    in_.fail();
    return false;
  }
  for (uint8_t i = 0; i < count; ++i) {
    uint16_t c = 0;
    u16(&c);
    if (i + 1 < count) text->push_back(static_cast<char16_t>(c));
    else if (c != 0) in_.fail();
  }
  return in_.ok();
}

bool DatasetReader::array16(std::vector<uint16_t>* values) {
  uint32_t n = 0;
  if (!u32(&n)) return false;
  if (left() / 2 < n) {
    in_.fail();
    return false;
  }
  values->assign(n, 0);
  for (uint16_t& v : *values) u16(&v);
  return true;
}

bool DatasetReader::array32(std::vector<uint32_t>* values) {
  uint32_t n = 0;
  if (!u32(&n)) return false;
  if (left() / 4 < n) {
    in_.fail();
    return false;
  }
  values->assign(n, 0);
  for (uint32_t& v : *values) u32(&v);
  return true;
}

std::vector<uint8_t> pack_container(uint16_t type, uint16_t code, uint32_t transaction,
                                    const std::vector<uint32_t>& params) {
  DatasetWriter w;
  const std::size_t n = std::min(params.size(), kMaxParams);
  w.u32(static_cast<uint32_t>(kContainerHeader + 4 * n));
  w.u16(type);
  w.u16(code);
  w.u32(transaction);
  for (std::size_t i = 0; i < n; ++i) w.u32(params[i]);
  return w.take();
}

// A data phase longer than the length field holds says 0xFFFFFFFF, as MTP 1.0 lets
// it: the receiver then reads to the short packet that ends the transfer.
std::vector<uint8_t> pack_data_header(uint16_t code, uint32_t transaction, uint64_t payload_length) {
  DatasetWriter w;
  const uint64_t total = payload_length + kContainerHeader;
  w.u32(total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total));
  w.u16(kContainerData);
  w.u16(code);
  w.u32(transaction);
  return w.take();
}

bool parse_container(const uint8_t* data, std::size_t received, Container* out) {
  DatasetReader r(data, received);
  Container c;
  if (!r.u32(&c.length) || !r.u16(&c.type) || !r.u16(&c.code) || !r.u32(&c.transaction)) return false;
  if (c.length < kContainerHeader || c.length > received) return false;
  const uint32_t rest = c.length - kContainerHeader;
  if (rest % 4 != 0 || rest / 4 > kMaxParams) return false;
  c.num_params = static_cast<uint8_t>(rest / 4);
  for (uint8_t i = 0; i < c.num_params; ++i) r.u32(&c.params[i]);
  *out = c;
  return true;
}

}  // namespace mtpkit
