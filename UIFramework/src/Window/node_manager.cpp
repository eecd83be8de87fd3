// The keyed registry of the window system.

#include "UIFramework/inc/node_manager.h"

#include "base/DBGUTL/debug.h"

INT32 CNodeManager::AddNode(CNode* aNode) {
  if (SearchNode(aNode->mKey) != nullptr) {
    DBG_LINE(KGRAFIX, "[Node Manager] Dangling node was found, it's deleted before insert new one.(%d)",
             aNode->mKey);
    DeleteNode(aNode->mKey);
  }
  aNode->nextNode = nullptr;
  if (mRootNode == nullptr) {
    mRootNode = aNode;
    mNodeInitialised = true;
  } else {
    mCurNode->nextNode = aNode;
  }
  mCurNode = aNode;
  return 0;
}

CNode* CNodeManager::SearchNode(INT32 aKey) const {
  for (CNode* node = mRootNode; node != nullptr; node = node->nextNode) {
    if (node->CompareKey(aKey)) return node;
  }
  return nullptr;
}

INT32 CNodeManager::DeleteNode(INT32 aKey) {
  if (mRootNode == nullptr) return 0;
  CNode* before = nullptr;
  for (CNode* node = mRootNode; node != nullptr; before = node, node = node->nextNode) {
    if (!node->CompareKey(aKey)) continue;
    if (before == nullptr) {
      mRootNode = node->nextNode;
    } else {
      before->nextNode = node->nextNode;
    }
    if (mCurNode == node) mCurNode = before;
    // An iteration standing on the node goes on from the one before it.
    if (mNodeIterator == node) mNodeIterator = before;
    delete node;
    return 0;
  }
  return -1;
}

void CNodeManager::DeleteAllNode() {
  while (mRootNode != nullptr) {
    CNode* next = mRootNode->nextNode;
    delete mRootNode;
    mRootNode = next;
  }
  mCurNode = nullptr;
  mNodeIterator = nullptr;
  mNodeInitialised = false;
}

void CNodeManager::ShowInfo() const {
  if (!DBG_ON(KGRAFIX)) return;
  for (CNode* node = mRootNode; node != nullptr; node = node->nextNode) {
    sprintln("[CDialogManager] ShowInfo >>> tmpNode->mKey = %d  ", node->mKey);
  }
}

CNode* CNodeManager::GetFirstNode() {
  mNodeIterator = mRootNode;
  return mNodeIterator;
}

BOOL CNodeManager::GetNextNode(CNode*& aNode) {
  if (mNodeIterator == nullptr) {
    aNode = nullptr;
    return FALSE;
  }
  if (mNodeIterator->nextNode == nullptr) return FALSE;
  mNodeIterator = mNodeIterator->nextNode;
  aNode = mNodeIterator;
  return TRUE;
}

CRegistryGuard::CRegistryGuard() : mLevel(NU_Local_Control_Interrupts(NU_DISABLE_INTERRUPTS)) {}
CRegistryGuard::~CRegistryGuard() { NU_Local_Control_Interrupts(mLevel); }
