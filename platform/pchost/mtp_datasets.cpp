// Little-endian fields, strings as a count of UTF-16 units (terminator included) and arrays as
// a 32-bit count, each checked against the bytes that are left.

#include "platform/pchost/mtp_datasets.h"

namespace pchost::mtp {

namespace {

class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& b) : b_(b) {}
  template <typename T>
  Cursor& num(T* v) {
    if (!ok_ || b_.size() - at_ < sizeof(T)) return fail();
    uint64_t r = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) r |= uint64_t{b_[at_ + i]} << (8 * i);
    at_ += sizeof(T);
    *v = static_cast<T>(r);
    return *this;
  }
  Cursor& text(std::u16string* s) {
    uint8_t count = 0;
    num(&count);
    s->clear();
    if (!ok_ || count == 0) return *this;
    if ((b_.size() - at_) / 2 < count) return fail();
    for (uint8_t i = 0; i < count; ++i, at_ += 2) {
      const char16_t c = static_cast<char16_t>(b_[at_] | b_[at_ + 1] << 8);
      if (i + 1 < count) s->push_back(c);
    }
    return *this;
  }
  Cursor& list(std::vector<uint16_t>* v) {
    uint32_t n = 0;
    num(&n);
    if (!ok_ || (b_.size() - at_) / 2 < n) return fail();
    v->assign(n, 0);
    for (uint16_t& x : *v) num(&x);
    return *this;
  }
  Cursor& skip(std::size_t n) {
    if (!ok_ || b_.size() - at_ < n) return fail();
    at_ += n;
    return *this;
  }
  bool ok() const { return ok_; }
  bool done() const { return at_ == b_.size(); }

 private:
  Cursor& fail() {
    ok_ = false;
    return *this;
  }
  const std::vector<uint8_t>& b_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool decode_device_info(const std::vector<uint8_t>& bytes, DeviceInfo* d) {
  Cursor c(bytes);
  c.num(&d->standard_version).num(&d->vendor_extension_id).num(&d->vendor_extension_version)
      .text(&d->vendor_extension_desc).num(&d->functional_mode).list(&d->operations)
      .list(&d->events).list(&d->device_properties).list(&d->capture_formats)
      .list(&d->playback_formats).text(&d->manufacturer).text(&d->model)
      .text(&d->device_version).text(&d->serial_number);
  return c.ok();
}

bool decode_storage_info(const std::vector<uint8_t>& bytes, StorageInfo* s) {
  Cursor c(bytes);
  c.num(&s->storage_type).num(&s->filesystem_type).num(&s->access).num(&s->max_capacity)
      .num(&s->free_space).num(&s->free_objects).text(&s->description)
      .text(&s->volume_identifier);
  return c.ok();
}

bool decode_object_info(const std::vector<uint8_t>& bytes, ObjectInfo* o) {
  Cursor c(bytes);
  c.num(&o->storage_id).num(&o->format).num(&o->protection).num(&o->compressed_size)
      .num(&o->thumb_format).num(&o->thumb_size).num(&o->thumb_width).num(&o->thumb_height)
      .num(&o->image_width).num(&o->image_height).num(&o->image_depth).num(&o->parent)
      .num(&o->association_type).num(&o->association_desc).num(&o->sequence_number)
      .text(&o->file_name).text(&o->date_created).text(&o->date_modified).text(&o->keywords);
  return c.ok();
}

// A value in the type's wire form: integers of 1 to 16 bytes (the low 8 kept), strings, arrays
// of integers (their bytes kept).
namespace {
std::size_t width(uint16_t type) {
  switch (type & 0x0FFF) {
    case 0x1: case 0x2: return 1;
    case 0x3: case 0x4: return 2;
    case 0x5: case 0x6: return 4;
    case 0x7: case 0x8: return 8;
    case 0x9: case 0xA: return 16;
    default: return 0;
  }
}
}  // namespace

bool decode_prop_list(const std::vector<uint8_t>& bytes, std::vector<PropValue>* out) {
  Cursor c(bytes);
  uint32_t n = 0;
  c.num(&n);
  out->clear();
  for (uint32_t i = 0; i < n && c.ok(); ++i) {
    PropValue v;
    c.num(&v.handle).num(&v.code).num(&v.type);
    if (!c.ok()) return false;
    if (v.type == 0xFFFF) {
      c.text(&v.text);
    } else if (v.type & 0x4000) {
      uint32_t count = 0;
      c.num(&count);
      const std::size_t w = width(v.type);
      if (w == 0 || !c.ok() || count > bytes.size() / w) return false;
      for (std::size_t k = 0; k < count * w && c.ok(); ++k) {
        uint8_t b = 0;
        c.num(&b);
        v.raw.push_back(b);
      }
    } else {
      const std::size_t w = width(v.type);
      if (w == 0) return false;
      for (std::size_t k = 0; k < w && c.ok(); ++k) {
        uint8_t b = 0;
        c.num(&b);
        v.raw.push_back(b);
        if (k < 8) v.number |= uint64_t{b} << (8 * k);
      }
    }
    if (c.ok()) out->push_back(std::move(v));
  }
  return c.ok() && c.done();
}

std::vector<uint8_t> encode_string(const std::u16string& text) {
  std::vector<uint8_t> b;
  if (text.empty()) return {0};
  b.push_back(static_cast<uint8_t>(text.size() + 1));
  for (char16_t ch : text + u'\0') {
    b.push_back(static_cast<uint8_t>(ch));
    b.push_back(static_cast<uint8_t>(ch >> 8));
  }
  return b;
}

std::vector<uint8_t> encode_object_info(const ObjectInfo& o) {
  std::vector<uint8_t> b;
  auto put16 = [&b](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto text = [&b](const std::u16string& s) {
    const std::vector<uint8_t> t = encode_string(s);
    b.insert(b.end(), t.begin(), t.end());
  };
  put32(o.storage_id);
  put16(o.format);
  put16(o.protection);
  put32(o.compressed_size);
  put16(o.thumb_format);
  for (uint32_t v : {o.thumb_size, o.thumb_width, o.thumb_height, o.image_width, o.image_height,
                     o.image_depth, o.parent}) {
    put32(v);
  }
  put16(o.association_type);
  put32(o.association_desc);
  put32(o.sequence_number);
  for (const std::u16string* s : {&o.file_name, &o.date_created, &o.date_modified, &o.keywords}) text(*s);
  return b;
}

}  // namespace pchost::mtp
