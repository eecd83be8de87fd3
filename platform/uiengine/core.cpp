// The core: resources, the scene's root, the event queue, actions and their animations, and
// the frame loop that repaints only what changed since the last frame.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/uiengine/engine_internal.h"

using kengine::Box;

namespace kengine {

Box Box::unite(const Box& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}
Box Box::intersect(const Box& o) const {
  Box r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.empty() ? Box{} : r;
}

namespace {

// Per-node record of what the last frame drew, to find what changed.
struct Drawn {
  Box box;
  size_t signature = 0;
};
std::map<const KNode*, Drawn>& DrawnOf(KCore* core) {
  static std::map<const KCore*, std::map<const KNode*, Drawn>> all;
  return all[core];
}

float& PropRef(KNode* n, Prop p) {
  switch (p) {
    case Prop::kX: return n->x;
    case Prop::kY: return n->y;
    case Prop::kScale: return n->scale;
    case Prop::kOpacity: return n->opacity;
    case Prop::kW: return n->w;
    case Prop::kH: return n->h;
  }
  return n->opacity;
}

float Eased(Ease e, float t) {
  switch (e) {
    case Ease::kIn: return t * t * t;
    case Ease::kOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::kInOut:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::kLinear: break;
  }
  return t;
}

// A running animation with its own keyframes (a list animation copies its node's list).
struct Track {
  Running run;
  std::vector<float> times, values;
  int duration;
};
std::vector<Track>& Tracks(KCore* core) {
  static std::map<const KCore*, std::vector<Track>> all;
  return all[core];
}

float ValueAt(const Track& t, float progress) {
  const float p = Eased(t.run.anim->ease, progress);
  if (p <= t.times.front()) return t.values.front();
  for (size_t i = 1; i < t.times.size(); ++i) {
    if (p <= t.times[i]) {
      const float span = t.times[i] - t.times[i - 1];
      const float f = span > 0 ? (p - t.times[i - 1]) / span : 1;
      return t.values[i - 1] + (t.values[i] - t.values[i - 1]) * f;
    }
  }
  return t.values.back();
}

bool InSubtree(const KNode* node, const KNode* top) {
  for (; node != nullptr; node = node->parent) {
    if (node == top) return true;
  }
  return false;
}

void ForEach(KNode* node, const std::function<void(KNode*)>& f) {
  f(node);
  for (auto& c : node->children) ForEach(c.get(), f);
}

void StartAction(KCore* core, KNode* target, const std::string& action) {
  ActionStart start{core->nextStart++, action, target, 0};
  auto& tracks = Tracks(core);
  ForEach(target, [&](KNode* n) {
    for (const Animation& a : n->anims) {
      if (a.action != action) continue;
      Track t;
      t.run = {n, &a, core->now, 0, 0, start.id};
      if (a.valuesFromList) {
        if (n->list.empty()) continue;
        // The list's values at the animation's own times when it gives as many, else evenly.
        for (size_t i = 0; i < n->list.size(); ++i) {
          t.values.push_back(static_cast<float>(n->list[i]) / KFIXED_ONE);
          t.times.push_back(a.times.size() == n->list.size() ? a.times[i]
                            : n->list.size() == 1           ? 1.0f
                                                            : float(i) / float(n->list.size() - 1));
        }
      } else {
        t.times = a.times;
        t.values = a.values;
        if (a.hasFrom) t.values.front() = PropRef(n, a.prop);
      }
      t.duration = a.durationFromAttr ? (n->durationMs >= 0 ? n->durationMs : 250) : a.duration;
      // A new animation of a property replaces the one that drives it now.
      std::erase_if(tracks, [&](const Track& o) {
        if (o.run.node != n || o.run.anim->prop != a.prop) return false;
        for (ActionStart& s : core->starts) {
          if (s.id == o.run.group) --s.remaining;
        }
        return true;
      });
      tracks.push_back(std::move(t));
      ++start.remaining;
    }
  });
  std::erase_if(core->starts, [](const ActionStart& s) { return s.remaining <= 0; });
  if (start.remaining > 0) core->starts.push_back(start);
}

// The deepest node with focus="1" below `top`, else `top`.
KNode* FocusedNode(KNode* top) {
  KNode* found = top;
  ForEach(top, [&](KNode* n) {
    if (n->focus) found = n;
  });
  return found;
}

void Deliver(KCore* core, const QueuedEvent& e) {
  KNode* top = e.root != nullptr ? e.root : core->root;
  if (top == nullptr) return;
  KNode* target = e.target != nullptr ? e.target : FocusedNode(top);
  for (KNode* n = target; n != nullptr; n = n->parent) {
    for (const auto& [event, handlerName] : n->handlers) {
      if (event != e.name) continue;
      const auto h = core->handlers.find(handlerName);
      if (h == core->handlers.end()) continue;
      KHandlerInfo info{e.data, n == target ? KEEventPhase_AtTarget : KEEventPhase_Bubbling, n,
                        e.name.c_str()};
      h->second.first(h->second.second, &info);
    }
    if (n == top) break;
  }
}

size_t Signature(KCore* core, KNode* n, const Placement& p) {
  size_t h = std::hash<float>()(p.x) * 31 + std::hash<float>()(p.y);
  h = h * 31 + std::hash<float>()(p.scale);
  h = h * 31 + std::hash<float>()(p.opacity);
  h = h * 31 + std::hash<float>()(n->w) * 7 + std::hash<float>()(n->h);
  h = h * 31 + n->colour;
  if (n->kind == Kind::kText) {
    const std::string* text = TextOf(n);
    if (text != nullptr) h = h * 31 + std::hash<std::string>()(*text);
    h = h * 31 + std::hash<std::string>()(MapFontName(core, n->font));
  }
  return h;
}

void Release(KCore* core, KNode* node) {
  std::erase_if(Tracks(core), [&](const Track& t) { return InSubtree(t.run.node, node); });
  std::erase_if(core->starts, [&](const ActionStart& s) { return InSubtree(s.node, node); });
  auto& drawn = DrawnOf(core);
  ForEach(node, [&](KNode* n) { drawn.erase(n); });
  std::erase_if(core->events, [&](const QueuedEvent& e) {
    return InSubtree(e.target, node) || InSubtree(e.root, node);
  });
  if (core->root != nullptr && InSubtree(core->root, node)) core->root = nullptr;
  std::erase(core->trees, node);
  delete node;
}

Box Screen(const KCore* core) { return {0, 0, core->width, core->height}; }

}  // namespace
}  // namespace kengine

using namespace kengine;

KCore* KCore_Create(void* pHostData, int32_t, int32_t) {
  KCore* core = new KCore;
  core->hostData = pHostData;
  return core;
}

void KCore_Release(KCore* pCore) {
  if (pCore == nullptr) return;
  while (!pCore->trees.empty()) Release(pCore, pCore->trees.back());
  for (auto& [name, font] : pCore->fonts) KHI_ReleaseFont(pCore->hostData, font);
  if (pCore->archiveFile != nullptr) KHI_FClose(pCore->hostData, pCore->archiveFile);
  Tracks(pCore).clear();
  DrawnOf(pCore).clear();
  delete pCore;
}

void* KCore_GetHostData(KCore* pCore) { return pCore != nullptr ? pCore->hostData : nullptr; }

KResult KCore_SetRenderMethod(KCore* pCore, int32_t iMethod, int32_t iWidth, int32_t iHeight,
                              void* pBuffer, int32_t iBufferCount) {
  if (pCore == nullptr || iMethod != 0 || iWidth <= 0 || iHeight <= 0 || pBuffer == nullptr ||
      iBufferCount != 1) {
    return KFAILURE;
  }
  pCore->buffer = static_cast<uint16_t*>(pBuffer);
  pCore->width = iWidth;
  pCore->height = iHeight;
  pCore->pending = Screen(pCore);
  return KSUCCESS;
}

KResult KCore_RegisterResourceDirectoryEx(KCore* pCore, void*, const char* pDirectory,
                                          const char* pArchive, void*) {
  if (pCore == nullptr || pDirectory == nullptr || pArchive == nullptr) return KFAILURE;
  if (!pCore->archiveName.empty() && pCore->archiveName != pArchive) return KFAILURE;
  pCore->archiveName = pArchive;
  pCore->directories.emplace_back(pDirectory);
  return KSUCCESS;
}

KNode* KCore_CreateNodesFromResource(KCore* pCore, const char* pName) {
  if (pCore == nullptr || pName == nullptr) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadArchiveFile(pCore, pName, &bytes)) {
    DebugLine("resource %s is missing", pName);
    return nullptr;
  }
  KNode* node = ParseScene(pCore, std::string(bytes.begin(), bytes.end()), pName);
  if (node != nullptr) pCore->trees.push_back(node);
  return node;
}

KResult KCore_SetRoot(KCore* pCore, KNode* pRoot) {
  if (pCore == nullptr) return KFAILURE;
  pCore->root = pRoot;
  DrawnOf(pCore).clear();
  pCore->pending = Screen(pCore);
  return KSUCCESS;
}

KResult KCore_RegisterEventHandler(KCore* pCore, const char* pName, KEventHandler pHandler,
                                   void* pUserData) {
  if (pCore == nullptr || pName == nullptr || pHandler == nullptr) return KFAILURE;
  pCore->handlers[pName] = {pHandler, pUserData};
  return KSUCCESS;
}

KResult KCore_RegisterAnimationCallback(KCore* pCore, const char* pAction,
                                        KAnimationCallback pCallback, void* pUserData) {
  if (pCore == nullptr || pAction == nullptr || pCallback == nullptr) return KFAILURE;
  pCore->animationCallbacks[pAction] = {pCallback, pUserData};
  return KSUCCESS;
}

KResult KCore_PostEvent(KCore* pCore, const KEvent* pEvent) {
  if (pCore == nullptr || pEvent == nullptr || pEvent->pcName == nullptr) return KFAILURE;
  pCore->events.push_back(
      {pEvent->pcName, pEvent->pTargetNode, pEvent->pRootNode, pEvent->fFlags, pEvent->data});
  return KSUCCESS;
}

void KCore_SetCurrentTime(KCore* pCore, int32_t iTimeMS) {
  if (pCore != nullptr) pCore->now = iTimeMS;
}

KResult KCore_ProcessEvents(KCore* pCore) {
  if (pCore == nullptr) return KFAILURE;
  // Handlers post more events; a scene that keeps posting is cut off rather than left to
  // spin the task forever.
  for (int budget = 1000; budget > 0 && !pCore->events.empty(); --budget) {
    const QueuedEvent e = pCore->events.front();
    pCore->events.pop_front();
    if (e.flags & (KEVENT_ACTION | KEVENT_BROADCAST)) {
      KNode* target = e.target != nullptr ? e.target : pCore->root;
      if (target != nullptr) StartAction(pCore, target, e.name);
    }
    if (e.flags & KEVENT_INPUT) Deliver(pCore, e);
  }
  return KSUCCESS;
}

KResult KCore_Run(KCore* pCore) {
  if (pCore == nullptr || pCore->buffer == nullptr) return KFAILURE;
  auto& tracks = Tracks(pCore);
  std::vector<ActionStart> ended;
  for (size_t i = 0; i < tracks.size();) {
    Track& t = tracks[i];
    const int elapsed = pCore->now - t.run.start - t.run.anim->delay;
    if (elapsed < 0) {
      ++i;
      continue;
    }
    const float progress = std::min(1.0f, float(elapsed) / float(t.duration));
    PropRef(t.run.node, t.run.anim->prop) = ValueAt(t, progress);
    if (progress < 1.0f) {
      ++i;
      continue;
    }
    for (ActionStart& s : pCore->starts) {
      if (s.id == t.run.group && --s.remaining == 0) ended.push_back(s);
    }
    tracks.erase(tracks.begin() + static_cast<long>(i));
  }
  std::erase_if(pCore->starts, [](const ActionStart& s) { return s.remaining <= 0; });
  for (const ActionStart& s : ended) {
    const auto cb = pCore->animationCallbacks.find(s.action);
    if (cb != pCore->animationCallbacks.end()) {
      cb->second.first(cb->second.second, s.node, s.action.c_str());
    }
  }

  // What changed: every node whose box or look differs from the last frame's.
  Box dirty = pCore->pending;
  auto& drawn = DrawnOf(pCore);
  if (pCore->root != nullptr) {
    ForEach(pCore->root, [&](KNode* n) {
      const Placement p = Place(n);
      const Box box = p.opacity > 0.004f ? NodeBox(pCore, n) : Box{};
      const size_t sig = Signature(pCore, n, p);
      Drawn& d = drawn[n];
      if (d.signature != sig || d.box.x0 != box.x0 || d.box.y0 != box.y0 ||
          d.box.x1 != box.x1 || d.box.y1 != box.y1) {
        dirty = dirty.unite(d.box).unite(box);
        d = {box, sig};
      }
    });
  }
  dirty = dirty.intersect(Screen(pCore));
  if (!dirty.empty()) RenderScene(pCore, dirty);
  pCore->lastDirty = dirty;
  pCore->pending = {};
  return KSUCCESS;
}

int32_t KCore_GetDirtyRects(KCore* pCore, KRect* pRects, int32_t iMax) {
  if (pCore == nullptr || pRects == nullptr || iMax < 1) return 0;
  const Box& d = pCore->lastDirty;
  pRects[0] = {d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
  return d.empty() ? 0 : 1;
}

KResult KCore_SetClipRects(KCore* pCore, const KRect* pRects, int32_t iCount) {
  if (pCore == nullptr || (pRects == nullptr && iCount > 0)) return KFAILURE;
  for (int32_t i = 0; i < iCount; ++i) {
    const KRect& r = pRects[i];
    pCore->pending = pCore->pending.unite({r.iX, r.iY, r.iX + r.iWidth, r.iY + r.iHeight});
  }
  return KSUCCESS;
}

int32_t KCore_WantsToRun(KCore* pCore) {
  if (pCore == nullptr) return -1;
  return Tracks(pCore).empty() && pCore->events.empty() && pCore->pending.empty() ? -1 : 0;
}

KNode* KNode_GetNodeById(KNode* pNode, const char* pId) {
  if (pNode == nullptr || pId == nullptr) return nullptr;
  if (pNode->id == pId) return pNode;
  return KNode_GetNodeByIdInScope(pNode, pId);
}

KNode* KNode_GetNodeByIdInScope(KNode* pNode, const char* pId) {
  if (pNode == nullptr || pId == nullptr) return nullptr;
  for (auto& c : pNode->children) {
    if (KNode* found = KNode_GetNodeById(c.get(), pId)) return found;
  }
  return nullptr;
}

KNode* KNode_GetFirstChild(KNode* pNode) {
  return pNode != nullptr && !pNode->children.empty() ? pNode->children.front().get() : nullptr;
}

KNode* KNode_GetNextSibling(KNode* pNode) {
  if (pNode == nullptr || pNode->parent == nullptr) return nullptr;
  auto& siblings = pNode->parent->children;
  for (size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i].get() == pNode) return siblings[i + 1].get();
  }
  return nullptr;
}

KNode* KNode_GetChildByIndex(KNode* pNode, int32_t iIndex) {
  if (pNode == nullptr || iIndex < 0 || size_t(iIndex) >= pNode->children.size()) return nullptr;
  return pNode->children[size_t(iIndex)].get();
}

KResult KNode_GetAttrString(KNode* pNode, uint32_t uAttrId, const char** ppValue) {
  if (pNode == nullptr || ppValue == nullptr || uAttrId != KATTR_LANGUAGE) return KFAILURE;
  const auto found = pNode->attrs.find("language");
  if (found == pNode->attrs.end()) return KFAILURE;
  *ppValue = found->second.c_str();
  return KSUCCESS;
}

KResult KNode_GetDataString(KNode* pNode, const char* pName, const char** ppValue) {
  if (pNode == nullptr || pName == nullptr || ppValue == nullptr) return KFAILURE;
  const auto found = pNode->data.find(pName);
  if (found == pNode->data.end()) return KFAILURE;
  *ppValue = found->second.c_str();
  return KSUCCESS;
}

KResult KNode_SetDataString(KNode* pNode, const char* pName, KString* pString) {
  if (pNode == nullptr || pName == nullptr || pString == nullptr) return KFAILURE;
  pNode->data[pName] = pString->utf8;
  return KSUCCESS;
}

KResult KNode_GetDataX(KNode* pNode, const char* pName, KFixed* pValue) {
  const char* text = nullptr;
  if (pValue == nullptr || KNode_GetDataString(pNode, pName, &text) != KSUCCESS) return KFAILURE;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text) return KFAILURE;
  *pValue = static_cast<KFixed>(std::lround(v * KFIXED_ONE));
  return KSUCCESS;
}

KResult KNode_SetAttrXList(KNode* pNode, uint32_t uAttrId, const KXList* pList) {
  if (pNode == nullptr || pList == nullptr || uAttrId != KATTR_VALUE_LIST || pList->iCount < 0 ||
      (pList->iCount > 0 && pList->pValues == nullptr)) {
    return KFAILURE;
  }
  pNode->list.assign(pList->pValues, pList->pValues + pList->iCount);
  return KSUCCESS;
}

KResult KNode_SetAttrTimeMS(KNode* pNode, uint32_t uAttrId, int32_t iMS) {
  if (pNode == nullptr || uAttrId != KATTR_DURATION) return KFAILURE;
  pNode->durationMs = iMS;
  return KSUCCESS;
}

KResult KNode_TrigAnimations(KNode* pNode, const char* pAction, void*,
                             KEAnimationTriggerType eType) {
  if (pNode == nullptr || pNode->core == nullptr || pAction == nullptr) return KFAILURE;
  if (eType != KEAnimationTriggerType_End) return KSUCCESS;
  KCore* core = pNode->core;
  std::erase_if(Tracks(core), [&](const Track& t) {
    if (t.run.anim->action != pAction || !InSubtree(t.run.node, pNode)) return false;
    PropRef(t.run.node, t.run.anim->prop) = t.values.back();
    for (ActionStart& s : core->starts) {
      if (s.id == t.run.group) --s.remaining;
    }
    return true;
  });
  // An action played to its end by request is over: its callback is for natural ends.
  std::erase_if(core->starts, [](const ActionStart& s) { return s.remaining <= 0; });
  return KSUCCESS;
}

void KNode_Release(KNode* pNode) {
  // Only a whole tree goes: a child belongs to its parent.
  if (pNode == nullptr || pNode->parent != nullptr) return;
  if (pNode->core != nullptr) {
    Release(pNode->core, pNode);
  } else {
    delete pNode;
  }
}

KString* KString_New(KCore*, const char* pUtf8) {
  return new KString{pUtf8 != nullptr ? pUtf8 : ""};
}
void KString_Release(KString* pString) { delete pString; }
const char* KString_GetUtf8(const KString* pString) {
  return pString != nullptr ? pString->utf8.c_str() : "";
}
