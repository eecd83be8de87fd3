// Byte order and bounded reading for the platform side: the PC's USB and MTP peers, the modem
// side's link, the DSP programs' stream headers and the device stand-ins' packets. Loads read a
// slice the caller has bounded; the reader checks every read against its end, and a read past
// it yields 0, moves nothing and leaves the reader failed, so a record is read whole and
// checked once.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace byteio {

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t be24(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }
inline uint32_t be32(const uint8_t* p) { return uint32_t{be16(p)} << 16 | be16(p + 2); }
inline uint64_t be64(const uint8_t* p) { return uint64_t{be32(p)} << 32 | be32(p + 4); }
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
inline uint32_t le32(const uint8_t* p) { return uint32_t{le16(p + 2)} << 16 | le16(p); }
inline uint64_t le64(const uint8_t* p) { return uint64_t{le32(p + 4)} << 32 | le32(p); }

inline void put_be16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void put_be32(uint8_t* p, uint32_t v) {
  put_be16(p, v >> 16);
  put_be16(p + 2, v);
}
inline void put_le16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  put_le16(p, v);
  put_le16(p + 2, v >> 16);
}

// A field at a fixed place of a received record, or `missing` where the record ends before it.
inline uint16_t le16_at(const std::vector<uint8_t>& b, size_t at, uint16_t missing = 0) {
  return at <= b.size() && b.size() - at >= 2 ? le16(&b[at]) : missing;
}
inline uint32_t le32_at(const std::vector<uint8_t>& b, size_t at, uint32_t missing = 0) {
  return at <= b.size() && b.size() - at >= 4 ? le32(&b[at]) : missing;
}

// Appends to a growing record (a request the PC or the modem side builds): n bytes of v, the
// bytes past v's eight zero (a reply's reserved words).
inline uint8_t byte_of(uint64_t v, int i) { return i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0; }
inline void push_le(std::vector<uint8_t>* out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out->push_back(byte_of(v, i));
}
inline void push_be(std::vector<uint8_t>* out, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out->push_back(byte_of(v, i));
}
inline void push_le16(std::vector<uint8_t>* out, uint32_t v) { push_le(out, v, 2); }
inline void push_le32(std::vector<uint8_t>* out, uint32_t v) { push_le(out, v, 4); }
inline void push_be32(std::vector<uint8_t>* out, uint32_t v) { push_be(out, v, 4); }

// n bytes (up to 8), most significant first.
inline uint64_t be_n(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
// n bytes (up to 8), least significant first.
inline uint64_t le_n(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

class reader {
 public:
  reader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
  explicit reader(const std::vector<uint8_t>& v) : reader(v.data(), v.size()) {}

  bool ok() const { return ok_; }
  // A value the parser refuses fails the record as a short read would.
  void fail() { ok_ = false; }
  size_t pos() const { return pos_; }
  size_t left() const { return size_ - pos_; }
  const uint8_t* here() const { return data_ + pos_; }

  // The next n bytes, or nullptr (and failed) when fewer are left.
  const uint8_t* take(size_t n) {
    if (!ok_ || n > left()) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool skip(size_t n) { return take(n) != nullptr; }
  bool seek(size_t at) {
    if (!ok_ || at > size_) return ok_ = false;
    pos_ = at;
    return true;
  }
  bool copy(void* out, size_t n) {
    const uint8_t* p = take(n);
    if (p != nullptr && n != 0) std::memcpy(out, p, n);
    return p != nullptr;
  }

  uint8_t u8() { const uint8_t* p = take(1); return p ? p[0] : 0; }
  uint16_t be16() { const uint8_t* p = take(2); return p ? byteio::be16(p) : 0; }
  uint32_t be32() { const uint8_t* p = take(4); return p ? byteio::be32(p) : 0; }
  uint64_t be64() { const uint8_t* p = take(8); return p ? byteio::be64(p) : 0; }
  uint16_t le16() { const uint8_t* p = take(2); return p ? byteio::le16(p) : 0; }
  uint32_t le32() { const uint8_t* p = take(4); return p ? byteio::le32(p) : 0; }
  uint64_t le64() { const uint8_t* p = take(8); return p ? byteio::le64(p) : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Writing into a buffer of fixed size (a data phase the device answers with): a write that
// does not fit writes nothing and leaves the writer failed, so a record is checked once.
class writer {
 public:
  writer(void* data, size_t size) : data_(static_cast<uint8_t*>(data)), size_(data ? size : 0) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }

  // Room for the next n bytes, or nullptr (and failed) when the buffer is full.
  uint8_t* take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool u8(uint32_t v) { uint8_t* p = take(1); if (p) p[0] = static_cast<uint8_t>(v); return p != nullptr; }
  bool le16(uint32_t v) { uint8_t* p = take(2); if (p) put_le16(p, v); return p != nullptr; }
  bool le32(uint32_t v) { uint8_t* p = take(4); if (p) put_le32(p, v); return p != nullptr; }
  bool le64(uint64_t v) {
    uint8_t* p = take(8);
    if (p) put_le32(p, static_cast<uint32_t>(v)), put_le32(p + 4, static_cast<uint32_t>(v >> 32));
    return p != nullptr;
  }

 private:
  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Header bit fields, most significant bit first.
class bit_reader {
 public:
  bit_reader(const uint8_t* data, size_t size) : data_(data), bits_(data ? uint64_t{size} * 8 : 0) {}

  bool ok() const { return ok_; }

  // The next n bits (n up to 32); 0 (and failed) past the end.
  uint32_t bits(unsigned n) {
    if (!ok_ || n > 32 || n > bits_ - pos_) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (; n != 0; --n, ++pos_) v = v << 1 | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
    return v;
  }
  bool skip(uint64_t n) {
    if (!ok_ || n > bits_ - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  uint64_t bits_;
  uint64_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace byteio
