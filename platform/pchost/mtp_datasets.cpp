// Little-endian fields, strings as a count of UTF-16 units (terminator included) and arrays as
// a 32-bit count, each checked against the bytes that are left.

#include "platform/pchost/mtp_datasets.h"

#include "platform/port/byte_io.h"

namespace pchost::mtp {

namespace {

class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& b) : in_(b) {}
  template <typename T>
  Cursor& num(T* v) {
    const uint8_t* p = in_.take(sizeof(T));
    if (p) *v = static_cast<T>(byteio::le_n(p, sizeof(T)));
    return *this;
  }
  Cursor& text(std::u16string* s) {
    const uint8_t count = in_.u8();
    s->clear();
    if (!in_.ok() || count == 0) return *this;
    if (in_.left() / 2 < count) return fail();
    for (uint8_t i = 0; i < count; ++i) {
      const char16_t c = static_cast<char16_t>(in_.le16());
      if (i + 1 < count) s->push_back(c);
    }
    return *this;
  }
  Cursor& list(std::vector<uint16_t>* v) {
    const uint32_t n = in_.le32();
    if (!in_.ok() || in_.left() / 2 < n) return fail();
    v->assign(n, 0);
    for (uint16_t& x : *v) x = in_.le16();
    return *this;
  }
  // The next n bytes, or nullptr (and failed) when fewer are left.
  const uint8_t* take(std::size_t n) { return in_.take(n); }
  bool ok() const { return in_.ok(); }
  bool done() const { return in_.left() == 0; }

 private:
  Cursor& fail() {
    in_.fail();
    return *this;
  }
  byteio::reader in_;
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
      if (const uint8_t* p = c.take(count * w)) v.raw.assign(p, p + count * w);
    } else {
      const std::size_t w = width(v.type);
      if (w == 0) return false;
      if (const uint8_t* p = c.take(w)) {
        v.raw.assign(p, p + w);
        v.number = byteio::le_n(p, w < 8 ? static_cast<int>(w) : 8);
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
  for (char16_t ch : text + u'\0') byteio::push_le16(&b, ch);
  return b;
}

std::vector<uint8_t> encode_object_info(const ObjectInfo& o) {
  std::vector<uint8_t> b;
  auto text = [&b](const std::u16string& s) {
    const std::vector<uint8_t> t = encode_string(s);
    b.insert(b.end(), t.begin(), t.end());
  };
  byteio::push_le32(&b, o.storage_id);
  byteio::push_le16(&b, o.format);
  byteio::push_le16(&b, o.protection);
  byteio::push_le32(&b, o.compressed_size);
  byteio::push_le16(&b, o.thumb_format);
  for (uint32_t v : {o.thumb_size, o.thumb_width, o.thumb_height, o.image_width, o.image_height,
                     o.image_depth, o.parent}) {
    byteio::push_le32(&b, v);
  }
  byteio::push_le16(&b, o.association_type);
  byteio::push_le32(&b, o.association_desc);
  byteio::push_le32(&b, o.sequence_number);
  for (const std::u16string* s : {&o.file_name, &o.date_created, &o.date_modified, &o.keywords}) text(*s);
  return b;
}

}  // namespace pchost::mtp
