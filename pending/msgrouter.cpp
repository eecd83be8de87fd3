// Stand-in: the modem link is not built yet. Messages to the modem side are recorded, never
// sent; the modem side's messages come from tests and phonesim and are handed to the
// subscribers as the link's handler would. Replaced by the modem link and file service
// (MsgRouter).

#include "pending/msgrouter.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"

namespace pending {
std::vector<SentMessage>& sent_messages() {
  static std::vector<SentMessage> sent;
  return sent;
}

namespace {
bool link_down = false;
}  // namespace

void SetLinkDown(bool down) { link_down = down; }
}  // namespace pending

int SendMessage(const void* message, UINT32 size) {
  if (!message || size < 5 || pending::link_down) return -1;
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

namespace {

bool covers(const pending::Subscription& s, UINT32 main, UINT8 sub) {
  return s.sub == 0 ? (s.main & main) != 0 : (s.main == main && s.sub == sub);
}

bool subscribed(const Client& c, UINT32 main, UINT8 sub) {
  for (const pending::Subscription& s : all_subscriptions()) {
    if (s.queue == c.queue && s.group == c.group && covers(s, main, sub)) return true;
  }
  return false;
}

// Every copy gets its own payload: each receiver frees what it was given.
void deliver_to_queue(NU_QUEUE* queue, UINT32 main, UINT8 sub, const std::vector<UINT8>& payload) {
  void* copy = nullptr;
  if (!payload.empty()) {
    copy = std::malloc(payload.size());
    if (copy == nullptr) return;
    std::memcpy(copy, payload.data(), payload.size());
  }
  PublishMessage m;
  m.mainEvent = main;
  m.subEvent = sub;
  m.data = copy != nullptr ? PTR_TO_U32(copy) : 0;
  m.size = static_cast<UINT32>(payload.size());
  if (NU_Send_To_Queue(queue, &m, sizeof m / sizeof(UNSIGNED), NU_NO_SUSPEND) != NU_SUCCESS) {
    std::free(copy);
  }
}

// The modem side's messages from outside the machine, and the router's wake-up once it runs.
// The lock only guards the list: no kernel call is made while it is held, so a task paused
// inside the machine never holds it against the controller.
std::mutex held_lock;
std::vector<pending::SentMessage> held;
NU_EVENT_GROUP* link_group = nullptr;
UNSIGNED link_bit = 0;

}  // namespace

namespace pending {

void publish(UINT32 main, UINT8 sub, const std::vector<UINT8>& payload) {
  // A copy of the list: a receiver that runs at once may subscribe anew.
  const std::vector<Client> now = clients();
  for (const Client& c : now) {
    if (!subscribed(c, main, sub)) continue;
    if (c.queue != nullptr) deliver_to_queue(c.queue, main, sub, payload);
    else if (c.group != nullptr) NU_Set_Events(c.group, 0x80000000, NU_OR);
  }
}

void modem_side_send(UINT32 main, UINT8 sub, std::vector<UINT8> payload) {
  NU_EVENT_GROUP* group = nullptr;
  UNSIGNED bit = 0;
  {
    std::lock_guard<std::mutex> guard(held_lock);
    held.push_back({main, sub, std::move(payload)});
    group = link_group;
    bit = link_bit;
  }
  if (group != nullptr) NU_Set_Events(group, bit, NU_OR);
}

void modem_link_up(NU_EVENT_GROUP* group, UNSIGNED bit) {
  std::lock_guard<std::mutex> guard(held_lock);
  link_group = group;
  link_bit = bit;
}

void route_modem_side_messages(ModemSideHook before, ModemSideHook after) {
  std::vector<SentMessage> now;
  {
    std::lock_guard<std::mutex> guard(held_lock);
    now.swap(held);
  }
  for (const SentMessage& m : now) {
    if (before != nullptr) before(m);
    publish(m.main, m.sub, m.payload);
    if (after != nullptr) after(m);
  }
}

void forget_modem_side() {
  std::lock_guard<std::mutex> guard(held_lock);
  held.clear();
  link_group = nullptr;
  link_bit = 0;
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

// Each folder through the file system's API; one that exists already is left as it is.
void ExternalFileMgr::createDefaultFolder() {
  static const t_char* const kFolders[] = {u"/b/My photos", u"/b/My video clips"};
  for (const t_char* folder : kFolders) {
    if (qnv5_mkdir(folder, 0) != 0 && qnv5_get_errno() != QNV5_EEXIST && DBG_ON(KERROR)) {
      sprintln("[PENDING] createDefaultFolder: %d", static_cast<int>(qnv5_get_errno()));
    }
  }
  if (DBG_ON(KCOMMON)) sprintln("====CREATE SD-CARD DEFAULT FOLDER DONE");
}
