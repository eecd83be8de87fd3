// Who receives which messages. The registry (AppManager) maps a client's handle to its queue
// or event group; the repository (SubscriberRepository) maps categories to handles. Only the
// agent task changes them, under "QueLOCK"; the handler task reads them under the same lock.

#pragma once

#include <map>
#include <utility>
#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

struct ArrQueueInfo {
  UINT32 handle;
  UINT8 appAccessType;  // 0: a queue; otherwise an event group
  union {
    NU_QUEUE* appQueue;
    NU_EVENT_GROUP* appEvent;
  } appAccessPoint;
};

template <typename T, int N>
class Array {
 public:
  Array() : arr(new T[N]()), size(N), aidx(0) {}
  ~Array() { delete[] arr; }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  bool insertItem(const T& item) {
    if (aidx >= size) return false;
    arr[aidx++] = item;
    return true;
  }
  void removeItem(int index) {
    if (index < 0 || index >= aidx) return;
    for (int i = index; i + 1 < aidx; ++i) arr[i] = arr[i + 1];
    --aidx;
  }
  void updateItem(int index, const T& item) {
    if (index >= 0 && index < aidx) arr[index] = item;
  }
  T& operator[](int index) { return index >= 0 && index < size ? arr[index] : arr[0]; }
  int getSize() const { return aidx; }

  T* arr;
  int size;
  int aidx;
};

class AppManager {
 public:
  static constexpr int kMaxApps = 30;
  static constexpr UINT32 kNoIndex = 1000000;
  static constexpr UINT8 kUnknownAccess = 97;

  static AppManager* Instance();

  bool isAppExist(void* accessPoint, UINT8 type);
  void insert(UINT32 handle, void* accessPoint, UINT8 type);
  UINT32 findAppIndex(UINT32 handle);
  void remove(UINT32 handle);
  void update(UINT32 handle, void* accessPoint, UINT8 type);
  NU_QUEUE* getAppQueue(UINT32 handle);
  NU_EVENT_GROUP* getAppTask(UINT32 handle);
  UINT8 getAccessPoint(UINT32 handle);
  UINT32 getCurrentApp() const { return currentApp; }
  UINT32 getPreviousApp() const { return previousApp; }
  void setCurrentApp(UINT32 handle);
  void setPreviousApp(UINT32 handle) { previousApp = handle; }
  int getSize() const { return arrQueueMap.getSize(); }
  // Empty again, as at power-on (a new machine in the tests).
  void clear();

  UINT32 currentApp = 0;
  UINT32 previousApp = 0;
  Array<ArrQueueInfo, kMaxApps> arrQueueMap;
};

class SubscriberRepository {
 public:
  using SubKey = std::pair<UINT32, UINT8>;

  static SubscriberRepository* Instance();

  void subscribeApp(UINT32 handle, UINT32 main, UINT8 sub);
  void unSubscribeApp(UINT32 handle, UINT32 main, UINT8 sub);
  std::vector<UINT32> getSubscribers(UINT32 main, UINT8 sub);
  void displaySubscribers();
  void inputTable(UINT32 handle, int bit);
  void outputTable(UINT32 handle, int bit);
  // No subscriptions, as at power-on (a new machine in the tests).
  static void clear();

  static std::map<UINT32, std::vector<UINT32>> mainMap;
  static std::map<SubKey, std::vector<UINT32>> subMap;

 private:
  SubscriberRepository();
};
