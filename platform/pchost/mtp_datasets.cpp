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
  bool ok() const { return ok_; }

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

}  // namespace pchost::mtp
