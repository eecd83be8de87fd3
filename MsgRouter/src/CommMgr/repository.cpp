#include "MsgRouter/src/CommMgr/repository.h"

#include <algorithm>

#include "DBGUTL/debug.h"

// ---- AppManager ----

AppManager* AppManager::Instance() {
  static AppManager* instance = new AppManager();
  return instance;
}

bool AppManager::isAppExist(void* accessPoint, UINT8 type) {
  for (int i = 0; i < arrQueueMap.getSize(); ++i) {
    const ArrQueueInfo& e = arrQueueMap[i];
    if ((e.appAccessType != 0) == (type != 0) && e.appAccessPoint.appQueue == accessPoint) {
      return true;
    }
  }
  return false;
}

// The table holds 30 clients; one more is refused and the 30 keep their places.
void AppManager::insert(UINT32 handle, void* accessPoint, UINT8 type) {
  ArrQueueInfo e{};
  e.handle = handle;
  e.appAccessType = type;
  e.appAccessPoint.appQueue = static_cast<NU_QUEUE*>(accessPoint);
  if (!arrQueueMap.insertItem(e) && DBG_ON(KERROR)) {
    sprintln("----REGISTRATION refused: %d clients already, handle::%u", kMaxApps, handle);
  }
}

UINT32 AppManager::findAppIndex(UINT32 handle) {
  for (int i = 0; i < arrQueueMap.getSize(); ++i) {
    if (arrQueueMap[i].handle == handle) return static_cast<UINT32>(i);
  }
  return kNoIndex;
}

void AppManager::remove(UINT32 handle) {
  const UINT32 index = findAppIndex(handle);
  if (index != kNoIndex) arrQueueMap.removeItem(static_cast<int>(index));
}

void AppManager::update(UINT32 handle, void* accessPoint, UINT8 type) {
  const UINT32 index = findAppIndex(handle);
  if (index == kNoIndex) return;
  ArrQueueInfo e = arrQueueMap[static_cast<int>(index)];
  e.appAccessType = type;
  e.appAccessPoint.appQueue = static_cast<NU_QUEUE*>(accessPoint);
  arrQueueMap.updateItem(static_cast<int>(index), e);
}

NU_QUEUE* AppManager::getAppQueue(UINT32 handle) {
  const UINT32 index = findAppIndex(handle);
  return index == kNoIndex ? nullptr : arrQueueMap[static_cast<int>(index)].appAccessPoint.appQueue;
}

NU_EVENT_GROUP* AppManager::getAppTask(UINT32 handle) {
  const UINT32 index = findAppIndex(handle);
  return index == kNoIndex ? nullptr : arrQueueMap[static_cast<int>(index)].appAccessPoint.appEvent;
}

UINT8 AppManager::getAccessPoint(UINT32 handle) {
  const UINT32 index = findAppIndex(handle);
  return index == kNoIndex ? kUnknownAccess : arrQueueMap[static_cast<int>(index)].appAccessType;
}

void AppManager::setCurrentApp(UINT32 handle) {
  if (handle == currentApp) return;
  previousApp = currentApp;
  currentApp = handle;
}

void AppManager::clear() {
  while (arrQueueMap.getSize() > 0) arrQueueMap.removeItem(0);
  currentApp = previousApp = 0;
}

// ---- SubscriberRepository ----

std::map<UINT32, std::vector<UINT32>> SubscriberRepository::mainMap;
std::map<SubscriberRepository::SubKey, std::vector<UINT32>> SubscriberRepository::subMap;

SubscriberRepository::SubscriberRepository() { clear(); }

SubscriberRepository* SubscriberRepository::Instance() {
  static SubscriberRepository* instance = new SubscriberRepository();
  return instance;
}

void SubscriberRepository::clear() {
  mainMap.clear();
  subMap.clear();
  for (int i = 0; i < 32; ++i) mainMap[1u << i];
}

namespace {
bool Holds(const std::vector<UINT32>& list, UINT32 handle) {
  return std::find(list.begin(), list.end(), handle) != list.end();
}
}  // namespace

void SubscriberRepository::inputTable(UINT32 handle, int bit) {
  std::vector<UINT32>& list = mainMap[1u << bit];
  if (!Holds(list, handle)) list.push_back(handle);
}

void SubscriberRepository::outputTable(UINT32 handle, int bit) {
  std::vector<UINT32>& list = mainMap[1u << bit];
  list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

void SubscriberRepository::subscribeApp(UINT32 handle, UINT32 main, UINT8 sub) {
  if (sub == 0) {
    for (int i = 0; i < 32; ++i) {
      if (main & (1u << i)) inputTable(handle, i);
    }
    return;
  }
  std::vector<UINT32>& list = subMap[{main, sub}];
  if (!Holds(list, handle)) list.push_back(handle);
}

void SubscriberRepository::unSubscribeApp(UINT32 handle, UINT32 main, UINT8 sub) {
  if (sub == 0) {
    for (int i = 0; i < 32; ++i) {
      if (main & (1u << i)) outputTable(handle, i);
    }
    return;
  }
  if (subMap.empty()) {
    DBG_LINE(KCOMMON, " <<<unSubscribeApp>>> subMap does not have an element.. No handle is subscribed "
             ".main Msg: %x, sub Msg: %x", main, sub);
    return;
  }
  auto key = subMap.find({main, sub});
  if (key == subMap.end()) {
    DBG_LINE(KCOMMON, " <<<unSubscribeApp>>> table does not exist .main Msg: %x, sub Msg: %x", main, sub);
    return;
  }
  std::vector<UINT32>& list = key->second;
  auto it = std::find(list.begin(), list.end(), handle);
  if (it == list.end()) return;
  list.erase(it);
  if (list.empty()) {
    subMap.erase(key);
    DBG_LINE(KCOMMON, " <<<unSubscribeApp>>> main Msg: %x, sub Msg: %x, subscriber : %d. Element is "
             "deleted.", main, sub, static_cast<int>(handle));
  }
}

std::vector<UINT32> SubscriberRepository::getSubscribers(UINT32 main, UINT8 sub) {
  std::vector<UINT32> all;
  auto m = mainMap.find(main);
  if (m != mainMap.end()) all = m->second;
  auto s = subMap.find({main, sub});
  if (s != subMap.end()) all.insert(all.end(), s->second.begin(), s->second.end());
  return all;
}

void SubscriberRepository::displaySubscribers() {
  if (!DBG_ON(KCOMMON)) return;
  for (const auto& [key, list] : mainMap) {
    if (list.empty()) continue;
    sprintln("<<mainMap>> mainMap Key 0x%x , vector size %d", key, static_cast<int>(list.size()));
    for (UINT32 h : list) sprintln("<<mainMap>> element 0x%x : subscriber %d", key, static_cast<int>(h));
  }
  for (const auto& [key, list] : subMap) {
    sprintln("<<subMap>> subMap Key  0x%x 0x%x |vector size %d", key.first, key.second,
             static_cast<int>(list.size()));
    for (UINT32 h : list) {
      sprintln("<<subMap>> element 0x%x 0x%x: subscriber %d", key.first, key.second,
               static_cast<int>(h));
    }
  }
}
