#include "base/publish_message.h"

#include <cstring>

PublishMessage::PublishMessage(UINT32 main, UINT8 sub, UINT32 bytes, const UINT8* buffer)
    : mainEvent(main), subEvent(sub) {
  setData(buffer, bytes);
}

void PublishMessage::setData(const UINT8* buffer, UINT32 bytes) {
  if (buffer == nullptr || bytes == 0) return;
  UINT8* copy = new UINT8[bytes];
  std::memcpy(copy, buffer, bytes);
  data = PTR_TO_U32(copy);
  size = bytes;
}

void PublishMessage::deleteData() {
  delete[] getData();
  data = 0;
}
