// The PC's decoders of the MTP 1.0 datasets an initiator reads: DeviceInfo, StorageInfo and
// ObjectInfo, and the container header. Written from the MTP 1.0 document alone; each
// decode answers false when the bytes end before the dataset does, and never reads past them.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pchost::mtp {

struct DeviceInfo {
  uint16_t standard_version = 0;
  uint32_t vendor_extension_id = 0;
  uint16_t vendor_extension_version = 0;
  std::u16string vendor_extension_desc;
  uint16_t functional_mode = 0;
  std::vector<uint16_t> operations, events, device_properties, capture_formats, playback_formats;
  std::u16string manufacturer, model, device_version, serial_number;
};

struct StorageInfo {
  uint16_t storage_type = 0, filesystem_type = 0, access = 0;
  uint64_t max_capacity = 0, free_space = 0;
  uint32_t free_objects = 0;
  std::u16string description, volume_identifier;
};

struct ObjectInfo {
  uint32_t storage_id = 0;
  uint16_t format = 0, protection = 0;
  uint32_t compressed_size = 0;
  uint16_t thumb_format = 0;
  uint32_t thumb_size = 0, thumb_width = 0, thumb_height = 0;
  uint32_t image_width = 0, image_height = 0, image_depth = 0;
  uint32_t parent = 0;
  uint16_t association_type = 0;
  uint32_t association_desc = 0, sequence_number = 0;
  std::u16string file_name, date_created, date_modified, keywords;
};

// One element of an ObjectPropList: integers in `number` (up to 64 bits) and `raw`, strings in
// `text`, arrays' bytes in `raw`.
struct PropValue {
  uint32_t handle = 0;
  uint16_t code = 0, type = 0;
  uint64_t number = 0;
  std::u16string text;
  std::vector<uint8_t> raw;
};

bool decode_device_info(const std::vector<uint8_t>& bytes, DeviceInfo* out);
bool decode_storage_info(const std::vector<uint8_t>& bytes, StorageInfo* out);
bool decode_object_info(const std::vector<uint8_t>& bytes, ObjectInfo* out);
// An ObjectPropList: false when an element is cut short or bytes are left over.
bool decode_prop_list(const std::vector<uint8_t>& bytes, std::vector<PropValue>* out);
// A string in its wire form (an empty one is the count 0 alone).
std::vector<uint8_t> encode_string(const std::u16string& text);
// The ObjectInfo an initiator announces an object with (SendObjectInfo).
std::vector<uint8_t> encode_object_info(const ObjectInfo& info);

}  // namespace pchost::mtp
