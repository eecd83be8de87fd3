// The window system's small keyed registry: the controls of a window, the timers of the system
// and of each timer container, the tasks of the task factory, the dialogs of the dialog
// manager. Nodes keep insertion order, one node per key; the manager owns the nodes, never
// the instances they point at. There is no lock: the owner serialises the calls.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CNode {
 public:
  CNode(INT32 aKey, void* aInstance) : mKey(aKey), mInstance(aInstance) {}
  virtual ~CNode() = default;
  CNode(const CNode&) = delete;
  CNode& operator=(const CNode&) = delete;

  bool CompareKey(INT32 aKey) const { return aKey == mKey; }

  INT32 mKey;
  void* mInstance;
  CNode* nextNode = nullptr;
};

class CNodeManager {
 public:
  CNodeManager() = default;
  ~CNodeManager() { DeleteAllNode(); }
  CNodeManager(const CNodeManager&) = delete;
  CNodeManager& operator=(const CNodeManager&) = delete;

  // A node already held under the key is deleted first; the new one goes to the end. 0.
  INT32 AddNode(CNode* aNode);
  CNode* SearchNode(INT32 aKey) const;
  // 0, or -1 when no node has the key (an empty list answers 0).
  INT32 DeleteNode(INT32 aKey);
  void DeleteAllNode();
  static bool CompareNode(const CNode* a, const CNode* b) { return a->mKey == b->mKey; }
  void ShowInfo() const;

  // One iteration per manager: GetFirstNode starts it, GetNextNode moves on. At the end
  // GetNextNode answers FALSE and leaves aNode as it was.
  CNode* GetFirstNode();
  BOOL GetNextNode(CNode*& aNode);

  CNode* mRootNode = nullptr;
  CNode* mCurNode = nullptr;
  CNode* mNodeIterator = nullptr;
  bool mNodeInitialised = false;
};

class CRegistryGuard;

// The instance registered under aKey, looked up under the guard below; null when none.
template <typename T>
T* GuardedInstance(const CNodeManager& aManager, INT32 aKey);

// Holds off interrupts, and with them the kernel's timer routines and every task switch, while
// a registry that they also read changes or is searched. Nothing inside may wait.
class CRegistryGuard {
 public:
  CRegistryGuard();
  ~CRegistryGuard();
  CRegistryGuard(const CRegistryGuard&) = delete;
  CRegistryGuard& operator=(const CRegistryGuard&) = delete;

 private:
  INT mLevel;
};

template <typename T>
T* GuardedInstance(const CNodeManager& aManager, INT32 aKey) {
  CRegistryGuard guard;
  CNode* node = aManager.SearchNode(aKey);
  return node != nullptr ? static_cast<T*>(node->mInstance) : nullptr;
}
