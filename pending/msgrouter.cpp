// Stand-in: the modem link is not built yet. Messages are recorded, never sent. Replaced by the
// modem link and file service (MsgRouter).

#include "pending/msgrouter.h"

#include <cstdlib>
#include <cstring>

namespace pending {
std::vector<SentMessage>& sent_messages() {
  static std::vector<SentMessage> sent;
  return sent;
}
}  // namespace pending

int SendMessage(const void* message, UINT32 size) {
  if (!message || size < 5) return -1;
  const UINT8* bytes = static_cast<const UINT8*>(message);
  pending::SentMessage m;
  m.main = static_cast<UINT32>(bytes[0]) | static_cast<UINT32>(bytes[1]) << 8 |
           static_cast<UINT32>(bytes[2]) << 16 | static_cast<UINT32>(bytes[3]) << 24;
  m.sub = bytes[4];
  m.payload.assign(bytes + 5, bytes + size);
  pending::sent_messages().push_back(std::move(m));
  return 0;
}

void PublishMessage::deleteData() {
  std::free(getData());
  data = 0;
}
