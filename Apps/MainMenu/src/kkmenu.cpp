// The menu applet (see kkmenu.h).

#include "Apps/MainMenu/inc/kkmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/uiengine/khi.h"

namespace {

constexpr char kArchive[] = "TAT.tfs";
constexpr char kManifest[] = "MANIFEST.xml";
constexpr char kDefaultLanguage[] = "en";
constexpr size_t kBasePathLimit = 112;
constexpr size_t kLangPathLimit = 126;

void Act(KKMenu* m, KNode* node, const char* action, uint32_t flags) {
  KEvent e{};
  e.pcName = action;
  e.pTargetNode = node;
  e.fFlags = flags;
  KCore_PostEvent(m->pCore, &e);
}
void StartAction(KKMenu* m, KNode* node, const char* action) {
  Act(m, node, action, KEVENT_START_ACTION);
}
void Broadcast(KKMenu* m, KNode* node, const char* action) {
  Act(m, node, action, KEVENT_BROADCAST_ACTION);
}
void StopAction(KNode* node, const char* action) {
  KNode_TrigAnimations(node, action, nullptr, KEAnimationTriggerType_End);
}

bool ReadInt(KNode* node, const char* name, INT32* out) {
  KFixed value = 0;
  if (KNode_GetDataX(node, name, &value) != KSUCCESS) return false;
  *out = value / KFIXED_ONE;
  return true;
}

// New random values for each dot of `dots`: its rise and fall and, when the style asks for
// it, a duration of its own.
void WobbleDots(KKMenu* m, KNode* dots) {
  for (INT32 i = 0; i < m->nAnimBands; ++i) {
    KNode* dot = KNode_GetChildByIndex(dots, i);
    const INT32 r = KKMenu_NextRandom(&m->iRandState);
    INT32 v = m->aBandValues[i] - r;
    if (v > m->iMaxAnimVal) v = m->iMaxAnimVal;
    if (v < m->iMinAnimVal) v = m->iMinAnimVal;
    const KFixed values[5] = {0, 0, v * KFIXED_ONE, v * KFIXED_ONE, 0};
    const KXList list{5, values};
    KNode_SetAttrXList(dot, KATTR_VALUE_LIST, &list);
    if (m->iDotsDur >= 0) {
      const INT32 d = m->iDotsDurRandomness != 0 ? (m->iRandState % 65536) % m->iDotsDurRandomness
                                                 : 0;
      KNode_SetAttrTimeMS(dot, KATTR_DURATION, 500 + d);
    }
  }
}

void Move(KKMenu* m, bool next) {
  const char* dotsAction = next ? "moveRightDots" : "moveLeftDots";
  StopAction(m->pRoot, "moveRightDots");
  StopAction(m->pRoot, "moveLeftDots");
  StartAction(m, m->pRoot, dotsAction);
  Broadcast(m, m->pSmallIcons, "hideDot");
  WobbleDots(m, next ? m->pRightDots : m->pLeftDots);
  for (KNode* icon : {m->pFocusedSmall, m->pFocusedLarge}) {
    if (icon == nullptr) continue;
    StopAction(icon, "unfocusLeft");
    StopAction(icon, "unfocusRight");
  }
  m->pFocusedSmall = KNode_GetChildByIndex(m->pSmallIcons, m->iFocus);
  m->pFocusedLarge = KNode_GetChildByIndex(m->pLargeIcons, m->iFocus);
  StopAction(m->pFocusedLarge, m->iLastMove == 1 ? "focusLeft" : "focusRight");
  const char* unfocus = next ? "unfocusRight" : "unfocusLeft";
  StartAction(m, m->pFocusedLarge, unfocus);
  StartAction(m, m->pFocusedSmall, unfocus);
  m->iFocus = next ? (m->iFocus + 1 == m->nIcons ? 0 : m->iFocus + 1)
                   : (m->iFocus == 0 ? m->nIcons - 1 : m->iFocus - 1);
  const char* focus = next ? "focusRight" : "focusLeft";
  StartAction(m, KNode_GetChildByIndex(m->pLargeIcons, m->iFocus), focus);
  StartAction(m, KNode_GetChildByIndex(m->pSmallIcons, m->iFocus), focus);
  m->iLastMove = next ? 2 : 1;
}

void KeyHandler(void* user, KHandlerInfo* info) {
  if (info->ePhase != KEEventPhase_Bubbling) return;
  KKMenu* m = static_cast<KKMenu*>(user);
  if (info->data.uParamA == KEKeyCode_right) {
    Move(m, true);
  } else if (info->data.uParamA == KEKeyCode_left) {
    Move(m, false);
  }
}

void DotsEnded(void* user, KNode*, const char*) {
  KKMenu* m = static_cast<KKMenu*>(user);
  Broadcast(m, m->pSmallIcons, "showDot");
  if (KNode* icon = KNode_GetChildByIndex(m->pSmallIcons, m->iFocus)) {
    StartAction(m, icon, "focusDot");
  }
}

// Steps 2 to 9 of the creation; false leaves the caller to destroy what exists.
bool Build(KKMenu* m, const char* basePath) {
  KCore* core = m->pCore;
  if (KCore_RegisterResourceDirectoryEx(core, nullptr, basePath, kArchive, nullptr) != KSUCCESS) {
    return false;
  }
  const size_t base = std::min(std::strlen(basePath), kBasePathLimit);
  std::memcpy(m->szBasePath, basePath, base);
  std::memcpy(m->szLangPath, basePath, base);
  std::memcpy(m->szLangPath + base, "_lang/", 7);

  m->pManifest = KCore_CreateNodesFromResource(core, kManifest);
  if (m->pManifest == nullptr) return false;
  KNode* lang = KNode_GetNodeById(m->pManifest, "lang");
  KNode* entry = KNode_GetFirstChild(lang);
  for (INT32 i = 0; entry != nullptr && i < m->pStatic->iCurrentLanguage; ++i) {
    entry = KNode_GetNextSibling(entry);
  }
  m->pLangEntry = entry;
  const char* code = nullptr;
  if (entry == nullptr || KNode_GetAttrString(entry, KATTR_LANGUAGE, &code) != KSUCCESS ||
      code == nullptr || code[0] == 0 || std::strlen(code) > 3) {
    code = kDefaultLanguage;
  }
  if (std::strlen(m->szLangPath) + std::strlen(code) + 1 >= kLangPathLimit) return false;
  std::strcat(m->szLangPath, code);
  std::strcat(m->szLangPath, "/");
  std::snprintf(m->szLangCode, sizeof m->szLangCode, "%s", code);
  if (KCore_RegisterResourceDirectoryEx(core, nullptr, m->szLangPath, kArchive, nullptr) !=
      KSUCCESS) {
    return false;
  }

  m->pStyles = KNode_GetNodeById(m->pManifest, "styles");
  KNode* style = KNode_GetChildByIndex(m->pStyles, m->pStatic->iCurrentStyle);
  const char* dataName = nullptr;
  const char* rootName = nullptr;
  if (KNode_GetDataString(style, "data", &dataName) != KSUCCESS ||
      KNode_GetDataString(style, "root", &rootName) != KSUCCESS) {
    return false;
  }
  m->pStyleData = KCore_CreateNodesFromResource(core, dataName);
  if (m->pStyleData == nullptr) return false;
  m->pRoot = KCore_CreateNodesFromResource(core, rootName);
  if (m->pRoot == nullptr || KCore_SetRoot(core, m->pRoot) != KSUCCESS) return false;

  if (KCore_RegisterEventHandler(core, "key_handler", KeyHandler, m) != KSUCCESS ||
      KCore_RegisterAnimationCallback(core, "moveRightDots", DotsEnded, m) != KSUCCESS ||
      KCore_RegisterAnimationCallback(core, "moveLeftDots", DotsEnded, m) != KSUCCESS) {
    return false;
  }

  KNode* anim = KNode_GetNodeById(m->pStyleData, "anim_data");
  if (anim == nullptr || !ReadInt(anim, "nbrOfAnimBands", &m->nAnimBands) ||
      !ReadInt(anim, "minAnimVal", &m->iMinAnimVal) ||
      !ReadInt(anim, "maxAnimVal", &m->iMaxAnimVal) ||
      !ReadInt(anim, "eqDeviation", &m->iEqDeviation)) {
    return false;
  }
  if (m->nAnimBands < 0 || m->nAnimBands > kMaxAnimBands) return false;
  if (!ReadInt(anim, "dotsDur", &m->iDotsDur)) m->iDotsDur = -1;
  if (!ReadInt(anim, "dotsDurRandomness", &m->iDotsDurRandomness)) m->iDotsDurRandomness = 0;
  m->pRightDots = KNode_GetNodeById(m->pRoot, "moveRightDots");
  m->pLeftDots = KNode_GetNodeById(m->pRoot, "moveLeftDots");
  if (m->pRightDots == nullptr || m->pLeftDots == nullptr) return false;
  for (INT32 i = 0; i < m->nAnimBands; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "dot_%d", static_cast<int>(i));
    if (!ReadInt(anim, name, &m->aBandValues[i])) return false;
  }

  m->iRandState = 11;
  m->pSmallIcons = KNode_GetNodeById(m->pRoot, "smallIcons");
  m->pLargeIcons = KNode_GetNodeById(m->pRoot, "largeIcons");
  m->iFocus = m->pStatic->iFocusIcon;
  m->pFocusedSmall = KNode_GetChildByIndex(m->pSmallIcons, m->iFocus);
  m->pFocusedLarge = KNode_GetChildByIndex(m->pLargeIcons, m->iFocus);
  if (m->pFocusedSmall == nullptr || m->pFocusedLarge == nullptr) return false;
  StartAction(m, m->pFocusedSmall, "focusStart");
  StartAction(m, m->pFocusedLarge, "focusStart");
  m->nIcons = 0;
  for (KNode* c = KNode_GetFirstChild(m->pLargeIcons); c != nullptr; c = KNode_GetNextSibling(c)) {
    ++m->nIcons;
  }
  m->nPendingKeys = 0;
  m->iLastMove = 0;
  return true;
}

}  // namespace

INT32 KKMenu_NextRandom(INT32* state) {
  *state = static_cast<INT32>(static_cast<UINT32>(*state) * 1664525u + 1013904223u);
  return std::abs((*state % 65536) % 4);
}

KKMenu* KKMenu_Create(KCore* core, KKMenuStatic* pStatic, const char* basePath) {
  if (core == nullptr || pStatic == nullptr || basePath == nullptr) return nullptr;
  void* host = KCore_GetHostData(core);
  KKMenu* m = static_cast<KKMenu*>(KHI_MemAlloc(host, sizeof(KKMenu)));
  if (m == nullptr) return nullptr;
  KHI_MemClr(reinterpret_cast<uint8*>(m), sizeof(KKMenu));
  m->pCore = core;
  m->pHostData = host;
  m->pStatic = pStatic;
  if (!Build(m, basePath)) {
    KKMenu_Destroy(m);
    return nullptr;
  }
  return m;
}

void KKMenu_Destroy(KKMenu* menu) {
  if (menu == nullptr) return;
  if (menu->pManifest != nullptr) KNode_Release(menu->pManifest);
  if (menu->pStyleData != nullptr) KNode_Release(menu->pStyleData);
  if (menu->pRoot != nullptr) KNode_Release(menu->pRoot);
  KHI_MemFree(menu->pHostData, menu);
}

INT32 KKMenu_PostKeyEvent(KKMenu* menu, INT32 keyCode, INT32 keyState) {
  if (menu->nPendingKeys >= kMaxPendingKeys) return 1;
  KEvent& e = menu->aPendingKeys[menu->nPendingKeys++];
  e = KEvent{};
  e.pcName = "key";
  e.pRootNode = menu->pRoot;
  e.fFlags = KEVENT_KEY;
  e.data = {KEVENT_DATA_KEY, static_cast<uint32_t>(keyCode), static_cast<uint32_t>(keyState),
            nullptr};
  return 0;
}

INT32 KKMenu_Run(KKMenu* menu, INT32 timeMs) {
  KCore_SetCurrentTime(menu->pCore, timeMs);
  if (menu->nPendingKeys > 0) {
    KCore_PostEvent(menu->pCore, &menu->aPendingKeys[0]);
    menu->aPendingKeys[0] = menu->aPendingKeys[1];
    --menu->nPendingKeys;
  }
  KCore_ProcessEvents(menu->pCore);
  KCore_Run(menu->pCore);
  return 0;
}

void KKMenu_SetTitle(KCore* core, KKMenu* menu, UINT32 index, const char* utf8) {
  if (menu == nullptr || menu->pRoot == nullptr) return;
  char name[16];
  std::snprintf(name, sizeof name, "text_%u", static_cast<unsigned>(index));
  KString* text = KString_New(core, utf8);
  KNode_SetDataString(menu->pRoot, name, text);
  KString_Release(text);
}

INT32 KKMenu_GetActiveIconID(const KKMenu* menu) { return menu->iFocus; }
