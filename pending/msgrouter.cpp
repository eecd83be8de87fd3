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

namespace {

std::vector<pending::Subscription>& all_subscriptions() {
  static std::vector<pending::Subscription> all;
  return all;
}

struct Client {
  NU_QUEUE* queue = nullptr;
  NU_EVENT_GROUP* group = nullptr;
};

std::vector<Client>& clients() {
  static std::vector<Client> all;
  return all;
}

}  // namespace

void SEAgent::registerApp(NU_QUEUE* queue) {
  clients().push_back({queue, nullptr});
  handle = static_cast<UINT32>(clients().size());
}

void SEAgent::registerApp(NU_EVENT_GROUP* group) {
  clients().push_back({nullptr, group});
  handle = static_cast<UINT32>(clients().size());
}

void SEAgent::subscribe(UINT32 main, UINT8 sub) {
  if (handle == 0 || handle > clients().size()) return;
  const Client& c = clients()[handle - 1];
  all_subscriptions().push_back({c.queue, c.group, main, sub});
}

namespace pending {

void publish(UINT32 main, UINT8 sub) {
  for (const Subscription& s : all_subscriptions()) {
    if (s.group == nullptr) continue;  // a queue client gets its record from the test itself
    const bool match = s.sub == 0 ? (s.main & main) != 0 : (s.main == main && s.sub == sub);
    if (match) NU_Set_Events(s.group, 0x80000000, NU_OR);
  }
}

const std::vector<Subscription>& subscriptions() { return all_subscriptions(); }

void forget_subscriptions() {
  all_subscriptions().clear();
  clients().clear();
}

}  // namespace pending

void PublishMessage::deleteData() {
  std::free(getData());
  data = 0;
}
