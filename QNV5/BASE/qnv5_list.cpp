// Circular doubly linked lists with a head node: the file table, the open-file lists, both
// caches and the path cache all chain their entries this way.

#include "QNV5/BASE/qnv5_base.h"

void t_list_init(t_list_head* pHead) {
  pHead->pPrev = pHead;
  pHead->pNext = pHead;
}

namespace {

void link_between(t_list_head* pNode, t_list_head* pPrev, t_list_head* pNext) {
  pNode->pPrev = pPrev;
  pNode->pNext = pNext;
  pPrev->pNext = pNode;
  pNext->pPrev = pNode;
}

}  // namespace

void t_list_add_head(t_list_head* pNode, t_list_head* pHead) {
  link_between(pNode, pHead, pHead->pNext);
}

void t_list_add_tail(t_list_head* pNode, t_list_head* pHead) {
  link_between(pNode, pHead->pPrev, pHead);
}

// The node's links are cleared so that a second removal or a walk from a removed node fails
// at once instead of corrupting the list it left.
void t_list_del(t_list_head* pNode) {
  pNode->pPrev->pNext = pNode->pNext;
  pNode->pNext->pPrev = pNode->pPrev;
  pNode->pPrev = nullptr;
  pNode->pNext = nullptr;
}

t_boolean t_list_empty(const t_list_head* pHead) { return pHead->pNext == pHead; }

t_uint16 t_list_count(const t_list_head* pHead) {
  t_uint16 count = 0;
  for (const t_list_head* p = pHead->pNext; p != pHead; p = p->pNext) ++count;
  return count;
}

void t_list_inverse(t_list_head* pHead) {
  t_list_head* p = pHead;
  do {
    t_list_head* next = p->pNext;
    p->pNext = p->pPrev;
    p->pPrev = next;
    p = next;
  } while (p != pHead);
}
